/*
 * Runs a program on one queue of callbacks, ordered by due time and then by order of scheduling.
 * Timer ticks, sound ends, posted calls and injected calls all enter it through schedule() and
 * leave through run_next(), which moves the clock to the due time and runs the callback. A
 * callback may itself wait or pump, so events nest. Timers and devices hold a reference to the
 * platform and cancel their queued entry on destruction, so the platform must outlive them.
 */
#include "toolkit/virtual/virtual_platform.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "toolkit/media_length.h"

namespace tk {

namespace {

std::string bare_name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Lowers the case of the path's extension alone, so ext must come in lower case with its dot:
// "A.WAV" matches ".wav".
bool has_extension(const std::string& path, const char* ext) {
  std::string e = std::filesystem::path(path).extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e == ext;
}

}  // namespace

// A timer on the virtual clock. It keeps ticking every interval until stopped; starting it again starts
// its period anew. As the real one, it drops a tick that falls due while its own handler still runs
// (inside a wait), and its period goes on.
class VirtualTimer : public TimerImpl {
 public:
  VirtualTimer(VirtualPlatform& platform, std::function<void()> on_due)
      : platform_(platform), on_due_(std::move(on_due)) {}
  ~VirtualTimer() override {
    *alive_ = false;
    stop();
  }

  void start(int interval_ms) override {
    stop();
    // At least 1 ms: a tick that rearmed itself at the same instant would keep do_events() looping
    // for good.
    interval_ = std::max(1, interval_ms);
    arm(platform_.now_ms() + interval_);
  }
  void stop() override {
    if (id_ != 0) platform_.cancel(id_);
    id_ = 0;
  }

 private:
  // Queues the next tick before the handler runs, so the handler can cancel it with stop() and a
  // nested wait can reach it. With an interval of 100, a handler that starts at 100 and waits
  // until 350 drops the ticks of 200 and 300 and runs again at 400.
  void arm(long long due) {
    id_ = platform_.schedule(due, [this, due] {
      id_ = 0;
      arm(due + interval_);
      if (running_) return;
      running_ = true;
      const std::shared_ptr<bool> alive = alive_;  // the handler may destroy its own timer
      on_due_();
      if (*alive) running_ = false;
    });
  }

  VirtualPlatform& platform_;
  std::function<void()> on_due_;
  int interval_ = 1;
  // 0 means no tick is queued; schedule() numbers from 1.
  std::uint64_t id_ = 0;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A channel that plays for the file's real length, or the length the test set, and logs every command.
class SimulatedDevice : public MediaDevice {
 public:
  SimulatedDevice(VirtualPlatform& platform, ChannelKind kind, int index)
      : platform_(platform), kind_(kind), index_(index) {}
  ~SimulatedDevice() override { cancel_end(); }

  bool open(const std::string& path) override {
    cancel_end();
    playing_ = false;
    path_ = path;
    file_ = bare_name_of(path);
    // A negative length means the open failed; a length of 0 still opens.
    length_ = platform_.length_of(path);
    open_ = length_ >= 0;
    log("open", open_);
    return open_;
  }
  void close() override {
    cancel_end();
    playing_ = false;
    open_ = false;
    log("close");
  }
  void play(long from_ms) override {
    if (!open_) return;
    // Otherwise the end of the earlier play would cut this one short.
    cancel_end();
    // Looked up again so that a length a test sets later applies to a channel opened at start-up.
    if (const long long ms = platform_.length_of(path_); ms >= 0) length_ = ms;
    playing_ = true;
    log("play");
    // A 5000 ms file played from 2000 ends 3000 ms from now; a start past the end gives 0, so it
    // ends at the next pump.
    const long long rest = std::max<long long>(0, length_ - from_ms);
    end_id_ = platform_.schedule(platform_.now_ms() + rest, [this] {
      end_id_ = 0;
      playing_ = false;
      log("end");
    });
  }
  void stop() override {
    cancel_end();
    playing_ = false;
    log("stop");
  }
  bool playing() const override { return playing_; }

 private:
  void cancel_end() {
    if (end_id_ != 0) platform_.cancel(end_id_);
    end_id_ = 0;
  }
  void log(const char* command, bool ok = true) {
    platform_.log_.push_back({platform_.now_ms(), kind_, index_, command, file_, ok});
  }

  VirtualPlatform& platform_;
  ChannelKind kind_;
  int index_;
  std::string path_;
  std::string file_;
  long long length_ = -1;
  bool open_ = false;
  bool playing_ = false;
  std::uint64_t end_id_ = 0;
};

VirtualPlatform::VirtualPlatform(std::string program_folder, std::uint32_t seed)
    : Platform(std::move(program_folder)), seed_(seed) {
  random().seed(seed_);
}

VirtualPlatform::~VirtualPlatform() = default;

// The id doubles as the second half of the key: it keeps entries with equal due times apart and in
// order. due_of_ leads from an id back to its key, so both maps must change together.
std::uint64_t VirtualPlatform::schedule(long long due, std::function<void()> fn) {
  const std::uint64_t id = next_seq_++;
  queue_.emplace(std::make_pair(due, id), std::move(fn));
  due_of_[id] = due;
  return id;
}

void VirtualPlatform::cancel(std::uint64_t id) {
  auto it = due_of_.find(id);
  // An event that has already run is no longer listed, so cancelling it does nothing.
  if (it == due_of_.end()) return;
  queue_.erase({it->second, id});
  due_of_.erase(it);
}

bool VirtualPlatform::run_next(long long not_after) {
  if (queue_.empty()) return false;
  auto it = queue_.begin();
  const long long due = it->first.first;
  if (due > not_after) return false;
  if (due > limit_) throw HangError("virtual time passed its limit of " + std::to_string(limit_) + " ms");
  // Taken out of both maps before it runs, because fn may schedule, cancel or run other events.
  std::function<void()> fn = std::move(it->second);
  due_of_.erase(it->first.second);
  queue_.erase(it);
  now_ = std::max(now_, due);
  fn();
  if (after_event) after_event();
  return true;
}

void VirtualPlatform::do_events() {
  // now_ is read afresh on each pass, so events posted meanwhile, or made due by a nested wait,
  // run too.
  while (run_next(now_)) {
  }
}

void VirtualPlatform::wait() {
  if (queue_.empty()) throw HangError("a wait found nothing scheduled: it would never end");
  run_next(queue_.begin()->first.first);
}

void VirtualPlatform::post(std::function<void()> fn) { schedule(now_, std::move(fn)); }

std::unique_ptr<TimerImpl> VirtualPlatform::make_timer(std::function<void()> on_due) {
  return std::make_unique<VirtualTimer>(*this, std::move(on_due));
}

std::unique_ptr<MediaDevice> VirtualPlatform::make_media_device(ChannelKind kind, int index) {
  return std::make_unique<SimulatedDevice>(*this, kind, index);
}

void VirtualPlatform::quit() { throw QuitSignal{}; }

void VirtualPlatform::fatal(const std::string& message) { throw FatalError(message); }

// Restarts the same sequence on each call, which keeps runs repeatable.
void VirtualPlatform::randomize() { random().seed(seed_); }

void VirtualPlatform::at(long long t_ms, std::function<void()> fn) {
  schedule(std::max(t_ms, now_), std::move(fn));
}

void VirtualPlatform::run_until(long long t_ms) {
  while (run_next(t_ms)) {
  }
  now_ = std::max(now_, t_ms);
}

bool VirtualPlatform::run_until(const std::function<bool()>& pred, long long bound_ms) {
  const long long deadline = now_ + bound_ms;
  while (!pred()) {
    // From 200 with a bound of 500, an event due at 700 still runs; with none left by then the
    // clock is set to 700 and pred gets a last look.
    if (!run_next(deadline)) {
      now_ = std::max(now_, deadline);
      return pred();
    }
  }
  return true;
}

void VirtualPlatform::set_length(const std::string& bare_name, long long ms) { lengths_[bare_name] = ms; }

std::size_t VirtualPlatform::pending() const { return queue_.size(); }

long long VirtualPlatform::length_of(const std::string& path) const {
  std::error_code ec;
  // Checked first, so a length set by a test does not make a missing file open.
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  if (auto it = lengths_.find(bare_name_of(path)); it != lengths_.end()) return it->second;
  std::optional<long long> ms;
  if (has_extension(path, ".wav")) ms = wav_length_ms(path);
  if (has_extension(path, ".mid")) ms = midi_length_ms(path);
  return ms ? *ms : -1;
}

}  // namespace tk
