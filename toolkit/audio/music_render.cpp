#include "toolkit/audio/music_render.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "toolkit/audio/render_cache.h"

namespace tk {

namespace {

// Rendered past a tune's last event, for the end timer that halts it coming a little late.
constexpr long long kTailMs = 1000;
// Frames rendered at one write, as the mixer's music hook asked for them in live play: one device period,
// from the tune's start. FluidSynth's output depends a little on how its writes are cut (notes that start
// inside a write at 44.1 kHz come out a step apart), so the render cuts them as live play did.
constexpr std::size_t kChunk = 1024;
// How often the worker looks at a tune playing from its file, well within the stream's seconds ahead.
constexpr auto kStreamLook = std::chrono::seconds(1);

std::atomic<std::uint64_t> next_tune_id{1};

}  // namespace

MusicRenderer::MusicRenderer(RenderSpec spec) : spec_(std::move(spec)) {
  font_id_ = render_cache::font_identity(spec_.sound_font);
  synth_version_ = render_cache::synth_version();
  worker_ = std::thread([this] { run(); });
}

MusicRenderer::~MusicRenderer() {
  {
    std::lock_guard lock(jobs_mutex_);
    quit_ = true;
    interrupt_ = true;
  }
  jobs_changed_.notify_all();
  worker_.join();
  free_synth();
}

void MusicRenderer::warm_up(const std::string& folder) {
  {
    std::lock_guard lock(jobs_mutex_);
    if (warm_asked_) return;
    warm_asked_ = true;
    warm_folder_ = folder;
  }
  jobs_changed_.notify_all();
}

bool MusicRenderer::usable() {
  std::unique_lock lock(jobs_mutex_);
  jobs_changed_.wait(lock, [this] { return warm_done_ || !warm_asked_; });
  return !synth_failed_;
}

std::size_t MusicRenderer::frames_for(long long length_ms) const {
  return static_cast<std::size_t>((std::max(0LL, length_ms) + kTailMs) * spec_.rate / 1000);
}

std::shared_ptr<Tune> MusicRenderer::make_tune(std::string midi, long long length_ms) const {
  auto tune = std::make_shared<Tune>();
  tune->channels = spec_.channels;
  tune->frames = frames_for(length_ms);
  tune->samples.reset(new std::int16_t[tune->frames * tune->channels]);
  tune->key =
      render_cache::tune_key(midi, font_id_, synth_version_, spec_.rate, spec_.channels, tune->frames);
  tune->midi = std::move(midi);
  tune->id = next_tune_id++;
  return tune;
}

std::shared_ptr<Tune> MusicRenderer::start(std::string midi, long long length_ms) {
  std::shared_ptr<Tune> tune = make_tune(std::move(midi), length_ms);
  {
    std::lock_guard lock(jobs_mutex_);
    latest_ = tune;
    if (wanted_) wanted_->cancelled = true;
    wanted_.reset();
    streaming_.reset();
    if (on_disk_.count(tune->key) != 0) {
      // The worker opens its file and reads ahead; nothing here touches the disk.
      tune->samples.reset();
      tune->stream = std::make_unique<TuneStream>(tune->channels, tune->frames);
      tune->streamed = true;
      streaming_ = tune;
      new_latest_ = true;
    } else {
      wanted_ = tune;
      interrupt_ = true;
    }
    idle_ = false;
  }
  jobs_changed_.notify_all();
  return tune;
}

std::size_t MusicRenderer::take(Tune& tune, std::size_t at, std::size_t frames, std::int16_t* out) {
  const std::size_t end = std::min(at + frames, tune.frames);
  std::size_t got = 0;
  if (at < end && tune.streamed.load(std::memory_order_acquire)) {
    got = tune.stream->take(at, end - at, out);
    if (at + got < end && !hungry_.exchange(true))
      jobs_changed_.notify_all();  // the worker among the waiters
  } else if (at < end) {
    fill(tune, end);
    const std::size_t ready = std::min(tune.ready.load(std::memory_order_acquire), end);
    // Frames are there only once their buffer is: before that it may still be being made.
    if (ready > at) {
      got = ready - at;
      std::memcpy(out, tune.samples.get() + at * tune.channels, got * tune.channels * sizeof(std::int16_t));
    }
  }
  tune.played.store(at + got, std::memory_order_relaxed);
  return got;
}

bool MusicRenderer::fill(Tune& tune, std::size_t upto) {
  upto = std::min(upto, tune.frames);
  if (tune.ready.load(std::memory_order_acquire) >= upto) return true;
  if (!synth_up_ || tune.streamed || tune.worker_only) return false;
  std::lock_guard lock(synth_mutex_);
  // The worker may have given the tune over to its file while this thread waited for the lock.
  if (tune.streamed || tune.worker_only) return false;
  if (synth_ && on_id_ != tune.id && tune.ready == 0 && !tune.cancelled) begin(tune);
  if (on_id_ == tune.id) render_to(tune, upto);
  return tune.ready.load(std::memory_order_acquire) >= upto;
}

void MusicRenderer::wait_done(const Tune& tune) {
  std::unique_lock lock(jobs_mutex_);
  jobs_changed_.wait(lock, [&] {
    return quit_ || tune.cancelled || tune.ready == tune.frames || tune.streamed || wanted_.get() != &tune;
  });
}

void MusicRenderer::wait_playable(Tune& tune, std::size_t at) {
  std::unique_lock lock(jobs_mutex_);
  jobs_changed_.wait(lock, [&] {
    if (quit_ || tune.cancelled || at >= tune.frames) return true;
    if (tune.streamed) {
      if (tune.stream->holds(at)) return true;
      tune.played = at;
      hungry_ = true;
      jobs_changed_.notify_all();
      return false;
    }
    return tune.ready > at || (wanted_.get() != &tune && !tune.worker_only);
  });
}

void MusicRenderer::wait_idle() {
  std::unique_lock lock(jobs_mutex_);
  jobs_changed_.wait(lock, [this] { return idle_ || quit_; });
}

void MusicRenderer::run() {
  // Below the game's own thread: the audio thread renders what it needs itself when this one lags.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  std::unique_lock lock(jobs_mutex_);
  for (;;) {
    if (quit_) return;
    if (stream_due()) {
      lock.unlock();
      serve_stream();
      lock.lock();
      jobs_changed_.notify_all();
      continue;
    }
    if (wanted_) {
      std::shared_ptr<Tune> tune = wanted_;
      interrupt_ = false;
      lock.unlock();
      render_wanted(tune);
      lock.lock();
      // Whole, cancelled, or beyond rendering (no synthesizer): nothing more to do for it either way.
      if (wanted_ == tune) wanted_.reset();
      jobs_changed_.notify_all();
      continue;
    }
    if (warm_asked_ && !warm_done_) {
      const std::string folder = warm_folder_;
      lock.unlock();
      scan(folder);
      lock.lock();
      warm_done_ = true;
      jobs_changed_.notify_all();
      continue;
    }
    if (!to_prerender_.empty()) {
      const std::string path = to_prerender_.front();
      to_prerender_.pop_front();
      lock.unlock();
      prerender(path);
      lock.lock();
      continue;
    }
    if (synth_up_ && warm_done_ && uncached_.empty()) {
      // Every tune there is plays from the cache now.
      lock.unlock();
      free_synth();
      malloc_trim(0);
      lock.lock();
      continue;
    }
    idle_ = true;
    jobs_changed_.notify_all();
    auto more = [this] { return quit_ || wanted_ || (warm_asked_ && !warm_done_) || new_latest_ || hungry_; };
    if (streaming_)
      jobs_changed_.wait_for(lock, kStreamLook, more);
    else
      jobs_changed_.wait(lock, more);
    new_latest_ = false;
    hungry_ = false;
    idle_ = false;
  }
}

MusicRenderer::Outcome MusicRenderer::render_whole(Tune& tune, bool gives_way) {
  if (!ensure_synth()) return Outcome::failed;
  {
    std::lock_guard lock(synth_mutex_);
    // A tune to play comes first, and may already be on the synthesizer, started by the player.
    if (on_id_ != tune.id) {
      if (gives_way && interrupt_) return Outcome::gave_way;
      if (tune.ready != 0 || !begin(tune)) return Outcome::failed;
    }
  }
  while (tune.ready < tune.frames) {
    // A tune playing from its file meanwhile is kept ahead of its player.
    serve_stream();
    {
      std::lock_guard lock(jobs_mutex_);
      if (quit_ || tune.cancelled) return Outcome::failed;
    }
    if (gives_way && interrupt_) return Outcome::gave_way;
    std::lock_guard lock(synth_mutex_);
    // The player took the synthesizer for its tune.
    if (on_id_ != tune.id) return gives_way ? Outcome::gave_way : Outcome::failed;
    render_to(tune, tune.ready + 4 * kChunk);
  }
  if (render_cache::write(spec_.cache_dir, tune.key, spec_.rate, tune.channels, tune.frames,
                          tune.samples.get()))
    rendered(tune);
  else
    say_if_folder(tune.key);
  return Outcome::done;
}

bool MusicRenderer::ensure_synth() {
  if (synth_up_) return true;
  if (synth_failed_) return false;
  // Made outside the lock: the audio thread never waits for a SoundFont to load.
  std::unique_ptr<Synth> made = make_synth(spec_);
  if (!made) {
    synth_failed_ = true;
    return false;
  }
  std::lock_guard lock(synth_mutex_);
  synth_ = std::move(made);
  synth_used_ = false;
  on_id_ = 0;
  synth_up_ = true;
  return true;
}

void MusicRenderer::free_synth() {
  std::lock_guard lock(synth_mutex_);
  synth_up_ = false;
  on_id_ = 0;
  if (player_ != nullptr) delete_fluid_player(player_);
  player_ = nullptr;
  synth_.reset();
}

bool MusicRenderer::begin(Tune& tune) {
  on_id_ = 0;
  if (player_ != nullptr) delete_fluid_player(player_);
  player_ = nullptr;
  // A reset leaves the chorus's and reverb's state and the last tune's tail, so a tune would sound a
  // little different after each other; every tune starts on a synthesizer as new as the first one.
  if (synth_used_) synth_ = renew_synth(std::move(synth_), spec_);
  synth_used_ = true;
  fluid_synth_system_reset(synth_->synth);
  player_ = new_fluid_player(synth_->synth);
  if (player_ == nullptr || fluid_player_add_mem(player_, tune.midi.data(), tune.midi.size()) != FLUID_OK ||
      fluid_player_play(player_) != FLUID_OK)
    return false;
  on_id_ = tune.id;
  return true;
}

void MusicRenderer::render_to(Tune& tune, std::size_t upto) {
  upto = std::min(upto, tune.frames);
  std::size_t at = tune.ready.load(std::memory_order_relaxed);
  while (at < upto) {
    const std::size_t n = std::min(tune.frames - at, kChunk - at % kChunk);
    std::int16_t* out = tune.samples.get() + at * tune.channels;
    // Channels past the first two stay silent, as the mixer's stream is before the hook writes it.
    if (tune.channels > 2) std::memset(out, 0, n * tune.channels * sizeof(std::int16_t));
    write_frames(synth_->synth, out, static_cast<int>(n), tune.channels);
    at += n;
    tune.ready.store(at, std::memory_order_release);
  }
}

}  // namespace tk
