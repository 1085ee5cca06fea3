// The music stream as our hook plays it: a tune's render or a jingle's samples, and the fade of what was
// stopped, mixed under whatever plays next.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "toolkit/audio/audio.h"

namespace tk {

namespace {

// A halt of the music stream fades over this long: a step to silence clicks, and a shorter fade is not
// heard as one.
constexpr int kFadeMs = 8;

}  // namespace

void AudioSystem::size_fade() {
  // Sized once: the hook allocates nothing.
  const std::size_t fade_frames = static_cast<std::size_t>(std::max(1, rate_ * kFadeMs / 1000));
  tail_.assign(fade_frames * static_cast<std::size_t>(channels_), 0);
  tail_read_.assign(tail_.size(), 0);
}

bool AudioSystem::play_midi(const Music& tune) {
  stop_stream();
  Mix_HaltMusic();
  if (!renderer_ || tune.midi.empty() || !tune.length_ms) return false;
  // A tune played again plays from the render it already has.
  if (!tune_ || tune_of_ != &tune || tune_->cancelled) {
    tune_ = renderer_->start(tune.midi, *tune.length_ms);
    tune_of_ = &tune;
  }
  Voice voice;
  voice.tune = tune_;
  start_voice(std::move(voice));
  return true;
}

bool AudioSystem::play_wav(const Music& jingle, long from_ms) {
  stop_stream();
  Mix_HaltMusic();
  if (jingle.wav == nullptr) return false;
  const std::size_t frames = jingle.wav->alen / (2 * static_cast<std::size_t>(channels_));
  Voice voice;
  voice.wav = jingle.wav;
  voice.position = std::min(
      frames, static_cast<std::size_t>(std::max(0L, from_ms)) * static_cast<std::size_t>(rate_) / 1000);
  jingle_playing_.store(true, std::memory_order_release);
  start_voice(std::move(voice));
  return true;
}

void AudioSystem::start_voice(Voice voice) {
  resume();
  Voice before;  // empty after a stop; let go of here in any case
  {
    std::lock_guard lock(stream_mutex_);
    before = std::exchange(voice_, std::move(voice));
    idle_told_ = false;
  }
  if (!hooked_) {
    Mix_HookMusic(mix_stream, this);
    hooked_ = true;
  }
}

void AudioSystem::stop_stream() {
  if (!hooked_) return;
  Voice dropped;  // let go of here, on the event thread, never on the audio thread
  {
    std::lock_guard lock(stream_mutex_);
    jingle_playing_.store(false, std::memory_order_release);
    if (voice_.on() && voice_.given) {
      // The fade reads on from where the device is in it; an earlier stopped voice has given its tail by
      // now, since the voice after it has sounded.
      dropped = std::exchange(stopping_, std::move(voice_));
      tail_wanted_ = true;
    } else {
      dropped = std::move(voice_);
    }
    voice_ = Voice{};
  }
}

void AudioSystem::halt_stream() {
  jingle_playing_.store(false, std::memory_order_release);
  if (!hooked_) return;
  // Returns once the mixer's thread is outside the hook; its music stream is the mixer's own again.
  Mix_HookMusic(nullptr, nullptr);
  hooked_ = false;
  voice_ = Voice{};
  stopping_ = Voice{};
  tail_wanted_ = false;
  tail_left_ = 0;
}

bool AudioSystem::stream_idle() {
  std::lock_guard lock(stream_mutex_);
  return !voice_.on() && !tail_wanted_ && tail_left_ == 0;
}

void SDLCALL AudioSystem::mix_stream(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<AudioSystem*>(self);
  std::lock_guard lock(audio->stream_mutex_);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t frames = static_cast<std::size_t>(len) / (2 * static_cast<std::size_t>(audio->channels_));
  // The stopped voice's fade is read before the next voice: a tune played again reads on a few ms past
  // where it stopped, then from its start.
  if (audio->tail_wanted_) audio->take_tail();
  audio->play_voice(audio->voice_, out, frames);
  audio->mix_tail(out, frames);
  if (audio->voice_.wav != nullptr &&
      audio->voice_.position * 2 * static_cast<std::size_t>(audio->channels_) >= audio->voice_.wav->alen) {
    audio->voice_.wav = nullptr;
    audio->jingle_playing_.store(false, std::memory_order_release);
  }
  if (!audio->voice_.on() && audio->tail_left_ == 0 && !audio->idle_told_) {
    audio->idle_told_ = true;
    wake_event_loop();
  }
}

std::size_t AudioSystem::play_voice(Voice& voice, std::int16_t* out, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  voice.given = true;
  if (voice.tune) return render_midi(*voice.tune, voice.position, out, frames);
  std::size_t got = 0;
  if (voice.wav != nullptr) {
    const std::size_t length = voice.wav->alen / (2 * channels);
    got = std::min(frames, length - std::min(voice.position, length));
    std::memcpy(out, voice.wav->abuf + voice.position * 2 * channels, got * 2 * channels);
    voice.position += got;
  }
  std::memset(out + got * channels, 0, (frames - got) * 2 * channels);
  return got;
}

std::size_t AudioSystem::render_midi(Tune& tune, std::size_t& position, std::int16_t* out,
                                     std::size_t frames) {
  // Behind the worker as a rule; if not, this thread renders the frames on the same synthesizer, or, for
  // a tune read from its file, the tune waits where it is. Before the synthesizer is there the tune waits
  // at its start.
  const std::size_t got = renderer_->take(tune, position, frames, out);
  std::memset(out + got * tune.channels, 0, (frames - got) * tune.channels * sizeof(std::int16_t));
  position += got;
  return got;
}

// Reads the next few ms of the stopped voice and lays them, ramped down to zero on a raised cosine, over
// what is left of an earlier fade. A voice with less left fades over what it has.
void AudioSystem::take_tail() {
  tail_wanted_ = false;
  const auto channels = static_cast<std::size_t>(channels_);
  const std::size_t length = tail_.size() / channels;
  const std::size_t got = play_voice(stopping_, tail_read_.data(), length);
  std::move(tail_.begin() + static_cast<std::ptrdiff_t>(tail_at_ * channels),
            tail_.begin() + static_cast<std::ptrdiff_t>((tail_at_ + tail_left_) * channels), tail_.begin());
  std::fill(tail_.begin() + static_cast<std::ptrdiff_t>(tail_left_ * channels), tail_.end(), 0);
  for (std::size_t f = 0; f < got; ++f) {
    const double gain =
        0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(f + 1) / static_cast<double>(got)));
    for (std::size_t c = 0; c < channels; ++c)
      tail_[f * channels + c] += static_cast<int>(std::lround(tail_read_[f * channels + c] * gain));
  }
  tail_at_ = 0;
  tail_left_ = std::max(tail_left_, got);
}

void AudioSystem::mix_tail(std::int16_t* out, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  const std::size_t n = std::min(frames, tail_left_) * channels;
  const int* tail = tail_.data() + tail_at_ * channels;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(out[i] + tail[i], -32768, 32767));
  tail_at_ += n / channels;
  tail_left_ -= n / channels;
}

}  // namespace tk
