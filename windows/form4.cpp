// The staff splash: the title and the staff credits over the staff picture, borderless in the middle of
// the screen.
#include "windows/form4.h"

#include "toolkit/picture.h"

namespace {

// White as the layout writes it: the game's named colours are out of these windows' reach.
constexpr tk::Color kWhite = 0x00FFFFFF;

const tk::Font kLine{"ＭＳ Ｐゴシック", 11.25, true, false};
const tk::Font kMaker{"ＭＳ Ｐゴシック", 9.75, true, false};
constexpr auto L = tk::Align::Left;
constexpr auto R = tk::Align::Right;

// lbl_staff(5) down to (0), front to back: caption, left, top, width, height, font, colour, alignment.
const tk::LabelSpec kStaff[6] = {
    {"KOSTRAVE VEZAD for Windows", 360, 120, 5535, 255, kLine, kWhite, R},
    {"(C) 2026 QUILM WORKS", 2520, 1980, 3375, 255, kMaker, tk::syscolor::kHighlightText, R},
    {"Midi program .... T.Sorvald", 180, 1800, 4695, 255, kLine, tk::syscolor::kHighlightText, L},
    {"Music compose .... Dovranel", 180, 1560, 4695, 255, kLine, tk::syscolor::kHighlightText, L},
    {"Game design／Program／Sound .... T.Sorvald", 180, 1320, 5775, 255, kLine, tk::syscolor::kHighlightText,
     L},
    {"STAFF", 60, 1080, 1695, 255, kLine, kWhite, L},
};

}  // namespace

Form4::Form4(tk::Platform& sys) : win(sys), sys_(sys) {
  win.create(
      {.caption = "Form4", .style = tk::WindowStyle::Splash, .client_width = 5985, .client_height = 2250});
  pic_staff.create(win, {.width = 6000, .height = 2250});
  tk::Label* const front_to_back[6] = {&lbl_staff[5], &lbl_staff[4], &lbl_staff[3],
                                       &lbl_staff[2], &lbl_staff[1], &lbl_staff[0]};
  tk::create_labels(pic_staff, front_to_back, kStaff);
}

Form4::~Form4() = default;

void Form4::Form_Load() {
  sys_.chdir_program_folder();
  pic_staff.set_picture(tk::load_picture(sys_, "staff.jpg"));
  sys_.do_events();
  win.center_on_screen();
  win.show();
  // Painted before the main window's loading goes on.
  sys_.do_events();
}
