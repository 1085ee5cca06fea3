// MIDI tunes rendered once to PCM on a worker thread, so that the audio thread only copies samples.
// One synthesizer, made with the settings live play always had; the audio thread renders on it itself
// when the worker has not got far enough, so what is heard is the same stream either way. Finished
// renders go to a disk cache (see render_cache.h); once every tune beside the first one opened is there,
// the synthesizer and its SoundFont are freed.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/audio/render_cache.h"

namespace tk {

// The device format a tune is rendered for: 16-bit samples, interleaved.
struct RenderSpec {
  int rate = 44100;
  int channels = 2;
  std::string sound_font;
  std::string cache_dir;  // empty: no disk cache
};

// The synthesizer exactly as live play makes it: the device's rate, FluidSynth's defaults for reverb,
// chorus, interpolation and polyphony, and the gain SDL_mixer gives its own FluidSynth at full volume.
// One core: its OpenMP threads would only spin while the SoundFont loads. nullptr if it cannot be made.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Synth();
};
std::unique_ptr<Synth> make_synth(const RenderSpec& spec);
// A new synthesizer in place of a used one, taking its SoundFont over instead of loading it again (1 ms
// against 50): it renders exactly as one just made.
std::unique_ptr<Synth> renew_synth(std::unique_ptr<Synth> used, const RenderSpec& spec);
// Writes frames of the synthesizer's output as the mixer's music hook does: left and right into the first
// two channels of each frame, a mono device getting the right one.
void write_frames(fluid_synth_t* synth, std::int16_t* out, int frames, int channels);

// The PCM of one tune, sized for its whole length once; frames [0, ready) are final.
struct Tune {
  Tune() = default;
  Tune(const Tune&) = delete;
  Tune& operator=(const Tune&) = delete;

  std::string midi;        // the file's bytes
  std::size_t frames = 0;  // rendered length: its last event plus room for the end timer's lateness
  int channels = 2;
  // Rendered into memory of its own, allocated, not cleared: the pages are touched only as they are
  // rendered, off the event thread.
  std::unique_ptr<std::int16_t[]> samples;
  // Or the cache file's mapping: the samples stay in the system's file cache, and only the part about
  // the play position is mapped in at a time.
  std::atomic<const std::int16_t*> mapped{nullptr};  // set before ready, seen by the audio thread
  std::shared_ptr<const render_cache::Mapping> map;
  // Read only after ready.
  const std::int16_t* data() const {
    const std::int16_t* m = mapped.load(std::memory_order_acquire);
    return m != nullptr ? m : samples.get();
  }
  std::atomic<std::size_t> played{0};  // the player's position, for the mapping
  std::atomic<std::size_t> ready{0};
  std::uint64_t key = 0;  // in the cache
  std::uint64_t id = 0;   // this request, among all
  std::atomic<bool> cancelled{false};
};

class MusicRenderer {
 public:
  explicit MusicRenderer(RenderSpec spec);
  ~MusicRenderer();  // stops the worker mid-render and frees the synthesizer
  MusicRenderer(const MusicRenderer&) = delete;
  MusicRenderer& operator=(const MusicRenderer&) = delete;

  const RenderSpec& spec() const { return spec_; }

  // Makes the synthesizer on the worker unless every tune in folder is already cached, and renders those
  // that are not into the cache; returns at once. Only the first call counts.
  void warm_up(const std::string& folder);
  // Whether tunes can play: waits for warm_up's look at the cache and synthesizer; false when the
  // synthesizer cannot be made.
  bool usable();
  // A tune to play from its start, rendered from its bytes (or read from the cache) ahead of the player.
  std::shared_ptr<Tune> start(std::string midi, long long length_ms);
  // Makes frames [0, upto) of tune final: on the calling thread if the worker is behind (starting the tune
  // on the synthesizer if the worker has not yet). False if they are not there yet (the synthesizer is
  // still being made, or the tune's cache file read).
  bool fill(Tune& tune, std::size_t upto);
  // Blocks until tune is wholly rendered or cancelled (tests and the measuring program).
  void wait_done(const Tune& tune);
  // Whether the synthesizer and its SoundFont are loaded now.
  bool synth_loaded() const { return synth_up_.load(); }
  // Blocks until the worker has nothing left to do.
  void wait_idle();
  // Of a tune played from its cache file, lets the system have back the pages away from its play position
  // (the worker does it every second) and reads ahead of it.
  static void keep_near_play_position(Tune& tune);

 private:
  // The worker's side.
  void run();
  bool render_wanted(Tune& tune);
  void scan(const std::string& folder);
  void prerender(const std::string& path);
  bool ensure_synth();
  void free_synth();
  // Under synth_mutex_.
  bool begin(Tune& tune);  // the synthesizer from its reset state, playing tune from its start
  void render_to(Tune& tune, std::size_t upto);
  std::size_t frames_for(long long length_ms) const;  // a tune's rendered length
  std::shared_ptr<Tune> make_tune(std::string midi, long long length_ms) const;
  void rendered(const Tune& tune);
  static void use_mapping(Tune& tune, std::shared_ptr<const render_cache::Mapping> map);

  RenderSpec spec_;
  std::uint64_t font_id_ = 0;

  std::mutex synth_mutex_;  // the synthesizer, its player and which tune it is on
  std::unique_ptr<Synth> synth_;
  fluid_player_t* player_ = nullptr;
  std::atomic<std::uint64_t> on_id_{0};  // the tune the synthesizer is positioned in (set under synth_mutex_)
  bool synth_used_ = false;
  std::atomic<bool> synth_up_{false};
  std::atomic<bool> synth_failed_{false};
  std::atomic<bool> interrupt_{false};  // a tune is wanted: a render for the cache gives way

  std::mutex jobs_mutex_;  // everything below
  std::condition_variable jobs_changed_;
  std::shared_ptr<Tune> wanted_;  // the tune playing, until it is whole
  std::weak_ptr<Tune> latest_;    // the last tune asked for
  bool new_latest_ = false;
  std::string warm_folder_;
  bool warm_asked_ = false, warm_done_ = false;
  std::set<std::uint64_t> uncached_;  // tunes of the folder not yet on disk
  // Renders on disk, checked once and mapped, by key: a tune among them plays at once, from the file.
  std::map<std::uint64_t, std::shared_ptr<const render_cache::Mapping>> on_disk_;
  std::deque<std::string> to_prerender_;
  bool idle_ = false;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace tk
