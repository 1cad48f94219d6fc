#include <algorithm>

#include "tools/synth/instruments.h"
#include "tools/synth/pieces.h"

namespace synth {

// Headroom is shared: an effect on the loudest moment of the track it plays
// over must stay under full scale. The round's effects take most of it (the
// round music keeps 11 dB down), so they stand out of the chant; the fate
// motif shares it with the aftermath's bell and the far bell.
constexpr double kLineCeiling = -3.5;
constexpr double kFateCeiling = -6.0;

Canvas RightChime() {
  Canvas c(0.9, false);
  // A rising fifth on two bright bars, A and E, in the range a small
  // speaker plays: pleasant when heard sixty times a round.
  c.Place(0.0, Chime(NoteHz(81), 0.9), 0.55f, -0.15f);
  c.Place(0.07, Chime(NoteHz(88), 0.83), 0.5f, 0.15f);
  Reverb(c, 0.14f, 0.45f, 0.4f, 0.01);
  Master(c, -13.0, kLineCeiling, 3.0);  // a struck bar keeps its decay
  return c;
}

Canvas WrongChord() {
  Canvas c(0.6, false);
  Rng rng(2);
  // Two dull knocks falling a tritone, each a semitone clash: a reedy, muted
  // tone whose harmonics sit where small speakers play, with nothing bright.
  struct Knock {
    double t;
    int midi;
    float gain;
  };
  const Knock knocks[] = {{0.0, 58, 0.5f}, {0.0, 59, 0.42f}, {0.12, 52, 0.55f}, {0.12, 53, 0.45f}};
  for (const Knock& k : knocks) {
    const double hz = NoteHz(k.midi);
    std::vector<float> s(static_cast<size_t>(Samples(0.45)));
    Saw a, b;
    b.phase = rng.Uniform();
    Biquad lp = Biquad::Lowpass(1800, 0.7);
    Biquad body = Biquad::Peak(650, 1.2, 6.0);
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = hz * (1.0 - 0.03 * t);  // sags as it dies
      if ((i & 31) == 0) lp.Retune(Biquad::Lowpass(900 + 1300 * std::exp(-t / 0.05), 0.7));
      const float env = static_cast<float>(std::min(1.0, t / 0.003) * std::exp(-t / 0.085));
      s[i] = body.Process(lp.Process(0.5f * (a.Next(f / kRate) + b.Next(f * 1.006 / kRate)))) * env;
    }
    // The knock of wood under it.
    std::vector<float> knock(static_cast<size_t>(Samples(0.04)));
    Biquad bp = Biquad::Bandpass(480, 1.5);
    for (size_t i = 0; i < knock.size(); ++i)
      knock[i] = bp.Process(rng.Bipolar()) *
                 static_cast<float>(std::exp(-static_cast<double>(i) / (0.008 * kRate)));
    for (size_t i = 0; i < knock.size(); ++i) s[i] += 1.5f * knock[i];
    c.Place(k.t, s, k.gain, (k.midi - 55) * 0.05f);
  }
  Reverb(c, 0.08f, 0.3f, 0.7f, 0.005);
  Master(c, -13.0, kLineCeiling);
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
  Master(c, -14.0, kFateCeiling);
  return c;
}

Canvas Gunshot() {
  Canvas c(1.8, false);
  Rng rng(4);
  const long n = Samples(1.8);
  std::vector<float> s(static_cast<size_t>(n), 0.0f);
  Biquad crackHp = Biquad::Highpass(1200, 0.7), crackLp = Biquad::Lowpass(7000, 0.7);
  // The blast's body: a wide band round 1 kHz, the part a small speaker
  // carries, and a thump under it.
  Biquad bodyHp = Biquad::Highpass(350, 0.7), bodyLp = Biquad::Lowpass(3200, 0.7);
  Biquad bodyPeak = Biquad::Peak(900, 0.8, 5.0);
  Biquad thumpLp = Biquad::Lowpass(400, 0.7);
  double boomPhase = 0;
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float w = rng.Bipolar();
    const float crack =
        crackLp.Process(crackHp.Process(w)) * static_cast<float>(std::exp(-t / 0.006));
    const float body = bodyPeak.Process(bodyLp.Process(bodyHp.Process(w))) *
                       static_cast<float>(std::exp(-t / 0.05));
    const float thump = thumpLp.Process(w) * static_cast<float>(std::exp(-t / 0.04));
    boomPhase += (55.0 + 90.0 * std::exp(-t / 0.03)) / kRate;
    const float boom = SinCycles(boomPhase) * static_cast<float>(std::exp(-t / 0.08));
    const float attack = static_cast<float>(std::min(1.0, t / 0.0004));
    s[static_cast<size_t>(i)] = attack * (1.6f * crack + 1.4f * body + 0.6f * thump + 0.45f * boom);
  }
  c.Place(0.0, s, 0.8f, 0.0f);
  Reverb(c, 0.4f, 0.8f, 0.35f, 0.012);  // the shot fills a wooden hall
  Master(c, -16.0, kLineCeiling);
  return c;
}

Canvas HoursBell() {
  Canvas c(2.9, false);
  Rng rng(5);
  // A bell struck far off: the hours have passed. A middle-sized bell, so its
  // voice lies where a small speaker plays, not only its hum.
  c.Place(0.0, TempleBell(NoteHz(53), 2.9, 0.3f, rng), 0.7f, -0.1f);
  Reverb(c, 0.4f, 0.9f, 0.5f, 0.03);
  for (auto* ch : {&c.l, &c.r}) {  // the hum recedes with distance
    Biquad lowCut = Biquad::Highpass(150, 0.6), presence = Biquad::Peak(900, 0.8, 5.0);
    for (auto& v : *ch) v = presence.Process(lowCut.Process(v));
  }
  // Let it fade out within the effect's length.
  for (long i = 0; i < c.Size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float g = t < 2.0 ? 1.0f : static_cast<float>(std::cos((t - 2.0) / 0.9 * kPi / 2));
    c.l[static_cast<size_t>(i)] *= g;
    c.r[static_cast<size_t>(i)] *= g;
  }
  // Quieter than the other effects: the aftermath can come while it rings.
  Master(c, -20.0, -10.0);
  return c;
}

Canvas DrumRollLoop() {
  // Two seconds, exactly 64 strokes, each bouncing once on the skin: a close
  // press roll that repeats with no seam.
  Canvas c(2.0, true);
  Rng rng(6);
  const int strokes = 64;
  const double gap = c.Seconds() / strokes;
  for (int k = 0; k < strokes; ++k) {
    const float hand = (k % 2 == 0) ? 1.0f : 0.86f;
    const double jitter = 0.0008 * rng.Bipolar();
    const float force = hand * (0.85f + 0.15f * rng.Uniform());
    const float pan = k % 2 == 0 ? -0.12f : 0.12f;
    c.Place(k * gap + jitter, SnareStroke(force, rng), 0.5f, pan);
    c.Place(k * gap + jitter + gap * 0.5, SnareStroke(force * 0.4f, rng), 0.5f, pan);
  }
  // A timpani roll under it gives the weight of the orchestra.
  for (int k = 0; k < 32; ++k)
    c.Place(k * 2 * gap + 0.01, Timpani(NoteHz(43), 0.5f + 0.1f * rng.Uniform(), rng), 0.35f, 0.0f);
  Reverb(c, 0.12f, 0.6f, 0.5f, 0.01);
  // It is played 15 dB down and alone: as loud a file as its peaks allow.
  Master(c, -7.0, -1.2, 14.0);
  return c;
}

}  // namespace synth
