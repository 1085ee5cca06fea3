// Form2: the version window. Created when the Help menu opens it, destroyed when it closes.
#pragma once

#include <functional>

#include "toolkit/controls.h"
#include "toolkit/platform.h"
#include "toolkit/window.h"

class Form2 {
 public:
  // on_closed runs when the window has been closed, by OK or by its close box.
  Form2(tk::Platform& sys, std::function<void()> on_closed);
  ~Form2();
  Form2(const Form2&) = delete;
  Form2& operator=(const Form2&) = delete;

  void Form_Load();
  void cmb_version_Click();
  void Form_Unload(int& Cancel);

  tk::Window win;
  tk::Label lbl_version[4];
  tk::Button cmb_version;

 private:
  void unload();
  std::function<void()> on_closed_;
};
