// The ranking screen: the five best games, the rank-in of a finished game and the set-up of its name
// entry, or a plain view with the finished game's score line.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

namespace {

const tk::Font kHeading{"Century", 9.75, true, false};
const tk::Font kLine{"Century", 12, true, false};
const tk::Font kLetter{"Century", 27.75, true, false};
constexpr auto L = tk::Align::Left;
constexpr auto C = tk::Align::Center;

// The screen's three arrays of labels: lbl_ranking, lbl_rankdata, lbl_inputname.
enum Group { ranking, rankdata, inputname };

// A label of the screen: its array, its index there, and its layout (caption, left, top, width, height,
// font, colour, alignment, shown).
struct RankingLabel {
  Group group;
  int index;
  tk::LabelSpec spec;
};

// Front to back. The captions left empty are written by every visit before the screen is shown.
const RankingLabel kLabels[] = {
    {ranking, 0, {"SCORE RANKING", 120, 960, 7455, 375, kLine, kv::highlight_text, C, true}},
    {ranking, 6, {"NAME", 1800, 1560, 1095, 375, kHeading, kv::yellow, L, true}},
    {ranking, 7, {"SCORE", 3480, 1560, 1095, 375, kHeading, kv::yellow, L, true}},
    {ranking, 8, {"STAGE", 5400, 1560, 1095, 375, kHeading, kv::yellow, L, true}},
    {ranking, 1, {"1", 1440, 1920, 375, 375, kLine, kv::yellow, C, true}},
    {ranking, 2, {"2", 1440, 2400, 375, 375, kLine, kv::yellow, C, true}},
    {ranking, 3, {"3", 1440, 2880, 375, 375, kLine, kv::yellow, C, true}},
    {ranking, 4, {"4", 1440, 3360, 375, 375, kLine, kv::yellow, C, true}},
    {ranking, 5, {"5", 1440, 3840, 375, 375, kLine, kv::yellow, C, true}},
    {rankdata, 0, {"", 1920, 1920, 1095, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 1, {"", 1920, 2400, 1095, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 2, {"", 1920, 2880, 1095, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 3, {"", 1920, 3360, 1095, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 4, {"", 1920, 3840, 1095, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 5, {"", 3600, 1920, 1575, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 6, {"", 3600, 2400, 1575, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 7, {"", 3600, 2880, 1695, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 8, {"", 3600, 3360, 1695, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 9, {"", 3600, 3840, 1695, 375, kLine, kv::highlight_text, L, true}},
    {rankdata, 10, {"", 5160, 1920, 1335, 375, kLine, kv::highlight_text, C, true}},
    {rankdata, 11, {"", 5160, 2400, 1335, 375, kLine, kv::highlight_text, C, true}},
    {rankdata, 12, {"", 5160, 2880, 1335, 375, kLine, kv::highlight_text, C, true}},
    {rankdata, 13, {"", 5160, 3360, 1335, 375, kLine, kv::highlight_text, C, true}},
    {rankdata, 14, {"", 5160, 3840, 1335, 375, kLine, kv::highlight_text, C, true}},
    {ranking, 9, {"", 120, 4680, 7455, 375, kLine, kv::highlight_text, C, true}},
    {inputname, 0, {"A", 2760, 5040, 615, 615, kLetter, kv::highlight_text, C, true}},
    {inputname, 1, {"A", 3360, 5040, 615, 615, kLetter, kv::highlight_text, C, true}},
    {inputname, 2, {"A", 3960, 5040, 615, 615, kLetter, kv::highlight_text, C, true}},
    {inputname, 3, {"A", 4560, 5040, 615, 615, kLetter, kv::highlight_text, C, true}},
    {ranking, 10, {"", 240, 5160, 7455, 375, kLine, kv::highlight_text, C, false}},
};

}  // namespace

void Form1::build_ranking() {
  tk::Label* const arrays[] = {lbl_ranking, lbl_rankdata, lbl_inputname};  // in Group's order
  for (const RankingLabel& row : kLabels) arrays[row.group][row.index].create(pic_ranking, row.spec);
}

void Form1::prog_ranking() {
  // An EASY game with a score does not enter the table: straight back to the title, file unread.
  if (score > 0 && gamelevel == kv::level_easy) {
    prog_title();
    return;
  }
  keyflag = 0;
  scene = kv::scene_ranking;
  prog_bgmplay(kv::bgm_ranking);

  chara_x = 0;
  chara_y = 1;
  inputchar = "ABCDEFGHIJKLMNOPQRSTUVWXYZ. ";

  prog_rankingread();

  // The previous visit's new entry loses its frame (rankin reads 0 before the first visit: harmless).
  if (rankin < kv::rank_rows) lbl_rankdata[rankin].set_border(false);

  // The smallest index whose score the game beats; an equal score stays below.
  rankin = kv::rank_rows;
  for (int n = kv::rank_rows - 1; n >= 0; --n) {
    if (score > rankscore[n]) rankin = n;
  }
  // From rankin on, the rows move down one and the last drops out.
  if (rankin < kv::rank_rows - 1) {
    for (int i = kv::rank_rows - 2; i >= rankin; --i) {
      rankname[i + 1] = rankname[i];
      rankscore[i + 1] = rankscore[i];
      rankstage[i + 1] = rankstage[i];
    }
  }

  lbl_ranking[10].set_visible(false);
  if (rankin < kv::rank_rows) {
    rankname[rankin] = "AAAA";
    rankscore[rankin] = score;
    rankstage[rankin] = stage > 5 ? "CLEAR!" : kv::hex_digit(stage + 1);
    lbl_rankdata[rankin].set_border(true);
    // The captions stay as the last name entry left them.
    for (auto& box : lbl_inputname) {
      box.set_visible(true);
      box.set_fore_color(kv::highlight_text);
    }
    lbl_inputname[0].set_fore_color(kv::red);
    lbl_ranking[9].set_caption("RANK IN! INPUT YOURE NAME!  ('Z' KEY : END)");
  } else {
    for (auto& box : lbl_inputname) box.set_visible(false);
    lbl_ranking[9].set_caption("HIT 'Z' KEY!");
    if (score > 0) {
      const std::string stage_text = stage > 5 ? "CLEAR!" : kv::with_blank(stage + 1);
      lbl_ranking[10].set_caption("SCORE : " + kv::score_text(score) + "  STAGE : " + stage_text);
      lbl_ranking[10].set_visible(true);
    }
  }

  for (int i = 0; i < kv::rank_rows; ++i) {
    lbl_rankdata[i].set_caption(rankname[i]);
    lbl_rankdata[i + kv::rank_rows].set_caption(kv::score_text(rankscore[i]));
    lbl_rankdata[i + 2 * kv::rank_rows].set_caption(rankstage[i]);
  }

  pic_ranking.set_visible(true);
  keyflag = 1;
  busyflag = 0;
}
