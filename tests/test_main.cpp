// Tests run headless: offscreen Qt, SDL's dummy audio driver, a private runtime folder.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/headless.h"
#include "toolkit/qt/real_platform.h"

int main(int argc, char** argv) {
  HeadlessEnvironment headless;
  // Rendered tunes go to a cache of the build's own, never the user's; shared by every test process.
  setenv("XDG_CACHE_HOME", (std::filesystem::path(KOSTRAVE_PROGRAM).parent_path() / "test-cache").c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));  // as the program names itself
  tk::RealPlatform::install_fonts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
