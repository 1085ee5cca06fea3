// The SDL2_mixer side of the real platform: the device, the SoundFont, and every file loaded, kept.
// One AudioSystem at a time: SDL's mixer and its finished-callbacks are process-wide.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/audio/music_render.h"
#include "toolkit/media.h"

namespace tk {

class AudioSystem {
 public:
  static constexpr int kChannels = 8;  // the game's six effects, and room to spare

  // Opens the device; without one, SDL's dummy driver keeps the pacing in silence; if even that fails,
  // every open fails.
  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool ready() const { return ready_; }
  const std::string& sound_font() const { return sound_font_; }
  // Halts every sound, frees what was loaded and closes the device; later opens fail.
  void close();

  struct Music {
    Mix_Music* music = nullptr;  // on the mixer's own music stream (a WAV jingle)
    std::string midi;            // or a MIDI tune's file, for the one synthesizer
    // A MIDI tune ends when its last event has played; nullopt for WAV, which ends when the mixer says so.
    std::optional<long long> length_ms;
  };
  // Loaded on first use and kept; nullptr: missing or unplayable.
  Mix_Chunk* chunk(const std::string& path);
  const Music* music(const std::string& path);

  // The music stream for a MIDI tune from its start, from its render; false if it cannot play.
  bool play_midi(const Music& tune);
  // Stops the tune's samples and gives the music stream back to the mixer; its render is kept.
  void stop_midi();

  // The device runs only while something sounds: the mixer would otherwise mix silence all along.
  // resume() before anything plays; pause_if_silent() after a sound ends or is stopped.
  void resume();
  void pause_if_silent();

  // The tune renders, made on the first music file opened (tests and the measuring program look at it).
  MusicRenderer* renderer() { return renderer_.get(); }
  const std::shared_ptr<Tune>& current_tune() const { return tune_; }

  // The one music stream is shared by all music devices; the last to play holds it.
  const void* music_owner() const { return music_owner_; }
  void set_music_owner(const void* owner) { music_owner_ = owner; }

  std::unique_ptr<MediaDevice> make_device(ChannelKind kind, int index);

 private:
  bool open_device(std::string& no_device);  // no_device: why the device asked for failed, if it did
  struct FreeChunk {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
  };
  struct FreeMusic {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
  };
  struct LoadedMusic {
    std::unique_ptr<Mix_Music, FreeMusic> owned;
    Music music;
  };
  // One synthesizer and one SoundFont load for every tune, made on a worker when the first music file
  // opens (the credit's jingle, long before a tune plays): SDL_mixer would build a synthesizer and load
  // the SoundFont again for each file (about 9 MB and 20 to 70 ms each).
  bool ensure_renderer(const std::string& opened);
  static void SDLCALL render_midi(void* self, Uint8* stream, int len);

  bool sdl_up_ = false;
  bool ready_ = false;
  std::string sound_font_;
  std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
  std::map<std::string, LoadedMusic> musics_;
  const void* music_owner_ = nullptr;
  std::unique_ptr<MusicRenderer> renderer_;
  bool renderer_failed_ = false;
  // The tune on the music stream and its next frame, the audio thread's while hooked.
  std::shared_ptr<Tune> tune_;
  const Music* tune_of_ = nullptr;
  std::size_t position_ = 0;
  bool hooked_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = false;
};

}  // namespace tk
