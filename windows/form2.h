// Form2: the version window. Created when the Help menu opens it, destroyed when it closes.
#pragma once

#include "toolkit/controls.h"
#include "toolkit/window.h"

class Form1;

class Form2 {
 public:
  explicit Form2(Form1& owner);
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
  Form1& owner_;
};
