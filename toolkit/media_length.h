// Lengths of the game's sound and music files, read from their headers only.
// The sound layer uses these to know when a one-shot jingle has finished and
// when a music loop has to restart, without asking the mixer. Both backends
// also take a file these refuse as one that cannot be opened, so that no file
// beside the program can make the mixer convert or hold more than a sound
// needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tk {

// What a WAV file may be: a sample rate from 4 to 384 kHz, one to eight
// channels of 8, 16, 24 or 32-bit PCM, a file of at most 32 MB in at most 64
// chunks, and a sound of at most five minutes (about 53 MB once the mixer
// holds it as 44.1 kHz 16-bit stereo).
constexpr std::uint32_t kMinWavRate = 4000;
constexpr std::uint32_t kMaxWavRate = 384000;
constexpr std::uint32_t kMaxWavChannels = 8;
constexpr std::uintmax_t kMaxWavBytes = 32u << 20;
constexpr long long kMaxWavMs = 5 * 60 * 1000;

// What a MIDI file may be: at most 1 MB, 128 tracks, 250000 events and ten
// minutes up to its last event.
constexpr std::uintmax_t kMaxMidiBytes = 1u << 20;
constexpr std::uint32_t kMaxMidiTracks = 128;
constexpr std::uint32_t kMaxMidiEvents = 250000;
constexpr long long kMaxMidiMs = 10 * 60 * 1000;

// Play time of a PCM WAV file: its sample frames divided by its sample rate,
// rounded to the nearest millisecond. nullopt when the file is missing, is
// not RIFF/WAVE, is not PCM, lies outside the bounds above, or could be read
// as another sound by SDL's WAV loader and SDL_mixer's music loader:
// its RIFF size is not the file's, a chunk runs past the end, it has more
// than one fmt or data chunk or its fmt comes after its data, an odd-sized
// chunk is followed by another, an empty chunk comes before the samples'
// end, or a smpl chunk gives it loop points.
std::optional<long long> wav_length_ms(const std::string& path);

// Time of the last event of a Standard MIDI File (format 0 or 1), honouring
// every tempo change of every track, rounded to the nearest millisecond.
// nullopt when the file is missing, malformed or truncated, uses an SMPTE
// time division, or lies outside the bounds above.
std::optional<long long> midi_length_ms(const std::string& path);

}  // namespace tk
