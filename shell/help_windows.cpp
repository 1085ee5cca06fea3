// The Help windows, how to play (Form3) and the version (Form2): modeless, made when the Help menu shows
// one that is not open, gone once closed by its OK button or close box.
#include <memory>

#include "shell/form1.h"
#include "windows/form2.h"
#include "windows/form3.h"

namespace {

// The closing may run inside the window's own button handler: hide it now, destroy it once that handler
// has returned. A new show meanwhile makes a fresh window.
template <class Form>
void close_help_window(tk::Platform& sys, std::unique_ptr<Form>& form) {
  if (!form) return;
  form->win.hide();
  std::shared_ptr<Form> closing(std::move(form));
  sys.post([closing]() mutable { closing.reset(); });
}

// An open window only comes to the front; otherwise a new one loads, is placed, shown, and its OK button
// takes the focus.
template <class Form, class Place>
void show_help_window(tk::Platform& sys, std::unique_ptr<Form>& form, tk::Button Form::*ok, Place place) {
  if (form) {
    form->win.show();
    return;
  }
  form = std::make_unique<Form>(sys, [&sys, &form] { close_help_window(sys, form); });
  form->Form_Load();
  place(form->win);
  form->win.show();
  ((*form).*ok).set_focus();
}

}  // namespace

void Form1::show_form2() {
  show_help_window(sys, form2, &Form2::cmb_version, [this](tk::Window& w) { w.center_on(win); });
}

void Form1::show_form3() {
  show_help_window(sys, form3, &Form3::cmb_manual, [](tk::Window& w) { w.center_on_screen(); });
}
