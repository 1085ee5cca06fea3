// The contracts of timers, waits and channels on the virtual clock; the game's pacing rests on them.
#include "toolkit/virtual/virtual_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/folders.h"
#include "toolkit/media.h"
#include "toolkit/timer.h"

namespace {

struct Clock : testing::Test {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
};

TEST_F(Clock, EnablingAnEnabledTimerKeepsItsPeriod) {
  // Enabling again while enabled must not push the next tick back.
  std::vector<long long> ticks;
  tk::Timer t;
  t.create(sys, 100, [&] { ticks.push_back(sys.now_ms()); });
  t.set_enabled(true);
  sys.run_until(60);
  t.set_enabled(true);
  sys.run_until(250);
  EXPECT_EQ(ticks, (std::vector<long long>{100, 200}));
}

TEST_F(Clock, ReEnablingADisabledTimerStartsItsPeriodAnew) {
  // A disable and enable in between restarts the interval from that moment.
  std::vector<long long> ticks;
  tk::Timer t;
  t.create(sys, 100, [&] { ticks.push_back(sys.now_ms()); });
  t.set_enabled(true);
  sys.run_until(60);
  t.set_enabled(false);
  t.set_enabled(true);
  sys.run_until(170);
  EXPECT_EQ(ticks, (std::vector<long long>{160}));
}

TEST_F(Clock, HandlerTimeAddsToThePeriod) {
  // A handler that waits 30 ms and then re-enables itself ticks every interval plus those 30 ms.
  std::vector<long long> ticks;
  tk::Timer t;
  bool waiting = false;
  t.create(sys, 100, [&] {
    t.set_enabled(false);
    ticks.push_back(sys.now_ms());
    waiting = true;
    sys.at(sys.now_ms() + 30, [&] { waiting = false; });
    while (waiting) sys.wait();
    t.set_enabled(true);
  });
  t.set_enabled(true);
  sys.run_until(400);
  EXPECT_EQ(ticks, (std::vector<long long>{100, 230, 360}));
}

TEST_F(Clock, TicksRunNestedInsideAStopWaitAndASelfDisabledHandlerIsNotReEntered) {
  // The waiting handler disabled its timer, so only the other timer ticks inside its wait.
  const TempFolder dir("vp-test");
  std::ofstream(dir.file("long.wav")) << "x";  // any file; its length is set below
  tk::VirtualPlatform local(dir.path);
  local.set_length("long.wav", 1000);
  tk::MediaChannel ch;
  ch.create(local, tk::ChannelKind::Effect, 0);
  ch.set_file_name("long.wav");
  ch.command("open");

  int outer_entries = 0, inner_ticks = 0;
  tk::Timer outer, inner;
  inner.create(local, 100, [&] { ++inner_ticks; });
  outer.create(local, 50, [&] {
    outer.set_enabled(false);
    ++outer_entries;
    ch.set_from(0);
    ch.command("play");
    while (ch.mode() != tk::kModeStop) local.wait();
  });
  outer.set_enabled(true);
  inner.set_enabled(true);
  local.run_until(1100);
  EXPECT_EQ(outer_entries, 1);
  EXPECT_EQ(inner_ticks, 11);
  EXPECT_EQ(local.now_ms(), 1100);
}

TEST_F(Clock, AChannelThatNeverOpenedReadsStoppedAndDoesNotHoldAWait) {
  // A missing file leaves the channel silent; a wait on it returns at once.
  tk::MediaChannel ch;
  ch.create(sys, tk::ChannelKind::Music, 0);
  EXPECT_EQ(ch.mode(), tk::kModeStop);
  ch.set_file_name("no-such-file.mid");
  ch.command("open");
  ch.command("play");
  EXPECT_EQ(ch.mode(), tk::kModeStop);
  EXPECT_FALSE(ch.is_open());
}

TEST_F(Clock, ALengthSetAfterOpeningAppliesAtTheNextPlay) {
  // Channels open their files at start-up; a test that sets a length later must still get it.
  const TempFolder dir("vp-length");
  std::ofstream(dir.file("se_1.wav")) << "x";
  tk::VirtualPlatform local(dir.path);
  local.set_length("se_1.wav", 100);
  tk::MediaChannel ch;
  ch.create(local, tk::ChannelKind::Effect, 1);
  ch.set_file_name("se_1.wav");
  ch.command("open");
  local.set_length("se_1.wav", 700);
  ch.command("play");
  while (ch.mode() != tk::kModeStop) local.wait();
  EXPECT_EQ(local.now_ms(), 700);
}

TEST_F(Clock, AWaitWithNothingScheduledIsReportedAsAHang) {
  // A stop wait that can never end must fail the test, not spin forever.
  EXPECT_THROW(sys.wait(), tk::HangError);
}

TEST_F(Clock, RunUntilAConditionStopsAtTheEventThatMadeItTrue) {
  int n = 0;
  for (int t : {10, 20, 30}) sys.at(t, [&] { ++n; });
  EXPECT_TRUE(sys.run_until([&] { return n == 2; }, 1000));
  EXPECT_EQ(sys.now_ms(), 20);
  EXPECT_FALSE(sys.run_until([&] { return n == 5; }, 100));
  EXPECT_EQ(sys.now_ms(), 120);
}

}  // namespace
