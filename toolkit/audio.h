// The SDL2_mixer side of the real platform: the device, the SoundFont, and every file loaded, kept.
// One AudioSystem at a time: SDL's mixer and its finished-callbacks are process-wide.
#pragma once

#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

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

  // The music stream for a MIDI tune from its start, on the one synthesizer; false if it cannot play.
  bool play_midi(const Music& tune);
  // Silences the synthesizer and gives the music stream back to the mixer.
  void stop_midi();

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
  struct FreeFluid {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
  };
  // One synthesizer and one SoundFont load for every tune, made when the first MIDI file opens:
  // SDL_mixer would build a synthesizer and load the SoundFont again for each file (about 9 MB and
  // 20 to 70 ms each).
  bool ensure_synth();
  static void SDLCALL render_midi(void* self, Uint8* stream, int len);

  bool sdl_up_ = false;
  bool ready_ = false;
  std::string sound_font_;
  std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
  std::map<std::string, LoadedMusic> musics_;
  const void* music_owner_ = nullptr;
  std::unique_ptr<fluid_settings_t, FreeFluid> fluid_settings_;
  std::unique_ptr<fluid_synth_t, FreeFluid> synth_;
  std::unique_ptr<fluid_player_t, FreeFluid> player_;  // ticks inside render_midi: changed only unhooked
  bool synth_failed_ = false;
  bool hooked_ = false;
  int out_channels_ = 2;
};

}  // namespace tk
