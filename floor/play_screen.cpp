// The play screen: the floor, the four NEXT windows, the HUD, the frame, the GO show's pictures, and
// inside the floor the game-over picture, the bonus window and the eight lights. Pictures of the
// screen, the GO letters, the hero picture, the game-over picture and the bonus window are loaded at
// start-up with the other screen pictures.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

namespace {

const tk::Font kScore{"Century", 18, true, false};
const tk::Font kName{"Century", 11.25, true, false};
const tk::Font kCount{"Century", 27.75, true, false};
const tk::Font kLevel{"Century", 9, true, false};
constexpr auto L = tk::Align::Left;
constexpr auto R = tk::Align::Right;

// lbl_gamewin(0) to (8): caption, left, top, width, height, font, colour, alignment. The captions of 0, 3,
// 4 and 6 are placeholders that every stage set-up rewrites.
const tk::LabelSpec kHud[9] = {
    {"9999900", 6000, 360, 1455, 375, kScore, kv::white, R},
    {"SCORE", 4920, 360, 975, 255, kName, kv::white, L},
    {"IMPACT", 240, 5760, 1695, 375, kName, kv::white, L},
    {"30", 1560, 5520, 1335, 735, kCount, kv::white, L},
    {"STAGE  1", 4920, 120, 1575, 255, kName, kv::white, L},
    {"COCKTAIL", 5400, 5760, 1695, 375, kName, kv::white, L},
    {"4", 7080, 5520, 855, 735, kCount, kv::white, L},
    {"GAME LEVEL:", 120, 120, 1815, 375, kLevel, kv::white, L},
    {"NORMAL", 1680, 120, 1335, 375, kLevel, kv::white, L},
};

struct Light {
  int index, left, top, size;
  tk::Color color;
};

// Front to back; the design places are never seen, since a light is placed in the tick that shows it.
constexpr Light kLights[8] = {
    {7, 1440, 840, 255, kv::dark_yellow},  {6, 1080, 840, 375, kv::dark_yellow},
    {5, 600, 840, 495, kv::darker_yellow}, {4, 0, 840, 615, kv::darker_yellow},
    {3, 1440, 240, 255, kv::yellow},       {2, 1080, 240, 375, kv::yellow},
    {1, 600, 240, 495, kv::yellow},        {0, 0, 240, 615, kv::yellow},
};

}  // namespace

void Form1::build_gamewin() {
  // Picture boxes, front to back.
  pic_go[0].create(pic_gamewin, {.left = 2040, .top = 2520, .width = 1200, .height = 1200, .visible = false});
  pic_go[1].create(pic_gamewin, {.left = 4680, .top = 2520, .width = 1200, .height = 1200, .visible = false});
  pic_startzedro.create(
      pic_gamewin,
      {.left = 2640, .top = 1800, .width = 2700, .height = 2445, .border = true, .visible = false});
  pic_nextwin[2].create(pic_gamewin, {.left = 3120, .top = 5520, .width = 1440, .height = 600});
  pic_nextwin[3].create(pic_gamewin, {.left = 840, .top = 2400, .width = 600, .height = 1440});
  pic_dancearea.create(pic_gamewin,
                       {.left = 1680, .top = 960, .width = 4320, .height = 4320, .back = kv::dark_blue});
  pic_nextwin[0].create(pic_gamewin, {.left = 3120, .top = 120, .width = 1440, .height = 600});
  pic_nextwin[1].create(pic_gamewin, {.left = 6240, .top = 2400, .width = 600, .height = 1440});
  for (int k = 0; k < 4; ++k) pic_nextwin[k].set_picture(img_nextwin[k].picture());

  // The HUD and the frame, painted on the screen itself beneath its picture boxes.
  tk::create_labels(pic_gamewin, lbl_gamewin, kHud);
  shp_gamewin.create(pic_gamewin, {.kind = tk::ShapeKind::SquareOutline,
                                   .left = 1560,
                                   .top = 840,
                                   .width = 4575,
                                   .height = 4575,
                                   .color = kv::yellow,
                                   .line_px = 3});

  // Inside the floor, front to back.
  pic_gameover.create(pic_dancearea,
                      {.left = 240, .top = 1680, .width = 3840, .height = 960, .visible = false});
  pic_bonuswin.create(pic_dancearea,
                      {.left = 240, .top = 1200, .width = 3840, .height = 1920, .visible = false});
  const tk::Font bonus_font{"Century", 36, true, true};
  lbl_bonus[0].create(pic_bonuswin, {.caption = "100000",
                                     .left = 900,
                                     .top = 1020,
                                     .width = 2775,
                                     .height = 855,
                                     .font = bonus_font,
                                     .fore = kv::yellow,
                                     .align = tk::Align::Center});
  lbl_bonus[1].create(pic_bonuswin, {.caption = "100000",
                                     .left = 960,
                                     .top = 1080,
                                     .width = 2775,
                                     .height = 855,
                                     .font = bonus_font,
                                     .fore = kv::dark_yellow,
                                     .align = tk::Align::Center});
  for (const Light& l : kLights) {
    shp_light[l.index].create(pic_dancearea, {.kind = tk::ShapeKind::FilledCircle,
                                              .left = l.left,
                                              .top = l.top,
                                              .width = l.size,
                                              .height = l.size,
                                              .color = l.color,
                                              .visible = false});
  }
}

void Form1::prog_putpara() {
  // The score counts hundreds of points.
  lbl_gamewin[0].set_caption(kv::score_text(score));
  lbl_gamewin[3].set_caption(std::to_string(impact));
  lbl_gamewin[6].set_caption(std::to_string(cocktail));
}
