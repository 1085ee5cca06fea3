// The ranking screen: the five best games, the rank-in of a finished game and the set-up of its name
// entry, or a plain view with the finished game's score line.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

namespace {

constexpr tk::Color kHighlightText = tk::syscolor::kHighlightText;
constexpr tk::Color kYellow = 0x0000FFFF;
constexpr tk::Color kRed = 0x000000FF;

enum class Group { Ranking, RankData, InputName };

struct RankLabel {
  Group group;
  int index;
  const char* caption;
  int left, top, width, height;
  tk::Color fore;
  tk::Align align;
  double points;
  bool visible;
};

constexpr auto L = tk::Align::Left;
constexpr auto C = tk::Align::Center;
constexpr auto R = Group::Ranking;
constexpr auto D = Group::RankData;
constexpr auto I = Group::InputName;

// Front to back. The captions left empty are written by every visit before the screen is shown.
constexpr RankLabel kLabels[] = {
    {R, 0, "SCORE RANKING", 120, 960, 7455, 375, kHighlightText, C, 12, true},
    {R, 6, "NAME", 1800, 1560, 1095, 375, kYellow, L, 9.75, true},
    {R, 7, "SCORE", 3480, 1560, 1095, 375, kYellow, L, 9.75, true},
    {R, 8, "STAGE", 5400, 1560, 1095, 375, kYellow, L, 9.75, true},
    {R, 1, "1", 1440, 1920, 375, 375, kYellow, C, 12, true},
    {R, 2, "2", 1440, 2400, 375, 375, kYellow, C, 12, true},
    {R, 3, "3", 1440, 2880, 375, 375, kYellow, C, 12, true},
    {R, 4, "4", 1440, 3360, 375, 375, kYellow, C, 12, true},
    {R, 5, "5", 1440, 3840, 375, 375, kYellow, C, 12, true},
    {D, 0, "", 1920, 1920, 1095, 375, kHighlightText, L, 12, true},
    {D, 1, "", 1920, 2400, 1095, 375, kHighlightText, L, 12, true},
    {D, 2, "", 1920, 2880, 1095, 375, kHighlightText, L, 12, true},
    {D, 3, "", 1920, 3360, 1095, 375, kHighlightText, L, 12, true},
    {D, 4, "", 1920, 3840, 1095, 375, kHighlightText, L, 12, true},
    {D, 5, "", 3600, 1920, 1575, 375, kHighlightText, L, 12, true},
    {D, 6, "", 3600, 2400, 1575, 375, kHighlightText, L, 12, true},
    {D, 7, "", 3600, 2880, 1695, 375, kHighlightText, L, 12, true},
    {D, 8, "", 3600, 3360, 1695, 375, kHighlightText, L, 12, true},
    {D, 9, "", 3600, 3840, 1695, 375, kHighlightText, L, 12, true},
    {D, 10, "", 5160, 1920, 1335, 375, kHighlightText, C, 12, true},
    {D, 11, "", 5160, 2400, 1335, 375, kHighlightText, C, 12, true},
    {D, 12, "", 5160, 2880, 1335, 375, kHighlightText, C, 12, true},
    {D, 13, "", 5160, 3360, 1335, 375, kHighlightText, C, 12, true},
    {D, 14, "", 5160, 3840, 1335, 375, kHighlightText, C, 12, true},
    {R, 9, "", 120, 4680, 7455, 375, kHighlightText, C, 12, true},
    {I, 0, "A", 2760, 5040, 615, 615, kHighlightText, C, 27.75, true},
    {I, 1, "A", 3360, 5040, 615, 615, kHighlightText, C, 27.75, true},
    {I, 2, "A", 3960, 5040, 615, 615, kHighlightText, C, 27.75, true},
    {I, 3, "A", 4560, 5040, 615, 615, kHighlightText, C, 27.75, true},
    {R, 10, "", 240, 5160, 7455, 375, kHighlightText, C, 12, false},
};

// A number's decimal digits after one blank, as every score on the screen is written.

}  // namespace

void Form1::build_ranking() {
  for (const RankLabel& l : kLabels) {
    tk::Label& label = l.group == Group::Ranking    ? lbl_ranking[l.index]
                       : l.group == Group::RankData ? lbl_rankdata[l.index]
                                                    : lbl_inputname[l.index];
    label.create(pic_ranking, {.caption = l.caption,
                               .left = l.left,
                               .top = l.top,
                               .width = l.width,
                               .height = l.height,
                               .font = {"Century", l.points, true, false},
                               .fore = l.fore,
                               .align = l.align,
                               .visible = l.visible});
  }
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
  if (rankin < 5) lbl_rankdata[rankin].set_border(false);

  // The smallest index whose score the game beats; an equal score stays below.
  rankin = 5;
  for (int n = 4; n >= 0; --n) {
    if (score > rankscore[n]) rankin = n;
  }
  if (rankin < 4) {
    for (int i = 3; i >= rankin; --i) {
      rankname[i + 1] = rankname[i];
      rankscore[i + 1] = rankscore[i];
      rankstage[i + 1] = rankstage[i];
    }
  }

  lbl_ranking[10].set_visible(false);
  if (rankin < 5) {
    rankname[rankin] = "AAAA";
    rankscore[rankin] = score;
    rankstage[rankin] = stage > 5 ? "CLEAR!" : kv::hex_digit(stage + 1);
    lbl_rankdata[rankin].set_border(true);
    // The captions stay as the last name entry left them.
    for (auto& box : lbl_inputname) {
      box.set_visible(true);
      box.set_fore_color(kHighlightText);
    }
    lbl_inputname[0].set_fore_color(kRed);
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

  for (int i = 0; i < 5; ++i) {
    lbl_rankdata[i].set_caption(rankname[i]);
    lbl_rankdata[i + 5].set_caption(kv::score_text(rankscore[i]));
    lbl_rankdata[i + 10].set_caption(rankstage[i]);
  }

  pic_ranking.set_visible(true);
  keyflag = 1;
  busyflag = 0;
}
