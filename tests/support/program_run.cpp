#include "tests/support/program_run.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

QProcessEnvironment program_environment(const std::string& qt_platform,
                                        const std::map<std::string, std::string>& extra) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", QString::fromStdString(qt_platform));
  e.insert("QT_SCALE_FACTOR", "1");
  e.insert("SDL_AUDIODRIVER", "dummy");
  e.insert("SDL_NO_SIGNAL_HANDLERS", "1");
  e.remove("KOSTRAVE_EXIT_AT_TITLE");
  for (const auto& [name, value] : extra)
    e.insert(QString::fromStdString(name), QString::fromStdString(value));
  return e;
}

void start_program(QProcess& process, const ProgramFolder& folder, const QProcessEnvironment& env) {
  process.setProcessEnvironment(env);
  // By a link whose path is ASCII where the folder has a name of its own: a name in another encoding
  // would not survive a QString.
  const std::string program = folder.program_by_link();
  process.setWorkingDirectory(QString::fromStdString(program.substr(0, program.rfind('/'))));
  process.start(QString::fromStdString(program), {});
}

ProgramResult run_headless(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                           int bound_ms) {
  QProcess process;
  start_program(process, folder, program_environment("offscreen", env));
  ProgramResult r;
  if (!process.waitForStarted(5000)) {
    r.errors = "did not start";
    return r;
  }
  r.finished = process.waitForFinished(bound_ms);
  if (!r.finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  r.crashed = process.exitStatus() == QProcess::CrashExit;
  r.exit_code = process.exitCode();
  r.errors = process.readAllStandardError().toStdString();
  return r;
}

// As run_headless, but the program is started by its path's own bytes (fork and exec: QProcess would
// re-encode a folder name that is not UTF-8), and the result holds its peak resident memory. The program
// runs under /usr/bin/time, a small process of its own: a child forked from this one would start with the
// test's own memory counted in its peak.
ProgramResult run_spawned(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                          int bound_ms) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("KOSTRAVE_EXIT_AT_TITLE");
  vars["QT_QPA_PLATFORM"] = "offscreen";
  vars["SDL_AUDIODRIVER"] = "dummy";
  vars["SDL_NO_SIGNAL_HANDLERS"] = "1";
  for (const auto& [name, value] : env) vars[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : vars) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProgramResult r;
  char peak_name[] = "/tmp/kostrave-peak-XXXXXX";
  const int peak_fd = mkstemp(peak_name);
  FILE* errors = std::tmpfile();
  if (peak_fd < 0 || errors == nullptr) {
    r.errors = "no temporary files";
    return r;
  }
  close(peak_fd);
  const std::string program = folder.program();
  const char* time_tool = "/usr/bin/time";
  char* argv[] = {const_cast<char*>(time_tool),
                  const_cast<char*>("-q"),
                  const_cast<char*>("-f"),
                  const_cast<char*>("%M"),
                  const_cast<char*>("-o"),
                  peak_name,
                  const_cast<char*>(program.c_str()),
                  nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // the program goes with time if the bound passes
    dup2(fileno(errors), 2);
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    execve(time_tool, argv, envp.data());
    _exit(127);
  }
  if (pid < 0) {
    std::fclose(errors);
    unlink(peak_name);
    r.errors = "did not start";
    return r;
  }
  // Waits on a process descriptor: the bound without a sleep.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd ready{pidfd, POLLIN, 0};
  r.finished = pidfd >= 0 && poll(&ready, 1, bound_ms) == 1;
  if (pidfd >= 0) close(pidfd);
  if (!r.finished) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // time ends as its program did: 128 + the signal for a crash, and a line on its standard error.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.crashed = r.finished && code > 128;
  r.exit_code = code;
  std::ifstream peak(peak_name);
  std::string line;
  while (std::getline(peak, line)) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) r.peak_rss_kb = std::stol(line);
  }
  unlink(peak_name);
  std::rewind(errors);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;) r.errors.append(buffer, n);
  std::fclose(errors);
  return r;
}
