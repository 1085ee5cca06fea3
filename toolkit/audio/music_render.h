// MIDI tunes rendered once to PCM on a worker thread, so that the audio thread only copies samples.
// One synthesizer (synth.h); the audio thread renders on it itself when the worker has not got far
// enough, so what is heard is the same stream either way. Finished renders go to a disk cache (see
// render_cache.h), from which a later run plays them through a TuneStream; once every tune beside the
// first one opened is there, the synthesizer and its SoundFont are freed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "toolkit/audio/synth.h"
#include "toolkit/audio/tune_stream.h"

namespace tk {

// The PCM of one tune: rendered into memory in this run, or read from its cache file.
struct Tune {
  Tune() = default;
  Tune(const Tune&) = delete;
  Tune& operator=(const Tune&) = delete;

  std::string midi;        // the file's bytes
  std::size_t frames = 0;  // rendered length: its last event plus room for the end timer's lateness
  int channels = 2;
  // Rendered into memory of its own, sized for the whole tune, allocated, not cleared: the pages are
  // touched only as they are rendered, off the event thread. Frames [0, ready) are final.
  std::unique_ptr<std::int16_t[]> samples;
  const std::int16_t* data() const { return samples.get(); }
  std::atomic<std::size_t> ready{0};
  // Or read from its cache file, a few seconds ahead of the player; stream is set before streamed.
  std::unique_ptr<TuneStream> stream;
  std::atomic<bool> streamed{false};
  // Rendered again because its file failed a read: the worker renders it, the player waits.
  std::atomic<bool> worker_only{false};
  std::atomic<std::size_t> played{0};  // the player's position, for the stream
  std::uint64_t key = 0;               // in the cache
  std::uint64_t id = 0;                // this request, among all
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
  // Whether tunes can play: waits for warm_up's look at the cache and synthesizer, which opens no file
  // that could block and reads only the renders' headers; false when the synthesizer cannot be made.
  bool usable();
  // A tune to play from its start, rendered from its bytes (or read from the cache) ahead of the player.
  std::shared_ptr<Tune> start(std::string midi, long long length_ms);
  // What the music hook plays: copies frames from at on, as far as they are there, into out; how many
  // it copied. Never waits on the disk; renders on the calling thread when the worker is behind (see fill).
  std::size_t take(Tune& tune, std::size_t at, std::size_t frames, std::int16_t* out);
  // Makes frames [0, upto) of a tune rendered in this run final: on the calling thread if the worker is
  // behind (starting the tune on the synthesizer if the worker has not yet). False if they are not there
  // yet (the synthesizer is still being made, or the tune is read from the cache).
  bool fill(Tune& tune, std::size_t upto);
  // Blocks until tune is wholly rendered or cancelled, or plays from its file (tests, measuring program).
  void wait_done(const Tune& tune);
  // Blocks until take can give frame at of tune, or never will (tests).
  void wait_playable(Tune& tune, std::size_t at);
  // Whether the synthesizer and its SoundFont are loaded now.
  bool synth_loaded() const { return synth_up_.load(); }
  // Blocks until the worker has nothing left to do.
  void wait_idle();

 private:
  enum class Outcome { done, gave_way, failed };
  // The worker's side.
  void run();
  void render_wanted(const std::shared_ptr<Tune>& tune);
  Outcome render_whole(Tune& tune, bool gives_way);  // one loop for the tune playing and the prerender
  bool stream_due();                                 // under jobs_mutex_
  void serve_stream();
  void read_again(const std::shared_ptr<Tune>& tune);  // its file failed: render it instead
  void scan(const std::string& folder);
  void prerender(const std::string& path);
  void rendered(const Tune& tune);
  void say_if_folder(std::uint64_t key);
  bool ensure_synth();
  void free_synth();
  // Under synth_mutex_.
  bool begin(Tune& tune);  // the synthesizer from its reset state, playing tune from its start
  void render_to(Tune& tune, std::size_t upto);
  std::size_t frames_for(long long length_ms) const;  // a tune's rendered length
  std::shared_ptr<Tune> make_tune(std::string midi, long long length_ms) const;

  RenderSpec spec_;
  std::uint64_t font_id_ = 0, synth_version_ = 0;
  bool said_folder_ = false;  // the worker's

  std::mutex synth_mutex_;  // the synthesizer, its player and which tune it is on
  std::unique_ptr<Synth> synth_;
  fluid_player_t* player_ = nullptr;
  std::atomic<std::uint64_t> on_id_{0};  // the tune the synthesizer is positioned in (set under synth_mutex_)
  bool synth_used_ = false;
  std::atomic<bool> synth_up_{false};
  std::atomic<bool> synth_failed_{false};
  std::atomic<bool> interrupt_{false};  // a tune is wanted: a render for the cache gives way
  std::atomic<bool> hungry_{false};     // the player found the stream behind

  std::mutex jobs_mutex_;  // everything below
  std::condition_variable jobs_changed_;
  std::shared_ptr<Tune> wanted_;     // the tune playing, until it is whole
  std::shared_ptr<Tune> streaming_;  // the last tune asked for, when it plays from its file
  std::weak_ptr<Tune> latest_;       // the last tune asked for
  bool new_latest_ = false;
  std::string warm_folder_;
  bool warm_asked_ = false, warm_done_ = false;
  std::set<std::uint64_t> uncached_;  // tunes of the folder not yet on disk
  std::set<std::uint64_t> on_disk_;   // renders on disk, their headers checked: such a tune plays at once
  std::uint64_t budget_ = 0;          // bytes the cache may hold: twice the folder's renders; 0: unknown
  std::deque<std::string> to_prerender_;
  bool idle_ = false;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace tk
