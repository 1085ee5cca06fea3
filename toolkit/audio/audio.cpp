#include "toolkit/audio/audio.h"

#include <SDL.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The one AudioSystem open, for the event thread's look after a sound has ended.
AudioSystem* open_system = nullptr;

}  // namespace

// Called on the mixer's thread, where no Mix_* call is allowed: the pause is left to the event thread.
void wake_event_loop() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app,
        [] {
          if (open_system != nullptr) open_system->pause_if_silent();
        },
        Qt::QueuedConnection);
}

namespace {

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
  size_fade();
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
  const bool wave = is_wave(path);
  if ((!has_midi_extension(path) || wave) && !wav_length_ms(path)) return nullptr;
  if (wave) {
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

}  // namespace tk
