// What the music render tests share: the SoundFont to render with, a file's bytes, and a tune played
// through as the music hook plays it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/audio/music_render.h"

namespace render_play {

inline std::string sound_font() {
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (std::filesystem::exists(p)) return p;
  return {};
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tune as the music hook plays it from its start, a device period at a time: from memory, or from its
// file through the stream, rendered again if the file fails meanwhile.
inline std::vector<std::int16_t> played(tk::MusicRenderer& r, tk::Tune& tune) {
  std::vector<std::int16_t> out(tune.frames * tune.channels);
  std::size_t at = 0;
  // A stream that failed gives nothing until the worker has turned the tune over to rendering.
  for (int idle = 0; at < tune.frames && idle < 100000;) {
    r.wait_playable(tune, at);
    const std::size_t got = r.take(tune, at, 1024, out.data() + at * tune.channels);
    idle = got == 0 ? idle + 1 : 0;
    at += got;
  }
  EXPECT_EQ(at, tune.frames) << "the tune stopped short";
  return out;
}

}  // namespace render_play
