// Timers tick only through the event pump, so a handler that disables its own timer first is never
// re-entered while it waits.
#pragma once

#include <functional>
#include <memory>

namespace tk {

class Platform;

class TimerImpl {
 public:
  virtual ~TimerImpl() = default;
  virtual void start(int interval_ms) = 0;  // the next tick comes one full interval from now
  virtual void stop() = 0;
};

class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void create(Platform& platform, int interval_ms, std::function<void()> handler);
  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  // Enabling a disabled timer starts its period anew; enabling an enabled one changes nothing.
  void set_enabled(bool e);

 private:
  void tick();
  std::unique_ptr<TimerImpl> impl_;
  std::function<void()> handler_;
  int interval_ = 0;
  bool enabled_ = false;
};

}  // namespace tk
