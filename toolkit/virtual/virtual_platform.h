// The platform on a virtual clock, for tests: time moves only when something waits, so a whole game runs
// in milliseconds of real time, the same way every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/platform.h"

namespace tk {

// Thrown by quit() and fatal() so that a test can see the program end.
struct QuitSignal {};
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown when a wait finds nothing scheduled, or virtual time passes the limit: the game would hang.
struct HangError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MediaLogEntry {
  long long time_ms;
  ChannelKind kind;
  int index;
  std::string command;  // "open", "close", "play", "stop", "end" (reached its end by itself)
  std::string file;     // bare file name
  bool ok = true;       // for "open": whether the file opened
};

class VirtualPlatform : public Platform {
 public:
  explicit VirtualPlatform(std::string program_folder, std::uint32_t seed = 1);
  ~VirtualPlatform() override;

  long long now_ms() const override { return now_; }
  void do_events() override;
  void wait() override;
  void post(std::function<void()> fn) override;
  std::unique_ptr<TimerImpl> make_timer(std::function<void()> on_due) override;
  std::unique_ptr<MediaDevice> make_media_device(ChannelKind kind, int index) override;
  [[noreturn]] void quit() override;
  [[noreturn]] void fatal(const std::string& message) override;
  void randomize() override;

  // Runs fn at virtual time t (or now, if t has passed), as an event among the others.
  void at(long long t_ms, std::function<void()> fn);
  // Top-level event loop: runs events until the clock reaches t. Nested waits may carry it further.
  void run_until(long long t_ms);
  void run_for(long long ms) { run_until(now_ + ms); }
  // Runs events until pred() holds, checked after every event; false if the clock passed now + bound first.
  bool run_until(const std::function<bool()>& pred, long long bound_ms);
  // Any wait past this virtual time throws HangError.
  void set_time_limit(long long t_ms) { limit_ = t_ms; }

  // Sound lengths: a file plays for its real length (WAV header, MIDI events) unless set here.
  void set_length(const std::string& bare_name, long long ms);
  const std::vector<MediaLogEntry>& media_log() const { return log_; }
  void clear_media_log() { log_.clear(); }
  std::uint32_t seed() const { return seed_; }

  // Runs after every event, nested ones included: soak tests check their invariants here.
  std::function<void()> after_event;

  // Events scheduled (timers, injected calls, sound ends); for tests of the pump itself.
  std::size_t pending() const;

 private:
  friend class VirtualTimer;
  friend class SimulatedDevice;
  std::uint64_t schedule(long long due, std::function<void()> fn);
  void cancel(std::uint64_t id);
  bool run_next(long long not_after);
  long long length_of(const std::string& path) const;

  long long now_ = 0;
  long long limit_ = 24LL * 3600 * 1000;
  std::uint64_t next_seq_ = 1;
  std::map<std::pair<long long, std::uint64_t>, std::function<void()>> queue_;
  std::map<std::uint64_t, long long> due_of_;
  std::map<std::string, long long> lengths_;
  std::vector<MediaLogEntry> log_;
  std::uint32_t seed_;
};

}  // namespace tk
