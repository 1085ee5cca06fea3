/*
 * Keeps one count of running callbacks, which decides how discarded Qt objects are deleted, and
 * converts toolkit colours and fonts to Qt's.
 */
#include "toolkit/qt/native.h"

namespace tk::native {

namespace {
// A count, not a flag, because guards nest: after 0, 1, 2, 1 the outer callback is still running.
int& callback_depth() {
  static int depth = 0;
  return depth;
}
}  // namespace

CallGuard::CallGuard() { ++callback_depth(); }
CallGuard::~CallGuard() { --callback_depth(); }
bool in_callback() { return callback_depth() > 0; }

void dispose(QObject* object) {
  if (object == nullptr) return;
  // QObject::setParent is not virtual, so widgets need QWidget's own.
  if (auto* w = qobject_cast<QWidget*>(object)) {
    w->hide();
    w->setParent(nullptr);
  } else {
    object->setParent(nullptr);
  }
  if (in_callback()) {
    object->deleteLater();
  } else {
    delete object;
  }
}

QColor color(Color c) { return QColor::fromRgb(to_rgb(c)); }

QFont font(const Font& f) {
  QFont q(QString::fromStdString(f.name.empty() ? Font{}.name : f.name));
  // Label::paint reads pixelSize(), which is -1 for a font sized in points.
  q.setPixelSize(font_pixels(f.points));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  return q;
}

}  // namespace tk::native
