// The synthesizer that renders tunes, made exactly as live play always made it.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tk {

// The device format a tune is rendered for: 16-bit samples, interleaved.
struct RenderSpec {
  int rate = 44100;
  int channels = 2;
  std::string sound_font;
  std::string cache_dir;  // empty: no disk cache
  std::string program;    // the program's name, before what the renderer says on standard error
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

}  // namespace tk
