#include "toolkit/audio/music_render.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "toolkit/audio/render_cache.h"
#include "toolkit/media_length.h"
#include "toolkit/text_file.h"

namespace tk {

namespace {

// Rendered past a tune's last event, for the end timer that halts it coming a little late.
constexpr long long kTailMs = 1000;
// Frames rendered at one write, as the mixer's music hook asked for them in live play: one device period,
// from the tune's start. FluidSynth's output depends a little on how its writes are cut (notes that start
// inside a write at 44.1 kHz come out a step apart), so the render cuts them as live play did.
constexpr std::size_t kChunk = 1024;

std::atomic<std::uint64_t> next_tune_id{1};

// FluidSynth loads a SoundFont's samples on OpenMP threads, which spin far longer than the load takes;
// one thread loads it sooner. Set for the calling thread only, found at run time so nothing links it.
void one_openmp_thread() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

}  // namespace

Synth::~Synth() {
  if (synth != nullptr) delete_fluid_synth(synth);
  if (settings != nullptr) delete_fluid_settings(settings);
}

namespace {

std::unique_ptr<Synth> bare_synth(const RenderSpec& spec) {
  auto s = std::make_unique<Synth>();
  s->settings = new_fluid_settings();
  if (s->settings == nullptr) return nullptr;
  fluid_settings_setnum(s->settings, "synth.sample-rate", spec.rate);
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  s->synth = new_fluid_synth(s->settings);
  if (s->synth == nullptr) return nullptr;
  return s;
}

// Taking the SoundFont from a synthesizer leaves its channels without presets, which it says at length.
void quiet_log(int level, const char* message, void*) {
  if (std::strncmp(message, "No preset found", 15) != 0) fluid_default_log_function(level, message, nullptr);
}

}  // namespace

std::unique_ptr<Synth> make_synth(const RenderSpec& spec) {
  one_openmp_thread();
  std::unique_ptr<Synth> s = bare_synth(spec);
  if (!s || fluid_synth_sfload(s->synth, spec.sound_font.c_str(), 1) == FLUID_FAILED) return nullptr;
  // The gain SDL_mixer gives its FluidSynth at full music volume.
  fluid_synth_set_gain(s->synth, 1.2f);
  return s;
}

std::unique_ptr<Synth> renew_synth(std::unique_ptr<Synth> used, const RenderSpec& spec) {
  std::unique_ptr<Synth> s = bare_synth(spec);
  fluid_sfont_t* font = fluid_synth_get_sfont(used->synth, 0);
  if (!s || font == nullptr) return used;
  static const bool quiet = (fluid_set_log_function(FLUID_WARN, quiet_log, nullptr), true);
  (void)quiet;
  fluid_synth_remove_sfont(used->synth, font);
  used.reset();
  fluid_synth_add_sfont(s->synth, font);
  fluid_synth_set_gain(s->synth, 1.2f);
  return s;
}

void write_frames(fluid_synth_t* synth, std::int16_t* out, int frames, int channels) {
  const int right = channels >= 2 ? 1 : 0;
  fluid_synth_write_s16(synth, frames, out, 0, channels, out, right, channels);
}

MusicRenderer::MusicRenderer(RenderSpec spec) : spec_(std::move(spec)) {
  font_id_ = render_cache::font_identity(spec_.sound_font);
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
  tune->key = render_cache::tune_key(midi, font_id_, spec_.rate, spec_.channels, tune->frames);
  tune->midi = std::move(midi);
  tune->id = next_tune_id++;
  return tune;
}

std::shared_ptr<Tune> MusicRenderer::start(std::string midi, long long length_ms) {
  std::shared_ptr<Tune> tune = make_tune(std::move(midi), length_ms);
  {
    std::lock_guard lock(jobs_mutex_);
    latest_ = tune;
    if (auto it = on_disk_.find(tune->key); it != on_disk_.end()) {
      use_mapping(*tune, it->second);
      if (wanted_) wanted_->cancelled = true;
      wanted_.reset();
      new_latest_ = true;  // for the worker to keep its mapping small
      jobs_changed_.notify_all();
      return tune;
    }
    if (wanted_) wanted_->cancelled = true;
    wanted_ = tune;
    interrupt_ = true;
    idle_ = false;
  }
  jobs_changed_.notify_all();
  return tune;
}

bool MusicRenderer::fill(Tune& tune, std::size_t upto) {
  upto = std::min(upto, tune.frames);
  if (tune.ready.load(std::memory_order_acquire) >= upto) return true;
  if (!synth_up_ || tune.mapped != nullptr) return false;
  std::lock_guard lock(synth_mutex_);
  if (synth_ && on_id_ != tune.id && tune.ready == 0 && !tune.cancelled) begin(tune);
  if (on_id_ == tune.id) render_to(tune, upto);
  return tune.ready.load(std::memory_order_acquire) >= upto;
}

void MusicRenderer::wait_done(const Tune& tune) {
  std::unique_lock lock(jobs_mutex_);
  jobs_changed_.wait(
      lock, [&] { return quit_ || tune.cancelled || tune.ready == tune.frames || wanted_.get() != &tune; });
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
    if (wanted_) {
      std::shared_ptr<Tune> tune = wanted_;
      interrupt_ = false;
      lock.unlock();
      render_wanted(*tune);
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
    auto more = [this] { return quit_ || wanted_ || (warm_asked_ && !warm_done_) || new_latest_; };
    if (std::shared_ptr<Tune> playing = latest_.lock(); playing && playing->mapped != nullptr) {
      lock.unlock();
      keep_near_play_position(*playing);
      playing.reset();
      lock.lock();
      jobs_changed_.wait_for(lock, std::chrono::seconds(1), more);
    } else {
      jobs_changed_.wait(lock, more);
    }
    new_latest_ = false;
    idle_ = false;
  }
}

bool MusicRenderer::render_wanted(Tune& tune) {
  if (tune.ready == 0 && on_id_ != tune.id) {
    if (auto cached = render_cache::map(spec_.cache_dir, tune.key, spec_.rate, tune.channels, tune.frames)) {
      std::lock_guard lock(synth_mutex_);
      // Unless the player has begun rendering it meanwhile.
      if (on_id_ != tune.id) {
        use_mapping(tune, std::move(cached));
        return true;
      }
    }
  }
  if (!ensure_synth()) return false;
  {
    std::lock_guard lock(synth_mutex_);
    if (on_id_ != tune.id && (tune.ready != 0 || !begin(tune))) return false;
  }
  while (!tune.cancelled && tune.ready < tune.frames) {
    {
      std::lock_guard lock(jobs_mutex_);
      if (quit_) return false;
    }
    std::lock_guard lock(synth_mutex_);
    if (on_id_ != tune.id) return false;
    render_to(tune, tune.ready + 4 * kChunk);
  }
  if (tune.ready < tune.frames) return false;
  if (render_cache::write(spec_.cache_dir, tune.key, spec_.rate, tune.channels, tune.frames,
                          tune.samples.get()))
    rendered(tune);
  return true;
}

void MusicRenderer::use_mapping(Tune& tune, std::shared_ptr<const render_cache::Mapping> map) {
  tune.mapped.store(map->samples, std::memory_order_release);
  tune.map = std::move(map);
  tune.samples.reset();
  tune.ready.store(tune.frames, std::memory_order_release);
}

void MusicRenderer::keep_near_play_position(Tune& tune) {
  if (tune.mapped == nullptr) return;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t second = static_cast<std::size_t>(tune.channels) * 2 * 48000;
  const std::size_t bytes = tune.map->bytes;
  const std::size_t head =
      reinterpret_cast<const char*>(tune.mapped.load()) - static_cast<const char*>(tune.map->base);
  const std::size_t at = head + tune.played.load(std::memory_order_relaxed) * tune.channels * 2;
  // One second behind the player and two ahead stay mapped.
  const std::size_t keep_from = (at > second ? at - second : 0) / page * page;
  const std::size_t keep_to = std::min(bytes, (at + 2 * second + page - 1) / page * page);
  char* base = static_cast<char*>(tune.map->base);
  if (keep_from > 0) madvise(base, keep_from, MADV_DONTNEED);
  if (keep_to < bytes) madvise(base + keep_to, bytes - keep_to, MADV_DONTNEED);
  const std::size_t ahead = at / page * page;
  if (ahead < keep_to) madvise(base + ahead, keep_to - ahead, MADV_WILLNEED);
}

void MusicRenderer::rendered(const Tune& tune) {
  // Checked again as it lies on disk, for the next time the tune plays.
  auto map = render_cache::map(spec_.cache_dir, tune.key, spec_.rate, tune.channels, tune.frames);
  std::lock_guard lock(jobs_mutex_);
  uncached_.erase(tune.key);
  if (map) on_disk_[tune.key] = std::move(map);
}

void MusicRenderer::scan(const std::string& folder) {
  malloc_trim(0);  // what start-up left behind
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((ext == ".mid" || ext == ".midi") && entry.is_regular_file(ec)) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> missing;
  std::set<std::uint64_t> keys;
  std::map<std::uint64_t, std::shared_ptr<const render_cache::Mapping>> maps;
  for (const std::string& path : paths) {
    const std::optional<long long> length = midi_length_ms(path);
    const std::optional<std::string> midi = read_file(path, kMaxMidiBytes);
    if (!length || !midi) continue;
    // Only its key and length: the tune's samples are made when it is rendered.
    const std::size_t frames = frames_for(*length);
    const std::uint64_t key = render_cache::tune_key(*midi, font_id_, spec_.rate, spec_.channels, frames);
    if (auto map = render_cache::map(spec_.cache_dir, key, spec_.rate, spec_.channels, frames)) {
      maps[key] = std::move(map);
      continue;
    }
    keys.insert(key);
    missing.push_back(path);
  }
  {
    std::lock_guard lock(jobs_mutex_);
    uncached_ = keys;
    on_disk_.merge(maps);
    // Without a cache to keep them, renders of tunes nobody asked for would be thrown away.
    if (!spec_.cache_dir.empty()) to_prerender_.assign(missing.begin(), missing.end());
  }
  if (!missing.empty()) ensure_synth();
}

void MusicRenderer::prerender(const std::string& path) {
  const std::optional<long long> length = midi_length_ms(path);
  std::optional<std::string> midi = read_file(path, kMaxMidiBytes);
  if (!length || !midi) return;
  std::shared_ptr<Tune> tune = make_tune(std::move(*midi), *length);
  if (render_cache::present(spec_.cache_dir, tune->key, spec_.rate, tune->channels, tune->frames)) {
    rendered(*tune);
    return;
  }
  if (!ensure_synth()) return;
  {
    std::lock_guard lock(synth_mutex_);
    // A tune asked for meanwhile may already be on the synthesizer, started by the player.
    if (interrupt_) {
      std::lock_guard jobs(jobs_mutex_);
      if (!quit_) to_prerender_.push_front(path);
      return;
    }
    if (!begin(*tune)) return;
  }
  while (tune->ready < tune->frames) {
    if (interrupt_) {
      // A tune to play comes first; this one starts again afterwards.
      std::lock_guard lock(jobs_mutex_);
      if (!quit_) to_prerender_.push_front(path);
      return;
    }
    std::lock_guard lock(synth_mutex_);
    if (on_id_ != tune->id) {
      // The player took the synthesizer for its tune: this one starts again afterwards.
      std::lock_guard jobs(jobs_mutex_);
      if (!quit_) to_prerender_.push_front(path);
      return;
    }
    render_to(*tune, tune->ready + 4 * kChunk);
  }
  if (render_cache::write(spec_.cache_dir, tune->key, spec_.rate, tune->channels, tune->frames,
                          tune->samples.get()))
    rendered(*tune);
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
