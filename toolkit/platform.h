// The platform under the game: time and the event pump, timers, media devices, files, random, exit.
//
// Two implementations: RealPlatform (Qt event loop, SDL2_mixer) and VirtualPlatform (a virtual clock and
// simulated channels, for tests). Game code sees only this interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/media.h"
#include "toolkit/random.h"
#include "toolkit/timer.h"

namespace tk {

class Platform {
 public:
  explicit Platform(std::string program_folder);
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Milliseconds since the platform started (virtual time in tests).
  virtual long long now_ms() const = 0;
  // Runs the events pending now (ticks due, keys, clicks, repaints) and returns.
  virtual void do_events() = 0;
  // Blocks until the next event of any kind, runs it and returns. A stop wait is
  //   while (channel.mode() != kModeStop) platform.wait();
  virtual void wait() = 0;
  // Runs fn from the event pump soon after the current handler (used to destroy a window from its own
  // handler).
  virtual void post(std::function<void()> fn) = 0;

  virtual std::unique_ptr<TimerImpl> make_timer(std::function<void()> on_due) = 0;
  virtual std::unique_ptr<MediaDevice> make_media_device(ChannelKind kind, int index) = 0;

  // Ends the program at once, also from inside a nested wait; nothing is saved.
  [[noreturn]] virtual void quit() = 0;
  // Ends the program with a message that says what failed; non-zero exit status.
  [[noreturn]] virtual void fatal(const std::string& message) = 0;

  // Seeds the generator from the clock (the virtual platform uses the seed its test chose).
  virtual void randomize() = 0;
  Random& random() { return random_; }

  // The executable's folder; files are opened by bare name relative to the current folder.
  const std::string& program_folder() const { return program_folder_; }
  void chdir_program_folder() { current_folder_ = program_folder_; }
  std::string resolve(const std::string& bare_name) const;

 private:
  std::string program_folder_;
  std::string current_folder_;
  Random random_;
};

}  // namespace tk
