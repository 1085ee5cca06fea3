#include "tests/support/cleanup.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A fixed table, so that a signal handler can read it without locks or allocation.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being written, 2 ready
  pid_t owner = 0;            // a forked child must not remove its parent's folders
  char path[256] = {};
};
Slot slots[64];

// Everything in it and the folder itself, with system calls that are safe in a signal handler.
void remove_tree_at(int dir_fd, const char* name, int depth) {
  if (unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return;
  const int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  fchmod(fd, S_IRWXU);  // a test may have taken the write permission away
  if (depth < 8) {
    alignas(dirent64) char buffer[4096];
    for (ssize_t n; (n = getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
          remove_tree_at(fd, entry->d_name, depth + 1);
      }
    }
  }
  close(fd);
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

void on_signal(int signal_number) {
  const pid_t self = getpid();
  for (Slot& slot : slots) {
    if (slot.state.load() == 2 && slot.owner == self) remove_tree_at(AT_FDCWD, slot.path, 0);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // ends the process as the signal would have, once this handler returns
}

// The owner's process id in kostrave-<what>-<pid>-XXXXXX, or 0.
pid_t owner_of(const std::string& name) {
  if (!name.starts_with("kostrave-")) return 0;
  const std::size_t last = name.rfind('-');
  if (last == std::string::npos || name.size() - last - 1 != 6) return 0;
  const std::size_t before = name.rfind('-', last - 1);
  if (before == std::string::npos || before < 9 || before + 1 == last) return 0;
  pid_t pid = 0;
  for (std::size_t i = before + 1; i < last; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

}  // namespace

int remember_folder(const std::string& path) {
  if (path.size() >= sizeof slots[0].path) return -1;
  for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
    int free = 0;
    if (!slots[i].state.compare_exchange_strong(free, 1)) continue;
    slots[i].owner = getpid();
    memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(2);
    return i;
  }
  return -1;
}

void forget_folder(int handle) {
  if (handle >= 0) slots[handle].state.store(0);
}

void remove_folders_on_signals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

void remove_stale_folders() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
    const pid_t owner = owner_of(entry.path().filename().string());
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (fs::exists(entry.path() / kKeptMark, ec)) continue;
    remove_tree_at(AT_FDCWD, entry.path().c_str(), 0);
  }
}
