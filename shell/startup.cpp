// Start-up: the staff splash covers the loading of the screen pictures and the effect channels, then the
// main window appears with the maker's credit and its jingle; when the jingle has ended the title opens.
#include <string>

#include "shell/form1.h"
#include "toolkit/picture.h"
#include "windows/form4.h"

void Form1::build_qmcredit() {
  lbl_qmcredit.create(pic_qmcredit, {.caption = "Presented by QUILM WORKS  (C) 2026",
                                     .left = 720,
                                     .top = 3480,
                                     .width = 6375,
                                     .height = 495,
                                     .font = {"Century", 9.75, false, false},
                                     .align = tk::Align::Center});
  img_qmlogo.create(pic_qmcredit, {.left = 720, .top = 2160, .width = 6300, .height = 1035},
                    tk::Picture::from_resource("qmlogo.png"));
}

void Form1::Form_Load() {
  form4 = std::make_unique<Form4>(sys);
  form4->Form_Load();
  sys.randomize();
  keyflag = 0;
  scene = kv::scene_appstart;
  win.key_preview = true;
  prog_appstart();
}

void Form1::prog_appstart() {
  prog_dataset();
  prog_seset();
  prog_qmcredit();
}

void Form1::prog_dataset() {
  sys.chdir_program_folder();
  struct Entry {
    const char* file;
    tk::PictureBox& box;
  };
  const Entry pictures[] = {
      {"title.jpg", pic_title},       {"gameback.jpg", pic_gamewin},  {"ichatch.jpg", pic_demowin},
      {"clear.jpg", pic_clear},       {"ending.jpg", pic_ending},     {"ranking.jpg", pic_ranking},
      {"dazuz.jpg", pic_startzedro},  {"go_g.jpg", pic_go[0]},        {"go_o.jpg", pic_go[1]},
      {"gameover.jpg", pic_gameover}, {"bonuswin.jpg", pic_bonuswin},
  };
  for (const Entry& e : pictures) e.box.set_picture(tk::load_picture(sys, e.file));
}

void Form1::prog_qmcredit() {
  form4.reset();
  pic_qmcredit.set_visible(true);
  win.show();  // first shown, and so centred on the screen
  sys.chdir_program_folder();
  bgm_jingleplay("quilm.wav");
  tim_qmcredit.set_enabled(true);
}

void Form1::tim_qmcredit_Timer() {
  tim_qmcredit.set_enabled(false);
  bgm_stopwait();
  pic_qmcredit.set_visible(false);
  stage = 0;
  gamelevel = kv::level_normal;
  mnb_menu[0].set_enabled(true);
  mnb_menu[1].set_enabled(true);
  prog_title();
}
