#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "shell/form1.h"
#include "toolkit/qt/real_platform.h"
#include "windows/form4.h"

namespace {

// With KOSTRAVE_TRACE_SHOWN set, says on standard error when the staff splash, the maker's credit and the
// title are first painted (CLOCK_MONOTONIC, in microseconds), so that start-up can be timed from outside.
// With KOSTRAVE_EXIT_AT_TITLE set, the program ends once the title is on the screen, so that a test of the
// built program can see start-up through.
class ShownTrace : public QObject {
 public:
  ShownTrace(const Form1& form, tk::Platform& platform, bool trace, bool exit_at_title)
      : form_(form), platform_(platform), trace_(trace), exit_at_title_(exit_at_title) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    const QWidget* top = static_cast<QWidget*>(watched)->window();
    if (form_.form4 != nullptr && top == form_.form4->win.top_widget()) {
      note(splash_, "splash");
    } else if (top == form_.win.top_widget()) {
      if (form_.pic_qmcredit.visible()) note(credit_, "credit");
      if (form_.pic_title.visible()) {
        note(title_, "title");
        if (exit_at_title_) platform_.quit();
      }
    }
    return false;
  }

 private:
  void note(bool& done, const char* what) {
    if (done) return;
    done = true;
    if (!trace_) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "kostrave: shown %s %lld\n", what, ts.tv_sec * 1000000LL + ts.tv_nsec / 1000);
  }
  const Form1& form_;
  tk::Platform& platform_;
  const bool trace_, exit_at_title_;
  bool splash_ = false, credit_ = false, title_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  auto display = std::make_unique<tk::DisplayProbe>(argc, argv);
  if (display->missing()) {
    std::fprintf(stderr, "kostrave: %s\n", display->missing()->c_str());
    return 1;
  }
  QApplication app(argc, argv);
  display.reset();  // Qt holds its own connection now
  QApplication::setApplicationName(QStringLiteral("kostrave"));
  tk::RealPlatform::install_fonts();
  tk::RealPlatform platform(tk::executable_folder());
  Form1 form(platform);
  ShownTrace trace(form, platform, std::getenv("KOSTRAVE_TRACE_SHOWN") != nullptr,
                   std::getenv("KOSTRAVE_EXIT_AT_TITLE") != nullptr);
  if (std::getenv("KOSTRAVE_TRACE_SHOWN") != nullptr || std::getenv("KOSTRAVE_EXIT_AT_TITLE") != nullptr) {
    app.installEventFilter(&trace);
  }
  form.Form_Load();
  return app.exec();
}
