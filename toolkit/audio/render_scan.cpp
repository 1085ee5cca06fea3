// The renderer's side of the cache: the look at it when the credit opens, a cached tune read ahead of its
// player (and rendered again when its file fails), the first run's renders of every tune into it, and
// keeping it bounded.
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/audio/music_render.h"
#include "toolkit/audio/render_cache.h"
#include "toolkit/media_length.h"
#include "toolkit/shown_text.h"
#include "toolkit/text_file.h"

namespace tk {

void MusicRenderer::scan(const std::string& folder) {
  malloc_trim(0);  // what start-up left behind
  render_cache::remove_dead_strays(spec_.cache_dir);
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((ext == ".mid" || ext == ".midi") && entry.is_regular_file(ec)) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> missing;
  std::set<std::uint64_t> keys, present;
  std::uint64_t set_bytes = 0;
  for (const std::string& path : paths) {
    const std::optional<long long> length = midi_length_ms(path);
    const std::optional<std::string> midi = read_file(path, kMaxMidiBytes);
    if (!length || !midi) continue;
    // Only its key and length: the tune's samples are made when it is rendered.
    const std::size_t frames = frames_for(*length);
    const std::uint64_t key =
        render_cache::tune_key(*midi, font_id_, synth_version_, spec_.rate, spec_.channels, frames);
    set_bytes += render_cache::file_bytes(spec_.channels, frames);
    // Only its header and table are read: each block is checked as it is played.
    if (render_cache::present(spec_.cache_dir, key, spec_.rate, spec_.channels, frames)) {
      // In use by this installation, so the last to go when the cache is trimmed.
      render_cache::mark_used(spec_.cache_dir, key);
      present.insert(key);
      continue;
    }
    say_if_folder(key);
    keys.insert(key);
    missing.push_back(path);
  }
  {
    std::lock_guard lock(jobs_mutex_);
    uncached_ = keys;
    on_disk_.merge(present);
    budget_ = 2 * set_bytes;
    // Without a cache to keep them, renders of tunes nobody asked for would be thrown away.
    if (!spec_.cache_dir.empty()) to_prerender_.assign(missing.begin(), missing.end());
  }
  if (!missing.empty()) ensure_synth();
}

bool MusicRenderer::stream_due() {
  return streaming_ && !streaming_->cancelled &&
         (!streaming_->stream->is_open() || streaming_->stream->due(streaming_->played));
}

void MusicRenderer::serve_stream() {
  std::shared_ptr<Tune> tune;
  {
    std::lock_guard lock(jobs_mutex_);
    if (!stream_due()) return;
    tune = streaming_;
  }
  TuneStream& stream = *tune->stream;
  if (!stream.is_open()) {
    auto reader =
        render_cache::Reader::open(spec_.cache_dir, tune->key, spec_.rate, tune->channels, tune->frames);
    if (!reader) return read_again(tune);
    render_cache::mark_used(spec_.cache_dir, tune->key);
    stream.open(std::move(reader));
  }
  if (!stream.top_up(tune->played)) read_again(tune);
}

void MusicRenderer::read_again(const std::shared_ptr<Tune>& tune) {
  say_if_folder(tune->key);
  // Made before the player may look at it: it waits for the worker's render from here on. A tune the
  // player began rendering itself keeps its buffer, and the frames it holds.
  if (!tune->samples) tune->samples.reset(new std::int16_t[tune->frames * tune->channels]);
  tune->worker_only = true;
  tune->stream->fail();
  tune->streamed.store(false, std::memory_order_release);
  {
    std::lock_guard lock(jobs_mutex_);
    on_disk_.erase(tune->key);
    uncached_.insert(tune->key);
    if (streaming_ == tune) streaming_.reset();
    if (!tune->cancelled && latest_.lock() == tune) {
      wanted_ = tune;
      interrupt_ = true;
    } else {
      tune->cancelled = true;  // played again, it starts afresh
    }
  }
  jobs_changed_.notify_all();
}

void MusicRenderer::render_wanted(const std::shared_ptr<Tune>& tune) {
  if (!tune->worker_only && tune->ready == 0 && on_id_ != tune->id) {
    // Written to the cache since the scan, perhaps by another copy of the game.
    if (auto reader = render_cache::Reader::open(spec_.cache_dir, tune->key, spec_.rate, tune->channels,
                                                 tune->frames)) {
      std::lock_guard lock(synth_mutex_);
      // Unless the player has begun rendering it meanwhile.
      if (on_id_ != tune->id) {
        tune->stream = std::make_unique<TuneStream>(tune->channels, tune->frames);
        tune->stream->open(std::move(reader));
        tune->streamed.store(true, std::memory_order_release);
        std::lock_guard jobs(jobs_mutex_);
        on_disk_.insert(tune->key);
        if (latest_.lock() == tune) streaming_ = tune;
        return;
      }
    }
  }
  render_whole(*tune, false);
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
  if (render_whole(*tune, true) == Outcome::gave_way) {
    // A tune to play came first; this one starts again afterwards.
    std::lock_guard lock(jobs_mutex_);
    if (!quit_) to_prerender_.push_front(path);
  }
}

void MusicRenderer::rendered(const Tune& tune) {
  std::uint64_t budget = 0;
  {
    std::lock_guard lock(jobs_mutex_);
    uncached_.erase(tune.key);
    on_disk_.insert(tune.key);
    budget = budget_;
  }
  // Renders of old SoundFonts, tunes and other copies of the game go, the least recently used first; the
  // folder's own renders were all marked used at the scan.
  if (budget != 0) render_cache::trim(spec_.cache_dir, budget, tune.key);
}

void MusicRenderer::say_if_folder(std::uint64_t key) {
  if (said_folder_ || !render_cache::folder_in_place(spec_.cache_dir, key)) return;
  said_folder_ = true;
  const std::string prefix = spec_.program.empty() ? "" : spec_.program + ": ";
  std::fprintf(
      stderr, "%sa folder stands where a music render belongs (%s): the tune is rendered again on each run\n",
      prefix.c_str(), shown_text(render_cache::file_for(spec_.cache_dir, key)).c_str());
}

}  // namespace tk
