// The real platform's event pump, timers and exits, on Qt's own loop in real time (kept short).
#include "toolkit/qt/real_platform.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// How long a wait may take past its due time before it counts as hung: a loaded machine delays ticks by
// a hundred milliseconds and more, so only the tests' lower bounds are tight.
constexpr int kHangMs = 5000;

// Waits until done() holds; false when bound_ms passed first. The bound is one single-shot timer, so a
// wait that misses its own wake-up shows as a failure instead of being rescued by a steady tick.
bool wait_until(tk::RealPlatform& sys, int bound_ms, const std::function<bool()>& done) {
  bool late = false;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [&] { late = true; });
  bound.start(bound_ms);
  while (!done() && !late) sys.wait();
  return !late;
}

// A call posted before the wait, a tick, and a wait nested inside a posted call each end their wait.
TEST(RealLoop, WaitReturnsOnceTheNextEventHasRun) {
  tk::RealPlatform sys("/tmp");
  QObject scope;  // timers of this test go with it
  bool ran = false;
  sys.post([&] { ran = true; });
  EXPECT_FALSE(ran) << "post runs later, not now";
  EXPECT_TRUE(wait_until(sys, kHangMs, [&] { return ran; }));

  bool ticked = false;
  QTimer::singleShot(20, Qt::PreciseTimer, &scope, [&] { ticked = true; });
  EXPECT_TRUE(wait_until(sys, kHangMs, [&] { return ticked; }));

  bool inner = false, outer = false;
  sys.post([&] {
    QTimer::singleShot(20, Qt::PreciseTimer, &scope, [&] { inner = true; });
    EXPECT_TRUE(wait_until(sys, kHangMs, [&] { return inner; }));
    sys.post([&] { outer = true; });
  });
  EXPECT_TRUE(wait_until(sys, kHangMs, [&] { return outer; }));
}

// do_events runs what is pending now, in order, and returns without waiting for anything later.
TEST(RealLoop, DoEventsRunsWhatIsPendingAndReturns) {
  tk::RealPlatform sys("/tmp");
  std::vector<int> order;
  sys.post([&] { order.push_back(1); });
  sys.post([&] { order.push_back(2); });
  QObject scope;  // timers of this test go with it
  bool later = false;
  // Also ends a do_events that would block, so that the fault shows as a failure; far enough off that a
  // stalled test does not reach it.
  QTimer::singleShot(kHangMs, Qt::PreciseTimer, &scope, [&] { later = true; });
  sys.do_events();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  sys.do_events();
  EXPECT_FALSE(later);
}

// Enabling an enabled timer keeps its period; enabling it after a disable starts the period anew.
TEST(RealTimer, PeriodIsKeptWhenEnabledAgainAndRestartedAfterADisable) {
  tk::RealPlatform sys("/tmp");
  QObject scope;  // timers of this test go with it
  constexpr int kInterval = 400;
  std::vector<long long> ticks;
  long long enabled_again_at = -1;
  tk::Timer timer;
  timer.create(sys, kInterval, [&] {
    ticks.push_back(sys.now_ms());
    if (ticks.size() == 1) {
      timer.set_enabled(false);
      QTimer::singleShot(kInterval / 2, Qt::PreciseTimer, &scope, [&] {
        ticks.push_back(sys.now_ms());  // when it was enabled again
        timer.set_enabled(true);
      });
    }
  });
  const long long start = sys.now_ms();
  timer.set_enabled(true);
  QTimer::singleShot(kInterval / 2, Qt::PreciseTimer, &scope, [&] {
    enabled_again_at = sys.now_ms();
    timer.set_enabled(true);
  });
  ASSERT_TRUE(wait_until(sys, 3 * kInterval + kHangMs, [&] { return ticks.size() >= 3; }));
  timer.set_enabled(false);
  // Kept: the first tick one interval after the start, before a period begun again at the second enable
  // could have ended (half an interval of room for a late tick on a busy machine).
  EXPECT_GE(ticks[0] - start, kInterval - 5);
  ASSERT_GE(enabled_again_at, 0);
  EXPECT_LT(ticks[0], enabled_again_at + kInterval - 5);
  // Restarted: a full interval after the new enable (a kept period would give half of one).
  EXPECT_GE(ticks[2] - ticks[1], kInterval - 5);
}

// Quit ends the program at once with status 0, also from a wait nested inside a handler's wait.
TEST(RealExitDeathTest, QuitEndsAtOnceFromANestedWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tk::RealPlatform sys("/tmp");
        sys.post([&] {
          sys.post([&] { sys.quit(); });
          for (;;) sys.wait();
        });
        for (;;) sys.wait();
      },
      testing::ExitedWithCode(0), "");
}

// A fatal error says what failed on standard error and ends with a non-zero status; headless, no box
// waits for a player.
TEST(RealExitDeathTest, FatalPrintsTheMessageAndFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tk::RealPlatform sys("/tmp");
        sys.fatal("cannot load title.jpg");
      },
      testing::ExitedWithCode(1), "^kostrave: cannot load title\\.jpg\n$");
}

// Qt's non-glib dispatcher handles posted events differently (it can miss one a plain WaitForMoreEvents
// loop relies on); the waits that depend on wake-ups, and the tick dropped inside a handler's wait, are run
// again under it.
TEST(RealLoop, WaitsAlsoWakeUnderTheNonGlibDispatcher) {
  if (qEnvironmentVariableIsSet("QT_NO_GLIB")) GTEST_SKIP() << "this run is the one under QT_NO_GLIB";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_NO_GLIB", "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=RealLoop.WaitReturnsOnceTheNextEventHasRun:RealAudio.*StopWait*:"
               "TimerOnBothPlatforms/Real.*"});
  ASSERT_TRUE(child.waitForFinished(20000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}

}  // namespace
