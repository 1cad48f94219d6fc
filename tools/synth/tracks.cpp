#include <algorithm>
#include <string>

#include "tools/synth/instruments.h"
#include "tools/synth/pieces.h"

namespace synth {

namespace {

// A frequency that completes a whole number of cycles in the loop, so a held
// tone joins itself at the loop point.
double Snap(double hz, double loopSeconds) { return std::round(hz * loopSeconds) / loopSeconds; }

// Runs a continuous voice twice round the loop and keeps the second round:
// oscillators with snapped frequencies and settled filters then join
// themselves exactly. What is not periodic (noise, and the filters it feeds)
// would still jump at the seam, so the start of the kept round is faded in
// from the samples that follow its end. f(t) returns one mono sample for
// loop time t.
template <class F>
void LoopVoice(Canvas& c, float gain, float pan, F&& f) {
  const long n = c.Size();
  const long fade = std::min(n / 4, Samples(0.05));
  const double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
  const float gl = gain * static_cast<float>(std::cos(a)) * 1.41421356f;
  const float gr = gain * static_cast<float>(std::sin(a)) * 1.41421356f;
  std::vector<float> head(static_cast<size_t>(fade));
  for (long i = 0; i < 2 * n + fade; ++i) {
    const float v = f(static_cast<double>(i % n) / kRate);
    if (i < n) continue;
    if (i < n + fade) {
      head[static_cast<size_t>(i - n)] = v;
    } else if (i < 2 * n) {
      c.Add(i - n, v * gl, v * gr);
    } else {  // past the end: the kept round's start fades in from these
      const long k = i - 2 * n;
      const float w = static_cast<float>(k) / static_cast<float>(fade);
      const float mixed = (1.0f - w) * v + w * head[static_cast<size_t>(k)];
      c.Add(k, mixed * gl, mixed * gr);
    }
  }
}

// Turns a finished loop round so that it joins where nothing begins: of the
// points within `within` seconds of `around`, the one where the level rises
// least from the 40 ms before it to the 40 ms after it becomes the start.
void JoinWhereNothingBegins(Canvas& c, double around, double within) {
  const long n = c.Size(), frame = 441;
  auto power = [&](long from) {
    double s = 0;
    for (long i = 0; i < frame; ++i) {
      const size_t k = static_cast<size_t>(((from + i) % n + n) % n);
      const double m = 0.5 * (static_cast<double>(c.l[k]) + c.r[k]);
      s += m * m;
    }
    return s + 1e-18;
  };
  auto rise = [&](long at) {
    double before = 0, after = 0;
    for (long k = 1; k <= 4; ++k) before += power(at - k * frame);
    for (long k = 0; k < 4; ++k) after += power(at + k * frame);
    return after / before;
  };
  long best = Samples(around);
  double bestRise = 1e30;
  for (long at = Samples(around - within); at <= Samples(around + within); at += frame / 4) {
    double worst = 0;  // the seam and the frames on either side
    for (long k = -2; k <= 2; ++k) worst = std::max(worst, rise(at + k * frame));
    if (worst < bestRise) bestRise = worst, best = at;
  }
  best = ((best % n) + n) % n;
  std::rotate(c.l.begin(), c.l.begin() + best, c.l.end());
  std::rotate(c.r.begin(), c.r.begin() + best, c.r.end());
}

// ---------------------------------------------------------------- chanting
struct Formants {
  double f[4];
  double a[4];
};
// A man's vowels, and the hum of a nasal.
const Formants kVowelA = {{730, 1090, 2440, 3400}, {1.0, 0.55, 0.22, 0.1}};
const Formants kVowelI = {{290, 2250, 3000, 3500}, {1.0, 0.12, 0.1, 0.05}};
const Formants kVowelU = {{320, 1350, 2300, 3300}, {1.0, 0.2, 0.08, 0.04}};
const Formants kVowelE = {{520, 1800, 2480, 3500}, {1.0, 0.32, 0.18, 0.08}};
const Formants kVowelO = {{560, 860, 2410, 3400}, {1.0, 0.5, 0.1, 0.05}};
const Formants kNasal = {{260, 1150, 2300, 3300}, {0.7, 0.06, 0.04, 0.02}};

const Formants& VowelOf(char v) {
  switch (v) {
    case 'i':
      return kVowelI;
    case 'u':
      return kVowelU;
    case 'e':
      return kVowelE;
    case 'o':
      return kVowelO;
    default:
      return kVowelA;
  }
}

struct Syllable {
  std::string onset;  // consonant letters
  char vowel = 'a';
  bool nasalEnd = false;
};

Syllable Parse(const std::string& s) {
  Syllable y;
  size_t i = 0;
  while (i < s.size() && std::string("aiueo").find(s[i]) == std::string::npos) y.onset += s[i++];
  if (i < s.size()) y.vowel = s[i++];
  y.nasalEnd = i < s.size() && s[i] == 'n';
  return y;
}

// One chanting voice: a sawtooth through four formant filters, the vowel and
// the loudness following the syllables, one per beat.
void Chant(Canvas& c, const std::vector<std::string>& text, double beat, double hz, float gain,
           float pan, double lag, std::uint64_t seed) {
  std::vector<Syllable> syl;
  syl.reserve(text.size());
  for (const auto& s : text) syl.push_back(Parse(s));
  const double loop = c.Seconds();
  Rng rng(seed);
  const double f0 = Snap(hz, loop);
  const double vib1 = Snap(4.6 + rng.Uniform(), loop),
               vib2 = Snap(0.13 + 0.1 * rng.Uniform(), loop);
  Saw saw;
  OnePole tilt;
  tilt.SetCutoff(900);
  Biquad bp[4];
  Biquad hiss = Biquad::Bandpass(3500, 0.8);
  double cur[4], amp[4];
  for (int k = 0; k < 4; ++k) {
    cur[k] = kVowelA.f[k];
    amp[k] = kVowelA.a[k];
    bp[k] = Biquad::Bandpass(cur[k], cur[k] / (80.0 + 25.0 * k));
  }
  double level = 0, noiseLevel = 0;
  long counter = 0;
  const double glide = 1.0 - std::exp(-1.0 / (0.025 * kRate));
  const double follow = 1.0 - std::exp(-1.0 / (0.012 * kRate));
  LoopVoice(c, gain, pan, [&](double t) {
    double tt = t - lag;
    if (tt < 0) tt += loop;
    const size_t idx = static_cast<size_t>(tt / beat) % syl.size();
    const double u = tt - std::floor(tt / beat) * beat;
    const Syllable& y = syl[idx];
    const Formants* target = &VowelOf(y.vowel);
    double voiced = 1.0, noise = 0.0;
    const char c0 = y.onset.empty() ? '\0' : y.onset[0];
    const bool voiceless = c0 == 'k' || c0 == 't' || c0 == 's' || c0 == 'h' || c0 == 'f';
    const double cons = c0 == 's' ? 0.08 : voiceless ? 0.05 : c0 ? 0.04 : 0.0;
    if (u < cons) {
      if (c0 == 'm' || c0 == 'n') {
        target = &kNasal;
        voiced = 0.6;
      } else if (voiceless) {
        voiced = 0.05;
        noise = c0 == 's' ? 0.5 : c0 == 'h' || c0 == 'f' ? 0.35 : (u < 0.015 ? 0.6 : 0.0);
      } else {
        voiced = 0.45;
      }
    } else if (y.nasalEnd && u > beat * 0.62) {
      target = &kNasal;
    }
    voiced *= 0.92 + 0.08 * std::cos(2 * kPi * u / beat);  // each syllable swells a little
    if ((counter++ & 31) == 0) {
      for (int k = 0; k < 4; ++k)
        bp[k].Retune(Biquad::Bandpass(cur[k], cur[k] / (80.0 + 25.0 * k)));
    }
    for (int k = 0; k < 4; ++k) {
      cur[k] += (target->f[k] - cur[k]) * glide;
      amp[k] += (target->a[k] - amp[k]) * glide;
    }
    level += (voiced - level) * follow;
    noiseLevel += (noise - noiseLevel) * follow * 2;
    const double f = f0 * (1.0 + 0.0035 * SinCycles(vib1 * t) + 0.002 * SinCycles(vib2 * t));
    const float src = tilt.Process(saw.Next(f / kRate));
    float v = 0;
    for (int k = 0; k < 4; ++k) v += static_cast<float>(amp[k]) * bp[k].Process(src);
    const float n = hiss.Process(rng.Bipolar());
    return v * static_cast<float>(level) * 2.0f + n * static_cast<float>(noiseLevel) * 0.3f;
  });
}

// Slowly breathing low wind, for the temple's silences.
void Wind(Canvas& c, float gain, double hz, std::uint64_t seed) {
  Rng rng(seed);
  Biquad bp = Biquad::Bandpass(hz, 1.2);
  const double loop = c.Seconds();
  const double s1 = Snap(0.07, loop), s2 = Snap(0.031, loop);
  LoopVoice(c, gain, 0.0f, [&](double t) {
    const float swell = 0.6f + 0.25f * SinCycles(s1 * t) + 0.15f * SinCycles(s2 * t + 0.3);
    return bp.Process(rng.Bipolar()) * swell;
  });
}

}  // namespace

// ---------------------------------------------------------------- title
Canvas TitleTrack() {
  Canvas c(32.0, true);
  Rng rng(11);
  // Miyako-bushi on D: D, E flat, G, A, B flat.
  c.Place(0.0, TempleBell(NoteHz(43), 18.0, 0.25f, rng), 0.5f, -0.2f);
  c.Place(16.0, TempleBell(NoteHz(43), 18.0, 0.35f, rng), 0.42f, -0.2f);
  struct Pluck {
    double t;
    int midi;
    float force;
  };
  const Pluck biwa[] = {
      // a strummed open chord, then the line falls to the tonic
      {2.0, 50, 0.9f},   {2.03, 57, 0.8f},  {2.06, 62, 0.9f},  {3.5, 57, 0.7f},
      {3.8, 58, 0.6f},   {4.1, 57, 0.6f},   {4.8, 55, 0.7f},   {6.0, 50, 0.8f},
      {8.0, 63, 0.8f},   {8.4, 62, 0.7f},   {9.0, 58, 0.7f},   {9.3, 57, 0.6f},
      {10.2, 55, 0.7f},  {11.0, 57, 0.6f},  {12.0, 50, 0.85f}, {12.03, 57, 0.75f},
      {18.0, 50, 0.9f},  {18.03, 57, 0.8f}, {18.06, 62, 0.9f}, {19.0, 62, 0.7f},
      {19.25, 63, 0.6f}, {19.5, 62, 0.6f},  {20.5, 58, 0.7f},  {21.5, 57, 0.7f},
      {23.0, 55, 0.75f}, {25.0, 57, 0.7f},  {25.6, 58, 0.65f}, {26.0, 62, 0.7f},
      {26.6, 63, 0.75f}, {27.4, 62, 0.65f}, {28.5, 57, 0.7f},  {29.5, 50, 0.85f},
      {29.53, 57, 0.7f}, {29.56, 62, 0.8f},
  };
  for (const Pluck& p : biwa) c.Place(p.t, Biwa(NoteHz(p.midi), p.force, rng), 0.55f, 0.25f);
  Wind(c, 0.02f, 420, 12);
  Reverb(c, 0.32f, 0.88f, 0.45f, 0.03);
  Finish(c, -1.5, -20.0);
  return c;
}

// ---------------------------------------------------------------- round
Canvas RoundTrack() {
  // 164 beats at 108 a minute, 24500 samples each: 91 seconds, so a round of
  // five minutes hears the chant a little over three times. The loop point
  // falls midway between two beats: nothing starts there, the chant is in
  // the middle of a syllable and the wooden fish between two knocks.
  const int beats = 164;
  const double beat = 60.0 / 108.0;
  Canvas c(beats * beat, true);
  const double half = beat / 2;
  const std::vector<std::string> text = {
      "ma",  "ka",  "han", "nya",  "ha",  "ra",  "mi",   "ta",  "shin", "gyo",  // title
      "kan", "ji",  "zai", "bo",   "sa",  "gyo", "jin",  "han", "nya",  "ha",  "ra",  "mi",   "ta",
      "ji",  "sho", "ken", "go",   "on",  "kai", "ku",   "do",  "i",    "sai", "ku",  "yaku", "sha",
      "ri",  "shi", "shi", "ki",   "fu",  "i",   "ku",   "ku",  "fu",   "i",   "shi", "ki",   "shi",
      "ki",  "so",  "ku",  "ze",   "ku",  "ku",  "so",   "ku",  "ze",   "shi", "ki",  "ju",   "so",
      "gyo", "shi", "ki",  "yaku", "bu",  "nyo", "ze",   "sha", "ri",   "shi", "ze",  "sho",  "ho",
      "ku",  "so",  "fu",  "sho",  "fu",  "me",  "fu",   "ku",  "fu",   "jo",  "fu",  "zo",   "fu",
      "gen", "ze",  "ko",  "ku",   "chu", "mu",  "shi",  "ki",  "mu",   "ju",  "so",  "gyo",  "shi",
      "ki",  "mu",  "gen", "ni",   "bi",  "ze",  "shin", "i",   "mu",   "shi", "ki",  "sho",  "ko",
      "mi",  "so",  "ku",  "ho",   "mu",  "gen", "kai",  "nai", "shi",  "mu",  "i",   "shi",  "ki",
      "kai", "mu",  "mu",  "myo",  "ya",  "ku",  "mu",   "mu",  "myo",  "jin", "nai", "shi",  "mu",
      "ro",  "shi", "ya",  "ku",   "mu",  "ro",  "shi",  "jin", "mu",   "ku",  "shu", "me",   "do",
      "mu",  "chi", "ya",  "ku",   "mu",  "to",  "ku",   "i",   "mu",   "sho", "to"};
  // A few monks on one note, not quite together, and one an octave down.
  Chant(c, text, beat, 110.0, 0.16f, -0.35f, half + 0.000, 21);
  Chant(c, text, beat, 110.0 * 1.0035, 0.14f, 0.3f, half + 0.012, 22);
  Chant(c, text, beat, 110.0 * 0.9968, 0.13f, 0.05f, half + 0.02, 23);
  Chant(c, text, beat, 55.0, 0.12f, 0.0f, half + 0.006, 24);
  Rng rng(25);
  // The wooden fish, heavier on the first of every four beats.
  for (int b = 0; b < beats; ++b)
    c.Place(half + b * beat - 0.01, Mokugyo(380, b % 4 == 0 ? 1.0f : 0.78f, rng), 0.32f, 0.1f);
  // The rin marks sections of the sutra, far from the loop point.
  c.Place(half + 10 * beat, Rin(NoteHz(79), 8.0), 0.12f, -0.4f);
  c.Place(half + 70 * beat, Rin(NoteHz(74), 8.0), 0.1f, -0.4f);
  c.Place(half + 124 * beat, Rin(NoteHz(79), 8.0), 0.11f, -0.4f);
  Reverb(c, 0.22f, 0.82f, 0.5f, 0.02);
  // The effects of every line play over it: it leaves them the top 11 dB.
  Master(c, -25.0, -11.0);
  JoinWhereNothingBegins(c, 0.0, half * 0.8);
  return c;
}

// ---------------------------------------------------------------- aftermath
Canvas AftermathTrack() {
  // It opens under the fate motif, so its first seconds are the drone alone,
  // at the low of its breath; the bell tolls once the motif has died.
  Canvas c(30.0, true);
  Rng rng(31);
  c.Place(3.4, TempleBell(NoteHz(38), 20.0, 0.2f, rng), 0.4f, 0.0f);
  c.Place(18.4, TempleBell(NoteHz(38), 20.0, 0.3f, rng), 0.33f, 0.1f);
  // A rin far off answers the second bell.
  c.Place(24.0, Rin(NoteHz(74), 6.0), 0.05f, 0.35f);
  const double loop = c.Seconds();
  // The low drone, D and A, and above it a reed chord of fifths (D, A, E)
  // that a small speaker still plays; all breathe once round the loop and
  // are quietest as it starts.
  struct Drone {
    double hz;
    float gain;
    double rolloff;  // harmonic k has amplitude 1 / k^rolloff
  };
  const Drone drones[] = {{NoteHz(26), 0.04f, 2.0}, {NoteHz(38), 0.07f, 2.0},
                          {NoteHz(45), 0.05f, 2.0}, {NoteHz(62), 0.065f, 1.4},
                          {NoteHz(69), 0.05f, 1.4}, {NoteHz(76), 0.035f, 1.4}};
  for (const Drone& d : drones) {
    const double f = Snap(d.hz, loop);
    const double breath = 1.0 / loop;
    const double shimmer = Snap(0.11 + 0.05 * rng.Uniform(), loop), ph = rng.Uniform();
    const double rolloff = d.rolloff;
    LoopVoice(c, d.gain, 0.0f, [&](double t) {
      const float swell = 0.65f -
                          0.35f * static_cast<float>(std::cos(2 * kPi * breath * (t - 1.5))) +
                          0.08f * SinCycles(shimmer * t + ph);
      float v = 0;
      for (int k = 1; k <= 7; ++k)
        v += SinCycles(f * k * t) / static_cast<float>(std::pow(k, rolloff));
      return v * swell;
    });
  }
  // A slow "namu amida butsu" in two voices an octave apart, entering after
  // the motif, half a beat off the loop point.
  const std::vector<std::string> text = {"na", "mu", "a", "mi", "da", "bu",
                                         "na", "mu", "a", "mi", "da", "bu"};
  Chant(c, text, 2.5, NoteHz(50), 0.07f, -0.2f, 1.25, 32);
  Chant(c, text, 2.5, NoteHz(38) * 1.004, 0.06f, 0.25f, 1.28, 33);
  Wind(c, 0.03f, 500, 34);
  Reverb(c, 0.3f, 0.9f, 0.5f, 0.03);
  // The fate motif and the far bell can ring over it.
  Master(c, -23.0, -9.0);
  JoinWhereNothingBegins(c, 0.0, 0.6);
  return c;
}

// ---------------------------------------------------------------- finale
Canvas FinaleTrack() {
  // The swan theme in B minor, Moderato: first softly on the oboe over
  // tremolo strings and harp, then by the whole orchestra; 8 bars at 72.
  const double q = 60.0 / 72.0, e8 = q / 2, bar = 4 * q;
  Canvas c(8 * bar, true);
  Rng rng(41);
  struct Note {
    int midi;
    int eighths;
  };
  const std::vector<Note> theme = {{78, 4}, {71, 1}, {73, 1}, {74, 1}, {76, 1},  // F#, B C# D E
                                   {78, 3}, {74, 1}, {78, 3}, {74, 1},           // F# D F# D
                                   {78, 3}, {71, 1}, {74, 1}, {71, 1}, {67, 1}, {74, 1}, {71, 8}};
  // Harmony by half bar: chord tones and the bass.
  struct Chord {
    std::vector<int> tones;
    int bass;
  };
  const Chord chords[8] = {
      {{54, 59, 62, 66}, 47}, {{54, 59, 62, 66}, 47},  // B minor
      {{57, 62, 66, 69}, 45}, {{57, 62, 66, 69}, 45},  // D over A
      {{55, 59, 62, 66}, 43}, {{55, 59, 62, 67}, 43},  // G major seventh, G
      {{54, 59, 62, 66}, 42}, {{54, 58, 61, 64}, 42},  // B minor over F#, F# seventh
  };
  // First statement, piano.
  double t = 0;
  for (const Note& n : theme) {
    c.Place(t, Oboe(NoteHz(n.midi), n.eighths * e8 * 0.95, 0.25), 0.3f, 0.1f);
    t += n.eighths * e8;
  }
  for (int h = 0; h < 8; ++h) {
    const Chord& ch = chords[h];
    const double at = h * 2 * q;
    for (size_t k = 0; k < ch.tones.size(); ++k)
      c.Place(at, Strings(NoteHz(ch.tones[k]), 2 * q, 0.35f, 0.08, 0.4, 9.0, rng), 0.09f,
              -0.5f + 0.33f * static_cast<float>(k));
    c.Place(at, Harp(NoteHz(ch.bass - 12), 0.9f, rng), 0.5f, 0.0f);
    for (int k = 0; k < 4; ++k) {  // harp arpeggio, rising
      const int m = ch.tones[static_cast<size_t>(k)] + 12;
      c.Place(at + k * e8, Harp(NoteHz(m), 0.6f, rng), 0.3f, 0.45f);
    }
  }
  for (int b = 0; b < 4; ++b) c.Place(b * bar, Timpani(NoteHz(47), 0.25f, rng), 0.25f, 0.0f);
  // The roll that carries into the full orchestra.
  for (int k = 0; k < 40; ++k) {
    const double at = 3 * bar + k * (bar / 40);
    c.Place(at, Timpani(NoteHz(42), 0.15f + 0.6f * k / 40.0f, rng), 0.25f, 0.0f);
  }
  // Second statement, fortissimo, dying away in its last bar back to the start.
  Canvas loud(c.Seconds(), true);
  t = 4 * bar;
  for (const Note& n : theme) {
    const double len = n.eighths * e8 * 0.97;
    loud.Place(t, Strings(NoteHz(n.midi), len, 0.85f, 0.04, 0.25, 0, rng), 0.3f, -0.25f);
    loud.Place(t, Strings(NoteHz(n.midi - 12), len, 0.8f, 0.04, 0.25, 0, rng), 0.25f, -0.1f);
    loud.Place(t, Brass(NoteHz(n.midi - 12), len, 0.8f, 0.2), 0.22f, 0.3f);
    t += n.eighths * e8;
  }
  for (int h = 0; h < 8; ++h) {
    const Chord& ch = chords[h];
    const double at = 4 * bar + h * 2 * q;
    for (size_t k = 0; k < ch.tones.size(); ++k) {
      loud.Place(at, Brass(NoteHz(ch.tones[k] - 12 * (k == 0)), 2 * q * 0.98, 0.55f, 0.25), 0.1f,
                 0.4f - 0.2f * static_cast<float>(k));
      loud.Place(at, Strings(NoteHz(ch.tones[k]), 2 * q, 0.6f, 0.06, 0.3, 0, rng), 0.08f,
                 -0.4f + 0.25f * static_cast<float>(k));
    }
    loud.Place(at, Strings(NoteHz(ch.bass - 12), 2 * q, 0.5f, 0.05, 0.3, 0, rng), 0.25f, 0.0f);
    loud.Place(at, Strings(NoteHz(ch.bass), 2 * q, 0.5f, 0.05, 0.3, 0, rng), 0.18f, 0.1f);
    for (int k = 0; k < 8; ++k) {  // timpani rolls under the tune
      const int tone = h < 6 ? 47 : 42;
      loud.Place(at + k * q / 4, Timpani(NoteHz(tone), k == 0 ? 0.8f : 0.35f, rng), 0.22f, 0.0f);
    }
  }
  // The cymbals clash as the orchestra enters, and again, softer, at the
  // height of the tune.
  loud.Place(4 * bar, Cymbal(5.0, rng), 0.3f, 0.15f);
  loud.Place(6 * bar, Cymbal(4.0, rng), 0.16f, 0.15f);
  for (long i = 0; i < loud.Size(); ++i) {
    const double tt = static_cast<double>(i) / kRate;
    const double fade = tt < 7 * bar ? 1.0 : std::max(0.15, 1.0 - 0.85 * (tt - 7 * bar) / bar);
    loud.l[static_cast<size_t>(i)] *= static_cast<float>(fade);
    loud.r[static_cast<size_t>(i)] *= static_cast<float>(fade);
  }
  c.Mix(loud, 1.0f);
  Reverb(c, 0.3f, 0.86f, 0.4f, 0.025);
  Finish(c, -1.2, -17.0);
  return c;
}

// ---------------------------------------------------------------- closing
Canvas ClosingTrack() {
  // F major, gentle: F | Dm | B flat | C | F over A | B flat | G minor, C | F.
  const double q = 60.0 / 66.0, bar = 4 * q;
  Canvas c(8 * bar, true);
  Rng rng(51);
  struct Note {
    int midi;
    double beats;
  };
  const std::vector<Note> tune = {{69, 2}, {67, 1}, {65, 1},   {69, 1.5}, {70, 0.5}, {72, 2},
                                  {74, 2}, {72, 1}, {70, 1},   {69, 2},   {67, 2},   {69, 1},
                                  {72, 1}, {77, 2}, {74, 1.5}, {72, 0.5}, {70, 2},   {69, 1},
                                  {67, 1}, {70, 1}, {64, 1},   {65, 4}};
  double t = 0;
  for (const Note& n : tune) {
    c.Place(t, Piano(NoteHz(n.midi), n.beats * q, 0.55f, rng), 0.32f, 0.15f);
    t += n.beats * q;
  }
  const std::vector<std::vector<int>> chords = {
      {53, 57, 60, 65}, {50, 57, 62, 65}, {46, 58, 62, 65}, {48, 55, 60, 64},
      {45, 57, 60, 65}, {46, 58, 62, 65}, {43, 55, 58, 62}, {41, 57, 60, 65}};
  for (int b = 0; b < 8; ++b) {
    const auto& ch = chords[static_cast<size_t>(b)];
    const double at = b * bar;
    for (size_t k = 1; k < ch.size(); ++k)
      c.Place(at, Strings(NoteHz(ch[k]), bar, 0.25f, 0.6, 0.8, 0, rng), 0.06f,
              -0.4f + 0.3f * static_cast<float>(k));
    c.Place(at, Strings(NoteHz(ch[0] - 12), bar, 0.2f, 0.4, 0.8, 0, rng), 0.14f, 0.0f);
    // broken chords in the left hand
    const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int k = 0; k < 8; ++k) {
      const int m = ch[static_cast<size_t>(order[k])] - (order[k] == 0 ? 12 : 0);
      c.Place(at + k * q / 2, Piano(NoteHz(m), q * 0.9, 0.3f, rng), 0.12f, -0.2f);
    }
    if (b == 6)
      c.Place(at + 2 * q, Strings(NoteHz(48), 2 * q, 0.2f, 0.2, 0.5, 0, rng), 0.12f, 0.0f);
  }
  Reverb(c, 0.3f, 0.85f, 0.45f, 0.02);
  Finish(c, -1.2, -19.0);
  return c;
}

// ---------------------------------------------------------------- ranking
Canvas RankingTrack() {
  // Yo scale on D, soft koto over slow pads: 10 bars of 4/4 at 75.
  const double q = 60.0 / 75.0, bar = 4 * q;
  Canvas c(10 * bar, true);
  Rng rng(61);
  const int scale[] = {50, 52, 55, 57, 59, 62, 64, 67, 69, 71, 74, 76};
  const std::vector<std::vector<int>> pads = {
      {50, 57, 64}, {50, 57, 64}, {55, 62, 69}, {52, 59, 67}, {55, 62, 69},
      {50, 57, 64}, {52, 59, 67}, {57, 64, 71}, {55, 62, 69}, {50, 57, 64}};
  for (int b = 0; b < 10; ++b) {
    const auto& ch = pads[static_cast<size_t>(b)];
    for (size_t k = 0; k < ch.size(); ++k)
      c.Place(b * bar, Pad(NoteHz(ch[k]), bar, 1.2, 1.5, 0.2f), 0.05f,
              -0.4f + 0.4f * static_cast<float>(k));
    c.Place(b * bar, Koto(NoteHz(ch[0] - 12), 0.7f, rng), 0.3f, -0.1f);
  }
  // The koto wanders by steps through the scale, resting now and then, and
  // comes home to D at the end of the loop.
  int pos = 6;
  for (int b = 0; b < 10; ++b) {
    for (int e = 0; e < 8; ++e) {
      const bool rest = (e % 2 == 1 && rng.Uniform() < 0.6f) || (e == 7) || (b == 9 && e > 3);
      if (rest) continue;
      int stepDir = rng.Uniform() < 0.5f ? -1 : 1;
      if (rng.Uniform() < 0.25f) stepDir *= 2;
      pos = std::clamp(pos + stepDir, 3, 11);
      if (b == 9 && e == 2) pos = 5;  // D
      const float force = e == 0 ? 0.75f : 0.55f + 0.1f * rng.Uniform();
      c.Place(b * bar + e * q / 2, Koto(NoteHz(scale[pos]), force, rng), 0.32f, 0.25f);
    }
  }
  Reverb(c, 0.3f, 0.8f, 0.5f, 0.02);
  Finish(c, -1.5, -21.0);
  return c;
}

}  // namespace synth
