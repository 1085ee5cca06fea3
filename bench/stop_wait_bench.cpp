// What a stop wait costs on the real backend: the CPU it burns while the sound plays, and how late after
// the sound's end it lets the game go on.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "tests/sound_fixtures.h"
#include "tests/support/folders.h"
#include "toolkit/media.h"
#include "toolkit/qt/real_platform.h"

namespace {

// Length of the generated sound, and the nominal time that stop_wait subtracts from each measured
// round.
constexpr int kLengthMs = 2000;

// Reads the given clock in seconds; with CLOCK_PROCESS_CPUTIME_ID that is the CPU time of all the
// process's threads, so audio threads count too.
double seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

void stop_wait(benchmark::State& state, tk::ChannelKind kind, const std::string& file) {
  TempFolder folder("bench");
  if (file.ends_with(".mid"))
    fixtures::write_midi(folder.path + "/" + file, kLengthMs);
  else
    fixtures::write_wav(folder.path + "/" + file, kLengthMs);
  tk::RealPlatform sys(folder.path);
  tk::MediaChannel channel;
  channel.create(sys, kind, 0);
  channel.set_file_name(file);
  channel.command("open");
  // Without an open channel the loop would time nothing real, so the run is reported as an error
  // before it starts.
  if (!channel.is_open()) {
    state.SkipWithError(("cannot open " + file).c_str());
    return;
  }
  double cpu = 0, wall = 0, late_ms = 0;
  for (auto _ : state) {
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = seconds(CLOCK_MONOTONIC);
    // Each round plays from position 0, since the round before ended with the channel stopped.
    channel.set_from(0);
    channel.command("play");
    while (channel.mode() != tk::kModeStop) sys.wait();
    const double wall1 = seconds(CLOCK_MONOTONIC);
    cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    wall += wall1 - wall0;
    // Lateness includes the delay in starting, as wall0 is read before the play command: a round
    // of 2.015 s adds 15 ms.
    late_ms += (wall1 - wall0) * 1000 - kLengthMs;
  }
  // A ratio of sums over all rounds, where 100 means one core fully busy: 0.03 s of CPU in 6 s
  // gives 0.5.
  state.counters["cpu_pct"] = 100 * cpu / wall;
  state.counters["end_latency_ms"] = late_ms / static_cast<double>(state.iterations());
}

// Closing and opening a file already loaded: the game does it for every jingle.
void reopen(benchmark::State& state, tk::ChannelKind kind, const std::string& file) {
  TempFolder folder("bench");
  if (file.ends_with(".mid"))
    fixtures::write_midi(folder.path + "/" + file, kLengthMs);
  else
    fixtures::write_wav(folder.path + "/" + file, kLengthMs);
  tk::RealPlatform sys(folder.path);
  tk::MediaChannel channel;
  channel.create(sys, kind, 0);
  channel.set_file_name(file);
  // The first open stays outside the loop, so loading the file is not timed.
  channel.command("open");
  for (auto _ : state) {
    channel.command("close");
    channel.command("open");
  }
  if (!channel.is_open()) state.SkipWithError(("cannot open " + file).c_str());
}

}  // namespace

// Three fixed rounds, because each lasts about 2 s; real time is reported because a waiting
// process uses little CPU time.
BENCHMARK_CAPTURE(stop_wait, effect_wav_2s, tk::ChannelKind::Effect, "se.wav")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(stop_wait, music_midi_2s, tk::ChannelKind::Music, "bgm.mid")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(reopen, music_midi, tk::ChannelKind::Music, "bgm.mid")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(reopen, effect_wav, tk::ChannelKind::Effect, "se.wav")->Unit(benchmark::kMicrosecond);
