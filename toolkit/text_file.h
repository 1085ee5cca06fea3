// Whole files, opened by their path's own bytes: read under a bound, and replaced without ever being left
// damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tk {

// A plain file open for reading, opened without blocking: a named pipe, a device or a folder in its place
// does not open, and nothing waits on one.
class PlainFile {
 public:
  explicit PlainFile(const std::string& path);
  ~PlainFile();
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  std::uintmax_t size() const { return size_; }  // as it was when opened
  // Reads up to n bytes from offset: how many there were (fewer only at the file's end), or nullopt when
  // the read fails.
  std::optional<std::size_t> read_at(std::uintmax_t offset, void* out, std::size_t n) const;

 private:
  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

// The whole file, or nullopt when it is missing or unreadable. Reads at most max_bytes.
std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes = 1 << 20);

// Replaces path with contents without ever leaving it damaged or short: writes a new file beside it
// (path.tmp, locked, so that two saves take turns; one named after the process when something else holds that
// name), flushes it to disk and renames it over the old one, which it keeps the owner and mode of. A symbolic
// link stays and its target is written. A file the user may not write is refused; one they may write in a
// folder they may not is written in place. On failure the old file is untouched and the reason is returned.
std::optional<std::string> write_file_atomic(const std::string& path, const std::string& contents);

// Removes from folder the leftovers of writes cut short: plain files named after a process that has ended.
// pid_at tells where the process id stands at the end of a name, or npos for a name of no such file.
void remove_dead_strays(const std::string& folder,
                        const std::function<std::size_t(const std::string&)>& pid_at);

}  // namespace tk
