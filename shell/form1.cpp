// The main window's construction: the window itself, its screens, channels and timers. Each screen's
// children are laid out by the file of that screen.
#include "shell/form1.h"

#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/form4.h"

// Order matters here: build_window makes the screen boxes first, because later steps such as
// build_ranking and build_ending create their labels inside them. The form keeps only a reference
// to the platform, so the platform must outlive it.
Form1::Form1(tk::Platform& platform) : sys(platform), win(platform) {
  build_window();
  build_stores();
  build_menus();
  build_qmcredit();
  build_title();
  build_demowin();
  build_clear();
  build_gamewin();
  build_ranking();
  build_ending();
  build_timers();
}

// Defined here rather than in the header, which only forward-declares Form2 to Form4: the
// unique_ptr members need the complete types to delete them.
Form1::~Form1() = default;

void Form1::build_window() {
  // Sizes are in twips, 15 to a pixel (a 480-twip cell is 32 pixels), so the client area is 513 by
  // 416 pixels.
  win.create({.caption = "KOSTRAVE VEZAD for Windows",
              .style = tk::WindowStyle::Main,
              .client_width = 7695,
              .client_height = 6240,
              .back = tk::syscolor::kActiveBorder});
  win.set_icon(tk::Picture::from_resource("icon.png"));
  // The handlers capture this, so the form must stay at one address; its deleted copy operations
  // also rule out moving it.
  win.on_key_down = [this](int vk, int shift) { Form_KeyDown(vk, shift); };
  // Closing the main window ends the game like Quit: nothing is saved.
  win.on_close_request = [this] { sys.quit(); };

  // The seven screens, front to back; all hidden until a procedure shows one.
  pic_gamewin.create(win, {.width = 7695, .height = 6255, .back = tk::syscolor::kWindow, .visible = false});
  pic_ranking.create(win,
                     {.width = 7680, .height = 6240, .back = tk::syscolor::kHighlight, .visible = false});
  pic_qmcredit.create(win,
                      {.width = 7680, .height = 6240, .back = tk::syscolor::kCaptionText, .visible = false});
  pic_ending.create(win, {.width = 7680, .height = 6240, .back = tk::syscolor::kWindow, .visible = false});
  pic_title.create(win, {.width = 7680, .height = 6240, .back = tk::syscolor::kBtnFace, .visible = false});
  pic_demowin.create(win, {.width = 7680, .height = 6240, .back = tk::syscolor::kBtnFace, .visible = false});
  pic_clear.create(win, {.width = 7680, .height = 6240, .back = tk::syscolor::kBtnFace, .visible = false});

  mmc_bgm.create(sys, tk::ChannelKind::Music, 0);
  // The index doubles as the channel number, which keeps effect n on channel n.
  for (int k = 0; k < tk::kEffectChannels; ++k) mmc_gamese[k].create(sys, tk::ChannelKind::Effect, k);
}

void Form1::build_timers() {
  // Binds a member function to this form, so each timer's tick runs as an ordinary method call.
  auto make = [this](tk::Timer& t, int interval, void (Form1::*handler)()) {
    t.create(sys, interval, [this, handler] { (this->*handler)(); });
  };
  make(tim_qmcredit, 2000, &Form1::tim_qmcredit_Timer);
  make(tim_title, 500, &Form1::tim_title_Timer);
  make(tim_clear, 2000, &Form1::tim_clear_Timer);
  make(tim_clearbonus, 50, &Form1::tim_clearbonus_Timer);
  make(tim_gameover, 3000, &Form1::tim_gameover_Timer);
  // At 100 ms a tick, an ending line appears after 1 second (tick 10) and goes after 4 (tick 40).
  make(tim_endingmes, 100, &Form1::tim_endingmes_Timer);
  // Each tick flips the prompt's visibility, so a full blink takes one second.
  make(tim_ending, 500, &Form1::tim_ending_Timer);
  make(tim_go, 20, &Form1::tim_go_Timer);
  make(tim_anime, 400, &Form1::tim_anime_Timer);
  make(tim_flanime, 500, &Form1::tim_flanime_Timer);
  make(tim_naranda, 100, &Form1::tim_naranda_Timer);
  make(tim_flash, 50, &Form1::tim_flash_Timer);
  make(tim_bonuswin, 100, &Form1::tim_bonuswin_Timer);
  make(tim_dazuz, 100, &Form1::tim_dazuz_Timer);
  make(tim_light, 20, &Form1::tim_light_Timer);
  make(tim_bgmcheck, 500, &Form1::tim_bgmcheck_Timer);
}
