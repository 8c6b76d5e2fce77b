#pragma once
// The placeholder audio of the game's sounds, synthesized from their manifest lines:
// a short effect whose shape, pitch and length follow from the sound's index, or, for a
// music recording, a beat at the line's tempo under a bass line and an arpeggio, running
// a bar past the loop's end. What a sound sounds like depends on nothing but its line,
// so the same line always gives the same samples.
//
// Nothing here encodes: the generator writes WAV files itself and hands Ogg sounds to
// the Vorbis encoder, which only the generator program links.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/Manifest.h"

namespace soundgen {

// Every sound is mono: an effect at 22050 Hz, music at 11025 Hz (over forty minutes of
// it, and its encoding is most of the generator's time).
constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 11025;
int Synth_Rate(const gamedata::ManifestSound& sound);

// The length of a sound in frames of its rate.
int64_t Synth_Frames(const gamedata::ManifestSound& sound);
// The samples (-1 to 1) of a sound; all zero for a silent one.
std::vector<float> Synth_Samples(const gamedata::ManifestSound& sound);

// What the generated file depends on: two lines with the same key give the same bytes
// (the sound's name, volume, group and file name are not among it). Changing what the
// synthesis or the encoding makes of a line changes kSynthVersion, so that every file
// of an earlier version is made again.
uint64_t Synth_Key(const gamedata::ManifestSound& sound);

// A WAV file of 16-bit samples at `rate`.
std::vector<uint8_t> Synth_Wav(const std::vector<float>& samples, int rate);

}  // namespace soundgen
