// The toolkit's timer and media channel over any platform: what reaches the backend, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/media.h"
#include "toolkit/platform.h"
#include "toolkit/timer.h"

namespace {

using Log = std::vector<std::string>;

class FakeTimer : public tk::TimerImpl {
 public:
  explicit FakeTimer(Log& log) : log_(log) {}
  void start(int interval_ms) override { log_.push_back("start " + std::to_string(interval_ms)); }
  void stop() override { log_.push_back("stop"); }

 private:
  Log& log_;
};

class FakeDevice : public tk::MediaDevice {
 public:
  FakeDevice(Log& log, const std::vector<std::string>& playable) : log_(log), playable_(playable) {}
  bool open(const std::string& path) override {
    log_.push_back("open " + path);
    return std::find(playable_.begin(), playable_.end(), path) != playable_.end();
  }
  void close() override {
    log_.push_back("close");
    playing_ = false;
  }
  void play(long from_ms) override {
    log_.push_back("play " + std::to_string(from_ms));
    playing_ = true;
  }
  void stop() override {
    log_.push_back("stop");
    playing_ = false;
  }
  bool playing() const override { return playing_; }

 private:
  Log& log_;
  const std::vector<std::string>& playable_;
  bool playing_ = false;
};

// Only the parts the channel and timer use; the rest is never called here.
class FakePlatform : public tk::Platform {
 public:
  using Platform::Platform;
  long long now_ms() const override { return 0; }
  void do_events() override {}
  void wait() override {}
  void post(std::function<void()>) override {}
  std::unique_ptr<tk::TimerImpl> make_timer(std::function<void()> on_due) override {
    due = std::move(on_due);
    return std::make_unique<FakeTimer>(log);
  }
  std::unique_ptr<tk::MediaDevice> make_media_device(tk::ChannelKind, int) override {
    return std::make_unique<FakeDevice>(log, playable);
  }
  [[noreturn]] void quit() override { std::abort(); }
  [[noreturn]] void fatal(const std::string&) override { std::abort(); }
  void randomize() override {}

  Log log;
  std::vector<std::string> playable;
  std::function<void()> due;  // what the backend calls when the period is over
};

// Enabling starts the period once; enabling again keeps it; only a disable and a new enable restart it.
TEST(TimerRules, OnlyEnablingADisabledTimerStartsItsPeriod) {
  FakePlatform sys("/prog");
  tk::Timer timer;
  timer.create(sys, 250, [] {});
  EXPECT_FALSE(timer.enabled());
  timer.set_enabled(true);
  timer.set_enabled(true);
  timer.set_enabled(false);
  timer.set_enabled(false);
  timer.set_enabled(true);
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(sys.log, (Log{"start 250", "stop", "start 250"}));
}

// The handler runs on each period while the timer is enabled; one that disables itself gets no more.
TEST(TimerRules, HandlerRunsOnlyWhileEnabled) {
  FakePlatform sys("/prog");
  tk::Timer timer;
  int ticks = 0;
  timer.create(sys, 100, [&] {
    ++ticks;
    if (ticks == 2) timer.set_enabled(false);
  });
  sys.due();  // a tick already under way when the timer was disabled
  EXPECT_EQ(ticks, 0);
  timer.set_enabled(true);
  sys.due();
  sys.due();
  sys.due();
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(timer.enabled());
}

// An interval of 0 never ticks, however it is enabled.
TEST(TimerRules, ZeroIntervalNeverStarts) {
  FakePlatform sys("/prog");
  tk::Timer timer;
  timer.create(sys, 0, [] {});
  timer.set_enabled(true);
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(sys.log, Log{});
}

// What each command sequence sends to the device and which mode the channel reads afterwards: a channel
// that is not open never plays and never holds a wait.
TEST(ChannelRules, CommandsReachTheDeviceOnlyWhenTheyMakeSense) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;  // "file=NAME", "from=MS" or a command
    Log device;
    int mode;
  };
  const Case cases[] = {
      {"open and play", {"file=se_0.wav", "open", "play"}, {"open /prog/se_0.wav", "play 0"}, tk::kModePlay},
      {"play from a place",
       {"file=se_0.wav", "open", "from=1500", "play"},
       {"open /prog/se_0.wav", "play 1500"},
       tk::kModePlay},
      {"failed open",
       {"file=missing.wav", "open", "play", "stop"},
       {"open /prog/missing.wav"},
       tk::kModeStop},
      {"never opened", {"play", "stop"}, {}, tk::kModeStop},
      {"closed",
       {"file=se_0.wav", "open", "play", "close", "play"},
       {"open /prog/se_0.wav", "play 0", "close"},
       tk::kModeStop},
      {"stopped",
       {"file=se_0.wav", "open", "play", "stop"},
       {"open /prog/se_0.wav", "play 0", "stop"},
       tk::kModeStop},
      {"a second open fails while the first file plays",
       {"file=se_0.wav", "open", "play", "file=missing.wav", "open", "play"},
       {"open /prog/se_0.wav", "play 0", "open /prog/missing.wav"},
       tk::kModeStop},
      {"unknown commands",
       {"file=se_0.wav", "open", "pause", "PLAY", "seek"},
       {"open /prog/se_0.wav"},
       tk::kModeStop},
  };
  for (const Case& c : cases) {
    FakePlatform sys("/prog");
    sys.playable = {"/prog/se_0.wav"};
    tk::MediaChannel channel;
    EXPECT_EQ(channel.mode(), tk::kModeStop) << c.what;
    channel.create(sys, tk::ChannelKind::Effect, 2);
    for (const std::string& command : c.commands) {
      if (command.rfind("file=", 0) == 0)
        channel.set_file_name(command.substr(5));
      else if (command.rfind("from=", 0) == 0)
        channel.set_from(std::stol(command.substr(5)));
      else
        channel.command(command);
    }
    EXPECT_EQ(sys.log, c.device) << c.what;
    EXPECT_EQ(channel.mode(), c.mode) << c.what;
  }
}

// Bare names are found in the current folder; an absolute path is taken as it is.
TEST(ProgramFolder, BareNamesResolveInTheProgramFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"/prog", "se_0.wav", "/prog/se_0.wav"},
      {"/prog/", "ranking.txt", "/prog/ranking.txt"},
      {"/prog", "sub/bgm.mid", "/prog/sub/bgm.mid"},
      {"/prog", "/elsewhere/x.wav", "/elsewhere/x.wav"},
  };
  for (const Case& c : cases) {
    FakePlatform sys(c.folder);
    sys.chdir_program_folder();
    EXPECT_EQ(sys.resolve(c.name), c.path) << c.folder << " + " << c.name;
    EXPECT_EQ(sys.program_folder(), c.folder);
  }
}

}  // namespace
