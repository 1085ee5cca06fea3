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
#include <numbers>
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
// A halt of the music stream fades out within this long (samples of both channels at 44.1 kHz).
constexpr std::size_t kFadeSamples = 2 * 44100 * 10 / 1000;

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

  // What the disk driver wrote, once the platform has closed it.
  static std::vector<std::int16_t> samples_in(const std::string& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    return played;
  }

  // A tune of the folder rendered whole, as the device plays it.
  std::shared_ptr<tk::Tune> render_of(tk::MusicRenderer& renderer, const std::string& file, int length_ms) {
    std::ifstream midi_in(dir_ + "/" + file, std::ios::binary);
    std::shared_ptr<tk::Tune> tune = renderer.start(
        std::string((std::istreambuf_iterator<char>(midi_in)), std::istreambuf_iterator<char>()), length_ms);
    renderer.wait_done(*tune);
    return tune;
  }

  // Lets the device play on for ms, the platform's loop running.
  void play_on(int ms) {
    bool over = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { over = true; });
    timer.start(ms);
    while (!over) sys_->wait();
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
  const std::vector<std::int16_t> played = samples_in(raw);

  tk::RenderSpec spec;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (spec.sound_font.empty() && fs::exists(p)) spec.sound_font = p;
  tk::MusicRenderer renderer(spec);
  std::shared_ptr<tk::Tune> tune = render_of(renderer, "jingle.mid", kMidiMs);
  ASSERT_EQ(tune->ready.load(), tune->frames);
  const std::int16_t* want = tune->data();
  const std::size_t length = 2 * 44100 * kMidiMs / 1000;  // samples, both channels
  std::size_t lead = 0;                                   // the render's silent start
  while (lead < length && want[lead] == 0) ++lead;
  ASSERT_LT(lead, length) << "the render is silent";
  // A run's first few ms may have the fade of the run before it mixed in.
  const std::size_t skip = std::max(lead, kFadeSamples);
  auto run_at = [&](std::size_t from) {
    for (std::size_t at = from; at + skip + 256 < played.size(); at += 2)
      if (std::equal(want + skip, want + skip + 256, played.begin() + at + skip)) return at;
    return played.size();
  };
  // How many samples from `at` on are the render from its start, past what a fade may overlap.
  const std::size_t rendered = tune->frames * 2;
  auto matching = [&](std::size_t at) {
    std::size_t n = skip;
    while (n < rendered && at + n < played.size() && played[at + n] == want[n]) ++n;
    return n;
  };
  // After a run up to `to`: the render going on, only softer, for no longer than the fade; then silence.
  auto fades_out = [&](std::size_t at, std::size_t run, std::size_t to) {
    for (std::size_t i = at + run; i < to; ++i) {
      const std::size_t k = i - at;
      const int allowed = i < at + run + kFadeSamples && k < rendered ? std::abs(want[k]) : 0;
      if (std::abs(played[i]) > allowed) return false;
    }
    return true;
  };
  const std::size_t first = run_at(0);
  ASSERT_LT(first, played.size()) << "the render's start was never played";
  EXPECT_TRUE(std::equal(want, want + skip, played.begin() + first))
      << "the first run did not start the render";
  const std::size_t first_run = matching(first);
  // The next run may start under the first one's fade, whose first samples still round to the render's.
  const std::size_t second = run_at(first + first_run - kFadeSamples);
  ASSERT_LT(second, played.size()) << "the loop did not start the tune again";
  EXPECT_TRUE(fades_out(first, first_run, second))
      << "the first run is not the render after " << first_run << " of " << rendered << " samples";
  const std::size_t second_run = matching(second);
  EXPECT_TRUE(fades_out(second, second_run, played.size()))
      << "the second run is not the render after " << second_run << " of " << rendered << " samples";
}

// Every halt of the music stream fades out over a few ms instead of stepping to silence: at the end timer
// (and the loop starting the tune again), the switch, a scene's tune giving way to the next, and a WAV
// jingle cut by a tune on another channel. The device is never handed a jump between two samples beyond
// what the music itself makes; the channel halted reads stopped at once; and each tune started, also
// during a fade, plays from its render's first sample.
// Regression: each halt cut the stream from the level it was at (a quarter of full scale at the title's
// loop) straight to zero, a click.
TEST_F(RealAudio, EveryHaltOfTheMusicStreamFadesOut) {
  if (!have_sound_font()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  fixtures::write_midi(dir_ + "/long.mid", 2 * kMidiMs);
  struct Halt {
    const char* name;
    std::function<void(tk::MediaChannel&, tk::MediaChannel&)> play;
    int starts;  // tunes started (the two tunes' first 100 ms are the same note)
  };
  auto open_and_play = [this](tk::MediaChannel& channel, const char* file) {
    channel.command("close");
    channel.set_file_name(file);
    channel.command("open");
    ASSERT_TRUE(channel.is_open()) << file;
    channel.set_from(0);
    start(channel);
  };
  auto stop_now = [this](tk::MediaChannel& channel) {
    channel.command("stop");
    EXPECT_EQ(channel.mode(), tk::kModeStop) << "the stopped channel still reads playing";
    play_on(100);
  };
  const Halt halts[] = {
      {"the end timer, and the loop playing the tune again",
       [&](tk::MediaChannel& music, tk::MediaChannel&) {
         open_and_play(music, "jingle.mid");
         ASSERT_GE(stop_wait(music, kMidiMs + kLateMs), 0);
         start(music);
         play_on(150);
         stop_now(music);
       },
       2},
      {"the music switched off",
       [&](tk::MediaChannel& music, tk::MediaChannel&) {
         open_and_play(music, "long.mid");
         play_on(200);
         stop_now(music);
       },
       1},
      {"the next scene's tune",
       [&](tk::MediaChannel& music, tk::MediaChannel&) {
         open_and_play(music, "long.mid");
         play_on(200);
         open_and_play(music, "jingle.mid");
         EXPECT_EQ(music.mode(), tk::kModePlay);
         play_on(150);
         stop_now(music);
       },
       2},
      {"a jingle cut by a tune",
       [&](tk::MediaChannel& music, tk::MediaChannel& other) {
         open_and_play(other, "se_0.wav");
         play_on(80);
         open_and_play(music, "jingle.mid");
         EXPECT_EQ(other.mode(), tk::kModeStop) << "the jingle cut still reads playing";
         play_on(150);
         stop_now(music);
       },
       1},
  };
  tk::RenderSpec spec;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (spec.sound_font.empty() && fs::exists(p)) spec.sound_font = p;
  tk::MusicRenderer renderer(spec);
  const std::shared_ptr<tk::Tune> jingle = render_of(renderer, "jingle.mid", kMidiMs);
  const std::shared_ptr<tk::Tune> long_tune = render_of(renderer, "long.mid", 2 * kMidiMs);
  ASSERT_TRUE(jingle->ready == jingle->frames && long_tune->ready == long_tune->frames);
  // The largest jump between two samples of one channel the music makes itself, the renders' and the
  // WAV's (a 440 Hz tone of 8000), and twice that where a fade overlaps a start.
  int own_step = static_cast<int>(8000 * 2 * std::numbers::pi * 440 / 44100) + 1;
  for (const tk::Tune* tune : {jingle.get(), long_tune.get()})
    for (std::size_t i = 2; i < tune->frames * 2; ++i)
      own_step = std::max(own_step, std::abs(tune->data()[i] - tune->data()[i - 2]));
  for (const Halt& halt : halts) {
    SCOPED_TRACE(halt.name);
    const std::string raw = dir_ + "/played.raw";
    play_to_disk(raw);
    {
      tk::MediaChannel music, other;
      music.create(*sys_, tk::ChannelKind::Music, 0);
      other.create(*sys_, tk::ChannelKind::Music, 0);
      halt.play(music, other);
    }
    sys_.reset();
    const std::vector<std::int16_t> played = samples_in(raw);
    ASSERT_GT(played.size(), 2u * 44100 * 300 / 1000) << "the disk driver wrote too little";
    int loudest = 0, largest_step = 0;
    std::size_t step_at = 0;
    for (std::size_t i = 2; i < played.size(); ++i) {
      loudest = std::max(loudest, std::abs(static_cast<int>(played[i])));
      const int step = std::abs(played[i] - played[i - 2]);
      if (step > largest_step) {
        largest_step = step;
        step_at = i;
      }
    }
    EXPECT_GT(loudest, 4 * own_step) << "the music was too quiet to tell a step";
    EXPECT_LE(largest_step, 2 * own_step) << "from " << played[step_at - 2] << " to " << played[step_at]
                                          << " at sample " << step_at << " of " << played.size();
    EXPECT_EQ(played.back(), 0) << "the stream did not end in silence";
    // Each tune started: from its first sample on, its render as it is, past the fade's length. Taken
    // away, what is left is the music stopped before it, which must fade out, not step to silence.
    const std::int16_t* want = jingle->data();
    const std::size_t check = std::min<std::size_t>(jingle->frames * 2, 2 * 44100 * 100 / 1000);
    std::vector<int> before(played.begin(), played.end());
    int starts = 0;
    for (std::size_t at = 0; at + check < played.size(); at += 2) {
      if (!std::equal(want + kFadeSamples, want + check, played.begin() + at + kFadeSamples)) continue;
      ++starts;
      for (std::size_t k = 0; k < check; ++k) before[at + k] -= want[k];
    }
    // Where a channel goes silent for 32 frames or more, its last sample before is inaudible.
    constexpr std::size_t kSilent = 2 * 32;
    for (std::size_t i = 0; i + 2 + kSilent < before.size(); ++i) {
      if (before[i] == 0 || before[i + 2] != 0) continue;
      bool silent = true;
      for (std::size_t k = i + 2; k <= i + kSilent && silent; k += 2) silent = before[k] == 0;
      if (silent) {
        EXPECT_LE(std::abs(before[i]), 100) << "a step to silence at sample " << i << " of " << played.size();
      }
    }
    EXPECT_EQ(starts, halt.starts);
  }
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
