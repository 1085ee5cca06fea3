// The real sound channels on SDL2_mixer (the tests' dummy driver plays in real time): a channel reads
// playing for its sound's length, and a stop wait ends with it. Kept to a few short sounds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/sound_fixtures.h"
#include "toolkit/media.h"
#include "toolkit/media_length.h"
#include "toolkit/music_render.h"
#include "toolkit/real_platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWavMs = 150;
constexpr int kMidiMs = 300;

bool have_sound_font() {
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/default-GM.sf3"})
    if (fs::exists(p)) return true;
  return false;
}

class RealAudio : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kostrave-audio-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fixtures::write_wav(dir_ + "/se_0.wav", kWavMs);
    fixtures::write_midi(dir_ + "/jingle.mid", kMidiMs);
    std::ofstream(dir_ + "/noise.wav") << "not a sound at all";
    std::ofstream(dir_ + "/noise.mid") << "MThd but nothing after it";
    // Renders of our own tunes, made afresh by each test.
    const char* cache = getenv("XDG_CACHE_HOME");
    saved_cache_ = cache != nullptr ? cache : "";
    setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
    sys_ = std::make_unique<tk::RealPlatform>(dir_);
  }
  void TearDown() override {
    sys_.reset();
    setenv("XDG_CACHE_HOME", saved_cache_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Opens and plays a file on a new channel.
  std::unique_ptr<tk::MediaChannel> play(tk::ChannelKind kind, int index, const std::string& file) {
    auto channel = std::make_unique<tk::MediaChannel>();
    channel->create(*sys_, kind, index);
    channel->set_file_name(file);
    channel->command("open");
    channel->set_from(0);
    channel->command("play");
    return channel;
  }

  // The game's stop wait, bounded by one single-shot timer; the time it took, or -1 past the bound.
  // rounds_ counts the waits it took: a wait that does not block would make thousands.
  long long stop_wait(const tk::MediaChannel& channel, int bound_ms) {
    const long long start = sys_->now_ms();
    bool late = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { late = true; });
    bound.start(bound_ms);
    rounds_ = 0;
    for (; channel.mode() != tk::kModeStop && !late; ++rounds_) sys_->wait();
    return late ? -1 : sys_->now_ms() - start;
  }

  // Starts the platform again on SDL's disk driver, which writes what it plays to raw (16-bit stereo).
  void play_to_disk(const std::string& raw) {
    sys_.reset();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    sys_ = std::make_unique<tk::RealPlatform>(dir_);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  std::string dir_, saved_cache_;
  std::unique_ptr<tk::RealPlatform> sys_;
  int rounds_ = 0;
};

// Missing, empty-named and unplayable files fail to open on either kind of channel and read stopped.
TEST_F(RealAudio, FilesThatCannotPlayFailToOpenAndReadStopped) {
  struct Case {
    tk::ChannelKind kind;
    const char* file;
  };
  const Case cases[] = {
      {tk::ChannelKind::Effect, "missing.wav"},
      {tk::ChannelKind::Effect, "noise.wav"},
      {tk::ChannelKind::Effect, ""},
      {tk::ChannelKind::Music, "missing.mid"},
      {tk::ChannelKind::Music, "noise.mid"},
      {tk::ChannelKind::Music, "noise.wav"},
  };
  for (const Case& c : cases) {
    auto channel = play(c.kind, 1, c.file);
    EXPECT_FALSE(channel->is_open()) << c.file;
    EXPECT_EQ(channel->mode(), tk::kModeStop) << c.file;
  }
}

// An effect reads playing for its length; the stop wait on it blocks, and ends when the sound does,
// woken by the mixer's thread.
TEST_F(RealAudio, EffectStopWaitEndsWithTheSound) {
  auto channel = play(tk::ChannelKind::Effect, 3, "se_0.wav");
  ASSERT_TRUE(channel->is_open());
  EXPECT_EQ(channel->mode(), tk::kModePlay);
  const long long took = stop_wait(*channel, 1000);
  ASSERT_GE(took, 0) << "the wait did not end";
  EXPECT_GE(took, kWavMs - 40);
  EXPECT_LT(took, kWavMs + 150);
  EXPECT_LE(rounds_, 10);
}

// A MIDI tune reads stopped when its last event has played, not when FluidSynth's tail dies away
// seconds later; played again it does the same.
TEST_F(RealAudio, MidiStopWaitEndsAtItsLastEvent) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  auto channel = play(tk::ChannelKind::Music, 0, "jingle.mid");
  ASSERT_TRUE(channel->is_open());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(channel->mode(), tk::kModePlay) << "round " << round;
    const long long took = stop_wait(*channel, 1000);
    ASSERT_GE(took, 0) << "round " << round << ": still playing after 1 s";
    EXPECT_GE(took, kMidiMs - 5) << "round " << round;
    EXPECT_LT(took, kMidiMs + 100) << "round " << round;
    EXPECT_LE(rounds_, 10) << "round " << round;
    channel->command("play");
  }
  channel->command("stop");
  EXPECT_EQ(channel->mode(), tk::kModeStop);
}

// A loaded file is kept: close and open again do not read the file (a MIDI load builds a synthesizer).
TEST_F(RealAudio, ReopeningALoadedFileDoesNotLoadItAgain) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  auto music = play(tk::ChannelKind::Music, 0, "jingle.mid");
  auto effect = play(tk::ChannelKind::Effect, 2, "se_0.wav");
  ASSERT_TRUE(music->is_open() && effect->is_open());
  music->command("close");
  effect->command("close");
  EXPECT_EQ(music->mode(), tk::kModeStop);
  EXPECT_EQ(effect->mode(), tk::kModeStop);
  fs::remove(dir_ + "/jingle.mid");
  fs::remove(dir_ + "/se_0.wav");
  for (tk::MediaChannel* channel : {music.get(), effect.get()}) {
    channel->command("open");
    EXPECT_TRUE(channel->is_open()) << channel->file_name();
    channel->command("play");
    EXPECT_EQ(channel->mode(), tk::kModePlay) << channel->file_name();
    channel->command("stop");
    EXPECT_EQ(channel->mode(), tk::kModeStop) << channel->file_name();
  }
}

// A WAV jingle on the music stream plays for its length; a second music channel taking the stream makes
// the first read stopped.
TEST_F(RealAudio, WavMusicStopWaitEndsWithTheSoundAndTheStreamHasOneOwner) {
  auto first = play(tk::ChannelKind::Music, 0, "se_0.wav");
  ASSERT_TRUE(first->is_open());
  EXPECT_EQ(first->mode(), tk::kModePlay);
  auto second = play(tk::ChannelKind::Music, 0, "se_0.wav");
  EXPECT_EQ(first->mode(), tk::kModeStop);
  const long long took = stop_wait(*second, 1000);
  ASSERT_GE(took, 0) << "the wait did not end";
  EXPECT_GE(took, kWavMs - 40);
  EXPECT_LT(took, kWavMs + 150);
}

// Every MIDI tune plays on the one synthesizer: tunes of different lengths and a WAV jingle take turns
// on one music channel, and each reads playing for its own length, the first tune again at the end.
TEST_F(RealAudio, TunesAndAWavJingleTakeTurnsOnTheMusicStream) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  fixtures::write_midi(dir_ + "/long.mid", 2 * kMidiMs);
  tk::MediaChannel channel;
  channel.create(*sys_, tk::ChannelKind::Music, 0);
  const std::pair<const char*, int> turns[] = {
      {"jingle.mid", kMidiMs}, {"long.mid", 2 * kMidiMs}, {"se_0.wav", kWavMs}, {"jingle.mid", kMidiMs}};
  for (const auto& [file, length_ms] : turns) {
    channel.command("close");
    channel.set_file_name(file);
    channel.command("open");
    ASSERT_TRUE(channel.is_open()) << file;
    channel.set_from(0);
    channel.command("play");
    EXPECT_EQ(channel.mode(), tk::kModePlay) << file;
    const long long took = stop_wait(channel, 2000);
    ASSERT_GE(took, 0) << file << ": still playing after 2 s";
    EXPECT_GE(took, length_ms - 40) << file;
    EXPECT_LT(took, length_ms + 150) << file;
  }
}

// The SoundFont is read once, for the first tune: a second tune sounds even when the SoundFont file has
// gone since, where a synthesizer built for each file would load nothing and play silence. SDL's disk
// driver writes what was played (16-bit stereo); the second tune ends the file.
TEST_F(RealAudio, ASecondTuneSoundsOnTheSoundFontLoadedForTheFirst) {
  std::string font;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (font.empty() && fs::exists(p)) font = p;
  if (font.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  sys_.reset();
  fs::copy_file(font, dir_ + "/font.sf2");
  fixtures::write_midi(dir_ + "/second.mid", kMidiMs);
  const std::string raw = dir_ + "/played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("KOSTRAVE_SOUNDFONT", (dir_ + "/font.sf2").c_str(), 1);
  sys_ = std::make_unique<tk::RealPlatform>(dir_);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("KOSTRAVE_SOUNDFONT");
  {
    // The channel goes before the platform whose mixer it plays on.
    tk::MediaChannel channel;
    channel.create(*sys_, tk::ChannelKind::Music, 0);
    for (const char* file : {"jingle.mid", "second.mid"}) {
      channel.command("close");
      channel.set_file_name(file);
      channel.command("open");
      ASSERT_TRUE(channel.is_open()) << file;
      fs::remove(dir_ + "/font.sf2");
      channel.set_from(0);
      channel.command("play");
      ASSERT_GE(stop_wait(channel, 2000), 0) << file;
    }
  }
  sys_.reset();  // closes the device and its file
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4u * 44100 * kMidiMs / 1000) << "the disk driver wrote too little";
  int loudest = 0;
  for (std::size_t i = bytes.size() * 3 / 4 & ~std::size_t{1}; i + 1 < bytes.size(); i += 2)
    loudest = std::max(
        loudest,
        std::abs(static_cast<int>(static_cast<std::int16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)))));
  EXPECT_GT(loudest, 1000) << "the second tune was silent";
}

// What the device played is the tune's render, sample for sample, and the loop starts it again from its
// first sample once it has read stopped, as live play did: two runs of the tune, each the render from its
// start for at least the tune's length.
TEST_F(RealAudio, TheDevicePlaysTheRenderAndTheLoopStartsItAgainFromItsStart) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  const std::string raw = dir_ + "/played.raw";
  play_to_disk(raw);
  {
    tk::MediaChannel channel;
    channel.create(*sys_, tk::ChannelKind::Music, 0);
    channel.set_file_name("jingle.mid");
    channel.command("open");
    ASSERT_TRUE(channel.is_open());
    for (int run = 0; run < 2; ++run) {
      channel.set_from(0);
      channel.command("play");
      ASSERT_GE(stop_wait(channel, 2000), 0) << "run " << run;
    }
  }
  sys_.reset();
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);

  tk::RenderSpec spec;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (spec.sound_font.empty() && fs::exists(p)) spec.sound_font = p;
  tk::MusicRenderer renderer(spec);
  std::ifstream midi_in(dir_ + "/jingle.mid", std::ios::binary);
  std::shared_ptr<tk::Tune> tune = renderer.start(
      std::string((std::istreambuf_iterator<char>(midi_in)), std::istreambuf_iterator<char>()), kMidiMs);
  renderer.wait_done(*tune);
  ASSERT_EQ(tune->ready.load(), tune->frames);
  const std::int16_t* want = tune->data();
  const std::size_t length = 2 * 44100 * kMidiMs / 1000;  // samples, both channels
  std::size_t lead = 0;  // the render's silent start
  while (lead < length && want[lead] == 0) ++lead;
  ASSERT_LT(lead, length) << "the render is silent";
  auto run_at = [&](std::size_t from) {
    for (std::size_t at = from; at + lead + 256 < played.size(); at += 2)
      if (std::equal(want + lead, want + lead + 256, played.begin() + at + lead)) return at;
    return played.size();
  };
  const std::size_t first = run_at(0);
  ASSERT_LT(first + length, played.size()) << "the render's start was never played";
  EXPECT_TRUE(std::equal(want, want + length, played.begin() + first)) << "the first run is not the render";
  const std::size_t second = run_at(first + length);
  ASSERT_LT(second, played.size()) << "the loop did not start the tune again";
  // The device is closed as soon as the second run reads stopped: its last periods may not be written.
  const std::size_t heard = std::min(length, played.size() - second);
  EXPECT_GE(heard, length - 4 * 2048) << "the second run was cut short";
  EXPECT_TRUE(std::equal(want, want + heard, played.begin() + second)) << "the second run is not the render";
}

using RealAudioDeathTest = RealAudio;

// Quitting from inside a stop wait on a playing sound ends the program at once.
TEST_F(RealAudioDeathTest, QuitFromInsideAStopWaitEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto channel = play(tk::ChannelKind::Effect, 0, "se_0.wav");
        sys_->post([&] { sys_->quit(); });
        while (channel->mode() != tk::kModeStop) sys_->wait();
        std::exit(3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
