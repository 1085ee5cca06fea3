// The SDL2_mixer side of the real platform: the device, the SoundFont, and every file loaded, kept.
// One AudioSystem at a time: SDL's mixer and its finished-callbacks are process-wide.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/audio/music_render.h"
#include "toolkit/media.h"

namespace tk {

// Wakes the Qt loop from the mixer's thread, so that a blocked wait() reads the channels again and the
// event thread pauses the device if nothing sounds any more.
void wake_event_loop();

class AudioSystem {
 public:
  static constexpr int kChannels = 8;  // the kEffectChannels effects, and room to spare
  static_assert(kChannels >= kEffectChannels);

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
    Mix_Chunk* wav = nullptr;    // a WAV jingle, in the device's format, played by our hook
    Mix_Music* music = nullptr;  // or MIDI in another wrapping, on the mixer's own music stream
    std::string midi;            // or a MIDI tune's file, for the one synthesizer
    // A MIDI tune ends when its last event has played; nullopt for a WAV jingle, which ends when the hook
    // has given its last sample.
    std::optional<long long> length_ms;
  };
  // Loaded on first use and kept; nullptr: missing or unplayable.
  Mix_Chunk* chunk(const std::string& path);
  const Music* music(const std::string& path);

  // The music stream for a MIDI tune from its start, from its render; false if it cannot play.
  bool play_midi(const Music& tune);
  // The music stream for a WAV jingle from from_ms on.
  bool play_wav(const Music& jingle, long from_ms);
  // Whether the jingle play_wav started still has samples to give.
  bool jingle_playing() const { return jingle_playing_.load(std::memory_order_acquire); }
  // Stops what the hook plays, at once for the caller: the device still gets a few ms of it fading to
  // zero, mixed under whatever plays next, and pause_if_silent() then gives the music stream back to the
  // mixer. A tune's render is kept.
  void stop_stream();
  // The same without the fade, for the mixer's own music stream, which the hook would hide.
  void halt_stream();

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
    std::unique_ptr<Mix_Chunk, FreeChunk> owned_wav;
    std::unique_ptr<Mix_Music, FreeMusic> owned;
    Music music;
  };
  // One synthesizer and one SoundFont load for every tune, made on a worker when the first music file
  // opens (the credit's jingle, long before a tune plays): SDL_mixer would build a synthesizer and load
  // the SoundFont again for each file (about 9 MB and 20 to 70 ms each).
  bool ensure_renderer(const std::string& opened);

  // What the hook plays: a tune's render or a jingle's samples, from a frame on.
  struct Voice {
    std::shared_ptr<Tune> tune;
    const Mix_Chunk* wav = nullptr;
    std::size_t position = 0;
    bool given = false;  // the device has had some of it
    bool on() const { return tune != nullptr || wav != nullptr; }
  };
  void size_fade();
  void start_voice(Voice voice);
  bool stream_idle();  // nothing of the hook's left to sound
  static void SDLCALL mix_stream(void* self, Uint8* stream, int len);
  // The audio thread's, under stream_mutex_.
  std::size_t play_voice(Voice& voice, std::int16_t* out, std::size_t frames);
  std::size_t render_midi(Tune& tune, std::size_t& position, std::int16_t* out, std::size_t frames);
  void take_tail();
  void mix_tail(std::int16_t* out, std::size_t frames);

  bool sdl_up_ = false;
  bool ready_ = false;
  std::string sound_font_;
  std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
  std::map<std::string, LoadedMusic> musics_;
  const void* music_owner_ = nullptr;
  std::unique_ptr<MusicRenderer> renderer_;
  bool renderer_failed_ = false;
  // The last tune played, kept to play again.
  std::shared_ptr<Tune> tune_;
  const Music* tune_of_ = nullptr;
  bool hooked_ = false;
  int rate_ = 44100, channels_ = 2;  // the device's
  // The hook's: held only for moments by the event thread, which alone takes or drops a voice's render.
  std::mutex stream_mutex_;
  Voice voice_;               // what plays
  Voice stopping_;            // what was stopped last
  bool tail_wanted_ = false;  // stopping_'s fade is still to be read from it
  // The fade of what was stopped, mixed into the next frames: tail_left_ frames from tail_at_.
  std::vector<int> tail_;
  std::vector<std::int16_t> tail_read_;
  std::size_t tail_at_ = 0, tail_left_ = 0;
  bool idle_told_ = true;  // the event thread was woken once the hook had nothing left
  std::atomic<bool> jingle_playing_{false};
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = false;
};

}  // namespace tk
