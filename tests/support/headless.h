// The environment tests and benchmarks run in: offscreen Qt at scale 1, SDL's dummy audio driver without
// its signal handlers, and a private runtime folder when none is set. Defaults only: what the caller's
// environment sets wins, and ctest may run a test program at build time (test discovery) without its own.
// It also sees to it that temporary folders go away when a run is cut short (see cleanup.h).
#pragma once

#include <memory>

#include "tests/support/folders.h"

class HeadlessEnvironment {
 public:
  HeadlessEnvironment();  // before the QApplication
  ~HeadlessEnvironment();
  HeadlessEnvironment(const HeadlessEnvironment&) = delete;
  HeadlessEnvironment& operator=(const HeadlessEnvironment&) = delete;

  // What the destructor does, for a program that leaves by _Exit.
  void remove_runtime_folder() { runtime_folder_.reset(); }

 private:
  std::unique_ptr<TempFolder> runtime_folder_;  // made here, so removed here; child processes inherit it
};
