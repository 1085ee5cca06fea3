// The ending: fourteen lines on 100 ms ticks, the closing line with the last picture and the blinking
// prompt, and Z on to the ranking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

// Tick of tim_endingmes at which line k is shown and hidden.
int shown_at(int k) { return k < 13 ? 40 * k + 10 : 530; }
int hidden_at(int k) { return k < 13 ? 40 * k + 40 : 620; }

class ShellEnding : public ::testing::Test {
 protected:
  Harness h;
  long long ending_at = 0;

  void SetUp() override {
    h.give_length("quilm.wav", 100);
    h.give_length("se_1.wav", 100);
    h.give_length("se_2.wav", 100);
    h.give_length("se_5.wav", 100);
    h.give_length("bgm_D.mid", 100);
    for (const char* music : {"bgm_3.mid", "bgm_9.mid", "bgm_A.mid", "bgm_B.mid"})
      h.give_length(music, 60000);
  }

  // The road into the ending: the sixth stage cleared, its tally, the final words, Z.
  void open_ending(bool music_on = true) {
    h.start_stage(5);
    if (!music_on) {
      ASSERT_TRUE(h.click(h.f.mnb_mci[0]));
    }
    h.f.prog_clear();
    ASSERT_TRUE(h.run_until([this] { return h.f.keyflag == 1; }, 10000));
    h.key(tk::vk::kZ);
    ASSERT_EQ(h.f.scene, kv::scene_stagedemo);
    ASSERT_EQ(h.f.stage, 6);
    ending_at = h.now();
    h.key(tk::vk::kZ);
    ASSERT_EQ(h.f.scene, kv::scene_ending);
  }

  long long at_tick(int tick) const { return ending_at + 100LL * tick; }

  // Every line is shown exactly in its own interval of ticks, the last picture with line 13.
  void expect_lines_at(int tick) {
    for (int k = 0; k < 14; ++k) {
      EXPECT_EQ(h.f.lbl_endingmes[k].visible(), shown_at(k) <= tick && tick < hidden_at(k))
          << "line " << k << " at tick " << tick;
    }
    EXPECT_EQ(h.f.pic_endinglast.visible(), 530 <= tick && tick < 620) << "at tick " << tick;
  }
};

// The ending opens with every line hidden, the music on, the gate closed and the busy flag set.
TEST_F(ShellEnding, OpensWithTheDialogueStillToCome) {
  open_ending();
  EXPECT_EQ(h.visible_screen(), &h.f.pic_ending);
  EXPECT_EQ(h.f.keyflag, 0);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_EQ(h.play_times("bgm_9.mid").back(), ending_at);
  EXPECT_TRUE(h.f.tim_bgmcheck.enabled()) << "the ending music loops";
  expect_lines_at(0);
  EXPECT_FALSE(h.f.lbl_ending.visible());
}

// Each line is shown and hidden at its ticks: three seconds on, one second of nothing between.
TEST_F(ShellEnding, LinesShowAndHideAtTheirTicks) {
  open_ending();
  for (int k = 0; k < 14; ++k) {
    for (int tick : {shown_at(k) - 1, shown_at(k), hidden_at(k) - 1, hidden_at(k)}) {
      h.run_to(at_tick(tick));
      expect_lines_at(tick);
    }
  }
  EXPECT_FALSE(h.f.tim_endingmes.enabled()) << "the dialogue is over";
  EXPECT_EQ(h.f.endingmes_no, 14);
}

// The gate opens and the busy flag clears with the closing line; Z before it is dropped.
TEST_F(ShellEnding, ZIsDroppedUntilTheClosingLine) {
  open_ending();
  for (int tick : {1, 100, 300, 529}) h.key_at(at_tick(tick), tk::vk::kZ);
  h.run_to(at_tick(529));
  EXPECT_EQ(h.f.scene, kv::scene_ending);
  EXPECT_EQ(h.f.keyflag, 0);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_EQ(h.count("se_2.wav", "play"), 2) << "only the title's C and the stage start sounded";
  h.run_to(at_tick(530));
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 0);
  h.key(tk::vk::kX);  // any other key does nothing
  EXPECT_EQ(h.f.scene, kv::scene_ending);
  const long long z_at = h.now();
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.now(), z_at + 100) << "Z waits for se_start";
  EXPECT_EQ(h.play_times("se_2.wav").back(), z_at);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_ranking);
}

// "HIT 'Z' KEY!" first shows 500 ms after the closing line and blinks for as long as the ending is up.
TEST_F(ShellEnding, PromptBlinksFromTheClosingLineOn) {
  open_ending();
  const long long first = at_tick(530) + 500;
  struct Step {
    long long t;
    bool shown;
  };
  for (const Step s :
       {Step{first - 1, false}, Step{first, true}, Step{first + 499, true}, Step{first + 500, false},
        Step{first + 1000, true}, Step{at_tick(700) - 1, true}, Step{at_tick(700), false}}) {
    h.run_to(s.t);
    EXPECT_EQ(h.f.lbl_ending.visible(), s.shown) << "at " << s.t - ending_at << " ms";
  }
  // Past the dialogue only the background and the prompt remain.
  expect_lines_at(700);
}

// With music off the dialogue keeps its timing, in silence.
TEST_F(ShellEnding, MusicOffKeepsTheTiming) {
  open_ending(false);
  EXPECT_EQ(h.count("bgm_9.mid", "play"), 0);
  EXPECT_EQ(h.f.bgmno, kv::bgm_ending);
  for (int tick : {9, 10, 40, 529, 530, 619, 620}) {
    h.run_to(at_tick(tick));
    expect_lines_at(tick);
  }
  EXPECT_EQ(h.f.keyflag, 1);
}

// Leaving during the closing line stops both timers; the next ending starts from nothing shown.
TEST_F(ShellEnding, NextRunThroughTheEndingStartsClean) {
  open_ending();
  h.run_to(at_tick(560));
  ASSERT_TRUE(h.f.lbl_endingmes[13].visible());
  h.key(tk::vk::kZ);
  ASSERT_EQ(h.f.scene, kv::scene_ranking);
  h.run(1000);
  EXPECT_FALSE(h.f.tim_endingmes.enabled());
  EXPECT_FALSE(h.f.tim_ending.enabled());
  EXPECT_TRUE(h.f.lbl_endingmes[13].visible()) << "left as it was on the hidden screen";

  h.f.pic_ranking.set_visible(false);
  h.f.prog_ending();
  ending_at = h.now();
  expect_lines_at(0);
  EXPECT_FALSE(h.f.lbl_ending.visible());
  h.run_to(at_tick(10));
  expect_lines_at(10);
}

}  // namespace
