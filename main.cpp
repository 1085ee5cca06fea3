#include <QApplication>

#include "shell/form1.h"
#include "toolkit/real_platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));
  tk::RealPlatform::install_fonts();
  tk::RealPlatform platform(tk::executable_folder());
  Form1 form(platform);
  form.Form_Load();
  return app.exec();
}
