// Benchmarks run headless like the tests: offscreen Qt, SDL's dummy driver (which plays in real time).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "toolkit/real_platform.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (getenv("XDG_RUNTIME_DIR") == nullptr) {
    char dir[] = "/tmp/kostrave-xdg-XXXXXX";
    if (mkdtemp(dir) != nullptr) setenv("XDG_RUNTIME_DIR", dir, 0);
  }
  QApplication app(argc, argv);
  tk::RealPlatform::install_fonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
