// Effect channels, the music channel with its loop check, and the two sound switches, on the virtual
// clock. Sound lengths are set per test, so the timings below follow from them alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

// The channels opened and the sound menu usable, as start-up and the end of the credit leave them.
void ready(Harness& h) {
  h.f.prog_seset();
  h.f.mnb_menu[0].set_enabled(true);
}

// A sound file of a given length; written when the program folder lacks it (its content is not played).
void sound(Harness& h, const std::string& name, long long ms) {
  if (!std::filesystem::exists(h.path(name))) std::ofstream(h.path(name), std::ios::binary) << "x";
  h.set_length(name, ms);
}

// The channel commands and ends logged for one file.
std::vector<tk::MediaLogEntry> log_of(const Harness& h, const std::string& file) {
  std::vector<tk::MediaLogEntry> out;
  for (const auto& e : h.sys.media_log()) {
    if (e.file == file) out.push_back(e);
  }
  return out;
}

std::vector<long long> times_of(const Harness& h, const std::string& file, const std::string& command) {
  std::vector<long long> out;
  for (const auto& e : log_of(h, file)) {
    if (e.command == command) out.push_back(e.time_ms);
  }
  return out;
}

class SoundTest : public ::testing::Test {
 protected:
  Harness h;
  void SetUp() override { ready(h); }
  void music_switch() { ASSERT_TRUE(h.click(h.f.mnb_mci[0])); }
  void effects_switch() { ASSERT_TRUE(h.click(h.f.mnb_mci[1])); }
  // A channel takes its file's length when it opens it, so the effects are opened again, as at start-up.
  void effect_length(const std::string& name, long long ms) {
    h.set_length(name, ms);
    h.f.prog_seset();
  }
};

// ---- effects ----

TEST_F(SoundTest, EachEffectChannelHoldsItsOwnFileOpen) {
  // Channel k opens se_k.wav once at start-up and keeps it open.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(h.f.mmc_gamese[k].file_name(), "se_" + std::to_string(k) + ".wav");
    EXPECT_TRUE(h.f.mmc_gamese[k].is_open()) << "channel " << k;
  }
  h.f.prog_seplay(kv::se_kieru);
  EXPECT_EQ(h.count("se_3.wav", "open"), 1) << "a play is a rewind and a start, not a new open";
}

TEST_F(SoundTest, WaitLastsAsLongAsTheEffect) {
  // prog_sewait returns exactly when the effect has sounded to its end.
  effect_length("se_1.wav", 640);
  const long long t0 = h.now();
  h.f.prog_seplay(kv::se_shout);
  h.f.prog_sewait(kv::se_shout);
  EXPECT_EQ(h.now(), t0 + 640);
  EXPECT_EQ(h.f.mmc_gamese[kv::se_shout].mode(), tk::kModeStop);
}

TEST_F(SoundTest, EffectSwitchedOffMidWaitSoundsToItsEndAndTheWaitWaitsForIt) {
  // The switch is read once when the wait begins; switching off neither stops the sound nor ends the wait.
  effect_length("se_1.wav", 600);
  const long long t0 = h.now();
  h.f.prog_seplay(kv::se_shout);
  h.at(t0 + 200, [this] { effects_switch(); });
  h.f.prog_sewait(kv::se_shout);
  EXPECT_FALSE(h.f.mnb_mci[1].checked());
  EXPECT_EQ(h.now(), t0 + 600);
  EXPECT_EQ(h.count("se_1.wav", "stop"), 0);
  EXPECT_EQ(times_of(h, "se_1.wav", "end"), std::vector<long long>{t0 + 600});
}

TEST_F(SoundTest, EffectsOffPlayNothingAndWaitsPassAtOnce) {
  // With the effects switch off a play sounds nothing, and a wait returns even on a sounding channel.
  effect_length("se_2.wav", 800);
  h.f.prog_seplay(kv::se_start);
  effects_switch();
  ASSERT_EQ(h.f.mmc_gamese[kv::se_start].mode(), tk::kModePlay) << "switching off stops nothing";
  const long long t0 = h.now();
  h.f.prog_sewait(kv::se_start);
  EXPECT_EQ(h.now(), t0);
  h.f.prog_seplay(kv::se_select);
  h.f.prog_sewait(kv::se_select);
  EXPECT_EQ(h.count("se_5.wav", "play"), 0);
  EXPECT_EQ(h.now(), t0);
}

TEST_F(SoundTest, SwitchingEffectsBackOnReplaysNothing) {
  // The effects switch changes only its check mark: no replay, no stop, no music command.
  sound(h, "bgm_B.mid", 60000);
  h.f.prog_bgmplay(kv::bgm_title);
  effect_length("se_0.wav", 1000);
  h.f.prog_seplay(kv::se_dance);
  const std::size_t before = h.sys.media_log().size();
  effects_switch();
  effects_switch();
  EXPECT_TRUE(h.f.mnb_mci[1].checked());
  EXPECT_EQ(h.sys.media_log().size(), before);
  EXPECT_EQ(h.f.mmc_gamese[kv::se_dance].mode(), tk::kModePlay);
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModePlay);
}

TEST_F(SoundTest, PlayingASoundingEffectRestartsItAndTheWaitFollowsTheRestart) {
  // A second play rewinds the effect; a wait that began before ends with the restarted sound.
  effect_length("se_0.wav", 400);
  const long long t0 = h.now();
  h.f.prog_seplay(kv::se_dance);
  h.at(t0 + 250, [this] { h.f.prog_seplay(kv::se_dance); });
  h.f.prog_sewait(kv::se_dance);
  EXPECT_EQ(h.now(), t0 + 650);
  EXPECT_EQ(times_of(h, "se_0.wav", "play"), (std::vector<long long>{t0, t0 + 250}));
  EXPECT_EQ(h.f.mmc_gamese[kv::se_dance].from(), 0);
}

TEST_F(SoundTest, NestedWaitsOnOtherChannelsEachEndWithTheirOwnSound) {
  // A handler inside a wait may play and wait on another channel; each wait returns at its own end.
  effect_length("se_3.wav", 1000);
  effect_length("se_2.wav", 300);
  const long long t0 = h.now();
  long long inner_done = -1;
  h.f.prog_seplay(kv::se_kieru);
  h.at(t0 + 100, [&] {
    h.f.prog_seplay(kv::se_start);
    h.f.prog_sewait(kv::se_start);
    inner_done = h.now();
  });
  h.f.prog_sewait(kv::se_kieru);
  EXPECT_EQ(inner_done, t0 + 400);
  EXPECT_EQ(h.now(), t0 + 1000);
}

TEST_F(SoundTest, EffectsAndMusicSoundTogether) {
  // Different effects overlap each other and the music.
  sound(h, "bgm_0.mid", 60000);
  effect_length("se_0.wav", 1000);
  effect_length("se_4.wav", 1000);
  h.f.prog_bgmplay(kv::bgm_stage0);
  h.f.prog_seplay(kv::se_dance);
  h.f.prog_seplay(kv::se_cocktail);
  h.run(500);
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModePlay);
  EXPECT_EQ(h.f.mmc_gamese[kv::se_dance].mode(), tk::kModePlay);
  EXPECT_EQ(h.f.mmc_gamese[kv::se_cocktail].mode(), tk::kModePlay);
}

TEST(SoundMissingFileTest, MissingEffectFileLeavesItsChannelSilentAndNeverHoldsAWait) {
  // A missing se_3.wav: start-up goes on, the effect sounds nothing and its wait returns at once.
  Harness h({.remove_files = {"se_3.wav"}});
  ready(h);
  EXPECT_FALSE(h.f.mmc_gamese[kv::se_kieru].is_open());
  EXPECT_TRUE(h.f.mmc_gamese[kv::se_cocktail].is_open());
  const long long t0 = h.now();
  h.f.prog_seplay(kv::se_kieru);
  h.f.prog_sewait(kv::se_kieru);
  EXPECT_EQ(h.now(), t0);
  EXPECT_EQ(h.count("se_3.wav", "play"), 0);
}

// ---- music ----

TEST_F(SoundTest, MusicNumberNamesItsFileAndDecidesTheLoop) {
  // Music n plays bgm_<n as one upper-case hex digit>.mid from its start; numbers below 13 loop.
  struct Case {
    int bgm;
    const char* file;
    bool loops;
  };
  const Case cases[] = {
      {0, "bgm_0.mid", true},  {1, "bgm_1.mid", true},   {2, "bgm_2.mid", true},
      {3, "bgm_3.mid", true},  {9, "bgm_9.mid", true},   {10, "bgm_A.mid", true},
      {11, "bgm_B.mid", true}, {13, "bgm_D.mid", false}, {14, "bgm_E.mid", false},
  };
  for (const Case& c : cases) {
    sound(h, c.file, 5000);
    h.f.prog_bgmstop();  // as every caller of a jingle does
    h.f.prog_bgmplay(c.bgm);
    EXPECT_EQ(h.f.bgmno, c.bgm);
    EXPECT_EQ(h.f.mmc_bgm.file_name(), c.file);
    EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModePlay) << c.file;
    EXPECT_EQ(h.f.mmc_bgm.from(), 0);
    EXPECT_EQ(h.f.tim_bgmcheck.enabled(), c.loops) << c.file;
  }
}

TEST_F(SoundTest, LoopCheckRestartsAnEndedPieceWithinOneCheckPeriod) {
  // A looping piece that ends starts again from its beginning at the next 500 ms check.
  sound(h, "bgm_B.mid", 1200);
  h.f.prog_bgmplay(kv::bgm_title);
  h.run(10000);
  const std::vector<long long> ends = times_of(h, "bgm_B.mid", "end");
  const std::vector<long long> plays = times_of(h, "bgm_B.mid", "play");
  ASSERT_GE(ends.size(), 5u);
  ASSERT_EQ(plays.size(), ends.size() + 1) << "every end is followed by a restart";
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_GT(plays[i + 1], ends[i]);
    EXPECT_LE(plays[i + 1] - ends[i], 500) << "restart " << i + 1;
    EXPECT_EQ(ends[i] - plays[i], 1200) << "each run plays the whole piece";
  }
}

TEST_F(SoundTest, JinglePlaysOnceAndStaysSilent) {
  // The clear and game-over jingles are not restarted by the loop check.
  sound(h, "bgm_D.mid", 800);
  h.f.prog_bgmstop();
  h.f.prog_bgmplay(kv::bgm_clear);
  h.run(5000);
  EXPECT_EQ(h.count("bgm_D.mid", "play"), 1);
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
}

TEST_F(SoundTest, StopEndsTheMusicAndItsLoopCheck) {
  // After prog_bgmstop the channel reads stopped and nothing restarts it, music switch on or off.
  sound(h, "bgm_A.mid", 1000);
  h.f.prog_bgmplay(kv::bgm_ranking);
  h.run(300);
  h.f.prog_bgmstop();
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled());
  h.run(5000);
  EXPECT_EQ(h.count("bgm_A.mid", "play"), 1);

  music_switch();
  h.f.prog_bgmstop();
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
}

TEST_F(SoundTest, MusicOffRecordsTheRequestAndMusicOnStartsIt) {
  // With music off a request only sets bgmno; switching on plays that piece from its start, looped.
  sound(h, "bgm_2.mid", 3000);
  music_switch();
  h.f.prog_bgmplay(kv::bgm_stage2);
  EXPECT_EQ(h.f.bgmno, kv::bgm_stage2);
  EXPECT_TRUE(log_of(h, "bgm_2.mid").empty()) << "the channel is not touched while music is off";
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled());
  h.run(1000);
  music_switch();
  EXPECT_EQ(times_of(h, "bgm_2.mid", "play"), std::vector<long long>{h.now()});
  EXPECT_EQ(h.f.mmc_bgm.from(), 0);
  EXPECT_TRUE(h.f.tim_bgmcheck.enabled());
}

TEST_F(SoundTest, MusicOffAndOnRestartsALoopingPieceFromItsBeginning) {
  // Off stops the piece at once; on plays it again from the start, so it runs its full length again.
  sound(h, "bgm_A.mid", 60000);
  const long long t0 = h.now();
  h.f.prog_bgmplay(kv::bgm_ranking);
  h.run(3000);
  music_switch();
  EXPECT_EQ(times_of(h, "bgm_A.mid", "stop"), std::vector<long long>{t0 + 3000});
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled());
  h.run(1000);
  music_switch();
  EXPECT_EQ(times_of(h, "bgm_A.mid", "play"), (std::vector<long long>{t0, t0 + 4000}));
  h.run(70000);
  EXPECT_EQ(times_of(h, "bgm_A.mid", "end").front(), t0 + 64000);
}

TEST_F(SoundTest, MusicOnNeverReplaysAJingle) {
  // A jingle cut off by the music switch stays silent when music comes back on.
  struct Jingle {
    int bgm;
    const char* file;
  };
  for (const auto& [bgm, file] :
       {Jingle{kv::bgm_clear, "bgm_D.mid"}, Jingle{kv::bgm_gameover, "bgm_E.mid"}}) {
    sound(h, file, 5000);
    h.f.prog_bgmstop();
    h.f.prog_bgmplay(bgm);
    h.run(1000);
    music_switch();
    music_switch();
    h.run(6000);
    EXPECT_EQ(h.count(file, "play"), 1) << file;
    EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
    EXPECT_FALSE(h.f.tim_bgmcheck.enabled());
  }
}

TEST_F(SoundTest, MusicStopWaitLastsUntilTheJingleEnds) {
  // The stop wait on the music channel returns when the jingle has played to its end.
  sound(h, "bgm_E.mid", 2500);
  h.f.prog_bgmstop();
  h.f.prog_bgmplay(kv::bgm_gameover);
  const long long t0 = h.now();
  h.f.bgm_stopwait();
  EXPECT_EQ(h.now(), t0 + 2500);
}

TEST_F(SoundTest, MusicSwitchedOffDuringAJingleEndsItsWait) {
  // Switching music off stops the jingle, and the wait on it ends there.
  sound(h, "bgm_D.mid", 5000);
  h.f.prog_bgmstop();
  h.f.prog_bgmplay(kv::bgm_clear);
  const long long t0 = h.now();
  h.at(t0 + 1000, [this] { music_switch(); });
  h.f.bgm_stopwait();
  EXPECT_EQ(h.now(), t0 + 1000);
}

TEST_F(SoundTest, JinglePlayIgnoresTheSwitchTheMusicNumberAndTheLoop) {
  // The credit jingle plays once even with music off, and leaves bgmno and the loop check alone.
  h.set_length("quilm.wav", 1500);
  h.f.bgmno = kv::bgm_title;
  music_switch();
  const long long t0 = h.now();
  h.f.bgm_jingleplay("quilm.wav");
  EXPECT_EQ(h.f.bgmno, kv::bgm_title);
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled());
  EXPECT_EQ(h.f.mmc_bgm.from(), 0);
  h.f.bgm_stopwait();
  EXPECT_EQ(h.now(), t0 + 1500);
  h.run(3000);
  EXPECT_EQ(h.count("quilm.wav", "play"), 1);
}

TEST(SoundMissingFileTest, MissingMusicFileLeavesTheMusicSilentAndNeverHoldsAWait) {
  // A music file that cannot be opened: no sound, the stop wait ends at once, the loop check plays nothing.
  Harness h({.remove_files = {"bgm_A.mid"}});
  ready(h);
  h.f.prog_bgmplay(kv::bgm_ranking);
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModeStop);
  const long long t0 = h.now();
  h.f.bgm_stopwait();
  EXPECT_EQ(h.now(), t0);
  h.run(3000);
  EXPECT_EQ(h.count("bgm_A.mid", "play"), 0);
}

TEST_F(SoundTest, EffectsSwitchNeverTouchesTheMusic) {
  // Only the music switch acts on the music channel.
  sound(h, "bgm_B.mid", 60000);
  h.f.prog_bgmplay(kv::bgm_title);
  const std::size_t before = log_of(h, "bgm_B.mid").size();
  effects_switch();
  effects_switch();
  EXPECT_EQ(log_of(h, "bgm_B.mid").size(), before);
  EXPECT_EQ(h.f.mmc_bgm.mode(), tk::kModePlay);
}

}  // namespace
