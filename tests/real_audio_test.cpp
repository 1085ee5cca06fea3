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
#include "tests/support/folders.h"
#include "toolkit/audio/music_render.h"
#include "toolkit/media.h"
#include "toolkit/media_length.h"
#include "toolkit/qt/real_platform.h"
#include "toolkit/virtual/virtual_platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWavMs = 150;
constexpr int kMidiMs = 300;
// Time checks hold on a busy machine: a sound never ends before its length (the dummy driver plays in
// real time), so lower bounds are tight; a loaded machine only makes things later, so the upper bounds
// only tell a wait that ends with its sound from one that hangs or waits for FluidSynth's own end, which
// comes 2 to 3 s after the last note.
constexpr int kLateMs = 1000;
// The dummy driver takes a buffer (23 ms) ahead of the clock.
constexpr int kAheadMs = 40;

bool have_sound_font() {
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/default-GM.sf3"})
    if (fs::exists(p)) return true;
  return false;
}

class RealAudio : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>("audio");
    dir_ = folder_->path;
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
    folder_.reset();
  }

  // Opens and plays a file on a new channel.
  std::unique_ptr<tk::MediaChannel> play(tk::ChannelKind kind, int index, const std::string& file) {
    auto channel = std::make_unique<tk::MediaChannel>();
    channel->create(*sys_, kind, index);
    channel->set_file_name(file);
    channel->command("open");
    channel->set_from(0);
    start(*channel);
    return channel;
  }

  // Plays from where the channel is, noting when: a stop wait counts from here.
  void start(tk::MediaChannel& channel) {
    played_at_ = sys_->now_ms();
    channel.command("play");
  }

  // The channel reads playing while its sound of length_ms must still be sounding. A machine that
  // stalled the test for longer cannot tell, and the check is left out.
  void expect_playing(const tk::MediaChannel& channel, int length_ms, const std::string& what) {
    const int mode = channel.mode();
    if (sys_->now_ms() - played_at_ < length_ms - kAheadMs) {
      EXPECT_EQ(mode, tk::kModePlay) << what;
    }
  }

  // The game's stop wait, bounded by one single-shot timer; the time from the last start to the end of
  // the wait, or -1 past the bound. rounds_ counts the waits it took: a wait that does not block would
  // make thousands.
  long long stop_wait(const tk::MediaChannel& channel, int bound_ms) {
    const long long start = played_at_;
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

  // A death test's child leaves without removing its own; the next run does (see tests/support/cleanup.h).
  std::unique_ptr<TempFolder> folder_;
  std::string dir_, saved_cache_;
  std::unique_ptr<tk::RealPlatform> sys_;
  long long played_at_ = 0;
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

// A sound whose header is absurd, or that would make the mixer hold more than its bound, does not open on
// the real channels, as it does not on the simulated ones: the channel stays silent and reads stopped.
// Regression: a 4 KB effect declaring 1 Hz took the mixer 6 to 9 s and 752 MB to convert, and as a jingle
// it played for 33 minutes.
TEST_F(RealAudio, AbsurdSoundFilesOpenOnNeitherBackend) {
  fixtures::write_wav_declaring(dir_ + "/rate_1.wav", 1, 1, 16, 4000);
  fixtures::write_wav_declaring(dir_ + "/rate_400k.wav", 400000, 1, 16, 4000);
  fixtures::write_wav_declaring(dir_ + "/no_channels.wav", 22050, 0, 16, 4000);
  fixtures::write_wav_declaring(dir_ + "/six_minutes.wav", 4000, 1, 8, 4000 * 360);
  fixtures::write_midi(dir_ + "/eleven_minutes.mid", 11 * 60 * 1000);
  fs::copy_file(dir_ + "/rate_1.wav", dir_ + "/wave_inside.mid");
  tk::VirtualPlatform simulated(dir_);
  struct Case {
    tk::ChannelKind kind;
    const char* file;
    bool opens;
  };
  const Case cases[] = {
      {tk::ChannelKind::Effect, "se_0.wav", true},
      {tk::ChannelKind::Music, "se_0.wav", true},
      {tk::ChannelKind::Effect, "rate_1.wav", false},
      {tk::ChannelKind::Music, "rate_1.wav", false},
      {tk::ChannelKind::Effect, "rate_400k.wav", false},
      {tk::ChannelKind::Music, "rate_400k.wav", false},
      {tk::ChannelKind::Effect, "no_channels.wav", false},
      {tk::ChannelKind::Music, "no_channels.wav", false},
      {tk::ChannelKind::Effect, "six_minutes.wav", false},
      {tk::ChannelKind::Music, "six_minutes.wav", false},
      {tk::ChannelKind::Music, "eleven_minutes.mid", false},
      {tk::ChannelKind::Music, "wave_inside.mid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto real = play(c.kind, 1, c.file);
    EXPECT_EQ(real->is_open(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(real->mode(), tk::kModeStop);
    }
    real->command("stop");
    tk::MediaChannel virtual_channel;
    virtual_channel.create(simulated, c.kind, 1);
    virtual_channel.set_file_name(c.file);
    virtual_channel.command("open");
    EXPECT_EQ(virtual_channel.is_open(), c.opens);
  }
}

// An effect reads playing for its length; the stop wait on it blocks, and ends when the sound does,
// woken by the mixer's thread.
TEST_F(RealAudio, EffectStopWaitEndsWithTheSound) {
  auto channel = play(tk::ChannelKind::Effect, 3, "se_0.wav");
  ASSERT_TRUE(channel->is_open());
  expect_playing(*channel, kWavMs, "se_0.wav");
  const long long took = stop_wait(*channel, kWavMs + kLateMs);
  ASSERT_GE(took, 0) << "the wait did not end";
  EXPECT_GE(took, kWavMs - kAheadMs);
  EXPECT_LE(rounds_, 10);
}

// A MIDI tune reads stopped when its last event has played, not when FluidSynth's tail dies away
// seconds later; played again it does the same.
TEST_F(RealAudio, MidiStopWaitEndsAtItsLastEvent) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  auto channel = play(tk::ChannelKind::Music, 0, "jingle.mid");
  ASSERT_TRUE(channel->is_open());
  for (int round = 0; round < 2; ++round) {
    expect_playing(*channel, kMidiMs, "round " + std::to_string(round));
    // Regression: once failed at 404 ms against a bound of 400 under a loaded ctest -j15.
    const long long took = stop_wait(*channel, kMidiMs + kLateMs);
    ASSERT_GE(took, 0) << "round " << round << ": still playing " << kLateMs << " ms after its last event";
    EXPECT_GE(took, kMidiMs - 5) << "round " << round;
    EXPECT_LE(rounds_, 10) << "round " << round;
    start(*channel);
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
    start(*channel);
    expect_playing(*channel, kWavMs, channel->file_name());
    channel->command("stop");
    EXPECT_EQ(channel->mode(), tk::kModeStop) << channel->file_name();
  }
}

// A WAV jingle on the music stream plays for its length; a second music channel taking the stream makes
// the first read stopped.
TEST_F(RealAudio, WavMusicStopWaitEndsWithTheSoundAndTheStreamHasOneOwner) {
  auto first = play(tk::ChannelKind::Music, 0, "se_0.wav");
  ASSERT_TRUE(first->is_open());
  expect_playing(*first, kWavMs, "first");
  auto second = play(tk::ChannelKind::Music, 0, "se_0.wav");
  EXPECT_EQ(first->mode(), tk::kModeStop);
  const long long took = stop_wait(*second, kWavMs + kLateMs);
  ASSERT_GE(took, 0) << "the wait did not end";
  EXPECT_GE(took, kWavMs - kAheadMs);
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
    start(channel);
    expect_playing(channel, length_ms, file);
    const long long took = stop_wait(channel, length_ms + kLateMs);
    ASSERT_GE(took, 0) << file << ": still playing " << kLateMs << " ms after its end";
    EXPECT_GE(took, length_ms - kAheadMs) << file;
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
      start(channel);
      ASSERT_GE(stop_wait(channel, kMidiMs + kLateMs), 0) << file;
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

// Sounds, tunes and the SoundFont are opened by their paths' own bytes: from a folder whose name is
// Shift-JIS an effect, a WAV jingle and a tune on a SoundFont kept in that folder all play.
TEST_F(RealAudio, FilesInAFolderNamedInAnotherEncodingPlay) {
  std::string font;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (font.empty() && fs::exists(p)) font = p;
  if (font.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  sys_.reset();
  dir_ += "/\x83\x51\x81\x5B\x83\x80";
  fs::create_directory(dir_);
  fixtures::write_wav(dir_ + "/se_0.wav", kWavMs);
  fixtures::write_midi(dir_ + "/jingle.mid", kMidiMs);
  fs::copy_file(font, dir_ + "/font.sf2");
  setenv("KOSTRAVE_SOUNDFONT", (dir_ + "/font.sf2").c_str(), 1);
  sys_ = std::make_unique<tk::RealPlatform>(dir_);
  unsetenv("KOSTRAVE_SOUNDFONT");
  for (const auto& [kind, file] :
       {std::pair{tk::ChannelKind::Effect, "se_0.wav"}, std::pair{tk::ChannelKind::Music, "se_0.wav"},
        std::pair{tk::ChannelKind::Music, "jingle.mid"}}) {
    auto channel = play(kind, 0, file);
    EXPECT_TRUE(channel->is_open()) << file;
    EXPECT_EQ(channel->mode(), tk::kModePlay) << file;
    channel->command("stop");
  }
  dir_.resize(dir_.rfind('/'));  // TearDown removes the whole folder
}

// What the device played is the tune's render, sample for sample, and the loop starts it again from its
// first sample once it has read stopped, as live play did: two runs of the tune, each the render from its
// start and then silence. How long each run lasts is the tune's end timer against the device's pace, which
// a busy machine slows, so a run may end before the render does; it never goes on other than the render.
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
  std::size_t lead = 0;                                   // the render's silent start
  while (lead < length && want[lead] == 0) ++lead;
  ASSERT_LT(lead, length) << "the render is silent";
  auto run_at = [&](std::size_t from) {
    for (std::size_t at = from; at + lead + 256 < played.size(); at += 2)
      if (std::equal(want + lead, want + lead + 256, played.begin() + at + lead)) return at;
    return played.size();
  };
  // How many samples from `at` on are the render from its start.
  const std::size_t rendered = tune->frames * 2;
  auto matching = [&](std::size_t at) {
    std::size_t n = 0;
    while (n < rendered && at + n < played.size() && played[at + n] == want[n]) ++n;
    return n;
  };
  auto silent = [&](std::size_t from, std::size_t to) {
    return std::all_of(played.begin() + from, played.begin() + to, [](std::int16_t v) { return v == 0; });
  };
  const std::size_t first = run_at(0);
  ASSERT_LT(first, played.size()) << "the render's start was never played";
  const std::size_t first_run = matching(first);
  const std::size_t second = run_at(first + first_run);
  ASSERT_LT(second, played.size()) << "the loop did not start the tune again";
  EXPECT_TRUE(silent(first + first_run, second))
      << "the first run is not the render after " << first_run << " of " << rendered << " samples";
  const std::size_t second_run = matching(second);
  EXPECT_TRUE(silent(second + second_run, played.size()))
      << "the second run is not the render after " << second_run << " of " << rendered << " samples";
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
