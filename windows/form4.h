// Form4: the staff splash, shown while the main window loads its pictures and opens its channels.
#pragma once

#include "toolkit/controls.h"
#include "toolkit/platform.h"
#include "toolkit/window.h"

class Form4 {
 public:
  explicit Form4(tk::Platform& sys);
  ~Form4();
  Form4(const Form4&) = delete;
  Form4& operator=(const Form4&) = delete;

  void Form_Load();

  tk::Window win;
  tk::PictureBox pic_staff;
  tk::Label lbl_staff[6];

 private:
  tk::Platform& sys_;
};
