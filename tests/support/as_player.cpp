/*
 * Forks a child that runs fn without root and pipes its string back; the parent reads to the end
 * before reaping.
 */
#include "tests/support/as_player.h"

#include <sys/wait.h>
#include <unistd.h>

std::string as_player(const std::function<std::string()>& fn) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    std::string result = "could not become user nobody";
    // The group changes first, since after setuid the right to change it is gone.
    if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) result = fn();
    if (write(pipe_fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);  // no destructors: the parent owns the folder
  }
  // While this end stayed open, read would never see end of file.
  close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return result;
}
