// The real game measured on this machine: Qt's event loop, SDL2_mixer with FluidSynth (SDL's dummy driver
// plays in real time), offscreen Qt unless QT_QPA_PLATFORM says otherwise. Prints one line per figure.
//
//   kostrave_measure            every figure, each measured in a fresh process of its own
//   kostrave_measure FIGURE     one of: ticks ending title stopwait memory key bgm startup play blink
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game_fixture.h"
#include "shell/form1.h"
#include "tests/support/headless.h"
#include "toolkit/keys.h"
#include "toolkit/media_length.h"
#include "toolkit/qt/real_platform.h"

extern char** environ;

namespace {

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double cpu_s() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * (v.size() - 1);
  const auto lo = static_cast<std::size_t>(pos);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - lo);
}

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// Runs the event loop for ms, blocking in it like the game does.
void run_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until pred holds (looked at every 5 ms); false after bound_ms.
bool run_until(const std::function<bool()>& pred, int bound_ms) {
  const long long end = now_ns() + bound_ms * 1000000LL;
  while (!pred()) {
    if (now_ns() > end) return false;
    run_for(5);
  }
  return true;
}

// What one timer did: when it was armed and when it ticked, for the ticks that followed their own re-arm.
struct TickProbe {
  int interval_ms = 0;
  long long last_end = -1;
  bool armed_by_handler = false;
  int calls_since_end = 0;  // starts and stops from anywhere else break the pairing
  std::vector<double> error_ms, handler_ms;
  std::size_t wanted = 0;

  void on_start_or_stop() { ++calls_since_end; }
  long long before() {
    const long long t = now_ns();
    // The period is the interval plus the handler's time: what is left over is the timer's lateness.
    if (armed_by_handler && calls_since_end == 0 && error_ms.size() < wanted)
      error_ms.push_back((t - last_end) / 1e6 - interval_ms);
    return t;
  }
  void after(long long start, bool enabled_again, int calls_in_handler) {
    last_end = now_ns();
    handler_ms.push_back((last_end - start) / 1e6);
    armed_by_handler = enabled_again && calls_in_handler > 0;
    calls_since_end = 0;
  }
  bool done() const { return error_ms.size() >= wanted; }
};

// The real platform, with a probe on the timers the measurement names.
class MeasuringPlatform : public tk::RealPlatform {
 public:
  using tk::RealPlatform::RealPlatform;
  TickProbe* next_probe = nullptr;

  std::unique_ptr<tk::TimerImpl> make_timer(std::function<void()> on_due) override {
    auto inner = tk::RealPlatform::make_timer(std::move(on_due));
    if (next_probe == nullptr) return inner;
    return std::make_unique<Probed>(std::move(inner), *std::exchange(next_probe, nullptr));
  }

 private:
  class Probed : public tk::TimerImpl {
   public:
    Probed(std::unique_ptr<tk::TimerImpl> inner, TickProbe& probe)
        : inner_(std::move(inner)), probe_(probe) {}
    void start(int ms) override {
      probe_.on_start_or_stop();
      inner_->start(ms);
    }
    void stop() override {
      probe_.on_start_or_stop();
      inner_->stop();
    }

   private:
    std::unique_ptr<tk::TimerImpl> inner_;
    TickProbe& probe_;
  };
};

// The game as main() builds it, in a program folder of its own holding a copy of the shipped files.
struct RealGame {
  bench::AssetFolder folder;
  MeasuringPlatform sys{folder.path};
  Form1 f{sys};

  // Rebuilds timer t with a probe around its handler; keep_going runs before each tick.
  void probe(tk::Timer& t, void (Form1::*handler)(), TickProbe& p, std::size_t samples,
             std::function<void()> keep_going = {}) {
    p.interval_ms = t.interval();
    p.wanted = samples;
    sys.next_probe = &p;
    t.create(sys, t.interval(), [this, &t, handler, &p, keep_going] {
      if (keep_going) keep_going();
      const long long start = p.before();
      const int calls = p.calls_since_end;
      (f.*handler)();
      p.after(start, t.enabled(), p.calls_since_end - calls);
    });
  }

  bool boot_to_title() {
    f.Form_Load();
    return run_until([this] { return f.scene == kv::scene_title && f.keyflag == 1; }, 30000);
  }
  bool title_to_play() {
    f.win.press_key({tk::vk::kZ, 0});
    if (!run_until([this] { return f.scene == kv::scene_stagedemo && f.keyflag == 1; }, 30000)) return false;
    f.win.press_key({tk::vk::kZ, 0});
    return run_until([this] { return f.scene == kv::scene_play && f.keyflag == 1; }, 30000);
  }
};

void print_ticks(const char* name, const TickProbe& p) {
  std::printf(
      "tick error %s (%d ms): median %.2f ms, p99 %.2f ms, max %.2f ms  [%zu periods, handler median %.3f "
      "ms]\n",
      name, p.interval_ms, quantile(p.error_ms, 0.5), quantile(p.error_ms, 0.99),
      p.error_ms.empty() ? 0.0 : *std::max_element(p.error_ms.begin(), p.error_ms.end()), p.error_ms.size(),
      quantile(p.handler_ms, 0.5));
}

// A 440 Hz tone, 16-bit mono PCM at 44.1 kHz.
void write_tone_wav(const std::string& path, int length_ms) {
  const std::uint32_t rate = 44100, samples = rate * static_cast<std::uint32_t>(length_ms) / 1000;
  std::ofstream out(path, std::ios::binary);
  auto bytes = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  out << "RIFF";
  bytes(36 + samples * 2, 4);
  out << "WAVEfmt ";
  bytes(16, 4);
  bytes(1, 2);  // PCM
  bytes(1, 2);  // mono
  bytes(rate, 4);
  bytes(rate * 2, 4);
  bytes(2, 2);
  bytes(16, 2);
  out << "data";
  bytes(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i)
    bytes(static_cast<std::uint16_t>(
              static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))),
          2);
}

// ---- figures ----

// The light show and the star flash during play, each kept going by setting its count back before the
// tick that would end it; the floor timers and the stage music run meanwhile as in play.
int measure_ticks() {
  RealGame g;
  TickProbe light, flash;
  bool keep_going = false;  // the game's own shows at the GO run as they are
  g.probe(g.f.tim_light, &Form1::tim_light_Timer, light, 300, [&] {
    if (keep_going && g.f.light_count == 4) g.f.light_count = 1;
  });
  g.probe(g.f.tim_flash, &Form1::tim_flash_Timer, flash, 200, [&] {
    if (keep_going && g.f.flash_count == 4) g.f.flash_count = 1;
  });
  if (!g.boot_to_title() || !g.title_to_play())
    return std::fprintf(stderr, "the game did not reach play\n"), 1;
  run_for(500);
  light.error_ms.clear();  // the stage's own light show at the GO
  keep_going = true;
  g.f.light_count = 0;
  g.f.tim_light.set_enabled(true);
  run_until([&] { return light.done(); }, 30000);
  g.f.tim_light.set_enabled(false);
  // Twenty girls on the floor, marked as a shout leaves them.
  for (int i = 0; i < 20; ++i) {
    const int x = i % 9, y = i / 9 * 4;
    g.f.area[x][y] = 1 + i % 6;
    g.f.kieru[x][y] = 1;
    g.f.erase_cell(x, y);
    g.f.draw_chara(x, y, g.f.area[x][y], 0);
  }
  g.f.flash_count = 0;
  g.f.tim_flash.set_enabled(true);
  run_until([&] { return flash.done(); }, 30000);
  g.f.tim_flash.set_enabled(false);
  print_ticks("tim_light", light);
  print_ticks("tim_flash", flash);
  return 0;
}

// The ending on a booted game: its line ticks, and the CPU while it plays (its music included).
int measure_ending() {
  RealGame g;
  TickProbe mes;
  g.probe(g.f.tim_endingmes, &Form1::tim_endingmes_Timer, mes, 150);
  if (!g.boot_to_title()) return 1;
  run_for(500);
  g.f.prog_ending();
  run_for(1000);
  const double cpu0 = cpu_s();
  const long long t0 = now_ns();
  run_for(10000);
  const double pct = 100 * (cpu_s() - cpu0) / ((now_ns() - t0) / 1e9);
  run_until([&] { return mes.done(); }, 20000);
  print_ticks("tim_endingmes", mes);
  std::printf("cpu while the ending plays: %.2f %% of one core  [10 s, from 1 s after prog_ending]\n", pct);
  return 0;
}

// Files in the render cache now: none on a machine's first run.
int cached_renders() {
  const char* xdg = getenv("XDG_CACHE_HOME");
  if (xdg == nullptr) return -1;
  std::error_code ec;
  int n = 0;
  for (std::filesystem::directory_iterator it(std::string(xdg) + "/kostrave", ec), end; !ec && it != end;
       it.increment(ec))
    ++n;
  return n;
}

// CPU of the whole process over ms of the event loop, in % of one core.
double cpu_over(int ms) {
  const double cpu0 = cpu_s();
  const long long t0 = now_ns();
  run_for(ms);
  return 100 * (cpu_s() - cpu0) / ((now_ns() - t0) / 1e9);
}

// Runs until the tunes' one-time renders are over (a second under 3 % of a core); the seconds it took.
double settle() {
  const long long t0 = now_ns();
  while (cpu_over(1000) > 3 && now_ns() - t0 < 90e9) {
  }
  return (now_ns() - t0) / 1e9;
}

// Proportional and resident set sizes of this process, in MB.
std::pair<double, double> pss_rss_mb() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  double pss = -1, rss = -1;
  while (std::getline(in, line)) {
    if (line.rfind("Pss:", 0) == 0) pss = std::stol(line.substr(4)) / 1024.0;
    if (line.rfind("Rss:", 0) == 0) rss = std::stol(line.substr(4)) / 1024.0;
  }
  return {pss, rss};
}

int measure_title() {
  const int cached = cached_renders();
  const double cpu_boot = cpu_s();
  RealGame g;
  if (!g.boot_to_title()) return 1;
  // A first run renders every tune once (the title's first) on the worker; the figure is what follows.
  const double boot = cpu_s() - cpu_boot;
  const double c0 = cpu_s();
  const double settled = settle();
  const double renders = cpu_s() - c0;
  const double pct = cpu_over(20000);
  std::printf(
      "cpu idle on the title: %.2f %% of one core  [20 s, title music playing; %d renders cached before: "
      "start-up took %.2f s of cpu, then %.2f s of cpu in the %.0f s the renders took]\n",
      pct, cached, boot, renders, settled);
  // The same with the music switched off from the menu: what is left besides the music.
  g.f.mnb_mci_Click(0);
  run_for(1000);
  std::printf("cpu idle on the title, music off: %.2f %% of one core  [20 s]\n", cpu_over(20000));
  // What is left without the prompt's blink: the event loop and the audio thread, paused.
  g.f.tim_title.set_enabled(false);
  run_for(1000);
  std::printf("cpu idle on the title, music off, the blink stopped: %.2f %% of one core  [10 s]\n",
              cpu_over(10000));
  return 0;
}

// Play with its music and a key every 200 ms (Left and Right in turn), over 20 s.
int measure_play() {
  RealGame g;
  if (!g.boot_to_title()) return 1;
  settle();
  if (!g.title_to_play()) return 1;
  run_for(2000);
  QWidget* top = g.f.win.top_widget();
  const double cpu0 = cpu_s();
  const long long t0 = now_ns();
  for (int i = 0; i < 100; ++i) {
    const Qt::Key key = i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
    QCoreApplication::postEvent(top->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(top->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    run_for(200);
  }
  std::printf("cpu during play, music on, a key every 200 ms: %.2f %% of one core  [20 s]\n",
              100 * (cpu_s() - cpu0) / ((now_ns() - t0) / 1e9));
  return 0;
}

// From the title's first paint to the first blink of its prompt; then the next periods.
class TitlePaintWatch : public QObject {
 public:
  TitlePaintWatch(QWidget* top, const Form1& f) : top_(top), f_(f) { top_->installEventFilter(this); }
  long long painted_at = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == top_ && e->type() == QEvent::Paint && painted_at < 0 && f_.pic_title.visible())
      painted_at = now_ns();
    return false;
  }

 private:
  QWidget* top_;
  const Form1& f_;
};

int measure_blink() {
  RealGame g;
  std::vector<long long> toggles;
  bool shown = false;
  g.f.tim_title.create(g.sys, g.f.tim_title.interval(), [&] {
    g.f.tim_title_Timer();
    if (g.f.lbl_title[0].visible() != shown) {
      shown = !shown;
      toggles.push_back(now_ns());
    }
  });
  TitlePaintWatch watch(g.f.win.top_widget(), g.f);
  if (!g.boot_to_title()) return 1;
  run_until([&] { return toggles.size() >= 4; }, 10000);
  if (watch.painted_at < 0 || toggles.size() < 4) return std::fprintf(stderr, "no title blink seen\n"), 1;
  std::printf("title painted to its first blink: %.1f ms; the next three %.1f, %.1f, %.1f ms  [target 500]\n",
              (toggles[0] - watch.painted_at) / 1e6, (toggles[1] - toggles[0]) / 1e6,
              (toggles[2] - toggles[1]) / 1e6, (toggles[3] - toggles[2]) / 1e6);
  return 0;
}

// The game's effect stop wait on a 3 s sound, alone in the process.
int measure_stopwait() {
  bench::AssetFolder folder;
  write_tone_wav(folder.path + "/se_long.wav", 3000);
  tk::RealPlatform sys(folder.path);
  tk::MediaChannel channel;
  channel.create(sys, tk::ChannelKind::Effect, 0);
  channel.set_file_name("se_long.wav");
  channel.command("open");
  if (!channel.is_open()) return std::fprintf(stderr, "cannot open the sound\n"), 1;
  run_for(300);
  const double cpu0 = cpu_s();
  const long long t0 = now_ns();
  channel.command("play");
  int rounds = 0;
  for (; channel.mode() != tk::kModeStop; ++rounds) sys.wait();
  const double wall = (now_ns() - t0) / 1e9;
  std::printf("cpu of a stop wait: %.3f %% of one core  [3 s effect, waited %.3f s in %d wakes]\n",
              100 * (cpu_s() - cpu0) / wall, wall, rounds);
  return 0;
}

int measure_memory() {
  RealGame g;
  if (!g.boot_to_title()) return 1;
  settle();
  run_for(1000);
  const auto [title_pss, title_rss] = pss_rss_mb();
  if (!g.title_to_play()) return 1;
  run_for(3000);
  const auto [play_pss, play_rss] = pss_rss_mb();
  std::printf(
      "resident memory on the title: %.1f MB, PSS %.1f MB; on the play screen %.1f MB, PSS %.1f MB  [anon "
      "%.1f "
      "MB, file %.1f MB in play]\n",
      title_rss, title_pss, play_rss, play_pss, status_kb("RssAnon") / 1024.0, status_kb("RssFile") / 1024.0);
  return 0;
}

// From a key press posted to the main window to the end of the repaint that put the floor on screen.
class RepaintWatch : public QObject {
 public:
  RepaintWatch(QWidget* top, QWidget* floor) : top_(top), floor_(floor) {
    top_->installEventFilter(this);
    floor_->installEventFilter(this);
  }
  long long floor_shown_at = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == floor_ && e->type() == QEvent::Paint) painted_ = true;
    if (watched == top_ && e->type() == QEvent::UpdateRequest && !inside_) {
      // Run the repaint here, to see when it, and the flush of its backing store, have ended.
      painted_ = false;
      inside_ = true;
      static_cast<QObject*>(top_)->event(e);
      inside_ = false;
      if (painted_ && floor_shown_at < 0) floor_shown_at = now_ns();
      return true;
    }
    return false;
  }

 private:
  QWidget* top_;
  QWidget* floor_;
  bool painted_ = false;
  bool inside_ = false;
};

int measure_key() {
  RealGame g;
  if (!g.boot_to_title() || !g.title_to_play()) return 1;
  run_for(1000);
  QWidget* top = g.f.win.top_widget();
  RepaintWatch watch(top, g.f.pic_dancearea.widget());
  std::vector<double> ms;
  for (int i = 0; i < 60; ++i) {
    const Qt::Key key = i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
    watch.floor_shown_at = -1;
    const long long t0 = now_ns();
    QCoreApplication::postEvent(top->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    run_until([&] { return watch.floor_shown_at >= 0; }, 2000);
    if (watch.floor_shown_at >= 0) ms.push_back((watch.floor_shown_at - t0) / 1e6);
    run_for(37);  // off the beat of the floor timers
  }
  std::printf("key press to repainted floor: median %.2f ms, p99 %.2f ms  [%zu presses of Left/Right]\n",
              quantile(ms, 0.5), quantile(ms, 0.99), ms.size());
  return 0;
}

// prog_bgmplay as a stage start calls it: each stage tune the first time, then again.
int measure_bgm() {
  RealGame g;
  if (!g.boot_to_title()) return 1;
  run_for(1000);
  std::vector<double> first, again;
  for (int round = 0; round < 2; ++round) {
    for (int bgm : {kv::bgm_stage0, kv::bgm_stage1, kv::bgm_stage2, kv::bgm_stage3}) {
      const long long t0 = now_ns();
      g.f.prog_bgmplay(bgm);
      (round == 0 ? first : again).push_back((now_ns() - t0) / 1e6);
      run_for(300);
    }
  }
  std::printf(
      "prog_bgmplay on a change of stage music: max %.2f ms the first time a tune plays, max %.2f ms "
      "after  [tunes 0-3]\n",
      *std::max_element(first.begin(), first.end()), *std::max_element(again.begin(), again.end()));
  return 0;
}

// The shipped program from exec to its first painted splash, credit and title, five times.
int measure_startup() {
  const std::string program = KOSTRAVE_PROGRAM;
  std::vector<double> splash, credit, title;
  for (int run = 0; run < 5; ++run) {
    int err[2];
    if (pipe(err) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    setenv("KOSTRAVE_TRACE_SHOWN", "1", 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long t0 = ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("KOSTRAVE_TRACE_SHOWN");
    close(err[1]);
    if (rc != 0) return std::fprintf(stderr, "cannot start %s\n", program.c_str()), 1;
    std::map<std::string, double> at;
    FILE* in = fdopen(err[0], "r");
    char line[512];
    while (at.count("title") == 0 && std::fgets(line, sizeof line, in) != nullptr) {
      char what[32];
      long long us = 0;
      if (std::sscanf(line, "kostrave: shown %31s %lld", what, &us) == 2) at[what] = (us - t0) / 1000.0;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::fclose(in);
    if (at.size() != 3) return std::fprintf(stderr, "the program did not show all three screens\n"), 1;
    splash.push_back(at["splash"]);
    credit.push_back(at["credit"]);
    title.push_back(at["title"]);
  }
  const double s = quantile(splash, 0.5), c = quantile(credit, 0.5), t = quantile(title, 0.5);
  // The credit holds until its 2 s timer has ticked and its jingle has ended, whichever is later.
  const std::string folder = program.substr(0, program.rfind('/'));
  const double hold =
      std::max(2000.0, static_cast<double>(tk::wav_length_ms(folder + "/quilm.wav").value_or(0)));
  std::printf("start-up, exec to staff splash shown: %.1f ms  [median of 5]\n", s);
  std::printf("start-up, exec to credit shown: %.1f ms  [median of 5]\n", c);
  std::printf(
      "start-up, exec to title shown: %.1f ms; credit to title %.1f ms, of which the credit holds %.0f "
      "(its timer and jingle) and the rest is our own  [median of 5]\n",
      t, t - c, hold);
  return 0;
}

const std::map<std::string, int (*)()>& figures() {
  static const std::map<std::string, int (*)()> all = {
      {"ticks", measure_ticks},       {"ending", measure_ending},   {"title", measure_title},
      {"stopwait", measure_stopwait}, {"memory", measure_memory},   {"key", measure_key},
      {"bgm", measure_bgm},           {"startup", measure_startup}, {"play", measure_play},
      {"blink", measure_blink},
  };
  return all;
}

// Each figure in a process of its own, so that one cannot colour another (memory above all).
int measure_all(const char* self) {
  int failed = 0;
  for (const char* name : {"ticks", "stopwait", "title", "title", "ending", "startup", "memory", "key", "bgm",
                           "play", "blink"}) {
    std::fflush(stdout);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(name), nullptr};
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%s: failed\n", name);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  HeadlessEnvironment headless;
  if (argc < 2) return measure_all(argv[0]);
  const auto it = figures().find(argv[1]);
  if (it == figures().end()) {
    std::fprintf(stderr, "usage: %s [ticks|ending|title|stopwait|memory|key|bgm|startup|play|blink]\n",
                 argv[0]);
    return 2;
  }
  if (it->first == "startup") return it->second();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kostrave"));
  tk::RealPlatform::install_fonts();
  const int rc = it->second();
  std::fflush(stdout);
  // Leave at once, as the game's Quit does: nothing the figures need is left to tear down.
  headless.remove_runtime_folder();
  std::_Exit(rc);
}
