// The synthesiser's building blocks: a stereo canvas that can wrap around
// (for pieces that loop), oscillators, filters, envelopes, a plucked string
// and a hall reverb. Everything is deterministic: the same build writes the
// same files.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline long Samples(double seconds) { return std::lround(seconds * kRate); }
inline double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// Fast sine of a phase in cycles, from a table.
float SinCycles(double cycles);

struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  float Uniform() { return static_cast<float>(Next() >> 40) / 16777216.0f; }  // [0, 1)
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }
};

// A stereo buffer. A looping canvas wraps writes past its end to its start,
// so a note's tail that crosses the loop point sounds at the beginning, as it
// would when the file is played round.
struct Canvas {
  std::vector<float> l, r;
  bool loop = false;
  Canvas(double seconds, bool looping);
  long Size() const { return static_cast<long>(l.size()); }
  double Seconds() const { return static_cast<double>(l.size()) / kRate; }
  void Add(long i, float vl, float vr) {
    const long n = Size();
    if (loop) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    l[static_cast<size_t>(i)] += vl;
    r[static_cast<size_t>(i)] += vr;
  }
  // A mono sound placed at t seconds; pan -1 (left) .. 1 (right), equal power.
  void Place(double t, const std::vector<float>& s, float gain, float pan);
  void Mix(const Canvas& other, float gain);
};

// RBJ biquads, transposed direct form II.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  float Process(float x) {
    const float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
  static Biquad Lowpass(double hz, double q);
  static Biquad Highpass(double hz, double q);
  static Biquad Bandpass(double hz, double q);  // 0 dB at the centre
  static Biquad Peak(double hz, double q, double db);
  void Retune(const Biquad& shape) {  // new coefficients, same state
    b0 = shape.b0, b1 = shape.b1, b2 = shape.b2, a1 = shape.a1, a2 = shape.a2;
  }
};

struct OnePole {  // lowpass
  float a = 0, z = 0;
  void SetCutoff(double hz) { a = static_cast<float>(std::exp(-2.0 * kPi * hz / kRate)); }
  float Process(float x) { return z = x + a * (z - x); }
};

// Band-limited sawtooth (polyBLEP).
struct Saw {
  double phase = 0;
  float Next(double inc);
};

// Attack, then exponential decay to `sustain`, released over `release` after
// `length` seconds. Value at time t from the note's start.
float Adsr(double t, double attack, double decay, float sustain, double length, double release);

// One struck or plucked partial: a sine of frequency hz with exponential
// decay (time to -60 dB).
struct Partial {
  double ratio = 1;
  float amp = 0;
  double t60 = 0;
  double beatHz = 0;  // a twin partial this far above, for the slow beating of bells
};
std::vector<float> Struck(double hz, double seconds, const std::vector<Partial>& partials,
                          double attack, double startPhase = 0.0);

// Karplus-Strong plucked string. brightness 0..1 colours the pluck, t60 is the
// decay of the fundamental, buzz > 0 lets the string touch a flat bridge
// (the sizzle of a biwa or shamisen).
std::vector<float> Pluck(double hz, double seconds, float brightness, double t60, float buzz,
                         Rng& rng);

// Freeverb-style hall: eight combs and four allpasses per side. On a looping
// canvas the reverb runs once round the loop before the pass that is kept, so
// its tail wraps into the start.
void Reverb(Canvas& c, float wet, float room, float damp, double predelay);

// Highpass against DC and rumble, then scale so that the peak is at most
// peakDb and the RMS at most rmsDb. Non-looping sounds get a short fade at
// the end.
void Finish(Canvas& c, double peakDb, double rmsDb);

// As Finish, but for sounds that must leave room for others over them: scale
// to rmsDb, then a look-ahead limiter holds every sample under ceilingDb, so
// the loudness stays while the rare peaks (a strike, a knock) give way, by
// at most mostDb.
void Master(Canvas& c, double rmsDb, double ceilingDb, double mostDb = 6.0);

bool WriteWav(const std::string& path, const Canvas& c);

}  // namespace synth
