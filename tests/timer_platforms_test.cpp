// The rules a timer keeps on both platforms, the real one (timerfd in Qt's loop, in real time, kept
// short) and the virtual one the game's tests run on, so that what the harness shows holds for the game.
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "toolkit/qt/real_platform.h"
#include "toolkit/timer.h"
#include "toolkit/virtual/virtual_platform.h"

namespace {

struct VirtualSide {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};

  // A wait inside a handler, as a stop wait is: other events run meanwhile.
  void wait_in_handler(int ms) {
    bool done = false;
    sys.at(sys.now_ms() + ms, [&] { done = true; });
    while (!done) sys.wait();
  }
  bool run_until(const std::function<bool()>& done, int bound_ms) { return sys.run_until(done, bound_ms); }
};

struct RealSide {
  tk::RealPlatform sys{"/tmp"};
  QObject scope;  // the test's own Qt timers go with it

  void wait_in_handler(int ms) {
    bool done = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &scope, [&] { done = true; });
    while (!done) sys.wait();
  }
  // The bound is generous: a loaded machine delays ticks, and only a hang should fail here.
  bool run_until(const std::function<bool()>& done, int bound_ms) {
    bool late = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { late = true; });
    bound.start(bound_ms + 5000);
    while (!done() && !late) sys.wait();
    return !late;
  }
};

template <typename Side>
class TimerOnBothPlatforms : public testing::Test {
 protected:
  Side side;
};

using Sides = testing::Types<VirtualSide, RealSide>;
class SideNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, VirtualSide> ? "Virtual" : "Real";
  }
};
TYPED_TEST_SUITE(TimerOnBothPlatforms, Sides, SideNames);

// A tick that falls due while its own handler still runs (here waiting two and a half intervals) is
// dropped, not run nested inside the wait nor late after it, and the period goes on from the start.
TYPED_TEST(TimerOnBothPlatforms, ATickDueWhileItsHandlerRunsIsDropped) {
  constexpr int kInterval = 80;
  auto& sys = this->side.sys;
  std::vector<long long> entered;  // since the timer was enabled
  int depth = 0, deepest = 0;
  tk::Timer timer;
  long long start = 0;
  timer.create(sys, kInterval, [&] {
    deepest = std::max(deepest, ++depth);
    entered.push_back(sys.now_ms() - start);
    if (entered.size() == 1) this->side.wait_in_handler(kInterval * 5 / 2);
    if (entered.size() == 2) timer.set_enabled(false);
    --depth;
  });
  start = sys.now_ms();
  timer.set_enabled(true);
  ASSERT_TRUE(this->side.run_until([&] { return entered.size() >= 2; }, 5 * kInterval));
  timer.set_enabled(false);
  EXPECT_EQ(deepest, 1) << "the handler was entered again inside its own wait";
  ASSERT_EQ(entered.size(), 2u);
  EXPECT_GE(entered[0], kInterval - 5);
  // The wait ends at 280: the ticks at 160 and 240 are gone, and the next comes at 320 on the first
  // period, not at once (a tick kept for later) nor a whole interval after the wait (a period restarted).
  EXPECT_GE(entered[1], 4 * kInterval - 5);
  if constexpr (std::is_same_v<TypeParam, VirtualSide>) {
    EXPECT_EQ(entered, (std::vector<long long>{kInterval, 4 * kInterval}));
  }
}

}  // namespace
