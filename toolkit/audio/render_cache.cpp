/*
 * Keeps finished renders on disk, one file per key, and hands them back a block at a time. The key
 * is hashed from what shapes the samples, so a changed input leads to a different file name and
 * old files simply stop being asked for. Writing sums each block, sums that table into the header,
 * and renames a complete temporary file into place. Opening checks size, header and table; the
 * samples themselves are checked only as each block is read. File modification times serve as the
 * record of last use, which trimming goes by.
 */
#include "toolkit/audio/render_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "toolkit/text_file.h"

namespace tk::render_cache {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'P', 'C', 'M', '\r', '\n', '\x1a'};
// Raised whenever the way a tune is rendered or stored changes, so that old renders are not played.
// 2: a checksum per block, read a block at a time.
constexpr std::uint32_t kVersion = 2;

// Goes to disk as raw memory in the machine's byte order, followed by one 8-byte checksum per
// block and then the samples. The fields add up to 8 + 4 * 4 + 3 * 8 = 48 bytes, so no padding is
// written.
struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t rate;
  std::uint32_t channels;
  std::uint32_t block_frames;
  std::uint64_t key;
  std::uint64_t frames;
  std::uint64_t table_sum;  // of the blocks' checksums
};
static_assert(sizeof(Header) == 48);

std::uint64_t rotl(std::uint64_t v, int s) { return v << s | v >> (64 - s); }

// Leaves table_sum at zero: write fills it in once the blocks are summed, and Reader::open checks
// it against the table it has read.
Header header_for(std::uint64_t key, int rate, int channels, std::size_t frames) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.rate = static_cast<std::uint32_t>(rate);
  h.channels = static_cast<std::uint32_t>(channels);
  h.block_frames = kBlockFrames;
  h.key = key;
  h.frames = frames;
  return h;
}

bool same_but_sum(const Header& a, const Header& b) {
  return std::memcmp(a.magic, b.magic, sizeof a.magic) == 0 && a.version == b.version && a.rate == b.rate &&
         a.channels == b.channels && a.block_frames == b.block_frames && a.key == b.key &&
         a.frames == b.frames;
}

// Rounds up, so kBlockFrames + 1 frames take 2 blocks, and 0 frames take none.
std::size_t blocks_for(std::size_t frames) { return (frames + kBlockFrames - 1) / kBlockFrames; }

// A block's checksum also says which block of which render it is, so blocks moved about do not pass.
std::uint64_t block_sum(const std::int16_t* samples, std::size_t count, std::uint64_t key,
                        std::size_t block) {
  return hash(samples, count * sizeof(std::int16_t), key + block);
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    // A signal before anything was written is no failure; a short write just goes round again with
    // the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// <16 hex digits>.pcm: a render, as file_for names it.
bool is_render_name(const std::string& name) {
  // The size test comes first because begin() + 16 needs that many characters.
  return name.size() == 20 && name.compare(16, 4, ".pcm") == 0 &&
         std::all_of(name.begin(), name.begin() + 16, [](unsigned char c) { return std::isxdigit(c); });
}

}  // namespace

// Names and checksums on disk both come from this, so any change to it makes existing renders
// unfindable or unreadable. The size goes into the starting value because the tail is padded with
// zeros: "abc" and "abc" plus a zero byte make the same tail word but start from a different h.
std::uint64_t hash(const void* data, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = seed ^ (size * k1);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = rotl(h ^ (w * k2), 31) * k1;
  }
  std::uint64_t tail = 0;
  // Packs the last 0 to 7 bytes, lowest first: of 11 bytes the loop above takes 8, and the other 3
  // fill the low 24 bits.
  for (std::size_t j = 0; i + j < size; ++j) tail |= std::uint64_t{p[i + j]} << (8 * j);
  h = rotl(h ^ (tail * k2), 31) * k1;
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  return h;
}

std::string default_dir() {
  // A relative path is passed over, as it would depend on the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/kostrave";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.cache/kostrave";
  // No directory means no cache: Reader::open and write both give up at once on an empty one.
  return {};
}

// Goes by path, size and modification time, so the font's contents need not be read. When stat
// fails, the path alone makes the identity.
std::uint64_t font_identity(const std::string& path) {
  struct stat st {};
  std::uint64_t id = hash(path.data(), path.size());
  if (stat(path.c_str(), &st) == 0) {
    const std::int64_t facts[] = {static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec,
                                  st.st_mtim.tv_nsec};
    id = hash(facts, sizeof facts, id);
  }
  return id;
}

std::uint64_t synth_version() {
  int major = 0, minor = 0, micro = 0;
  fluid_version(&major, &minor, &micro);
  // Packed so that parts under 65536 cannot overlap: 2.3.4 gives 0x200030004.
  return static_cast<std::uint64_t>(major) << 32 | static_cast<std::uint64_t>(minor) << 16 |
         static_cast<std::uint64_t>(micro);
}

std::uint64_t tune_key(const std::string& midi, std::uint64_t font_id, std::uint64_t synth, int rate,
                       int channels, std::size_t frames) {
  // All of one 64-bit type, so the hashed bytes hold no padding. The tune's own hash is the seed.
  const std::uint64_t facts[] = {
      font_id, synth,   static_cast<std::uint64_t>(rate), static_cast<std::uint64_t>(channels),
      frames,  kVersion};
  return hash(facts, sizeof facts, hash(midi.data(), midi.size()));
}

std::string file_for(const std::string& dir, std::uint64_t key) {
  // Zero-padded to 16 digits, which is_render_name relies on: key 0x1f becomes
  // 000000000000001f.pcm.
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(key));
  return dir + "/" + name;
}

// With n stereo frames in b blocks this is 48 + 8b + 4n. Reader::open demands exactly this size,
// so a truncated file is turned down before its table is read.
std::uint64_t file_bytes(int channels, std::size_t frames) {
  return sizeof(Header) + blocks_for(frames) * sizeof(std::uint64_t) +
         std::uint64_t{frames} * static_cast<std::uint64_t>(channels) * sizeof(std::int16_t);
}

std::unique_ptr<Reader> Reader::open(const std::string& dir, std::uint64_t key, int rate, int channels,
                                     std::size_t frames) {
  if (dir.empty()) return nullptr;
  std::unique_ptr<Reader> r(new Reader(file_for(dir, key)));
  r->channels_ = channels;
  r->frames_ = frames;
  r->key_ = key;
  if (!r->file_.is_open() || r->file_.size() != file_bytes(channels, frames)) return nullptr;
  const Header want = header_for(key, rate, channels, frames);
  Header got{};
  if (r->file_.read_at(0, &got, sizeof got) != sizeof got || !same_but_sum(got, want)) return nullptr;
  r->sums_.resize(blocks_for(frames));
  const std::size_t table = r->sums_.size() * sizeof(std::uint64_t);
  // The table is vouched for here, so read_block can trust sums_ without going back to the header.
  if (r->file_.read_at(sizeof(Header), r->sums_.data(), table) != table ||
      hash(r->sums_.data(), table, key) != got.table_sum)
    return nullptr;
  r->samples_at_ = sizeof(Header) + table;
  return r;
}

std::size_t Reader::frames_in(std::size_t block) const {
  // The inner min keeps the subtraction from wrapping below zero. With kBlockFrames + 100 frames,
  // block 0 is full, block 1 holds 100 and block 2 holds 0.
  return std::min(kBlockFrames, frames_ - std::min(frames_, block * kBlockFrames));
}

// out needs room for frames_in(block) * channels_ samples. It is filled before the sum is
// compared, so after false its contents must not be played.
bool Reader::read_block(std::size_t block, std::int16_t* out) const {
  if (block >= sums_.size()) return false;
  const std::size_t count = frames_in(block) * static_cast<std::size_t>(channels_);
  const std::uint64_t at =
      samples_at_ + std::uint64_t{block} * kBlockFrames * static_cast<std::uint64_t>(channels_) * 2;
  const std::size_t bytes = count * sizeof(std::int16_t);
  return file_.read_at(at, out, bytes) == bytes && block_sum(out, count, key_, block) == sums_[block];
}

// Reads no samples, so a render reported present can still fail later in read_block.
bool present(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames) {
  return Reader::open(dir, key, rate, channels, frames) != nullptr;
}

// A directory under the render's name makes the rename in write fail each time, as a file cannot
// replace it.
bool folder_in_place(const std::string& dir, std::uint64_t key) {
  struct stat st {};
  return !dir.empty() && ::stat(file_for(dir, key).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool write(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames,
           const std::int16_t* samples) {
  if (dir.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string final_name = file_for(dir, key);
  const std::string temp = final_name + ".part" + std::to_string(getpid());
  Header h = header_for(key, rate, channels, frames);
  std::vector<std::uint64_t> sums(blocks_for(frames));
  for (std::size_t b = 0; b < sums.size(); ++b) {
    // Only the last block can be short; b stays below the block count, so the subtraction cannot
    // wrap.
    const std::size_t n = std::min(kBlockFrames, frames - b * kBlockFrames);
    sums[b] = block_sum(samples + b * kBlockFrames * channels, n * channels, key, b);
  }
  const std::size_t table = sums.size() * sizeof(std::uint64_t);
  h.table_sum = hash(sums.data(), table, key);
  auto write_render = [&](int fd) {
    return write_all(fd, &h, sizeof h) && write_all(fd, sums.data(), table) &&
           write_all(fd, samples, frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t));
  };
  // Written without a name first, where the system allows it: a game killed meanwhile leaves nothing.
  bool ok = false;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ok = write_render(fd);
    if (ok) {
      ::unlink(temp.c_str());
      // linkat will not replace an existing name, hence the unlink before it and the link to temp
      // rather than to final_name; the rename below does replace. If linking fails, the render is
      // written again under a name.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    ::close(fd);
    if (!ok) fd = -1;  // a name to write under, below
  }
  if (fd < 0) {
    // The name may already be taken by something else: a symbolic link is refused, a pipe does not
    // block the open, and fstat then lets only a regular file be written.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                0666);
    if (fd < 0) return false;
    struct stat st {};
    ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && write_render(fd);
    ::close(fd);
  }
  // Both names are in one directory, so the rename is a single step, and a reader finds the old
  // file or the whole new one.
  if (ok) ok = std::rename(temp.c_str(), final_name.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// A null time means now. This moves the render to the back of trim's queue; a missing file is
// ignored.
void mark_used(const std::string& dir, std::uint64_t key) {
  if (!dir.empty()) ::utimensat(AT_FDCWD, file_for(dir, key).c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

// Removes the least recently used renders until the total fits. With three of 40 bytes and a
// budget of 100, the oldest goes and 80 remain. The render named by keep counts towards the total
// but stays, so the total can end above budget; a budget of 0 clears out all the others.
void trim(const std::string& dir, std::uint64_t budget, std::uint64_t keep) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return;
  struct Render {
    std::int64_t sec, nsec;
    std::string name;
    std::uint64_t bytes;
  };
  std::vector<Render> renders;
  std::uint64_t total = 0;
  const std::string kept = std::filesystem::path(file_for(dir, keep)).filename().string();
  while (const dirent* entry = ::readdir(d.get())) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (!is_render_name(name) || ::fstatat(::dirfd(d.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const auto bytes = static_cast<std::uint64_t>(st.st_size);
    total += bytes;
    if (name != kept) renders.push_back({st.st_mtim.tv_sec, st.st_mtim.tv_nsec, name, bytes});
  }
  std::sort(renders.begin(), renders.end(), [](const Render& a, const Render& b) {
    return std::tie(a.sec, a.nsec) < std::tie(b.sec, b.nsec);
  });
  for (const Render& r : renders) {
    if (total <= budget) break;
    // Only a successful removal lowers the total, so after a failure the next oldest is tried.
    if (::unlinkat(::dirfd(d.get()), r.name.c_str(), 0) == 0) total -= r.bytes;
  }
}

void remove_dead_strays(const std::string& dir) {
  // <render>.part<pid>, as write names its file while it is written.
  tk::remove_dead_strays(dir, [](const std::string& name) {
    // 25 is where the pid starts: 16 digits, 4 for .pcm and 5 for .part. A name must be longer
    // than that to have one.
    return name.size() > 25 && is_render_name(name.substr(0, 20)) && name.compare(20, 5, ".part") == 0
               ? std::size_t{25}
               : std::string::npos;
  });
}

}  // namespace tk::render_cache
