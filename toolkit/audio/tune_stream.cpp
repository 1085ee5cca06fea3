/*
 * Carries samples from a render's file to the player through a ring of slots, with held_ naming
 * the block each slot has. A reader must be opened before top_up, which reads the blocks that due
 * finds lacking; take then copies out what is there. The mutex guards held_ and failed_ but is not
 * held during the file read, so take need not wait for the disk. Once failed_ is set, nothing here
 * clears it.
 */
#include "toolkit/audio/tune_stream.h"

#include <algorithm>
#include <cstring>

namespace tk {

using render_cache::kBlockFrames;

void TuneStream::open(std::unique_ptr<render_cache::Reader> reader) {
  ring_.resize(kSlots * kBlockFrames * static_cast<std::size_t>(channels_));
  // Set last, so a ring that cannot be allocated leaves the stream closed.
  reader_ = std::move(reader);
}

// Needs an open reader. In a long tune, frame 100000 lies in block 12, giving 12 to 25, then the
// pinned 0 and 1: never more than kSlots blocks, and no two share a slot.
std::vector<std::size_t> TuneStream::wanted(std::size_t played) const {
  std::vector<std::size_t> blocks;
  const std::size_t count = reader_->blocks();
  const std::size_t at = played / kBlockFrames;
  const std::size_t from = std::max(at, kPinned);
  const std::size_t to = std::min(count, from + (kSlots - kPinned));
  for (std::size_t b = at; b < std::min(kPinned, count); ++b) blocks.push_back(b);
  for (std::size_t b = from; b < to; ++b) blocks.push_back(b);
  for (std::size_t b = 0; b < std::min({at, kPinned, count}); ++b) blocks.push_back(b);
  return blocks;
}

bool TuneStream::due(std::size_t played) {
  if (reader_ == nullptr) return true;
  const std::vector<std::size_t> blocks = wanted(played);
  std::lock_guard lock(mutex_);
  if (failed_) return false;
  return std::any_of(blocks.begin(), blocks.end(), [this](std::size_t b) { return held_[slot_of(b)] != b; });
}

bool TuneStream::top_up(std::size_t played) {
  for (const std::size_t b : wanted(played)) {
    const std::size_t slot = slot_of(b);
    {
      std::lock_guard lock(mutex_);
      if (failed_) return false;
      if (held_[slot] == b) continue;
      // Out of the player's reach from now on, so the slot is written outside the lock.
      held_[slot] = kNone;
    }
    const bool read = reader_->read_block(b, ring_.data() + slot * kBlockFrames * channels_);
    std::lock_guard lock(mutex_);
    if (!read) {
      failed_ = true;
      return false;
    }
    // Named only once the samples are whole, since take trusts held_ alone.
    held_[slot] = b;
  }
  return true;
}

void TuneStream::fail() {
  std::lock_guard lock(mutex_);
  failed_ = true;
}

std::size_t TuneStream::take(std::size_t at, std::size_t frames, std::int16_t* out) {
  std::lock_guard lock(mutex_);
  std::size_t got = 0;
  while (got < frames && !failed_) {
    const std::size_t pos = at + got;
    const std::size_t b = pos / kBlockFrames;
    const std::size_t slot = slot_of(b);
    if (pos >= frames_ || held_[slot] != b) break;
    const std::size_t in_block = pos - b * kBlockFrames;
    // Stops at the block's edge: 1000 frames from 8000 copy as 192 from block 0, then 808 from
    // block 1.
    const std::size_t n = std::min({frames - got, kBlockFrames - in_block, frames_ - pos});
    std::memcpy(out + got * channels_, ring_.data() + (slot * kBlockFrames + in_block) * channels_,
                n * channels_ * sizeof(std::int16_t));
    got += n;
  }
  return got;
}

bool TuneStream::holds(std::size_t at) {
  std::lock_guard lock(mutex_);
  const std::size_t b = at / kBlockFrames;
  // A position past the end counts as held even after a failure.
  return at >= frames_ || (!failed_ && held_[slot_of(b)] == b);
}

}  // namespace tk
