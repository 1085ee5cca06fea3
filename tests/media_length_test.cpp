#include "toolkit/media_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

void put_le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_tag(Bytes& b, const char* four) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(four[i]));
}
void put(Bytes& b, std::initializer_list<int> bytes) {
  for (int v : bytes) b.push_back(static_cast<unsigned char>(v));
}
void put_vlq(Bytes& b, uint32_t v) {
  unsigned char tmp[4];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = static_cast<unsigned char>(0x80 | (v & 0x7F));
  while (n--) b.push_back(tmp[n]);
}

struct WavShape {
  uint32_t format = 1;
  uint32_t rate = 22050;
  uint32_t channels = 1;
  uint32_t bits = 16;
  uint32_t frames = 0;
  bool odd_chunk_before_data = false;
  bool fmt_chunk = true;
  uint32_t byte_rate = 0;  // 0: rate times block align, as it should be
  int block_align = -1;    // -1: channels times bytes per sample, as it should be
};

Bytes make_wav(const WavShape& s) {
  const uint32_t align = s.block_align >= 0 ? static_cast<uint32_t>(s.block_align) : s.channels * s.bits / 8;
  Bytes body;
  put_tag(body, "WAVE");
  if (s.fmt_chunk) {
    put_tag(body, "fmt ");
    put_le(body, 16, 4);
    put_le(body, s.format, 2);
    put_le(body, s.channels, 2);
    put_le(body, s.rate, 4);
    put_le(body, s.byte_rate != 0 ? s.byte_rate : s.rate * align, 4);
    put_le(body, align, 2);
    put_le(body, s.bits, 2);
  }
  if (s.odd_chunk_before_data) {
    put_tag(body, "LIST");
    put_le(body, 3, 4);
    put(body, {'a', 'b', 'c', 0});  // three bytes plus the pad byte
  }
  put_tag(body, "data");
  put_le(body, s.frames * align, 4);
  body.resize(body.size() + s.frames * align, 0);
  Bytes out;
  put_tag(out, "RIFF");
  put_le(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Track body helpers: every event is (delta, bytes...).
void ev(Bytes& t, uint32_t delta, std::initializer_list<int> bytes) {
  put_vlq(t, delta);
  put(t, bytes);
}
void tempo(Bytes& t, uint32_t delta, uint32_t us_per_quarter) {
  put_vlq(t, delta);
  put(t, {0xFF, 0x51, 0x03});
  put_be(t, us_per_quarter, 3);
}
void end_of_track(Bytes& t, uint32_t delta) { ev(t, delta, {0xFF, 0x2F, 0x00}); }

Bytes make_midi(uint32_t format, uint32_t division, const std::vector<Bytes>& tracks) {
  Bytes out;
  put_tag(out, "MThd");
  put_be(out, 6, 4);
  put_be(out, format, 2);
  put_be(out, static_cast<uint32_t>(tracks.size()), 2);
  put_be(out, division, 2);
  for (const Bytes& t : tracks) {
    put_tag(out, "MTrk");
    put_be(out, static_cast<uint32_t>(t.size()), 4);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

class MediaLengthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           (std::string("media_length_") + info->name() + "_" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const Bytes& data) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return p.string();
  }

  fs::path dir_;
  static inline int counter_ = 0;
};

struct WavCase {
  const char* name;
  WavShape shape;
  std::optional<long long> ms;
};

TEST_F(MediaLengthTest, WavLengthComesFromItsFramesAndSampleRate) {
  const WavCase cases[] = {
      {"mono 22k half second", {.rate = 22050, .frames = 11025}, 500},
      {"stereo 44k one second", {.rate = 44100, .channels = 2, .frames = 44100}, 1000},
      {"rounds to nearest ms", {.rate = 22050, .frames = 22050 * 3 / 4 + 11}, 750},
      // The music loader reads the chunk after an odd one a byte early, and stops at an empty one.
      {"padded odd chunk before data",
       {.rate = 22050, .frames = 2205, .odd_chunk_before_data = true},
       std::nullopt},
      {"empty data chunk", {.frames = 0}, std::nullopt},
      {"IEEE float is not PCM", {.format = 3, .bits = 32, .frames = 100}, std::nullopt},
      {"no fmt chunk", {.frames = 100, .fmt_chunk = false}, std::nullopt},
      {"a byte rate that lies does not count", {.rate = 8000, .frames = 8000, .byte_rate = 1u << 30}, 1000},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tk::wav_length_ms(write("a.wav", make_wav(c.shape))), c.ms);
  }
}

// A WAV whose format no sound has, or that would make the mixer hold more than five minutes of sound, is
// refused like a damaged one. Regression: a 4 KB file declaring 1 Hz took the mixer 8.9 s and 752 MB to
// convert.
TEST_F(MediaLengthTest, WavOutsideTheBoundsOfASoundGivesNothing) {
  const WavCase cases[] = {
      {"1 Hz", {.rate = 1, .frames = 2000}, std::nullopt},
      {"2 Hz", {.rate = 2, .bits = 8, .frames = 4000}, std::nullopt},
      {"3999 Hz", {.rate = 3999, .frames = 3999}, std::nullopt},
      {"4000 Hz", {.rate = 4000, .frames = 4000}, 1000},
      {"384000 Hz", {.rate = 384000, .frames = 3840}, 10},
      {"384001 Hz", {.rate = 384001, .frames = 3840}, std::nullopt},
      {"no channels", {.channels = 0, .frames = 100, .block_align = 2}, std::nullopt},
      {"eight channels", {.rate = 8000, .channels = 8, .frames = 800}, 100},
      {"nine channels", {.rate = 8000, .channels = 9, .frames = 800}, std::nullopt},
      {"12-bit samples", {.bits = 12, .frames = 100, .block_align = 2}, std::nullopt},
      {"24-bit samples", {.rate = 8000, .bits = 24, .frames = 800}, 100},
      {"block align that does not fit the samples", {.frames = 100, .block_align = 1}, std::nullopt},
      {"five minutes at 4 kHz", {.rate = 4000, .bits = 8, .frames = 4000 * 300}, 300000},
      {"a frame past five minutes", {.rate = 4000, .bits = 8, .frames = 4000 * 300 + 2}, std::nullopt},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tk::wav_length_ms(write("a.wav", make_wav(c.shape))), c.ms);
  }
  // The chunks of a file are walked by their headers, at most 64 of them.
  for (const int chunks : {64, 65}) {
    Bytes f = make_wav({.rate = 8000, .frames = 800});  // fmt and data, then empty foreign chunks
    for (int i = 2; i < chunks; ++i) {
      put_tag(f, "JUNK");
      put_le(f, 0, 4);
    }
    const auto riff_size = static_cast<uint32_t>(f.size() - 8);
    for (int i = 0; i < 4; ++i) f[4 + i] = static_cast<unsigned char>(riff_size >> (8 * i));
    EXPECT_EQ(tk::wav_length_ms(write("chunks.wav", f)).has_value(), chunks == 64) << chunks;
  }
  // A file past 32 MB is refused by its size alone (here sparse: nothing of it is read).
  const std::string big =
      write("big.wav", make_wav({.rate = 384000, .channels = 8, .bits = 32, .frames = 10}));
  fs::resize_file(big, (32u << 20) + 1);
  EXPECT_EQ(tk::wav_length_ms(big), std::nullopt);
}

TEST_F(MediaLengthTest, WavDamagedOrMissingGivesNothing) {
  Bytes good = make_wav({.rate = 22050, .frames = 11025});
  Bytes truncated(good.begin(), good.end() - 100);
  Bytes header_only(good.begin(), good.begin() + 20);
  Bytes not_wave = good;
  not_wave[8] = 'X';
  Bytes garbage;
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<unsigned char>(i * 73 + 11));

  EXPECT_EQ(tk::wav_length_ms(write("trunc.wav", truncated)), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms(write("head.wav", header_only)), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms(write("notwave.wav", not_wave)), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms(write("garbage.wav", garbage)), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms(write("empty.wav", {})), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms((dir_ / "nope.wav").string()), std::nullopt);
}

// A RIFF file built chunk by chunk, for the shapes by which one file can say two things.
Bytes chunk(const char* tag, const Bytes& body, bool pad = true, std::optional<uint32_t> size = {}) {
  Bytes out;
  put_tag(out, tag);
  put_le(out, size.value_or(static_cast<uint32_t>(body.size())), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (pad && (body.size() & 1)) out.push_back(0);
  return out;
}
Bytes fmt_chunk(uint32_t rate, uint32_t channels, uint32_t bits) {
  Bytes b;
  put_le(b, 1, 2);
  put_le(b, channels, 2);
  put_le(b, rate, 4);
  put_le(b, rate * channels * bits / 8, 4);
  put_le(b, channels * bits / 8, 2);
  put_le(b, bits, 2);
  return chunk("fmt ", b);
}
// An extensible format header whose sub-format is PCM's GUID with its last byte set to last_guid_byte.
Bytes extensible_fmt_chunk(uint32_t rate, int last_guid_byte, size_t cut_to = 40) {
  Bytes b;
  put_le(b, 0xFFFE, 2);
  put_le(b, 1, 2);
  put_le(b, rate, 4);
  put_le(b, rate * 2, 4);
  put_le(b, 2, 2);
  put_le(b, 16, 2);
  put_le(b, 22, 2);
  put_le(b, 16, 2);
  put_le(b, 4, 4);
  put(b, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
          last_guid_byte});
  b.resize(cut_to);
  return chunk("fmt ", b);
}
Bytes data_chunk(size_t bytes, std::optional<uint32_t> size = {}) {
  return chunk("data", Bytes(bytes, 0x80), true, size);
}
Bytes riff(std::initializer_list<Bytes> chunks, std::optional<uint32_t> size = {}) {
  Bytes body;
  put_tag(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out;
  put_tag(out, "RIFF");
  put_le(out, size.value_or(static_cast<uint32_t>(body.size())), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
Bytes with(Bytes b, std::initializer_list<int> tail) {
  put(b, tail);
  return b;
}

// The length is that of the one sound both of the mixer's loaders read from the file: SDL_LoadWAV (effects,
// and jingles since they are held converted) takes the first fmt and data chunks, skips pad bytes and looks
// for chunks inside the RIFF size only; Mix_LoadMUS (jingles before) takes the last of each, reads to the
// end of the file, never skips a pad byte, stops at an empty chunk and loops by a smpl chunk. (What each
// loader made of these files was tried on Debian 12's SDL 2.26 and SDL_mixer 2.6.) Regression: a se_1.wav
// with a 4 kHz 8-bit fmt chunk and then a CD-quality one was measured by the second and loaded by the
// first, as a 17-minute sound taking 449 MB.
TEST_F(MediaLengthTest, WavIsMeasuredOnlyWhereBothLoadersReadOneSound) {
  const Bytes fmt = fmt_chunk(8000, 1, 16);  // 16000 bytes to the second
  const Bytes smpl_loop = [] {
    Bytes b;
    for (uint32_t v : {0u, 0u, 0u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, 800u, 0u, 0u}) put_le(b, v, 4);
    return chunk("smpl", b);
  }();
  struct Case {
    const char* name;
    Bytes file;
    std::optional<long long> ms;
  };
  const Case cases[] = {
      {"one fmt, one data", riff({fmt, data_chunk(1600)}), 100},
      {"foreign chunks around them",
       riff({chunk("LIST", Bytes(4, 'i')), fmt, data_chunk(1600), chunk("id3 ", Bytes(10, 0))}), 100},
      {"empty chunks after the data", riff({fmt, data_chunk(1600), chunk("JUNK", {}), chunk("JUNK", {})}),
       100},
      {"odd-sized data last, padded", riff({fmt_chunk(8000, 1, 8), data_chunk(801)}), 100},
      {"odd-sized data last, unpadded", riff({fmt_chunk(8000, 1, 8), chunk("data", Bytes(801, 0x80), false)}),
       100},
      {"a fact chunk", riff({fmt, chunk("fact", {10, 0, 0, 0}), data_chunk(1600)}), 100},
      {"extensible PCM", riff({extensible_fmt_chunk(8000, 0x71), data_chunk(1600)}), 100},
      {"two fmt chunks (the issue's file, scaled down)",
       riff({fmt_chunk(4000, 1, 8), fmt_chunk(44100, 2, 16), data_chunk(4000)}), std::nullopt},
      {"two data chunks", riff({fmt, data_chunk(1600), data_chunk(16000)}), std::nullopt},
      {"fmt after data", riff({data_chunk(1600), fmt}), std::nullopt},
      {"data size past the end of the file", riff({fmt, data_chunk(1600, 16000)}), std::nullopt},
      {"RIFF size hides the data", riff({fmt, chunk("LIST", Bytes(4, 'i')), data_chunk(1600)}, 4 + 24 + 12),
       std::nullopt},
      {"RIFF size hides a second data chunk", riff({fmt, data_chunk(1600), data_chunk(16000)}, 4 + 24 + 1608),
       std::nullopt},
      {"RIFF size past the end of the file", riff({fmt, data_chunk(1600)}, 100000), std::nullopt},
      {"RIFF size zero", riff({fmt, data_chunk(1600)}, 0), std::nullopt},
      {"bytes after the RIFF", with(riff({fmt, data_chunk(1600)}), {'x', 'y', 'z'}), std::nullopt},
      {"a cut chunk header inside the RIFF",
       [&] {
         Bytes b = with(riff({fmt, data_chunk(1600)}), {'d', 'a', 't', 'a', 0x10, 0x27, 0x00});
         b[4] += 7;
         return b;
       }(),
       std::nullopt},
      {"odd chunk with its pad byte before data",
       riff({fmt, chunk("LIST", {'a', 'b', 'c'}), data_chunk(1600)}), std::nullopt},
      {"odd chunk without its pad byte before data",
       riff({fmt, chunk("LIST", {'a', 'b', 'c'}, false), data_chunk(1600)}), std::nullopt},
      {"odd-sized data followed by a chunk",
       riff({fmt_chunk(8000, 1, 8), data_chunk(801), chunk("JUNK", {1, 2})}), std::nullopt},
      {"empty chunk before the data", riff({fmt, chunk("JUNK", {}), data_chunk(1600)}), std::nullopt},
      {"smpl loop points after the data", riff({fmt, data_chunk(1600), smpl_loop}), std::nullopt},
      {"extensible with another sub-format", riff({extensible_fmt_chunk(8000, 0x72), data_chunk(1600)}),
       std::nullopt},
      {"extensible header cut short", riff({extensible_fmt_chunk(8000, 0x71, 30), data_chunk(1600)}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tk::wav_length_ms(write("a.wav", c.file)), c.ms);
  }
}

// One bar of four quarters at 480 ticks per quarter, in a single track.
Bytes one_bar_track() {
  Bytes t;
  for (int i = 0; i < 4; ++i) {
    ev(t, 0, {0x99, 36, 100});
    ev(t, 480, {0x89, 36, 0});
  }
  end_of_track(t, 0);
  return t;
}

struct MidiCase {
  const char* name;
  Bytes file;
  std::optional<long long> ms;
};

std::vector<MidiCase> midi_cases() {
  std::vector<MidiCase> cases;
  cases.push_back({"format 0, default tempo", make_midi(0, 480, {one_bar_track()}), 2000});

  {
    // Conductor track: 120 bpm for one bar, then 60 bpm. The music track has
    // no tempo events of its own and ends after two bars.
    Bytes conductor;
    tempo(conductor, 0, 500000);
    tempo(conductor, 1920, 1000000);
    end_of_track(conductor, 0);
    Bytes music;
    ev(music, 0, {0x90, 60, 100});
    ev(music, 3840, {0x80, 60, 0});
    end_of_track(music, 0);
    cases.push_back(
        {"format 1, tempo change in conductor track", make_midi(1, 480, {conductor, music}), 2000 + 4000});
  }
  {
    // The tempo change sits in the second track while the first track runs
    // longest: it must still slow the first track down.
    Bytes longest;
    ev(longest, 0, {0x90, 60, 100});
    ev(longest, 960, {0x80, 60, 0});
    end_of_track(longest, 0);
    Bytes with_tempo;
    tempo(with_tempo, 480, 250000);
    end_of_track(with_tempo, 0);
    cases.push_back(
        {"tempo from another track applies to all", make_midi(1, 480, {longest, with_tempo}), 500 + 250});
  }
  {
    // A tempo change at or after the end does not affect the length.
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    ev(t, 960, {0x80, 60, 0});
    tempo(t, 0, 2000000);
    end_of_track(t, 0);
    cases.push_back({"tempo change at the very end", make_midi(0, 480, {t}), 1000});
  }
  {
    // Running status: note-ons and note-offs (as velocity 0) without repeating the status byte.
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    ev(t, 240, {60, 0});
    ev(t, 0, {62, 100});
    ev(t, 240, {62, 0});
    ev(t, 0, {0xC0, 5});  // one data byte program change, then running status on it
    ev(t, 480, {6});
    ev(t, 0, {0xE0, 0, 64});
    ev(t, 960, {0, 64});
    end_of_track(t, 0);
    cases.push_back({"running status", make_midi(0, 480, {t}), 2000});
  }
  {
    // Sysex, escaped sysex and text meta events carry lengths that must be
    // skipped; they also cancel running status, so a status byte follows.
    Bytes t;
    ev(t, 0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    ev(t, 0, {0xFF, 0x03, 0x04, 'B', 'e', 'a', 't'});
    ev(t, 480, {0xF7, 0x02, 0x41, 0x42});
    ev(t, 480, {0x90, 60, 100});
    ev(t, 960, {0xFF, 0x01, 0x00});
    ev(t, 0, {0x80, 60, 0});
    end_of_track(t, 0);
    cases.push_back({"sysex and meta events", make_midi(0, 480, {t}), 2000});
  }
  {
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    ev(t, 96, {0x80, 60, 0});
    // End of Track stops the track; trailing bytes inside the chunk are ignored.
    end_of_track(t, 0);
    put(t, {0x55, 0x66});
    cases.push_back({"96 ticks per quarter, junk after end of track", make_midi(0, 96, {t}), 500});
  }
  {
    // Foreign chunks between tracks are skipped by their length.
    Bytes f = make_midi(0, 480, {});
    f[11] = 1;  // one track
    put_tag(f, "XFIH");
    put_be(f, 3, 4);
    put(f, {1, 2, 3});
    Bytes t = one_bar_track();
    put_tag(f, "MTrk");
    put_be(f, static_cast<uint32_t>(t.size()), 4);
    f.insert(f.end(), t.begin(), t.end());
    cases.push_back({"foreign chunk skipped", f, 2000});
  }
  {
    // Big delta times must not be confused by multi-byte VLQ decoding.
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    ev(t, 480 * 300, {0x80, 60, 0});
    end_of_track(t, 0);
    cases.push_back({"long note, three-byte delta", make_midi(0, 480, {t}), 150000});
  }

  // Rejected files.
  cases.push_back({"SMPTE division", make_midi(0, 0xE728, {one_bar_track()}), std::nullopt});
  cases.push_back({"format 2", make_midi(2, 480, {one_bar_track()}), std::nullopt});
  cases.push_back({"zero division", make_midi(0, 0, {one_bar_track()}), std::nullopt});
  {
    Bytes t;
    ev(t, 0, {60, 100});  // a data byte before any status byte
    end_of_track(t, 0);
    cases.push_back({"running status with nothing to run on", make_midi(0, 480, {t}), std::nullopt});
  }
  {
    Bytes t;
    ev(t, 0, {0xF0, 0x02, 0x01, 0xF7});
    ev(t, 0, {60, 100});  // sysex cancelled running status
    end_of_track(t, 0);
    cases.push_back({"running status after sysex", make_midi(0, 480, {t}), std::nullopt});
  }
  {
    Bytes f = make_midi(1, 480, {one_bar_track()});
    f[11] = 2;  // header promises a second track that is not there
    cases.push_back({"missing track", f, std::nullopt});
  }
  {
    Bytes f = make_midi(0, 480, {one_bar_track()});
    f.erase(f.end() - 5, f.end());
    cases.push_back({"truncated in the last event", f, std::nullopt});
  }
  {
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    put(t, {0x80});  // delta byte that promises more
    cases.push_back({"event cut at chunk end", make_midi(0, 480, {t}), std::nullopt});
  }
  {
    Bytes t;
    ev(t, 0, {0xFF, 0x01, 0x7F, 'x'});  // meta length beyond the chunk
    cases.push_back({"meta longer than its chunk", make_midi(0, 480, {t}), std::nullopt});
  }
  {
    Bytes garbage;
    put_tag(garbage, "MThd");
    for (int i = 0; i < 200; ++i) garbage.push_back(static_cast<unsigned char>(i * 151 + 7));
    cases.push_back({"garbage after MThd", garbage, std::nullopt});
  }
  {
    Bytes garbage;
    for (int i = 0; i < 64; ++i) garbage.push_back(static_cast<unsigned char>(0xFF - i));
    cases.push_back({"garbage", garbage, std::nullopt});
  }
  cases.push_back({"empty file", Bytes{}, std::nullopt});
  return cases;
}

TEST_F(MediaLengthTest, MidiLengthFollowsTempoMapAcrossTracks) {
  for (const MidiCase& c : midi_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tk::midi_length_ms(write("m.mid", c.file)), c.ms);
  }
}

// A MIDI file past 1 MB, 128 tracks, 250000 events or ten minutes is refused like a damaged one.
TEST_F(MediaLengthTest, MidiOutsideTheBoundsOfATuneGivesNothing) {
  auto note_of = [](uint32_t ticks) {
    Bytes t;
    ev(t, 0, {0x90, 60, 100});
    ev(t, ticks, {0x80, 60, 0});
    end_of_track(t, 0);
    return t;
  };
  // At the default tempo a quarter of 480 ticks lasts 500 ms: ten minutes are 576000 ticks.
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", make_midi(0, 480, {note_of(576000)}))), 600000);
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", make_midi(0, 480, {note_of(576001)}))), std::nullopt);
  {
    // A slow tempo makes a few ticks last for days.
    Bytes t;
    tempo(t, 0, 0xFFFFFF);
    ev(t, 0, {0x90, 60, 100});
    ev(t, 0x0FFFFFFF, {0x80, 60, 0});
    end_of_track(t, 0);
    EXPECT_EQ(tk::midi_length_ms(write("m.mid", make_midi(0, 1, {t}))), std::nullopt);
  }
  const std::vector<Bytes> tracks_128(128, one_bar_track());
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", make_midi(1, 480, tracks_128))), 2000);
  const std::vector<Bytes> tracks_129(129, one_bar_track());
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", make_midi(1, 480, tracks_129))), std::nullopt);
  for (const uint32_t events : {250000u, 250001u}) {
    // Running-status note events of two bytes each, then End of Track as the last event.
    Bytes t;
    ev(t, 0, {0x90, 60, 0});
    for (uint32_t i = 2; i < events; ++i) put(t, {0, 60, 0});
    end_of_track(t, 0);
    const auto ms = tk::midi_length_ms(write("m.mid", make_midi(0, 480, {t})));
    EXPECT_EQ(ms.has_value(), events == 250000u) << events;
  }
  // A good file padded by a foreign chunk after its track, to just within and just past 1 MB.
  auto padded_to = [](std::size_t total) {
    Bytes f = make_midi(0, 480, {one_bar_track()});
    const auto pad = static_cast<uint32_t>(total - f.size() - 8);
    put_tag(f, "XFIH");
    put_be(f, pad, 4);
    f.resize(total, 0);
    return f;
  };
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", padded_to(1u << 20))), 2000);
  EXPECT_EQ(tk::midi_length_ms(write("m.mid", padded_to((1u << 20) + 1))), std::nullopt);
}

TEST_F(MediaLengthTest, MidiEveryPrefixOfAValidFileIsSafe) {
  // Cutting a good file anywhere must never read past the end or report a length.
  Bytes conductor;
  tempo(conductor, 0, 400000);
  tempo(conductor, 960, 600000);
  end_of_track(conductor, 0);
  const Bytes full = make_midi(1, 480, {conductor, one_bar_track()});
  ASSERT_TRUE(tk::midi_length_ms(write("full.mid", full)).has_value());
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(tk::midi_length_ms(write("cut.mid", Bytes(full.begin(), full.begin() + n))), std::nullopt);
  }
}

TEST_F(MediaLengthTest, MissingFilesGiveNothing) {
  EXPECT_EQ(tk::midi_length_ms((dir_ / "nope.mid").string()), std::nullopt);
  EXPECT_EQ(tk::wav_length_ms(dir_.string()), std::nullopt);  // a directory is not a file
  EXPECT_EQ(tk::midi_length_ms(write("wave.mid", make_wav({.frames = 10}))), std::nullopt);
}

}  // namespace
