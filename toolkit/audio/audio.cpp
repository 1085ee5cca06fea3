#include "toolkit/audio/audio.h"

#include <SDL.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/audio/alsa_quiet.h"
#include "toolkit/audio/render_cache.h"
#include "toolkit/media_length.h"
#include "toolkit/shown_text.h"
#include "toolkit/text_file.h"

namespace tk {

namespace {

constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf3",
};

// A halt of the music stream fades over this long: a step to silence clicks, and a shorter fade is not
// heard as one.
constexpr int kFadeMs = 8;

// The one AudioSystem open, for the event thread's look after a sound has ended.
AudioSystem* open_system = nullptr;

// The mixer calls these on its own thread, where no Mix_* call is allowed: they only wake the Qt loop, so
// that a blocked wait() runs again and reads the channel's new state, and the event thread pauses the
// device if nothing sounds any more.
void wake_event_loop() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app,
        [] {
          if (open_system != nullptr) open_system->pause_if_silent();
        },
        Qt::QueuedConnection);
}
void SDLCALL on_channel_finished(int) { wake_event_loop(); }
void SDLCALL on_music_finished() { wake_event_loop(); }

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool has_midi_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mid" || ext == ".midi";
}

// A Standard MIDI File, by its content as the mixer would tell it.
bool is_smf(const std::string& path) {
  char head[4] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::string(head, sizeof head) == "MThd";
}

// A RIFF WAVE file, by its content.
bool is_wave(const std::string& path) {
  char head[12] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::string(head, 4) == "RIFF" && std::string(head + 8, 4) == "WAVE";
}

}  // namespace

AudioSystem::AudioSystem() {
  // Without this SDL takes over SIGINT and SIGTERM, and the program no longer ends on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const std::string app = QCoreApplication::applicationName().toLocal8Bit().toStdString();
  std::string no_device;  // why the device asked for did not open
  ready_ = open_device(no_device);
  if (!no_device.empty()) {
    std::fprintf(stderr, "%s: no sound device (%s): playing without sound\n", app.c_str(), no_device.c_str());
  }
  if (!ready_) return;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &channels) != 0 && channels > 0 && freq > 0) {
    rate_ = freq;
    channels_ = channels;
  }
  // Sized once: the hook allocates nothing.
  const std::size_t fade_frames = static_cast<std::size_t>(std::max(1, rate_ * kFadeMs / 1000));
  tail_.assign(fade_frames * static_cast<std::size_t>(channels_), 0);
  tail_read_.assign(tail_.size(), 0);
  Mix_AllocateChannels(kChannels);
  open_system = this;
  Mix_ChannelFinished(on_channel_finished);
  Mix_HookMusicFinished(on_music_finished);
  // KOSTRAVE_SOUNDFONT names the one SoundFont to try instead (a test names a missing one to play without).
  std::vector<std::string> candidates(std::begin(kSoundFonts), std::end(kSoundFonts));
  if (const char* chosen = std::getenv("KOSTRAVE_SOUNDFONT")) candidates = {chosen};
  for (const std::string& candidate : candidates) {
    if (is_file(candidate) && Mix_SetSoundFonts(candidate.c_str()) != 0) {
      sound_font_ = candidate;
      break;
    }
  }
  // Without a sound device the music is silent anyway, and that has been said.
  if (sound_font_.empty() && no_device.empty()) {
    std::string looked;
    for (const std::string& candidate : candidates) looked += (looked.empty() ? "" : ", ") + candidate;
    std::fprintf(stderr, "%s: no SoundFont found (looked for %s): playing without music\n", app.c_str(),
                 shown_text(looked).c_str());
  }
}

AudioSystem::~AudioSystem() { close(); }

bool AudioSystem::open_device(std::string& no_device) {
  // SDL says why a device failed; ALSA's own lines on the terminal would only say it again, at length.
  const QuietAlsa quiet;
  auto try_open = [this] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl_up_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
      // SDL_mixer keeps its device's id to itself: it is the one open device playing.
      for (SDL_AudioDeviceID id = 2; id < 64 && device_ == 0; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_up_ = false;
    return false;
  };
  if (try_open()) return true;
  no_device = shown_text(SDL_GetError(), 200);
  if (no_device.empty()) no_device = "none found";
  // No sound card (ALSA finds none): the dummy driver consumes the sound in real time, so every stop wait
  // still lasts as long as its sound.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  return try_open();
}

void AudioSystem::close() {
  if (ready_) {
    halt_stream();
    // Stops a render mid-way and frees the synthesizer.
    renderer_.reset();
    tune_.reset();
    tune_of_ = nullptr;
    if (open_system == this) open_system = nullptr;
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    chunks_.clear();
    musics_.clear();
    Mix_CloseAudio();
    ready_ = false;
  }
  music_owner_ = nullptr;
  if (sdl_up_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_up_ = false;
  }
}

Mix_Chunk* AudioSystem::chunk(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
  if (!ready_ || !is_file(path)) return nullptr;
  // The mixer converts the whole sound as it loads it: a file outside what a sound may be never gets there.
  if (!wav_length_ms(path)) return nullptr;
  Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
  if (loaded == nullptr) return nullptr;
  return chunks_.emplace(path, loaded).first->second.get();
}

const AudioSystem::Music* AudioSystem::music(const std::string& path) {
  if (auto it = musics_.find(path); it != musics_.end()) return &it->second.music;
  if (!ready_ || !is_file(path)) return nullptr;
  // Any music file will do: the synthesizer is made beside it while the credit holds.
  if (!sound_font_.empty()) ensure_renderer(path);
  // Without a SoundFont the mixer falls back to a synthesizer that cannot play our tunes.
  if (has_midi_extension(path) && sound_font_.empty()) return nullptr;
  LoadedMusic entry;
  if (is_smf(path)) {
    // FluidSynth reports a tune as playing for 2 to 3 s after its last note, so its own events say when
    // it ends; a file whose events cannot be read is damaged and does not play.
    entry.music.length_ms = midi_length_ms(path);
    std::optional<std::string> bytes = read_file(path, kMaxMidiBytes);
    if (!entry.music.length_ms || !bytes || !renderer_ || !renderer_->usable()) return nullptr;
    entry.music.midi = std::move(*bytes);
    return &musics_.emplace(path, std::move(entry)).first->second.music;
  }
  // A jingle is a WAV file within the same bounds as an effect, also under a MIDI name. It is held
  // converted, as an effect is, so that our hook plays it and can fade it out when it is cut.
  if ((!has_midi_extension(path) || is_wave(path)) && !wav_length_ms(path)) return nullptr;
  if (is_wave(path)) {
    entry.owned_wav.reset(Mix_LoadWAV(path.c_str()));
    if (!entry.owned_wav) return nullptr;
    entry.music.wav = entry.owned_wav.get();
    return &musics_.emplace(path, std::move(entry)).first->second.music;
  }
  std::unique_ptr<Mix_Music, FreeMusic> loaded(Mix_LoadMUS(path.c_str()));
  if (!loaded) return nullptr;
  entry.music.music = loaded.get();
  if (Mix_GetMusicType(loaded.get()) == MUS_MID) {
    // MIDI in another wrapping goes through the mixer's own FluidSynth, ending by its events as well.
    entry.music.length_ms = midi_length_ms(path);
    if (sound_font_.empty() || !entry.music.length_ms) return nullptr;
  }
  entry.owned = std::move(loaded);
  return &musics_.emplace(path, std::move(entry)).first->second.music;
}

bool AudioSystem::ensure_renderer(const std::string& opened) {
  if (renderer_) return true;
  if (renderer_failed_ || !ready_ || sound_font_.empty()) return false;
  renderer_failed_ = true;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device was opened for 16-bit samples and may only have changed its rate or channel count.
  if (Mix_QuerySpec(&freq, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1) return false;
  RenderSpec spec;
  spec.rate = freq;
  spec.channels = channels;
  spec.sound_font = sound_font_;
  spec.cache_dir = render_cache::default_dir();
  spec.program = QCoreApplication::applicationName().toLocal8Bit().toStdString();
  renderer_ = std::make_unique<MusicRenderer>(std::move(spec));
  renderer_->warm_up(std::filesystem::path(opened).parent_path().string());
  renderer_failed_ = false;
  return true;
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

void AudioSystem::resume() {
  if (!paused_ || device_ == 0) return;
  SDL_PauseAudioDevice(device_, 0);
  paused_ = false;
}

void AudioSystem::pause_if_silent() {
  if (!ready_) return;
  // The hook goes once its fade has sounded; it wakes this thread then.
  if (hooked_) {
    if (!stream_idle()) return;
    halt_stream();
  }
  if (paused_ || device_ == 0) return;
  if (Mix_PlayingMusic() != 0 || Mix_Playing(-1) != 0) return;
  SDL_PauseAudioDevice(device_, 1);
  paused_ = true;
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
