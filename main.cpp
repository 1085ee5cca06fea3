#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "shell/form1.h"
#include "toolkit/real_platform.h"
#include "windows/form4.h"

namespace {

// With KOSTRAVE_TRACE_SHOWN set, says on standard error when the staff splash, the maker's credit and the
// title are first painted (CLOCK_MONOTONIC, in microseconds), so that start-up can be timed from outside.
class ShownTrace : public QObject {
 public:
  explicit ShownTrace(const Form1& form) : form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    const QWidget* top = static_cast<QWidget*>(watched)->window();
    if (form_.form4 != nullptr && top == form_.form4->win.top_widget()) {
      note(splash_, "splash");
    } else if (top == form_.win.top_widget()) {
      if (form_.pic_qmcredit.visible()) note(credit_, "credit");
      if (form_.pic_title.visible()) note(title_, "title");
    }
    return false;
  }

 private:
  static void note(bool& done, const char* what) {
    if (done) return;
    done = true;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "kostrave: shown %s %lld\n", what, ts.tv_sec * 1000000LL + ts.tv_nsec / 1000);
  }
  const Form1& form_;
  bool splash_ = false, credit_ = false, title_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));
  tk::RealPlatform::install_fonts();
  tk::RealPlatform platform(tk::executable_folder());
  Form1 form(platform);
  ShownTrace trace(form);
  if (std::getenv("KOSTRAVE_TRACE_SHOWN") != nullptr) app.installEventFilter(&trace);
  form.Form_Load();
  return app.exec();
}
