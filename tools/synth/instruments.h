// Instruments: each renders one note as a mono sound, starting at its onset
// and including its tail. Pieces place them on a canvas.
#pragma once

#include <vector>

#include "tools/synth/dsp.h"

namespace synth {

// A large temple bell (bonshō) struck with a wooden beam: deep, long, with
// slowly beating partials. hz is its strike tone.
std::vector<float> TempleBell(double hz, double seconds, float distance, Rng& rng);
// A small bright bell or chime bar.
std::vector<float> Chime(double hz, double seconds);
// A singing bowl (rin), struck lightly.
std::vector<float> Rin(double hz, double seconds);

// Bowed string section: detuned voices, vibrato, a bright or dark bow.
// tremolo > 0 is the bow's repetition rate in Hz.
std::vector<float> Strings(double hz, double length, float bright, double attack, double release,
                           double tremolo, Rng& rng);
// French horn or trumpet: brassy opening of the tone with loudness.
std::vector<float> Brass(double hz, double length, float loud, double release);
std::vector<float> Oboe(double hz, double length, double release);
std::vector<float> Timpani(double hz, float force, Rng& rng);
std::vector<float> SnareStroke(float force, Rng& rng);
// Wooden fish: the hollow knock that keeps the chanting's beat.
std::vector<float> Mokugyo(double hz, float force, Rng& rng);
std::vector<float> Pad(double hz, double length, double attack, double release, float bright);
std::vector<float> Piano(double hz, double length, float force, Rng& rng);
std::vector<float> Koto(double hz, float force, Rng& rng);
// Biwa: plucked with a large plectrum that also slaps the body; the strings
// buzz on their wide frets.
std::vector<float> Biwa(double hz, float force, Rng& rng);
std::vector<float> Harp(double hz, float force, Rng& rng);
// Clashed orchestral cymbals: a bright crash, then a long shimmering ring of
// many inharmonic partials. Peak about 1.
std::vector<float> Cymbal(double seconds, Rng& rng);

}  // namespace synth
