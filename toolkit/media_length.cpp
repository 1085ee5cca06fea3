#include "toolkit/media_length.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "toolkit/text_file.h"

namespace tk {
namespace {

// Bounds-checked cursor over a byte range; every read fails instead of
// running past the end, so garbage input can only ever produce nullopt.
class Reader {
 public:
  Reader(const unsigned char* begin, size_t size) : p_(begin), left_(size) {}

  size_t left() const { return left_; }
  bool empty() const { return left_ == 0; }

  bool u8(uint32_t& out) {
    if (left_ < 1) return false;
    out = p_[0];
    advance(1);
    return true;
  }
  bool peek(uint32_t& out) const {
    if (left_ < 1) return false;
    out = p_[0];
    return true;
  }
  bool be(size_t n, uint32_t& out) {
    if (left_ < n) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) out = (out << 8) | p_[i];
    advance(n);
    return true;
  }
  bool le(size_t n, uint32_t& out) {
    if (left_ < n) return false;
    out = 0;
    for (size_t i = n; i-- > 0;) out = (out << 8) | p_[i];
    advance(n);
    return true;
  }
  bool tag(const char (&four)[5]) {
    if (left_ < 4) return false;
    const bool same = std::equal(four, four + 4, p_);
    if (same) advance(4);
    return same;
  }
  bool raw(size_t n, const unsigned char*& out) {
    if (left_ < n) return false;
    out = p_;
    advance(n);
    return true;
  }
  bool skip(size_t n) {
    if (left_ < n) return false;
    advance(n);
    return true;
  }
  // MIDI variable-length quantity: at most four bytes, 28 bits.
  bool vlq(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint32_t b = 0;
      if (!u8(b)) return false;
      out = (out << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }

 private:
  void advance(size_t n) {
    p_ += n;
    left_ -= n;
  }
  const unsigned char* p_;
  size_t left_;
};

constexpr uint32_t kWavePcm = 0x0001;
// A sound file holds a few chunks; millions of empty ones would cost a seek each.
constexpr int kMaxWavChunks = 64;
constexpr uint32_t kWaveExtensible = 0xFFFE;
// The sub-format of an extensible header that SDL plays as PCM; SDL_mixer looks at its first bytes only.
constexpr unsigned char kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

long long round_div(uint64_t num, uint64_t den) {
  const uint64_t q = num / den;
  const uint64_t rem = num % den;
  return static_cast<long long>(q + (rem >= den - rem ? 1 : 0));
}

struct TempoChange {
  uint64_t tick;
  uint32_t us_per_quarter;
};

struct TrackScan {
  uint64_t last_tick = 0;
  bool any_event = false;
  uint32_t events = 0;
};

// Walks one MTrk body, collecting tempo changes and the tick of its last event.
bool scan_track(Reader r, std::vector<TempoChange>& tempos, TrackScan& scan) {
  uint64_t tick = 0;
  uint32_t running = 0;  // 0 = no running status in effect
  while (!r.empty()) {
    uint32_t delta = 0;
    if (!r.vlq(delta)) return false;
    tick += delta;
    scan.last_tick = tick;
    scan.any_event = true;
    if (++scan.events > kMaxMidiEvents) return false;

    uint32_t status = 0;
    if (!r.peek(status)) return false;
    if (status & 0x80) {
      r.skip(1);
    } else {
      if (running == 0) return false;  // data byte with nothing to run on
      status = running;
    }

    if (status == 0xFF) {
      running = 0;
      uint32_t type = 0, len = 0;
      const unsigned char* body = nullptr;
      if (!r.u8(type) || !r.vlq(len) || !r.raw(len, body)) return false;
      if (type == 0x51) {
        if (len != 3) return false;
        tempos.push_back({tick, (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2]});
      } else if (type == 0x2F) {
        return true;  // End of Track: whatever follows inside the chunk is ignored
      }
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t len = 0;
      if (!r.vlq(len) || !r.skip(len)) return false;
    } else if (status >= 0xF1) {
      return false;  // system common/real-time bytes do not belong in a file
    } else {
      running = status;
      const uint32_t kind = status & 0xF0;
      const size_t data_bytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      for (size_t i = 0; i < data_bytes; ++i) {
        uint32_t d = 0;
        if (!r.u8(d) || (d & 0x80)) return false;
      }
    }
  }
  // Missing End of Track is tolerated as long as the last event was whole.
  return true;
}

}  // namespace

std::optional<long long> wav_length_ms(const std::string& path) {
  // Only the chunks' headers and the format are read: a file past the bound is refused by its size alone,
  // and the samples are never read here.
  const PlainFile file(path);
  if (!file.is_open() || file.size() > kMaxWavBytes || file.size() < 12) return std::nullopt;
  const std::uintmax_t file_size = file.size();
  unsigned char head[12];
  if (file.read_at(0, head, sizeof head) != sizeof head) return std::nullopt;
  Reader r(head, sizeof head);
  uint32_t riff_size = 0;
  if (!r.tag("RIFF") || !r.le(4, riff_size) || !r.tag("WAVE")) return std::nullopt;
  // SDL's loader looks for chunks only inside the RIFF size, SDL_mixer's music loader up to the end of the
  // file: a file whose RIFF size is not its own could show each a different sound.
  if (uint64_t{riff_size} + 8 != file_size) return std::nullopt;

  // SDL's loader (SDL_LoadWAV) takes the first fmt and the first data chunk and skips pad bytes; SDL_mixer's
  // music loader (Mix_LoadMUS) takes the last of each, never skips a pad byte, stops at an empty chunk and
  // loops by a smpl chunk's loop points. Effects and jingles both load through the first now (a jingle is
  // held converted, for its fade), but a file is still measured only where both read the one sound, so that
  // no WAV means two things to the mixer.
  uint32_t rate = 0, block_align = 0;
  bool have_fmt = false;
  std::optional<uint32_t> data_size;
  int chunks = 0;
  std::uintmax_t at = 12;
  while (at < file_size) {
    if (++chunks > kMaxWavChunks) return std::nullopt;
    unsigned char header[8];
    if (file.read_at(at, header, sizeof header) != sizeof header) return std::nullopt;  // cut short
    Reader h(header, sizeof header);
    uint32_t size = 0;
    const bool is_fmt = h.tag("fmt ");
    const bool is_data = !is_fmt && h.tag("data");
    const bool is_loop = !is_fmt && !is_data && h.tag("smpl");
    if (!is_fmt && !is_data && !is_loop && !h.skip(4)) return std::nullopt;
    if (!h.le(4, size) || at + 8 + size > file_size) return std::nullopt;  // a chunk past the end
    const std::uintmax_t body_at = at + 8;
    at += 8 + size;
    if (size & 1) {
      // Only the last chunk may have an odd size: the music loader would read the next one a byte early.
      if (at < file_size) ++at;
      if (at < file_size) return std::nullopt;
    }
    if (is_loop || (size == 0 && !data_size)) return std::nullopt;
    if (is_fmt) {
      if (have_fmt || data_size) return std::nullopt;  // a second format, or one after the samples
      // The longest format read is an extensible one's 40 bytes.
      unsigned char body[40];
      const std::optional<std::size_t> got =
          file.read_at(body_at, body, std::min<std::size_t>(size, sizeof body));
      if (!got) return std::nullopt;
      Reader c(body, *got);
      uint32_t format = 0, channels = 0, byte_rate = 0, bits = 0;
      if (!c.le(2, format) || !c.le(2, channels) || !c.le(4, rate) || !c.le(4, byte_rate) ||
          !c.le(2, block_align) || !c.le(2, bits))
        return std::nullopt;
      if (format == kWaveExtensible) {
        uint32_t extra = 0, valid_bits = 0, mask = 0;
        const unsigned char* guid = nullptr;
        if (!c.le(2, extra) || extra < 22 || !c.le(2, valid_bits) || !c.le(4, mask) || !c.raw(16, guid) ||
            !std::equal(std::begin(kPcmGuid), std::end(kPcmGuid), guid))
          return std::nullopt;
        format = kWavePcm;
      }
      // A rate of a few hertz would have the mixer blow a few bytes up into hours of sound.
      if (format != kWavePcm || channels == 0 || channels > kMaxWavChannels || rate < kMinWavRate ||
          rate > kMaxWavRate || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
          block_align != channels * bits / 8)
        return std::nullopt;
      have_fmt = true;
    } else if (is_data) {
      if (data_size || !have_fmt) return std::nullopt;  // a second sound, or samples before their format
      data_size = size;
    }
  }
  if (!data_size) return std::nullopt;
  const long long ms = round_div(uint64_t{*data_size / block_align} * 1000u, rate);
  if (ms > kMaxWavMs) return std::nullopt;
  return ms;
}

std::optional<long long> midi_length_ms(const std::string& path) {
  const std::optional<std::string> file = read_file(path, kMaxMidiBytes);
  if (!file) return std::nullopt;
  Reader r(reinterpret_cast<const unsigned char*>(file->data()), file->size());

  uint32_t header_len = 0, format = 0, ntracks = 0, division = 0;
  if (!r.tag("MThd") || !r.be(4, header_len) || header_len < 6) return std::nullopt;
  const unsigned char* header = nullptr;
  if (!r.raw(header_len, header)) return std::nullopt;
  Reader h(header, header_len);
  h.be(2, format);
  h.be(2, ntracks);
  h.be(2, division);
  if (format > 1 || ntracks == 0 || ntracks > kMaxMidiTracks || (format == 0 && ntracks != 1))
    return std::nullopt;
  if (division & 0x8000) return std::nullopt;  // SMPTE time code: not used by our music
  if (division == 0) return std::nullopt;

  std::vector<TempoChange> tempos;
  uint64_t end_tick = 0;
  bool any_event = false;
  uint32_t events = 0;
  for (uint32_t found = 0; found < ntracks;) {
    if (r.left() < 8) return std::nullopt;  // fewer tracks than the header promised
    const bool is_track = r.tag("MTrk");
    if (!is_track) r.skip(4);  // foreign chunks are allowed and skipped
    uint32_t len = 0;
    const unsigned char* body = nullptr;
    if (!r.be(4, len) || !r.raw(len, body)) return std::nullopt;
    if (!is_track) continue;
    TrackScan scan;
    if (!scan_track(Reader(body, len), tempos, scan)) return std::nullopt;
    events += scan.events;
    if (events > kMaxMidiEvents) return std::nullopt;
    if (scan.any_event) {
      end_tick = std::max(end_tick, scan.last_tick);
      any_event = true;
    }
    ++found;
  }
  if (!any_event) return std::nullopt;

  // A tempo set in any track (normally the conductor track) governs all tracks.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

  // Sum ticks * microseconds-per-quarter exactly; divide once at the end.
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t total = 0;
  uint64_t at = 0;
  uint32_t tempo = 500000;
  auto add = [&](uint64_t ticks) {
    if (ticks != 0 && tempo != 0 && ticks > (kMax - total) / tempo) return false;
    total += ticks * tempo;
    return true;
  };
  for (const TempoChange& t : tempos) {
    if (t.tick >= end_tick) break;
    if (!add(t.tick - at)) return std::nullopt;
    at = t.tick;
    tempo = t.us_per_quarter;
  }
  if (!add(end_tick - at)) return std::nullopt;
  const long long ms = round_div(total, uint64_t{division} * 1000u);
  if (ms > kMaxMidiMs) return std::nullopt;
  return ms;
}

}  // namespace tk
