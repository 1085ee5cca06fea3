// Form3: the how-to-play window, its instructions scrolling over a picture. Created when the Help menu
// opens it, destroyed when it closes.
#pragma once

#include <functional>

#include "toolkit/controls.h"
#include "toolkit/platform.h"
#include "toolkit/window.h"

class Form3 {
 public:
  // on_closed runs when the window has been closed, by OK or by its close box.
  Form3(tk::Platform& sys, std::function<void()> on_closed);
  ~Form3();
  Form3(const Form3&) = delete;
  Form3& operator=(const Form3&) = delete;

  void Form_Load();
  void vsc_manual_Change();
  void cmb_manual_Click();
  void Form_Unload(int& Cancel);

  tk::Window win;
  tk::PictureBox pic_manual;
  tk::Label lbl_manual;
  tk::ScrollBar vsc_manual;
  tk::Label lbl_manual_comment;
  tk::Button cmb_manual;

 private:
  void unload();
  tk::Platform& sys_;
  std::function<void()> on_closed_;
};
