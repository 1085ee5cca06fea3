#include "toolkit/audio/synth.h"

#include <dlfcn.h>

#include <cstring>

namespace tk {

namespace {

// FluidSynth loads a SoundFont's samples on OpenMP threads, which spin far longer than the load takes;
// one thread loads it sooner. Set for the calling thread only, found at run time so nothing links it.
void one_openmp_thread() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

std::unique_ptr<Synth> bare_synth(const RenderSpec& spec) {
  auto s = std::make_unique<Synth>();
  s->settings = new_fluid_settings();
  if (s->settings == nullptr) return nullptr;
  fluid_settings_setnum(s->settings, "synth.sample-rate", spec.rate);
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  s->synth = new_fluid_synth(s->settings);
  if (s->synth == nullptr) return nullptr;
  return s;
}

// Taking the SoundFont from a synthesizer leaves its channels without presets, which it says at length.
void quiet_log(int level, const char* message, void*) {
  if (std::strncmp(message, "No preset found", 15) != 0) fluid_default_log_function(level, message, nullptr);
}

}  // namespace

Synth::~Synth() {
  if (synth != nullptr) delete_fluid_synth(synth);
  if (settings != nullptr) delete_fluid_settings(settings);
}

std::unique_ptr<Synth> make_synth(const RenderSpec& spec) {
  one_openmp_thread();
  std::unique_ptr<Synth> s = bare_synth(spec);
  if (!s || fluid_synth_sfload(s->synth, spec.sound_font.c_str(), 1) == FLUID_FAILED) return nullptr;
  // The gain SDL_mixer gives its FluidSynth at full music volume.
  fluid_synth_set_gain(s->synth, 1.2f);
  return s;
}

std::unique_ptr<Synth> renew_synth(std::unique_ptr<Synth> used, const RenderSpec& spec) {
  std::unique_ptr<Synth> s = bare_synth(spec);
  fluid_sfont_t* font = fluid_synth_get_sfont(used->synth, 0);
  if (!s || font == nullptr) return used;
  static const bool quiet = (fluid_set_log_function(FLUID_WARN, quiet_log, nullptr), true);
  (void)quiet;
  fluid_synth_remove_sfont(used->synth, font);
  used.reset();
  fluid_synth_add_sfont(s->synth, font);
  fluid_synth_set_gain(s->synth, 1.2f);
  return s;
}

void write_frames(fluid_synth_t* synth, std::int16_t* out, int frames, int channels) {
  const int right = channels >= 2 ? 1 : 0;
  fluid_synth_write_s16(synth, frames, out, 0, channels, out, right, channels);
}

}  // namespace tk
