#include "toolkit/audio/render_cache.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tk::render_cache {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'P', 'C', 'M', '\r', '\n', '\x1a'};
// Raised whenever the way a tune is rendered changes, so that old renders are not played.
constexpr std::uint32_t kVersion = 1;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t rate;
  std::uint32_t channels;
  std::uint32_t reserved;
  std::uint64_t key;
  std::uint64_t frames;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 48);

std::uint64_t rotl(std::uint64_t v, int s) { return v << s | v >> (64 - s); }

Header header_for(std::uint64_t key, int rate, int channels, std::size_t frames) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.rate = static_cast<std::uint32_t>(rate);
  h.channels = static_cast<std::uint32_t>(channels);
  h.key = key;
  h.frames = frames;
  return h;
}

bool same_but_checksum(const Header& a, const Header& b) {
  return std::memcmp(a.magic, b.magic, sizeof a.magic) == 0 && a.version == b.version && a.rate == b.rate &&
         a.channels == b.channels && a.reserved == b.reserved && a.key == b.key && a.frames == b.frames;
}

struct File {
  std::FILE* f;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

bool read_header(std::FILE* f, const Header& want, Header& got, std::size_t bytes) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != sizeof(Header) + bytes)
    return false;
  return std::fread(&got, sizeof got, 1, f) == 1 && same_but_checksum(got, want);
}

}  // namespace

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
  for (std::size_t j = 0; i + j < size; ++j) tail |= std::uint64_t{p[i + j]} << (8 * j);
  h = rotl(h ^ (tail * k2), 31) * k1;
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  return h;
}

std::string default_dir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/kostrave";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.cache/kostrave";
  return {};
}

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

std::uint64_t tune_key(const std::string& midi, std::uint64_t font_id, int rate, int channels,
                       std::size_t frames) {
  const std::uint64_t facts[] = {font_id, static_cast<std::uint64_t>(rate),
                                 static_cast<std::uint64_t>(channels), frames, kVersion};
  return hash(facts, sizeof facts, hash(midi.data(), midi.size()));
}

std::string file_for(const std::string& dir, std::uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(key));
  return dir + "/" + name;
}

Mapping::~Mapping() {
  if (base != nullptr) munmap(base, bytes);
}

std::shared_ptr<const Mapping> map(const std::string& dir, std::uint64_t key, int rate, int channels,
                                   std::size_t frames) {
  if (dir.empty()) return nullptr;
  File in{std::fopen(file_for(dir, key).c_str(), "rb")};
  if (in.f == nullptr) return nullptr;
  const std::size_t samples = frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
  Header got{};
  if (!read_header(in.f, header_for(key, rate, channels, frames), got, samples)) return nullptr;
  auto m = std::make_shared<Mapping>();
  m->bytes = sizeof(Header) + samples;
  m->base = mmap(nullptr, m->bytes, PROT_READ, MAP_SHARED, fileno(in.f), 0);
  if (m->base == MAP_FAILED) {
    m->base = nullptr;
    return nullptr;
  }
  const char* at = static_cast<const char*>(m->base) + sizeof(Header);
  if (hash(at, samples) != got.checksum) return nullptr;
  madvise(m->base, m->bytes, MADV_DONTNEED);
  m->samples = reinterpret_cast<const std::int16_t*>(at);
  return m;
}

bool present(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames) {
  if (dir.empty()) return false;
  File in{std::fopen(file_for(dir, key).c_str(), "rb")};
  Header got{};
  return in.f != nullptr && read_header(in.f, header_for(key, rate, channels, frames), got,
                                        frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t));
}

bool write(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames,
           const std::int16_t* samples) {
  if (dir.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string final_name = file_for(dir, key);
  const std::string temp = final_name + ".part" + std::to_string(getpid());
  const std::size_t bytes = frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
  Header h = header_for(key, rate, channels, frames);
  h.checksum = hash(samples, bytes);
  bool ok = false;
  {
    File out{std::fopen(temp.c_str(), "wb")};
    if (out.f == nullptr) return false;
    ok = std::fwrite(&h, sizeof h, 1, out.f) == 1 && std::fwrite(samples, 1, bytes, out.f) == bytes &&
         std::fflush(out.f) == 0;
  }
  if (ok) ok = std::rename(temp.c_str(), final_name.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace tk::render_cache
