// Tests run headless: offscreen Qt, SDL's dummy audio driver, a private runtime folder.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/headless.h"
#include "toolkit/real_platform.h"

int main(int argc, char** argv) {
  HeadlessEnvironment headless;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));  // as the program names itself
  tk::RealPlatform::install_fonts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
