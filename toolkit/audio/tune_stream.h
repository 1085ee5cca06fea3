// A cached tune on its way from its file to the player. The worker reads and checks the file's blocks
// into a small ring kept ahead of the play position; the audio thread only copies from the ring, so it
// never touches the file, and a block that failed its check is never played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "toolkit/audio/render_cache.h"

namespace tk {

class TuneStream {
 public:
  TuneStream(int channels, std::size_t frames) : channels_(channels), frames_(frames) { held_.fill(kNone); }

  // The worker's side. The ring is allocated when the file is open.
  bool is_open() const { return reader_ != nullptr; }
  void open(std::unique_ptr<render_cache::Reader> reader);
  // Whether top_up has blocks to read for the player at played.
  bool due(std::size_t played);
  // Reads the blocks about played that the ring lacks, the play position's first; false when one comes
  // up short or fails its check, and from then on the stream gives nothing.
  bool top_up(std::size_t played);
  void fail();

  // The audio thread's: copies frames from at on as far as the ring holds them; how many it copied.
  std::size_t take(std::size_t at, std::size_t frames, std::int16_t* out);
  // Whether frame at can be taken now, or is past the end.
  bool holds(std::size_t at);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The tune's first blocks stay, so that a tune played again starts at once; the rest of the ring is
  // the blocks from the play position on (16 blocks: about 3 s ahead at 44.1 kHz, 512 KB in stereo).
  static constexpr std::size_t kPinned = 2;
  static constexpr std::size_t kSlots = 16;
  static std::size_t slot_of(std::size_t block) {
    return block < kPinned ? block : kPinned + (block - kPinned) % (kSlots - kPinned);
  }
  // Blocks the ring should hold for the player at played, in the order to read them.
  std::vector<std::size_t> wanted(std::size_t played) const;

  const int channels_;
  const std::size_t frames_;
  std::unique_ptr<render_cache::Reader> reader_;  // the worker's only
  std::mutex mutex_;                              // held_ and failed_; a slot's samples while it is copied
  std::vector<std::int16_t> ring_;
  std::array<std::size_t, kSlots> held_{};  // the block in each slot, or kNone
  bool failed_ = false;
};

}  // namespace tk
