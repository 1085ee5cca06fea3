#include "toolkit/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tk {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string failure(const std::string& path, int err) {
  return "cannot write " + path + ": " + std::strerror(err);
}

bool write_all(int fd, const std::string& contents, off_t at = -1) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = at < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void lock(int fd) {
  // Where the file system has no locks the save goes on without: it is still whole, only not queued.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Follows the symbolic links that path ends in, a relative one from the folder it lies in, so that a linked
// file is written where it lies and the link stays. A link into nowhere gives the file it would create.
bool follow_links(std::string& path) {
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0) return false;
    if (n == static_cast<ssize_t>(sizeof link)) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string next(link, static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// The one temporary file beside the target, open, locked and still under its name. A save cut short
// leaves at most this file and the next save takes it over; two saves at once take turns on it.
int open_temp(const std::string& temp) {
  for (int tries = 0; tries < 100; ++tries) {
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    lock(fd);
    // The save we waited for may have renamed this very file into place: then start on a new one.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      if (!S_ISREG(held.st_mode)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
      }
      if (held.st_nlink == 1) return fd;
      // A second name of some other file is never written through: only the name goes.
      ::unlink(temp.c_str());
    }
    ::close(fd);
  }
  errno = EBUSY;
  return -1;
}

// The temporary file of this process, for when something that is not a file of ours (a folder, a link, a
// pipe) holds the one shared name. Such a save takes no turn; its rename alone keeps the file whole. Cut
// short, it leaves a stray that the next save removes with those of other ended processes.
int open_own_temp(std::string& temp, const std::string& target) {
  temp = target + ".tmp-" + std::to_string(::getpid());
  for (int tries = 0; tries < 2; ++tries) {
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
    // Left by an ended process that had this id: a plain file goes, anything else stays in the way.
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(temp.c_str()) != 0) break;
  }
  errno = EEXIST;
  return -1;
}

// Temporary files named after their process (earlier versions' always, ours when the shared name is held):
// each save cut short left one behind.
void remove_old_strays(const std::string& target) {
  const std::string prefix = name_of(target) + ".tmp-";
  remove_dead_strays(folder_of(target), [&prefix](const std::string& name) {
    return name.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : std::string::npos;
  });
}

// Writes a new file beside target and renames it over the old one (old: its status, or null when there is
// none). Returns 0 or the reason it failed; on failure the old file is untouched and nothing is left.
int replace(const std::string& target, const std::string& contents, const struct stat* old) {
  std::string temp = target + ".tmp";
  int opened = open_temp(temp);
  if (opened < 0) {
    const int why = errno;
    struct stat in_the_way {};
    if (::lstat(temp.c_str(), &in_the_way) == 0 && !S_ISREG(in_the_way.st_mode)) {
      opened = open_own_temp(temp, target);
    } else {
      errno = why;
    }
  }
  const Fd fd(opened);
  if (fd.get() < 0) return errno;
  int err = 0;
  if (::ftruncate(fd.get(), 0) != 0) err = errno;
  if (old != nullptr) {
    // The old file's owner where the player may give it away (its group, at least, when they are in it),
    // and its mode, whatever the umask says.
    if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0) (void)::fchown(fd.get(), -1, old->st_gid);
    (void)::fchmod(fd.get(), old->st_mode & 07777);
  }
  if (err == 0 && (!write_all(fd.get(), contents) || ::fsync(fd.get()) != 0)) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // The rename itself reaches the disk only with its folder.
  const Fd dir(::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  remove_old_strays(target);
  return 0;
}

// Writes over the old file's own bytes, for a folder where no new file can be made. The new text goes
// first and the cut after: broken off between the two, the file holds the whole new table with some of
// the old one's tail after it, which a reader of the first lines never sees. Room for a longer text is
// taken before a byte changes, and a write that still breaks off midway puts the old bytes back.
int write_in_place(int fd, const std::string& target, const std::string& contents) {
  lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  std::string before(contents.size(), '\0');
  bool have_before = false;
  {
    const Fd in(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() >= 0) {
      ssize_t n;
      while ((n = ::pread(in.get(), before.data(), before.size(), 0)) < 0 && errno == EINTR) {
      }
      // A short read is the whole file when the file is shorter than the text.
      have_before = n >= 0 && (static_cast<std::size_t>(n) == before.size() || n == st.st_size);
      if (have_before) before.resize(static_cast<std::size_t>(n));
    }
  }
  const off_t length = static_cast<off_t>(contents.size());
  if (length > st.st_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    return errno;
  if (!write_all(fd, contents, 0)) {
    const int err = errno;
    if (have_before && write_all(fd, before, 0)) (void)::ftruncate(fd, st.st_size);
    return err;
  }
  if (::ftruncate(fd, length) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

PlainFile::PlainFile(const std::string& path) {
  // A device is not even opened; and without blocking, for what stands there by the time it is: opening a
  // FIFO for reading would wait for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<std::uintmax_t>(st.st_size);
}

PlainFile::~PlainFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> PlainFile::read_at(std::uintmax_t offset, void* out, std::size_t n) const {
  auto* to = static_cast<char*>(out);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t read = ::pread(fd_, to + got, n - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes) {
  const PlainFile file(path);
  if (!file.is_open()) return std::nullopt;
  std::string data;
  char buffer[8192];
  // One byte past the limit tells a file that is too long from one that just fits: a cut file is never
  // handed back as if it were whole.
  while (data.size() <= max_bytes) {
    const std::size_t want = std::min(sizeof buffer, max_bytes + 1 - data.size());
    const std::optional<std::size_t> got = file.read_at(data.size(), buffer, want);
    if (!got) return std::nullopt;
    data.append(buffer, *got);
    if (*got < want) break;
  }
  if (data.size() > max_bytes) return std::nullopt;
  return data;
}

std::optional<std::string> write_file_atomic(const std::string& path, const std::string& contents) {
  std::string target = path;
  if (!follow_links(target)) return failure(path, errno);
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Whether the player may write the file is the kernel's answer to opening it so: a file they may not
  // write is never replaced behind their back (root may write any, as ever).
  const Fd writable(exists ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)
                           : -1);
  if (exists && writable.get() < 0) return failure(path, errno);
  int err = replace(target, contents, exists ? &old : nullptr);
  // A folder the player may not write (a shared install) still holds a file they may.
  if (exists && (err == EACCES || err == EPERM)) err = write_in_place(writable.get(), target, contents);
  if (err != 0) return failure(path, err);
  return std::nullopt;
}

void remove_dead_strays(const std::string& folder,
                        const std::function<std::size_t(const std::string&)>& pid_at) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    const std::size_t at = pid_at(name);
    if (at == std::string::npos || at >= name.size()) continue;
    const std::string digits = name.substr(at);
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    // One whose process still runs may be a write under way, and stays.
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir.get()), name.c_str(), 0);
  }
}

}  // namespace tk
