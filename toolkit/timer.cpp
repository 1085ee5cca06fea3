#include "toolkit/timer.h"

#include <utility>

#include "toolkit/platform.h"

namespace tk {

Timer::Timer() = default;
Timer::~Timer() = default;

void Timer::create(Platform& platform, int interval_ms, std::function<void()> handler) {
  if (impl_) impl_->stop();
  handler_ = std::move(handler);
  interval_ = interval_ms;
  enabled_ = false;
  impl_ = platform.make_timer([this] { tick(); });
}

void Timer::set_enabled(bool e) {
  if (e == enabled_) return;  // enabling an enabled timer keeps its period running
  enabled_ = e;
  if (!impl_) return;
  // An interval of 0 never ticks, as with the classic control (and a 0 ms timer would spin the pump).
  if (!e)
    impl_->stop();
  else if (interval_ > 0)
    impl_->start(interval_);
}

void Timer::tick() {
  if (enabled_ && handler_) handler_();
}

}  // namespace tk
