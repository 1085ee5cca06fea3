// Benchmarks run headless like the tests: offscreen Qt, SDL's dummy driver (which plays in real time).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "tests/support/headless.h"
#include "toolkit/qt/real_platform.h"

int main(int argc, char** argv) {
  HeadlessEnvironment headless;
  QApplication app(argc, argv);
  tk::RealPlatform::install_fonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
