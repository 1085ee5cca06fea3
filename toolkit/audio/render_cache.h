// Rendered tunes on disk, in the user's cache folder: one file per tune, named by a key made of the
// tune's bytes, the SoundFont, the synthesizer's version and the device format, so that a changed tune,
// SoundFont or FluidSynth is rendered afresh. A file is a header, a table of one checksum per block of
// samples, and the samples; it is read a block at a time, and a block is used only when its checksum
// agrees, so a file changed or cut short while it plays only comes up as a failed read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/text_file.h"

namespace tk::render_cache {

// Frames in each checked block of a render.
constexpr std::size_t kBlockFrames = 8192;

// 64-bit hash of bytes, chained through seed.
std::uint64_t hash(const void* data, std::size_t size, std::uint64_t seed = 0);

// $XDG_CACHE_HOME/kostrave, else ~/.cache/kostrave; empty when neither can be named.
std::string default_dir();

// A SoundFont as far as its renders go: its path, size and modification time.
std::uint64_t font_identity(const std::string& path);
// The FluidSynth the program runs on, as fluid_version gives it: major, minor and micro in one number.
std::uint64_t synth_version();

// The key of a tune rendered frames long at rate and channels with the SoundFont font_id on FluidSynth
// synth_version.
std::uint64_t tune_key(const std::string& midi, std::uint64_t font_id, std::uint64_t synth_version, int rate,
                       int channels, std::size_t frames);

std::string file_for(const std::string& dir, std::uint64_t key);
// The bytes a render's file takes.
std::uint64_t file_bytes(int channels, std::size_t frames);

// A render's file open for reading, its header and table checked. Opened without blocking, and only when
// it is a regular file (a FIFO, a device or a folder in its place is no render).
class Reader {
 public:
  // nullptr when the file is missing, not a regular file, of another key or format, or of another length.
  static std::unique_ptr<Reader> open(const std::string& dir, std::uint64_t key, int rate, int channels,
                                      std::size_t frames);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::size_t blocks() const { return sums_.size(); }
  std::size_t frames_in(std::size_t block) const;
  // Reads block into out (frames_in(block) frames); false when the read comes up short or the block's
  // checksum fails: the file changed since it was written.
  bool read_block(std::size_t block, std::int16_t* out) const;

 private:
  explicit Reader(const std::string& path) : file_(path) {}
  PlainFile file_;
  int channels_ = 0;
  std::size_t frames_ = 0;
  std::uint64_t key_ = 0;
  std::uint64_t samples_at_ = 0;
  std::vector<std::uint64_t> sums_;
};

// Whether a render of key with the right header and table is there (its blocks are checked when read).
bool present(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames);
// Whether a folder stands where the render of key belongs.
bool folder_in_place(const std::string& dir, std::uint64_t key);
// Writes a render through a file no other name sees until it is whole, renamed into place; false when the
// folder is not writable or something other than a file stands in the way.
bool write(const std::string& dir, std::uint64_t key, int rate, int channels, std::size_t frames,
           const std::int16_t* samples);
// Marks the render of key as used now, for trim.
void mark_used(const std::string& dir, std::uint64_t key);
// Removes the renders used least recently until those left take at most budget bytes; keep stays.
void trim(const std::string& dir, std::uint64_t budget, std::uint64_t keep);
// Removes the parts of renders left by processes that no longer run (killed while writing one).
void remove_dead_strays(const std::string& dir);

}  // namespace tk::render_cache
