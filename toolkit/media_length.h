// Lengths of the game's sound and music files, read from their headers only.
// The sound layer uses these to know when a one-shot jingle has finished and
// when a music loop has to restart, without asking the mixer.
#pragma once

#include <optional>
#include <string>

namespace tk {

// Play time of a PCM WAV file: data chunk size divided by the byte rate,
// rounded to the nearest millisecond. nullopt when the file is missing, is
// not RIFF/WAVE, is not PCM, or its chunks run past the end of the file.
std::optional<long long> wav_length_ms(const std::string& path);

// Time of the last event of a Standard MIDI File (format 0 or 1), honouring
// every tempo change of every track, rounded to the nearest millisecond.
// nullopt when the file is missing, malformed or truncated, or uses an SMPTE
// time division.
std::optional<long long> midi_length_ms(const std::string& path);

}  // namespace tk
