// The key gate and the scene dispatch: which key does what in which scene, and when the gate reopens.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

using tk::vk::kA;
using tk::vk::kC;
using tk::vk::kX;
using tk::vk::kZ;

TEST(KeyDispatch, KeysAreDroppedWhileTheGateIsClosedAndNotRememberedLater) {
  // A key that finds the gate closed is lost; opening the gate later does not replay it.
  Harness h;
  h.boot_to_title();
  h.f.keyflag = 0;
  h.key(kZ);
  h.f.keyflag = 1;
  h.run(5000);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.count("se_2.wav", "play"), 0);
}

TEST(KeyDispatch, KeysAreDroppedDuringStartUp) {
  // In the start-up scene every key is ignored, even with the gate open.
  Harness h;
  h.load();
  h.f.keyflag = 1;
  h.key(kZ);
  h.key(kX);
  EXPECT_EQ(h.f.scene, kv::scene_appstart);
}

TEST(KeyDispatch, OtherKeysReopenTheGateAndChangeNothing) {
  // In the title, clear, intro and ending scenes a key without a meaning there does nothing.
  for (int scene : {kv::scene_title, kv::scene_clear, kv::scene_stagedemo, kv::scene_ending}) {
    Harness h;
    h.boot_to_title();
    h.f.scene = scene;
    h.key(kA);
    EXPECT_EQ(h.f.scene, scene);
    EXPECT_EQ(h.f.keyflag, 1) << "scene " << scene;
  }
}

TEST(KeyDispatch, TitleXOpensTheRankingViewWithTheGateOpen) {
  // X plays the select sound, stops the music and shows the ranking as a plain view.
  Harness h;
  h.boot_to_title();
  h.key(kX);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_TRUE(h.f.pic_ranking.visible());
  EXPECT_FALSE(h.f.pic_title.visible());
  EXPECT_EQ(h.f.rankin, 5);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.count("se_5.wav", "play"), 1);
}

TEST(KeyDispatch, TitleZStartsAtTheFirstStageAndCContinuesWhereTheGameEnded) {
  // Z resets the stage index to 0; C keeps it, and at index 2 goes straight into the stage.
  Harness z;
  z.boot_to_title();
  z.f.stage = 2;
  z.key(kZ);
  EXPECT_EQ(z.f.scene, kv::scene_stagedemo);
  EXPECT_EQ(z.f.stage, 0);
  EXPECT_EQ(z.f.keyflag, 1) << "the intro has shown its lines when the key returns";

  Harness c;
  c.boot_to_title();
  c.f.stage = 2;
  c.key(kC);
  EXPECT_EQ(c.f.scene, kv::scene_play);
  EXPECT_EQ(c.f.stage, 2);
  EXPECT_EQ(c.f.keyflag, 0) << "closed until the GO show ends";
  EXPECT_TRUE(c.run_until([&] { return c.f.keyflag == 1; }, 5000));
}

TEST(KeyDispatch, ZAndCOnTheTitleFixTheLevelBeforeTheirWait) {
  // From the moment a game starts, the level items cannot be chosen.
  Harness h;
  h.boot_to_title();
  h.key(kC);
  for (auto& item : h.f.mnb_gamelevel) EXPECT_FALSE(item.available());
  EXPECT_FALSE(h.click(h.f.mnb_gamelevel[0]));
  EXPECT_EQ(h.f.gamelevel, kv::level_normal);
}

TEST(KeyDispatch, AModifierDoesNotChangeTheKey) {
  // Shift+Z on the title starts the game like Z.
  Harness h;
  h.boot_to_title();
  h.key(kZ, tk::kShiftMask);
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
}

TEST(KeyDispatch, PlayKeysReopenTheGateAfterEveryKey) {
  // In play the gate opens after each key, also while the busy flag ignores it.
  Harness h;
  h.start_stage(0);
  h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.keyflag, 1);
  h.f.busyflag = 1;
  const int x = h.f.chara_x;
  h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.chara_x, x);
}

TEST(KeyDispatch, RankingZFromAViewGoesToTheTitleAndLeavesTheFileAlone) {
  // A view ranked nobody in, so Z writes nothing and the title opens with its gate open.
  Harness h;
  h.boot_to_title();
  h.key(kX);
  const auto before = std::filesystem::last_write_time(h.path("ranking.txt"));
  h.key(kZ);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_TRUE(h.f.pic_title.visible());
  EXPECT_FALSE(h.f.pic_ranking.visible());
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(std::filesystem::last_write_time(h.path("ranking.txt")), before);
  EXPECT_EQ(h.count("se_1.wav", "play"), 1);
}

TEST(KeyDispatch, ALevelChangeWaitLetsAGameStartNestedInsideIt) {
  // The level handler's select-sound wait runs pending events; a Z then starts the game inside it.
  Harness h;
  h.boot_to_title();
  h.key_at(h.now() + 50, kZ);
  h.click(h.f.mnb_gamelevel[2]);
  EXPECT_EQ(h.f.gamelevel, kv::level_hard);
  EXPECT_NE(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.count("se_2.wav", "play"), 1);
}

}  // namespace
