/*
 * Arms the folder cleanup before making a folder of its own, then fills in variables that are
 * unset: the final 0 makes setenv leave an existing value alone.
 */
#include "tests/support/headless.h"

#include <stdlib.h>

#include "tests/support/cleanup.h"

HeadlessEnvironment::HeadlessEnvironment() {
  remove_folders_on_signals();
  remove_stale_folders();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  if (getenv("XDG_RUNTIME_DIR") == nullptr) {
    runtime_folder_ = std::make_unique<TempFolder>("xdg");
    setenv("XDG_RUNTIME_DIR", runtime_folder_->path.c_str(), 0);
  }
}

HeadlessEnvironment::~HeadlessEnvironment() = default;
