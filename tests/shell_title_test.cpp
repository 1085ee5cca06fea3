// The title screen and the menu items that act on the game: level, Quit and the Help windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"
#include "windows/form2.h"
#include "windows/form3.h"

namespace {

int letter(char c) { return tk::vk::kA + (c - 'A'); }

// A game on its title, its jingles and effects short so that the title opens soon.
class ShellTitle : public ::testing::Test {
 protected:
  Harness h;
  long long title_at = 0;

  void SetUp() override {
    h.give_length("quilm.wav", 100);
    h.give_length("se_1.wav", 100);
    h.give_length("se_2.wav", 200);
    h.give_length("se_5.wav", 300);
    h.give_length("bgm_B.mid", 60000);
    h.give_length("bgm_A.mid", 60000);
    h.boot_to_title();
    title_at = h.now();
  }

  std::vector<int> checked_levels() const {
    std::vector<int> checked;
    for (int i = 0; i < 3; ++i) {
      if (h.f.mnb_gamelevel[i].checked()) checked.push_back(i);
    }
    return checked;
  }
};

// The title opens ready for a new game: stage 0, NORMAL, score 0, four cocktails, the gate open.
TEST_F(ShellTitle, OpensReadyForANewGame) {
  EXPECT_EQ(title_at, 2000);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.stage, 0);
  EXPECT_EQ(h.f.gamelevel, kv::level_normal);
  EXPECT_EQ(h.f.score, 0);
  EXPECT_EQ(h.f.cocktail, 4);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
  EXPECT_FALSE(h.f.lbl_title[0].visible());
  EXPECT_TRUE(h.f.lbl_title[1].visible());
  EXPECT_TRUE(h.f.lbl_title[2].visible());
  for (auto& item : h.f.mnb_gamelevel) EXPECT_TRUE(item.available());
  EXPECT_EQ(h.play_times("bgm_B.mid"), std::vector<long long>{title_at});
  EXPECT_EQ(h.f.bgmno, kv::bgm_title);
  EXPECT_TRUE(h.f.tim_bgmcheck.enabled()) << "the title music loops";
}

// The title resets score and cocktails; it keeps a stage reached in play and resets one past the last.
TEST_F(ShellTitle, KeepsTheStageReachedButNotOnePastTheLast) {
  for (const auto& [before, after] : {std::pair{3, 3}, std::pair{5, 5}, std::pair{6, 0}}) {
    h.f.pic_title.set_visible(false);
    h.f.scene = kv::scene_ranking;
    h.f.stage = before;
    h.f.score = 123;
    h.f.cocktail = 0;
    h.f.busyflag = 1;
    h.f.prog_title();
    EXPECT_EQ(h.f.stage, after) << "stage " << before;
    EXPECT_EQ(h.f.score, 0);
    EXPECT_EQ(h.f.cocktail, 4);
    EXPECT_EQ(h.f.busyflag, 0);
    EXPECT_EQ(h.f.keyflag, 1);
  }
}

// The prompt changes state every 500 ms while the title is up; the other two lines stay.
TEST_F(ShellTitle, PromptBlinksEveryHalfSecond) {
  struct Step {
    long long after_ms;
    bool shown;
  };
  for (const Step s : {Step{499, false}, Step{500, true}, Step{999, true}, Step{1000, false},
                       Step{1500, true}, Step{2000, false}, Step{10500, true}}) {
    h.run_to(title_at + s.after_ms);
    EXPECT_EQ(h.f.lbl_title[0].visible(), s.shown) << s.after_ms << " ms after the title opened";
    EXPECT_TRUE(h.f.lbl_title[1].visible());
    EXPECT_TRUE(h.f.lbl_title[2].visible());
  }
}

// Leaving the title freezes the prompt as it is; the next title goes on blinking from that state.
TEST_F(ShellTitle, PromptKeepsItsStateWhileTheTitleIsAway) {
  h.run_to(title_at + 600);
  ASSERT_TRUE(h.f.lbl_title[0].visible());
  h.key(tk::vk::kX);  // the ranking view
  ASSERT_EQ(h.f.scene, kv::scene_ranking);
  h.run(1700);
  EXPECT_TRUE(h.f.lbl_title[0].visible());
  EXPECT_FALSE(h.f.tim_title.enabled());
  h.key(tk::vk::kZ);  // back to the title
  ASSERT_EQ(h.f.scene, kv::scene_title);
  const long long back_at = h.now();
  EXPECT_TRUE(h.f.lbl_title[0].visible());
  h.run_to(back_at + 499);
  EXPECT_TRUE(h.f.lbl_title[0].visible());
  h.run_to(back_at + 500);
  EXPECT_FALSE(h.f.lbl_title[0].visible());
}

// Choosing the level that is already checked changes nothing and plays nothing.
TEST_F(ShellTitle, ChoosingTheCheckedLevelChangesNothing) {
  h.f.stage = 3;
  h.f.lbl_gamewin[8].set_caption("marker");
  ASSERT_TRUE(h.click(h.f.mnb_gamelevel[1]));
  EXPECT_EQ(h.now(), title_at);
  EXPECT_EQ(h.f.stage, 3);
  EXPECT_EQ(h.f.gamelevel, kv::level_normal);
  EXPECT_EQ(checked_levels(), std::vector<int>{1});
  EXPECT_EQ(h.f.lbl_gamewin[8].caption(), "marker");
  EXPECT_EQ(h.count("se_5.wav", "play"), 0);
}

// Another level moves the check, restarts from stage 0, renames the level label and waits for its sound.
TEST_F(ShellTitle, ChoosingAnotherLevelRestartsFromTheFirstStage) {
  struct Case {
    int index;
    const char* label;
  };
  for (const Case c : {Case{0, "EASY  "}, Case{2, "HARD  "}, Case{1, "NORMAL"}}) {
    h.f.stage = 4;
    const long long before = h.now();
    const int sounds = h.count("se_5.wav", "play");
    ASSERT_TRUE(h.click(h.f.mnb_gamelevel[c.index]));
    EXPECT_EQ(h.now(), before + 300) << "the click returns when se_select has ended";
    EXPECT_EQ(h.count("se_5.wav", "play"), sounds + 1);
    EXPECT_EQ(h.f.gamelevel, c.index);
    EXPECT_EQ(checked_levels(), std::vector<int>{c.index});
    EXPECT_EQ(h.f.stage, 0);
    EXPECT_EQ(h.f.lbl_gamewin[8].caption(), c.label);
    EXPECT_EQ(h.f.keyflag, 1) << "the level menu leaves the gate open";
  }
}

// With effects off a level change finishes at once.
TEST_F(ShellTitle, LevelChangeWithEffectsOffDoesNotWait) {
  ASSERT_TRUE(h.click(h.f.mnb_mci[1]));
  ASSERT_TRUE(h.click(h.f.mnb_gamelevel[2]));
  EXPECT_EQ(h.now(), title_at);
  EXPECT_EQ(h.f.gamelevel, kv::level_hard);
  EXPECT_EQ(h.count("se_5.wav", "play"), 0);
}

// A key pressed while the level sound plays is dispatched at once, inside the menu's wait.
TEST_F(ShellTitle, KeyDuringTheLevelSoundStartsTheGameInsideTheWait) {
  h.set_length("se_5.wav", 1000);
  h.key_at(title_at + 200, tk::vk::kZ);
  ASSERT_TRUE(h.click(h.f.mnb_gamelevel[2]));
  EXPECT_EQ(h.play_times("se_2.wav"), std::vector<long long>{title_at + 200});
  EXPECT_EQ(h.f.gamelevel, kv::level_hard);
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
  EXPECT_EQ(h.f.keyflag, 1) << "the intro had shown its lines when the menu's wait ended";
  for (auto& item : h.f.mnb_gamelevel) EXPECT_FALSE(item.available());
}

// Z and C fix the level for the game: the level items can no longer be chosen.
TEST_F(ShellTitle, StartingAGameShutsTheLevelItems) {
  for (int vk : {tk::vk::kZ, tk::vk::kC}) {
    SCOPED_TRACE(vk == tk::vk::kZ ? "Z" : "C");
    Harness g;
    g.give_length("quilm.wav", 100);
    g.boot_to_title();
    g.key_at(g.now() + 50, letter('E'), tk::kCtrlMask);  // inside the start sound's wait
    g.key(vk);
    for (auto& item : g.f.mnb_gamelevel) EXPECT_FALSE(item.available());
    EXPECT_FALSE(g.click(g.f.mnb_gamelevel[0]));
    EXPECT_EQ(g.f.gamelevel, kv::level_normal);
    EXPECT_TRUE(g.f.mnb_gamelevel[1].checked());
  }
}

// X keeps the level items open: the level can be changed from the ranking view.
TEST_F(ShellTitle, RankingViewLeavesTheLevelItemsOpen) {
  h.key(tk::vk::kX);
  ASSERT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_TRUE(h.click(h.f.mnb_gamelevel[0]));
  EXPECT_EQ(h.f.gamelevel, kv::level_easy);
}

// Quit ends the program at once, from the title or from inside a wait.
TEST_F(ShellTitle, QuitEndsTheProgramAtOnce) {
  EXPECT_THROW(h.key(letter('Q'), tk::kCtrlMask), tk::QuitSignal);
  h.set_length("se_5.wav", 1000);
  h.click_at(h.now() + 100, h.f.mnb_option[4]);
  EXPECT_THROW(h.click(h.f.mnb_gamelevel[0]), tk::QuitSignal);
  EXPECT_EQ(h.now(), title_at + 100);
}

// Only Quit of the Options items acts; the submenu headers and separators do nothing.
TEST_F(ShellTitle, OtherOptionItemsDoNothing) {
  for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(h.f.mnb_option_Click(i));
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.gamelevel, kv::level_normal);
}

// The Help items open the how-to-play and the version window; the separator does nothing.
TEST_F(ShellTitle, HelpItemsOpenTheirWindows) {
  h.f.mnb_help_Click(1);
  EXPECT_EQ(h.f.form2, nullptr);
  EXPECT_EQ(h.f.form3, nullptr);
  h.key(letter('M'), tk::kCtrlMask);
  ASSERT_NE(h.f.form3, nullptr);
  EXPECT_TRUE(h.f.form3->win.visible());
  EXPECT_EQ(h.f.form2, nullptr);
  h.key(letter('V'), tk::kCtrlMask);
  ASSERT_NE(h.f.form2, nullptr);
  EXPECT_TRUE(h.f.form2->win.visible());
  // The game goes on behind them.
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.keyflag, 1);
}

}  // namespace
