// A whole game in virtual time, with its sounds: the title, all six stages with their intros, the final
// words, the ending, a rank-in saved under a name, and the title again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Three red girls on a row that no stage's obstacles touch, and IMPACT left at three: one shout clears it.
void clear_with_one_shout(Harness& h) {
  for (int x = 5; x <= 7; ++x) h.put(x, 3, kv::chara_girl);
  h.f.impact = 3;
  h.key(tk::vk::kX);
}

TEST(WholeGame, SixStagesTheEndingAndARankInSavedUnderItsName) {
  // Every road of a cleared game, in order, ends with the new entry in ranking.txt and the title up.
  Harness h;
  h.boot_to_title();
  h.key(tk::vk::kZ);
  ASSERT_EQ(h.f.scene, kv::scene_stagedemo);
  ASSERT_EQ(h.f.keyflag, 1);
  h.key(tk::vk::kZ);

  int intros = 1;
  for (int stage = 0; stage < 6; ++stage) {
    SCOPED_TRACE("stage index " + std::to_string(stage));
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_play && h.f.keyflag == 1; }));
    EXPECT_EQ(h.f.stage, stage);
    EXPECT_EQ(h.f.lbl_gamewin[4].caption(), "STAGE  " + std::to_string(stage + 1));
    EXPECT_EQ(h.f.cocktail, 4) << "no cocktail was spent, so four carry over";
    clear_with_one_shout(h);
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_clear && h.f.keyflag == 1; }))
        << "the stage did not clear, or its tally did not run out";
    EXPECT_EQ(h.f.lbl_clear[0].caption(), "STAGE  " + std::to_string(stage + 1));
    EXPECT_TRUE(h.f.lbl_clear[7].visible());
    h.key(tk::vk::kZ);
    if (h.f.scene == kv::scene_stagedemo) {
      ++intros;
      ASSERT_TRUE(h.run_until([&] { return h.f.keyflag == 1; }));
      h.key(tk::vk::kZ);
    }
  }
  EXPECT_EQ(intros, 3) << "intros before stages 1 and 4, final words after stage 6";

  // Every stage scored 3 girls, its clear bonus and the 100 of four cocktails left.
  const int score = 6 * 3 + (50 + 100 + 150 + 200 + 250 + 300) + 6 * 100;
  EXPECT_EQ(h.f.score, score);

  ASSERT_EQ(h.f.scene, kv::scene_ending);
  ASSERT_TRUE(h.run_until([&] { return h.f.keyflag == 1; }, 60000)) << "the closing line never showed";
  EXPECT_TRUE(h.f.lbl_endingmes[13].visible());
  h.key(tk::vk::kZ);

  ASSERT_EQ(h.f.scene, kv::scene_ranking);
  ASSERT_EQ(h.f.rankin, 0) << "the shipped table's best is below this game";
  EXPECT_EQ(h.f.rankstage[0], "CLEAR!");
  EXPECT_EQ(h.f.lbl_rankdata[10].caption(), "CLEAR!");
  h.key(tk::vk::kDown);   // B
  h.key(tk::vk::kRight);  // to the second box, which takes the same letter index
  h.key(tk::vk::kDown);   // C
  EXPECT_EQ(h.f.rankname[0], "BCAA");
  h.key(tk::vk::kZ);

  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.stage, 0) << "the title starts over after a cleared game";
  const std::string saved = slurp(h.path("ranking.txt"));
  EXPECT_EQ(saved.substr(0, saved.find("\r\n", saved.find("\r\n", saved.find("\r\n") + 2) + 2) + 2),
            "BCAA\r\n" + std::to_string(score) + "\r\nCLEAR!\r\n");
  EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
}

}  // namespace
