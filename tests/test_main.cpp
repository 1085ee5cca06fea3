// Tests run headless: offscreen Qt, SDL's dummy audio driver, a private runtime folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "toolkit/real_platform.h"

int main(int argc, char** argv) {
  // Defaults only: ctest may run us at build time (test discovery) without its environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  std::string made_runtime_dir;  // removed again at the end; child processes inherit it
  if (getenv("XDG_RUNTIME_DIR") == nullptr) {
    char dir[] = "/tmp/kostrave-xdg-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
      made_runtime_dir = dir;
      setenv("XDG_RUNTIME_DIR", dir, 0);
    }
  }
  // Rendered tunes go to a cache of the build's own, never the user's; shared by every test process.
  setenv("XDG_CACHE_HOME", (std::filesystem::path(KOSTRAVE_PROGRAM).parent_path() / "test-cache").c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));  // as the program names itself
  tk::RealPlatform::install_fonts();
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!made_runtime_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(made_runtime_dir, ec);
  }
  return result;
}
