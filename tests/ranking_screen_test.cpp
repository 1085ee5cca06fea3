// The ranking screen: the rank rule, the new entry and the view, the texts, the EASY short cut, the frame
// of the previous visit, and the screen reached the ways a player reaches it.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>

#include "tests/ranking_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr tk::Color kHighlightText = tk::syscolor::kHighlightText;
constexpr tk::Color kRed = 0x000000FF;

class RankingScreenTest : public RankingTest {};

TEST_F(RankingScreenTest, NewScoreGoesToTheSmallestIndexItBeatsAndPushesTheRestDown) {
  // Strictly greater beats; equal stays below; the old fifth drops out; an unsorted table is taken as is.
  struct Case {
    const char* what;
    std::vector<int> file;
    int score;
    int rankin;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"ties stay above the newcomer", {90, 80, 80, 50, 40}, 80, 3, {90, 80, 80, 80, 50}},
      {"above all five", {90, 80, 80, 50, 40}, 91, 0, {91, 90, 80, 80, 50}},
      {"beats only the fifth", {90, 80, 80, 50, 40}, 41, 4, {90, 80, 80, 50, 41}},
      {"equal to the fifth", {90, 80, 80, 50, 40}, 40, 5, {90, 80, 80, 50, 40}},
      {"unsorted file", {10, 50, 30, 90, 20}, 40, 0, {40, 10, 50, 30, 90}},
      {"unsorted, beats a low fourth", {90, 80, 70, 5, 60}, 6, 3, {90, 80, 70, 6, 5}},
      {"score zero over an all-zero table", {0, 0, 0, 0, 0}, 0, 5, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RankEntry> file = entries_with_scores(c.file);
    write_table(file);
    finish_game(c.score, 2);
    EXPECT_EQ(h.f.rankin, c.rankin);
    EXPECT_EQ(scores(), c.after);
    for (int i = 0; i < 5; ++i) {
      // Entries above the new one stay; those below it are the old ones moved down by one.
      const RankEntry expected = i < c.rankin    ? file[i]
                                 : i == c.rankin ? RankEntry{"AAAA", c.score, "3"}
                                                 : file[i - 1];
      EXPECT_EQ(table()[i], expected) << "entry " << i;
    }
  }
}

TEST_F(RankingScreenTest, RankInFramesTheNewNameAndOpensTheNameEntry) {
  // The new entry's name label gets a border, the four boxes show with box 0 red, and the status asks
  // for the name.
  write_table(entries_with_scores({90, 80, 70, 60, 50}));
  finish_game(75, 3);
  ASSERT_EQ(h.f.rankin, 2);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(h.f.lbl_rankdata[i].border(), i == 2) << "label " << i;
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(h.f.lbl_inputname[k].visible());
    EXPECT_EQ(h.f.lbl_inputname[k].fore_color(), k == 0 ? kRed : kHighlightText) << "box " << k;
    EXPECT_EQ(h.f.lbl_inputname[k].caption(), "A");
  }
  EXPECT_EQ(h.f.lbl_ranking[9].caption(), "RANK IN! INPUT YOURE NAME!  ('Z' KEY : END)");
  EXPECT_FALSE(h.f.lbl_ranking[10].visible()) << "the score line and the boxes never show together";
  EXPECT_EQ(h.f.lbl_rankdata[2].caption(), "AAAA");
  EXPECT_EQ(h.f.lbl_rankdata[7].caption(), " 7500");
  EXPECT_EQ(h.f.lbl_rankdata[12].caption(), "4");
}

TEST_F(RankingScreenTest, ViewShowsTheFinishedGamesScoreLineButNoBoxes) {
  // Without a rank-in: "HIT 'Z' KEY!", no letter boxes, and the score line only for a score above 0.
  struct Case {
    int score, stage;
    const char* line;  // nullptr: no score line
  };
  const Case cases[] = {
      {123, 2, "SCORE :  12300  STAGE :  3"},
      {123, 6, "SCORE :  12300  STAGE : CLEAR!"},
      {1, 0, "SCORE :  100  STAGE :  1"},
      {0, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    write_table(entries_with_scores({900, 800, 700, 600, 500}));
    finish_game(c.score, c.stage);
    EXPECT_EQ(h.f.rankin, 5);
    EXPECT_EQ(h.f.lbl_ranking[9].caption(), "HIT 'Z' KEY!");
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(h.f.lbl_inputname[k].visible());
    EXPECT_EQ(h.f.lbl_ranking[10].visible(), c.line != nullptr);
    if (c.line != nullptr) {
      EXPECT_EQ(h.f.lbl_ranking[10].caption(), c.line);
    }
  }
}

TEST_F(RankingScreenTest, TableShowsNamesScoresInHundredsAndStages) {
  // Names as stored, each score after one blank with "00" appended, stages as their text.
  write_table(
      {{"DAZ.", 123, "CLEAR!"}, {"A  B", 40, "6"}, {"LEO ", 7, "3"}, {"JOJO", 1, "1"}, {"ZZZZ", 0, "2"}});
  finish_game(0, 0);
  const char* names[5] = {"DAZ.", "A  B", "LEO ", "JOJO", "ZZZZ"};
  const char* scores[5] = {" 12300", " 4000", " 700", " 100", " 000"};
  const char* stages[5] = {"CLEAR!", "6", "3", "1", "2"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(h.f.lbl_rankdata[i].caption(), names[i]);
    EXPECT_EQ(h.f.lbl_rankdata[i + 5].caption(), scores[i]);
    EXPECT_EQ(h.f.lbl_rankdata[i + 10].caption(), stages[i]);
  }
}

TEST_F(RankingScreenTest, NewEntryStageIsTheStageReachedOrClear) {
  // Stage index k writes the digit k+1; a game past the sixth stage writes "CLEAR!".
  for (const auto& [stage, text] : {std::pair<int, const char*>{0, "1"}, {3, "4"}, {5, "6"}, {6, "CLEAR!"}}) {
    write_table(entries_with_scores({50, 40, 30, 20, 10}));
    finish_game(60, stage);
    EXPECT_EQ(h.f.rankstage[0], text);
    EXPECT_EQ(h.f.lbl_rankdata[10].caption(), text);
  }
}

TEST_F(RankingScreenTest, VisitOpensTheScreenWithItsMusicAndTheGateOpen) {
  // The screen is the only one shown, the scene is the ranking's, keys are let in and the music loops.
  write_table(entries_with_scores({50, 40, 30, 20, 10}));
  h.f.keyflag = 0;
  h.f.busyflag = 1;
  h.f.chara_x = 7;
  h.f.chara_y = 5;
  finish_game(60, 1);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_ranking);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.f.chara_x, 0);
  EXPECT_EQ(h.f.chara_y, 1);
  EXPECT_EQ(h.f.inputchar, "ABCDEFGHIJKLMNOPQRSTUVWXYZ. ");
  EXPECT_EQ(h.f.bgmno, kv::bgm_ranking);
  EXPECT_EQ(h.f.mmc_bgm.file_name(), "bgm_A.mid");
  EXPECT_TRUE(h.f.tim_bgmcheck.enabled());
}

TEST_F(RankingScreenTest, FrameOfARankInIsTakenOffOnTheNextVisit) {
  // The frame stays on the screen after the visit and goes at the start of the next one.
  write_table(entries_with_scores({50, 40, 30, 20, 10}));
  finish_game(45, 1);
  ASSERT_EQ(h.f.rankin, 1);
  h.f.prog_rankingsave();
  h.f.pic_ranking.set_visible(false);
  EXPECT_TRUE(h.f.lbl_rankdata[1].border());

  finish_game(0, 0);  // a view
  EXPECT_FALSE(h.f.lbl_rankdata[1].border());
  h.f.pic_ranking.set_visible(false);

  finish_game(25, 0);  // the saved table is 50 45 40 30 20: 25 beats only the fifth
  ASSERT_EQ(h.f.rankin, 4);
  h.f.pic_ranking.set_visible(false);
  finish_game(60, 0);
  ASSERT_EQ(h.f.rankin, 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(h.f.lbl_rankdata[i].border(), i == 0) << "label " << i;
}

TEST_F(RankingScreenTest, EasyGameWithAScoreGoesStraightToTheTitleWithoutReadingTheFile) {
  // EASY and a score above 0: the title opens; ranking.txt is not read (its absence is no error).
  fs::remove(file_path());
  finish_game(12, 2, kv::level_easy);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
  EXPECT_FALSE(h.f.pic_ranking.visible());
  EXPECT_EQ(h.f.bgmno, kv::bgm_title);
}

TEST_F(RankingScreenTest, EasyGameWithoutAScoreGetsTheView) {
  // EASY with score 0 still opens the ranking screen, as a view.
  write_table(entries_with_scores({50, 40, 30, 20, 10}));
  finish_game(0, 2, kv::level_easy);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_EQ(h.f.rankin, 5);
  EXPECT_EQ(h.f.lbl_ranking[9].caption(), "HIT 'Z' KEY!");
  EXPECT_FALSE(h.f.lbl_ranking[10].visible());
}

TEST_F(RankingScreenTest, MissingFileStopsTheGameBeforeTheScreenShows) {
  // The read fails with the file's name; the table is not shown.
  fs::remove(file_path());
  try {
    finish_game(60, 1);
    ADD_FAILURE() << "no fatal error";
  } catch (const tk::FatalError& e) {
    EXPECT_STREQ(e.what(), "ranking.txt: file not found");
  }
  EXPECT_FALSE(h.f.pic_ranking.visible());
}

TEST_F(RankingScreenTest, LabelsLieFrontToBackAsLaidOut) {
  // Headings first, then names, scores, stages, the status line, the boxes and last the score line.
  std::vector<const tk::Lightweight*> expected = {&h.f.lbl_ranking[0], &h.f.lbl_ranking[6],
                                                  &h.f.lbl_ranking[7], &h.f.lbl_ranking[8]};
  for (int k = 1; k <= 5; ++k) expected.push_back(&h.f.lbl_ranking[k]);
  for (int i = 0; i < 15; ++i) expected.push_back(&h.f.lbl_rankdata[i]);
  expected.push_back(&h.f.lbl_ranking[9]);
  for (int k = 0; k < 4; ++k) expected.push_back(&h.f.lbl_inputname[k]);
  expected.push_back(&h.f.lbl_ranking[10]);
  const auto& actual = h.f.pic_ranking.lightweights();
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "position " << i;
  EXPECT_FALSE(h.f.lbl_ranking[10].visible());
  EXPECT_EQ(h.f.lbl_ranking[0].caption(), "SCORE RANKING");
}

// ---- the screen as a player reaches it ----

TEST_F(RankingScreenTest, RankingViewFromTheTitleWritesNothing) {
  // X on the title shows the table; Z goes back to the title and leaves ranking.txt as it was.
  h.boot_to_title();
  write_table(entries_with_scores({50, 40, 30, 20, 10}));
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file_path(), old_time);
  h.key(tk::vk::kX);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_ranking && h.f.keyflag == 1; }));
  EXPECT_EQ(h.f.rankin, 5);
  EXPECT_EQ(h.f.lbl_ranking[9].caption(), "HIT 'Z' KEY!");
  EXPECT_FALSE(h.f.lbl_ranking[10].visible());
  h.key(tk::vk::kDown);  // no name entry in a view
  EXPECT_EQ(h.f.rankname[0], "N0  ");
  h.key(tk::vk::kZ);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_title && h.f.keyflag == 1; }));
  EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
  EXPECT_EQ(file_bytes(), table_text(entries_with_scores({50, 40, 30, 20, 10})));
  EXPECT_EQ(fs::last_write_time(file_path()), old_time);
}

TEST_F(RankingScreenTest, GameOverRanksInAndZSavesTheNamedEntry) {
  // Title, game, G, game over, ranking: the new entry is named with the arrows and saved by Z, after the
  // shout effect has sounded; the next visit shows the same table.
  h.set_length("se_1.wav", 700);
  write_table(entries_with_scores({50, 40, 30, 20, 10}));
  h.start_stage(0);
  h.f.score = 45;
  h.key(tk::vk::kG);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_ranking && h.f.keyflag == 1; }));
  EXPECT_EQ(h.visible_screen(), &h.f.pic_ranking);
  ASSERT_EQ(h.f.rankin, 1);
  EXPECT_EQ(h.f.rankstage[1], "1");

  // B in box 0; box 1 steps up through A and the space to the full stop; box 2 down to the space; box 3 A.
  for (int vk : {tk::vk::kDown, tk::vk::kRight, tk::vk::kUp, tk::vk::kUp, tk::vk::kUp, tk::vk::kRight,
                 tk::vk::kDown, tk::vk::kRight, tk::vk::kDown}) {
    h.key(vk);
  }
  EXPECT_EQ(h.f.rankname[1], "B. A");
  const std::string before = file_bytes();
  const long long z_time = h.now();
  h.at(z_time + 600, [&] { EXPECT_EQ(file_bytes(), before) << "saved before se_shout ended"; });
  h.key(tk::vk::kZ);
  EXPECT_GE(h.now(), z_time + 700);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  const std::vector<RankEntry> saved = {
      {"N0  ", 50, "5"}, {"B. A", 45, "1"}, {"N1  ", 40, "4"}, {"N2  ", 30, "3"}, {"N3  ", 20, "2"}};
  EXPECT_EQ(file_bytes(), table_text(saved));

  h.key(tk::vk::kX);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_ranking && h.f.keyflag == 1; }));
  EXPECT_EQ(table(), saved);
  EXPECT_EQ(h.f.lbl_rankdata[1].caption(), "B. A");
  EXPECT_FALSE(h.f.lbl_rankdata[1].border());
}

}  // namespace
