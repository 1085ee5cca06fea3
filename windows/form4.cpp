// The staff splash: the title and the staff credits over the staff picture, borderless in the middle of
// the screen.
#include "windows/form4.h"

#include "toolkit/picture.h"

namespace {

constexpr tk::Color kWhite = 0x00FFFFFF;
constexpr tk::Color kHighlightText = tk::syscolor::kHighlightText;

struct StaffLabel {
  int index;
  const char* caption;
  int left, top, width, height;
  tk::Color fore;
  double points;
  tk::Align align;
};

// Front to back.
constexpr StaffLabel kStaff[6] = {
    {5, "KOSTRAVE VEZAD for Windows", 360, 120, 5535, 255, kWhite, 11.25, tk::Align::Right},
    {4, "(C) 2026 QUILM WORKS", 2520, 1980, 3375, 255, kHighlightText, 9.75, tk::Align::Right},
    {3, "Midi program .... T.Sorvald", 180, 1800, 4695, 255, kHighlightText, 11.25, tk::Align::Left},
    {2, "Music compose .... Dovranel", 180, 1560, 4695, 255, kHighlightText, 11.25, tk::Align::Left},
    {1, "Game design／Program／Sound .... T.Sorvald", 180, 1320, 5775, 255, kHighlightText, 11.25,
     tk::Align::Left},
    {0, "STAFF", 60, 1080, 1695, 255, kWhite, 11.25, tk::Align::Left},
};

}  // namespace

Form4::Form4(tk::Platform& sys) : win(sys), sys_(sys) {
  win.create(
      {.caption = "Form4", .style = tk::WindowStyle::Splash, .client_width = 5985, .client_height = 2250});
  pic_staff.create(win, {.width = 6000, .height = 2250});
  for (const StaffLabel& l : kStaff) {
    lbl_staff[l.index].create(pic_staff, {.caption = l.caption,
                                          .left = l.left,
                                          .top = l.top,
                                          .width = l.width,
                                          .height = l.height,
                                          .font = {"ＭＳ Ｐゴシック", l.points, true, false},
                                          .fore = l.fore,
                                          .align = l.align});
  }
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
