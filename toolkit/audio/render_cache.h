// Rendered tunes on disk, in the user's cache folder: one file per tune, named by a key made of the
// tune's bytes, the SoundFont and the device format, so that a changed tune or SoundFont is rendered
// afresh. A file is used only when its header and the checksum of its samples agree; anything else
// counts as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tk::render_cache {

// 64-bit hash of bytes, chained through seed.
std::uint64_t hash(const void* data, std::size_t size, std::uint64_t seed = 0);

// $XDG_CACHE_HOME/kostrave, else ~/.cache/kostrave; empty when neither can be named.
std::string default_dir();

// A SoundFont as far as its renders go: its path, size and modification time.
std::uint64_t font_identity(const std::string& path);

// The key of a tune rendered frames long at rate and channels with the SoundFont font_id.
std::uint64_t tune_key(const std::string& midi, std::uint64_t font_id, int rate, int channels,
                       std::size_t frames);

std::string file_for(const std::string& dir, std::uint64_t key);

// A render's file mapped read-only; unmapped when the last user lets go.
struct Mapping {
  void* base = nullptr;
  std::size_t bytes = 0;
  const std::int16_t* samples = nullptr;
  Mapping() = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping();
};

// Maps the render of key (frames * channels samples); nullptr when the file is missing, of another key or
// format, short, long, or its checksum fails. Checked, its pages are let go until they are played. Files
// are replaced by a rename, never written in place, so a mapped render stays as it was checked.
std::shared_ptr<const Mapping> map(const std::string& dir, std::uint64_t key, int rate, int channels,
                                   std::size_t frames);
// Whether a file of key with the right header is there (its samples are checked when read).
bool present(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames);
// Writes a render, through a temporary file renamed into place; false when the folder is not writable.
bool write(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames,
           const std::int16_t* samples);

}  // namespace tk::render_cache
