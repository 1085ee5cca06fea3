// The name entry of a new ranking entry: the cursor over four boxes, the letters that wrap, the colours,
// the two sounds, and the keys that do nothing.
#include <gtest/gtest.h>

#include "tests/ranking_fixture.h"

namespace {

constexpr tk::Color kHighlightText = tk::syscolor::kHighlightText;
constexpr tk::Color kRed = 0x000000FF;

class RankingNameEntryTest : public RankingTest {
 protected:
  // A game that ranks in at index 2 of the table.
  void rank_in() {
    write_table(entries_with_scores({90, 80, 70, 60, 50}));
    finish_game(75, 1);
    ASSERT_EQ(h.f.rankin, 2);
  }
  void keys(const std::vector<int>& vks) {
    for (int vk : vks) h.key(vk);
  }
  std::string boxes() const {
    std::string s;
    for (const auto& box : h.f.lbl_inputname) s += box.caption();
    return s;
  }
  int selects() const { return h.count("se_5.wav", "play"); }
  int dances() const { return h.count("se_0.wav", "play"); }
};

std::vector<int> repeat(int vk, int n) { return std::vector<int>(static_cast<std::size_t>(n), vk); }

TEST_F(RankingNameEntryTest, KeysSpellTheNameIntoBoxesNameAndTable) {
  // Each new letter goes into the box under the cursor, the name and the new entry's label at once;
  // one letter index serves all four boxes.
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string name;
    int cursor;
    int dances, selects;
  };
  using namespace tk::vk;
  const Case cases[] = {
      {"Up from A gives the space", {kUp}, " AAA", 0, 1, 0},
      {"26 Downs give the full stop", repeat(kDown, 26), ".AAA", 0, 26, 0},
      {"27 Downs give the space", repeat(kDown, 27), " AAA", 0, 27, 0},
      {"28 Downs come back to A", repeat(kDown, 28), "AAAA", 0, 28, 0},
      {"Right then Down", {kRight, kDown}, "ABAA", 1, 1, 1},
      {"the letter index carries over", {kDown, kDown, kRight, kDown}, "CDAA", 1, 3, 1},
      {"last box", {kRight, kRight, kRight, kUp, kUp}, "AAA.", 3, 2, 3},
      {"back to an earlier box", {kRight, kDown, kLeft, kDown}, "CBAA", 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rank_in();
    const int dances0 = dances(), selects0 = selects();
    keys(c.keys);
    EXPECT_EQ(h.f.rankname[2], c.name);
    EXPECT_EQ(h.f.lbl_rankdata[2].caption(), c.name);
    EXPECT_EQ(h.f.chara_x, c.cursor);
    EXPECT_EQ(dances() - dances0, c.dances);
    EXPECT_EQ(selects() - selects0, c.selects);
    EXPECT_EQ(h.f.keyflag, 1) << "the gate opens again after every key";
    // Boxes show what was written into them; untouched boxes keep their "A".
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(h.f.lbl_inputname[k].fore_color(), k == c.cursor ? kRed : kHighlightText) << "box " << k;
    }
    h.f.pic_ranking.set_visible(false);
  }
}

TEST_F(RankingNameEntryTest, BoxesShowTheLettersWritten) {
  // A box's caption is the letter last written into it.
  rank_in();
  using namespace tk::vk;
  keys({kDown, kDown, kRight, kDown, kRight, kUp, kUp, kUp, kUp, kUp});
  EXPECT_EQ(boxes(), "CD.A");
  EXPECT_EQ(h.f.rankname[2], "CD.A");
}

TEST_F(RankingNameEntryTest, CursorStopsAtBothEndsSilently) {
  // Left on box 0 and Right on box 3 move nothing, recolour nothing and play nothing.
  rank_in();
  const std::size_t log0 = h.sys.media_log().size();
  h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.chara_x, 0);
  EXPECT_EQ(h.f.lbl_inputname[0].fore_color(), kRed);
  EXPECT_EQ(h.sys.media_log().size(), log0);

  keys({tk::vk::kRight, tk::vk::kRight, tk::vk::kRight});
  const std::size_t log3 = h.sys.media_log().size();
  h.key(tk::vk::kRight);
  EXPECT_EQ(h.f.chara_x, 3);
  EXPECT_EQ(h.f.lbl_inputname[3].fore_color(), kRed);
  EXPECT_EQ(h.f.lbl_inputname[2].fore_color(), kHighlightText);
  EXPECT_EQ(h.sys.media_log().size(), log3);
  EXPECT_EQ(h.f.rankname[2], "AAAA");
}

TEST_F(RankingNameEntryTest, KeysOtherThanTheArrowsDoNothing) {
  // Letters, digits, Enter, Escape, Space and the play keys change nothing and play nothing.
  rank_in();
  h.key(tk::vk::kDown);
  const std::size_t log0 = h.sys.media_log().size();
  for (int vk : {tk::vk::kA, tk::vk::kX, tk::vk::kC, tk::vk::kG, tk::vk::k0 + 5, tk::vk::kReturn,
                 tk::vk::kEscape, tk::vk::kSpace, tk::vk::kShift, tk::vk::kF1}) {
    h.key(vk);
  }
  EXPECT_EQ(h.f.rankname[2], "BAAA");
  EXPECT_EQ(h.f.chara_x, 0);
  EXPECT_EQ(h.f.chara_y, 2);
  EXPECT_EQ(boxes(), "BAAA");
  EXPECT_EQ(h.sys.media_log().size(), log0);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
}

TEST_F(RankingNameEntryTest, WithoutRankInNoKeyDoesAnything) {
  // In a view every key but Z leaves the table, the boxes and the sounds alone.
  write_table(entries_with_scores({90, 80, 70, 60, 50}));
  finish_game(10, 1);
  ASSERT_EQ(h.f.rankin, 5);
  const std::size_t log0 = h.sys.media_log().size();
  using namespace tk::vk;
  keys({kUp, kDown, kRight, kLeft, kDown, kA, kReturn});
  EXPECT_EQ(h.f.chara_x, 0);
  EXPECT_EQ(h.f.chara_y, 1);
  EXPECT_EQ(boxes(), "AAAA");
  for (int i = 0; i < kv::rank_rows; ++i) EXPECT_EQ(h.f.rankname[i], "N" + std::to_string(i) + "  ");
  EXPECT_EQ(h.sys.media_log().size(), log0);
}

TEST_F(RankingNameEntryTest, SecondRankInShowsThePreviousLettersUntilRewritten) {
  // The boxes keep the last entry's letters; the new name starts as "AAAA" and the letter index at A.
  rank_in();
  using namespace tk::vk;
  keys({kDown, kDown, kRight, kDown, kDown});
  ASSERT_EQ(boxes(), "CEAA");
  h.f.prog_rankingsave();
  h.f.pic_ranking.set_visible(false);

  finish_game(78, 1);
  ASSERT_EQ(h.f.rankin, 2);  // the saved table is 90 80 75 70 60
  EXPECT_EQ(boxes(), "CEAA");
  EXPECT_EQ(h.f.rankname[2], "AAAA");
  EXPECT_EQ(h.f.lbl_inputname[0].fore_color(), kRed);
  EXPECT_EQ(h.f.lbl_inputname[1].fore_color(), kHighlightText);
  keys({kRight, kDown});
  EXPECT_EQ(boxes(), "CBAA");
  EXPECT_EQ(h.f.rankname[2], "ABAA");
}

}  // namespace
