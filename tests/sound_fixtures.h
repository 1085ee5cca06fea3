// Small sound files made on the spot for the real audio tests and benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace fixtures {

// Little-endian bytes as RIFF files hold them.
struct RiffBytes {
  std::vector<unsigned char> out;
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void u16(std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  }
  void tag(const char* t) { out.insert(out.end(), t, t + 4); }
  // A PCM fmt chunk.
  void fmt(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * align);
    u16(align);
    u16(bits);
  }
  void save(const std::string& path) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
  }
};

// A 440 Hz tone, 16-bit mono PCM at 44.1 kHz, length_ms long.
inline void write_wav(const std::string& path, int length_ms) {
  constexpr std::uint32_t kRate = 44100;
  const std::uint32_t samples = kRate * static_cast<std::uint32_t>(length_ms) / 1000;
  RiffBytes b;
  b.tag("RIFF");
  b.u32(36 + samples * 2);
  b.tag("WAVE");
  b.fmt(kRate, 1, 16);
  b.tag("data");
  b.u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i)
    b.u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(8000 * std::sin(i * 2 * std::numbers::pi * 440 / kRate))));
  b.save(path);
}

// A PCM WAV file of silence whose header declares what it is told, true or absurd (bad-file tests).
inline void write_wav_declaring(const std::string& path, std::uint32_t rate, std::uint16_t channels,
                                std::uint16_t bits, std::uint32_t data_bytes) {
  RiffBytes b;
  b.tag("RIFF");
  b.u32(36 + data_bytes);
  b.tag("WAVE");
  b.fmt(rate, channels, bits);
  b.tag("data");
  b.u32(data_bytes);
  b.out.resize(b.out.size() + data_bytes, bits == 8 ? 0x80 : 0);
  b.save(path);
}

// A WAV file with two fmt chunks, 4 kHz mono 8-bit and then 44.1 kHz stereo 16-bit, and data_bytes of
// silence: SDL's loader plays the first, the music loader the second.
inline void write_wav_with_two_formats(const std::string& path, std::uint32_t data_bytes) {
  RiffBytes b;
  b.tag("RIFF");
  b.u32(4 + 2 * 24 + 8 + data_bytes);
  b.tag("WAVE");
  b.fmt(4000, 1, 8);
  b.fmt(44100, 2, 16);
  b.tag("data");
  b.u32(data_bytes);
  b.out.resize(b.out.size() + data_bytes, 0);
  b.save(path);
}

// A format-0 MIDI file: one note held for length_ms at 120 beats a minute (480 ticks to the beat), so
// the last event comes exactly length_ms after the start.
inline void write_midi(const std::string& path, int length_ms) {
  const std::uint32_t ticks = static_cast<std::uint32_t>(length_ms) * 480 / 500;
  std::vector<unsigned char> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000 us
                                      0x00, 0xC0, 0x00,                          // piano
                                      0x00, 0x90, 0x45, 0x60};                   // note on
  std::vector<unsigned char> delta;
  for (std::uint32_t v = ticks;; v >>= 7) {
    delta.insert(delta.begin(), static_cast<unsigned char>((v & 0x7F) | (delta.empty() ? 0 : 0x80)));
    if (v < 0x80) break;
  }
  track.insert(track.end(), delta.begin(), delta.end());
  track.insert(track.end(), {0x80, 0x45, 0x40, 0x00, 0xFF, 0x2F, 0x00});  // note off, end of track
  std::vector<unsigned char> out = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                    0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const auto size = static_cast<std::uint32_t>(track.size());
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
  out.insert(out.end(), track.begin(), track.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace fixtures
