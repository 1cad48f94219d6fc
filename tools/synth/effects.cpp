#include <algorithm>

#include "tools/synth/instruments.h"
#include "tools/synth/pieces.h"

namespace synth {

Canvas RightChime() {
  Canvas c(1.1, false);
  // A rising fifth, two bright bars: pleasant when heard sixty times a round.
  c.Place(0.0, Chime(NoteHz(81), 1.1), 0.55f, -0.15f);
  c.Place(0.085, Chime(NoteHz(88), 1.0), 0.5f, 0.15f);
  Reverb(c, 0.18f, 0.5f, 0.4f, 0.01);
  Finish(c, -1.2, -14.0);
  return c;
}

Canvas WrongChord() {
  Canvas c(0.8, false);
  Rng rng(2);
  // A muted cluster low down: two semitone clashes a tritone apart.
  for (int m : {43, 44, 49, 50}) {
    const double hz = NoteHz(m);
    std::vector<float> s(static_cast<size_t>(Samples(0.8)));
    Saw a, b;
    b.phase = rng.Uniform();
    Biquad lp = Biquad::Lowpass(700, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = hz * (1.0 - 0.012 * t);  // sags as it dies
      if ((i & 31) == 0) lp.Retune(Biquad::Lowpass(250 + 650 * std::exp(-t / 0.08), 0.7));
      const float env = static_cast<float>(std::min(1.0, t / 0.006) * std::exp(-t / 0.2));
      s[i] = lp.Process(0.5f * (a.Next(f / kRate) + b.Next(f * 1.004 / kRate))) * env;
    }
    c.Place(0.0, s, 0.35f, (m - 46) * 0.08f);
  }
  Reverb(c, 0.1f, 0.3f, 0.7f, 0.005);
  Finish(c, -1.2, -15.0);
  return c;
}

Canvas FateMotif() {
  Canvas c(2.9, false);
  Rng rng(3);
  // Three short Gs and a long E flat, strings and brass in octaves, fortissimo.
  const double eighth = 0.14;
  struct Note {
    double t, len;
    int midi;
  };
  const Note notes[] = {
      {0.0, 0.085, 67}, {eighth, 0.085, 67}, {2 * eighth, 0.085, 67}, {3 * eighth, 1.55, 63}};
  for (const Note& n : notes) {
    const double rel = n.len > 1 ? 0.25 : 0.03;
    for (int oct : {-24, -12, 0, 12}) {
      const double hz = NoteHz(n.midi + oct);
      const float g = oct == 12 ? 0.35f : 0.5f;
      c.Place(n.t, Strings(hz, n.len, 0.95f, 0.012, rel, 0, rng), g, oct * 0.01f - 0.1f);
    }
    for (int oct : {-12, 0})
      c.Place(n.t, Brass(NoteHz(n.midi + oct), n.len, 1.0f, rel), 0.45f, 0.2f);
  }
  Reverb(c, 0.2f, 0.8f, 0.35f, 0.02);
  Finish(c, -1.2, -12.0);
  return c;
}

Canvas Gunshot() {
  Canvas c(1.8, false);
  Rng rng(4);
  const long n = Samples(1.8);
  std::vector<float> s(static_cast<size_t>(n), 0.0f);
  Biquad crackHp = Biquad::Highpass(1200, 0.7), crackLp = Biquad::Lowpass(7000, 0.7);
  Biquad bodyLp = Biquad::Lowpass(2500, 0.7);
  double boomPhase = 0;
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float w = rng.Bipolar();
    const float crack =
        crackLp.Process(crackHp.Process(w)) * static_cast<float>(std::exp(-t / 0.004));
    const float body = bodyLp.Process(w) * static_cast<float>(std::exp(-t / 0.045));
    boomPhase += (45.0 + 90.0 * std::exp(-t / 0.03)) / kRate;
    const float boom = SinCycles(boomPhase) * static_cast<float>(std::exp(-t / 0.09));
    const float attack = static_cast<float>(std::min(1.0, t / 0.0004));
    s[static_cast<size_t>(i)] = attack * (1.6f * crack + 0.9f * body + 0.8f * boom);
  }
  c.Place(0.0, s, 0.8f, 0.0f);
  Reverb(c, 0.35f, 0.8f, 0.5f, 0.012);  // the shot fills a wooden hall
  Finish(c, -1.2, -17.0);
  return c;
}

Canvas HoursBell() {
  Canvas c(2.9, false);
  Rng rng(5);
  // A bell struck far off: the hours have passed.
  c.Place(0.0, TempleBell(NoteHz(45), 2.9, 0.6f, rng), 0.7f, -0.1f);
  Reverb(c, 0.4f, 0.9f, 0.5f, 0.03);
  // Let it fade out within the effect's length.
  for (long i = 0; i < c.Size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float g = t < 2.0 ? 1.0f : static_cast<float>(std::cos((t - 2.0) / 0.9 * kPi / 2));
    c.l[static_cast<size_t>(i)] *= g;
    c.r[static_cast<size_t>(i)] *= g;
  }
  Finish(c, -1.2, -18.0);
  return c;
}

Canvas DrumRollLoop() {
  // Two seconds, exactly 48 strokes: the roll repeats with no seam.
  Canvas c(2.0, true);
  Rng rng(6);
  const int strokes = 48;
  const double gap = c.Seconds() / strokes;
  for (int k = 0; k < strokes; ++k) {
    const float hand = (k % 2 == 0) ? 1.0f : 0.82f;
    const double jitter = 0.0012 * rng.Bipolar();
    c.Place(k * gap + jitter, SnareStroke(hand * (0.85f + 0.15f * rng.Uniform()), rng), 0.5f,
            k % 2 == 0 ? -0.12f : 0.12f);
  }
  // A timpani roll under it gives the weight of the orchestra.
  for (int k = 0; k < 24; ++k)
    c.Place(k * 2 * gap + 0.01, Timpani(NoteHz(43), 0.5f + 0.1f * rng.Uniform(), rng), 0.35f, 0.0f);
  Reverb(c, 0.12f, 0.6f, 0.5f, 0.01);
  Finish(c, -1.2, -15.0);
  return c;
}

}  // namespace synth
