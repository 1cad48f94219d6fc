#include "tools/synth/instruments.h"

#include <algorithm>

namespace synth {

namespace {
std::vector<float> Noise(double seconds, Rng& rng) {
  std::vector<float> v(static_cast<size_t>(Samples(seconds)));
  for (auto& x : v) x = rng.Bipolar();
  return v;
}
void Filter(std::vector<float>& v, Biquad f) {
  for (auto& x : v) x = f.Process(x);
}
void DecayEnv(std::vector<float>& v, double attack, double t60) {
  const double k = std::log(1000.0) / (t60 * kRate);
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    v[i] *= static_cast<float>(a * std::exp(-k * static_cast<double>(i)));
  }
}
void AddInto(std::vector<float>& dst, const std::vector<float>& src, float g, long offset = 0) {
  if (dst.size() < src.size() + static_cast<size_t>(offset))
    dst.resize(src.size() + static_cast<size_t>(offset));
  for (size_t i = 0; i < src.size(); ++i) dst[i + static_cast<size_t>(offset)] += src[i] * g;
}
}  // namespace

std::vector<float> TempleBell(double hz, double seconds, float distance, Rng& rng) {
  // Partials of a thick cast bell: the hum an octave below, a low minor third,
  // and thinner partials above, the higher dying sooner.
  const std::vector<Partial> p = {
      {0.5, 0.55f, 32.0, 0.35}, {1.0, 0.8f, 24.0, 0.9},  {1.19, 0.42f, 17.0, 0.6},
      {1.51, 0.25f, 13.0, 1.3}, {2.0, 0.32f, 10.0, 0.7}, {2.52, 0.22f, 7.5, 1.7},
      {2.96, 0.16f, 6.0, 1.1},  {3.73, 0.12f, 4.4, 2.3}, {4.56, 0.08f, 3.2, 1.5},
      {5.62, 0.06f, 2.0, 2.9},  {7.08, 0.04f, 1.2, 3.1}, {8.9, 0.03f, 0.5},
      {11.2, 0.02f, 0.3},
  };
  std::vector<float> s = Struck(hz, seconds, p, 0.004 + 0.02 * distance);
  // The beam's thud.
  auto thud = Noise(0.12, rng);
  Filter(thud, Biquad::Lowpass(260, 0.9));
  DecayEnv(thud, 0.002, 0.08);
  AddInto(s, thud, 1.6f * (1.0f - distance));
  // Far away, the highs are lost.
  Filter(s, Biquad::Lowpass(6000.0 - 4500.0 * distance, 0.6));
  return s;
}

std::vector<float> Chime(double hz, double seconds) {
  const std::vector<Partial> p = {{1.0, 0.9f, 1.4, 1.2},
                                  {2.0, 0.22f, 0.6},
                                  {2.76, 0.3f, 0.45},
                                  {5.40, 0.12f, 0.16},
                                  {8.93, 0.05f, 0.07}};
  return Struck(hz, seconds, p, 0.001);
}

std::vector<float> Rin(double hz, double seconds) {
  const std::vector<Partial> p = {
      {1.0, 0.8f, 6.0, 1.1}, {2.71, 0.45f, 3.5, 2.0}, {5.15, 0.22f, 1.8, 3.0}, {8.4, 0.08f, 0.8}};
  return Struck(hz, seconds, p, 0.002);
}

std::vector<float> Strings(double hz, double length, float bright, double attack, double release,
                           double tremolo, Rng& rng) {
  const long n = Samples(length + release);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  const double detune[] = {-0.11, -0.04, 0.05, 0.12};  // semitones
  Biquad lp = Biquad::Lowpass(std::min(hz * 10.0, 1800.0 + 4200.0 * bright), 0.6);
  Biquad body = Biquad::Peak(2800, 1.0, 3.0 * bright);
  Biquad low = Biquad::Peak(300, 1.0, 2.0);
  for (double dt : detune) {
    Saw saw;
    saw.phase = rng.Uniform();
    const double vibRate = 5.0 + rng.Uniform() * 1.2, vibPhase = rng.Uniform();
    const double f0 = hz * std::pow(2.0, dt / 12.0);
    for (long i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double vibDepth = 0.0025 * std::min(1.0, t / 0.4);
      const double f = f0 * (1.0 + vibDepth * SinCycles(vibPhase + vibRate * t));
      out[static_cast<size_t>(i)] += saw.Next(f / kRate) * 0.25f;
    }
  }
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    float v = low.Process(body.Process(lp.Process(out[static_cast<size_t>(i)])));
    float e = Adsr(t, attack, 0.5, 0.85f, length, release);
    if (tremolo > 0) {
      const double ph = t * tremolo;
      const float stroke =
          0.55f + 0.45f * static_cast<float>(std::pow(0.5 + 0.5 * std::cos(2 * kPi * ph), 2.0));
      e *= stroke;
    }
    out[static_cast<size_t>(i)] = v * e;
  }
  return out;
}

std::vector<float> Brass(double hz, double length, float loud, double release) {
  const long n = Samples(length + release);
  std::vector<float> out(static_cast<size_t>(n));
  Saw a, b;
  b.phase = 0.3;
  Biquad lp = Biquad::Lowpass(hz * 2, 0.8);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double scoop = -0.02 * std::exp(-t / 0.03);  // lips settle on the note
    const double f =
        hz * (1.0 + scoop) * (1.0 + 0.002 * SinCycles(5.2 * t) * std::min(1.0, t / 0.5));
    const float env = Adsr(t, 0.03, 0.25, 0.8f, length, release);
    if ((i & 31) == 0) {
      const double open = 1.5 + (2.0 + 7.0 * loud) * env;
      lp.Retune(Biquad::Lowpass(std::min(hz * open, 9000.0), 0.9));
    }
    const float v = 0.5f * (a.Next(f / kRate) + b.Next(f * 1.003 / kRate));
    out[static_cast<size_t>(i)] = lp.Process(v) * env;
  }
  return out;
}

std::vector<float> Oboe(double hz, double length, double release) {
  const long n = Samples(length + release);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  std::vector<float> amps;
  for (int k = 1; hz * k < 12000; ++k) {
    const double f = hz * k;
    const double form = 1.0 + 2.2 * std::exp(-std::pow((f - 1150) / 420, 2)) +
                        0.9 * std::exp(-std::pow((f - 2900) / 700, 2));
    amps.push_back(static_cast<float>(form / std::pow(k, 0.9) * (k == 1 ? 0.45 : 1.0)));
  }
  double phase = 0;
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * (1.0 + 0.004 * SinCycles(4.8 * t) * std::min(1.0, t / 0.3));
    phase += f / kRate;
    float v = 0;
    for (size_t k = 0; k < amps.size(); ++k)
      v += amps[k] * SinCycles(phase * static_cast<double>(k + 1));
    out[static_cast<size_t>(i)] = v * 0.12f * Adsr(t, 0.06, 0.4, 0.9f, length, release);
  }
  return out;
}

std::vector<float> Timpani(double hz, float force, Rng& rng) {
  const std::vector<Partial> p = {{1.0, 1.0f, 2.2, 0.5}, {1.504, 0.5f, 1.4},  {1.742, 0.3f, 1.0},
                                  {2.0, 0.22f, 0.8},     {2.245, 0.15f, 0.6}, {2.494, 0.1f, 0.5}};
  auto s = Struck(hz, 2.6, p, 0.003);
  auto thump = Noise(0.08, rng);
  Filter(thump, Biquad::Lowpass(500 + 800 * force, 0.7));
  DecayEnv(thump, 0.001, 0.05);
  AddInto(s, thump, 0.8f);
  for (auto& v : s) v *= force;
  return s;
}

std::vector<float> SnareStroke(float force, Rng& rng) {
  auto wires = Noise(0.25, rng);
  Filter(wires, Biquad::Bandpass(3800, 0.6));
  Filter(wires, Biquad::Lowpass(9000, 0.7));
  DecayEnv(wires, 0.0008, 0.16);
  const std::vector<Partial> shell = {{1.0, 0.5f, 0.09}, {1.78, 0.25f, 0.05}};
  auto s = Struck(190, 0.25, shell, 0.0008);
  AddInto(s, wires, 1.2f);
  for (auto& v : s) v *= force;
  return s;
}

std::vector<float> Mokugyo(double hz, float force, Rng& rng) {
  const std::vector<Partial> p = {{1.0, 1.0f, 0.13}, {2.31, 0.35f, 0.05}, {3.9, 0.12f, 0.03}};
  auto s = Struck(hz, 0.25, p, 0.0006);
  auto click = Noise(0.01, rng);
  Filter(click, Biquad::Bandpass(2200, 1.2));
  DecayEnv(click, 0.0003, 0.006);
  AddInto(s, click, 0.5f);
  for (auto& v : s) v *= force;
  return s;
}

std::vector<float> Pad(double hz, double length, double attack, double release, float bright) {
  const long n = Samples(length + release);
  std::vector<float> out(static_cast<size_t>(n));
  Saw a, b, c;
  b.phase = 0.4;
  c.phase = 0.7;
  Biquad lp = Biquad::Lowpass(std::min(hz * 4.0, 500.0 + 1500.0 * bright), 0.5);
  Biquad lp2 = Biquad::Lowpass(std::min(hz * 6.0, 800.0 + 2000.0 * bright), 0.5);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float v =
        (a.Next(hz * 0.9954 / kRate) + b.Next(hz / kRate) + c.Next(hz * 1.0047 / kRate)) / 3.0f;
    out[static_cast<size_t>(i)] =
        lp2.Process(lp.Process(v)) * Adsr(t, attack, 1.0, 1.0f, length, release);
  }
  return out;
}

std::vector<float> Piano(double hz, double length, float force, Rng& rng) {
  std::vector<Partial> p;
  const double B = 0.0003;
  for (int k = 1; k <= 12 && hz * k < 15000; ++k) {
    const double ratio = k * std::sqrt(1 + B * k * k);
    const float amp = static_cast<float>((0.6 + 0.4 * force) / std::pow(k, 1.6 - 0.6 * force));
    const double t60 = std::clamp(9.0 * std::pow(220.0 / hz, 0.6) / std::pow(k, 0.7), 0.2, 12.0);
    p.push_back({ratio, amp, t60, 0.25 + 0.1 * k});
  }
  const double tail = std::min(length + 0.4, p.front().t60);
  auto s = Struck(hz, tail, p, 0.002);
  auto hammer = Noise(0.02, rng);
  Filter(hammer, Biquad::Bandpass(hz * 4, 1.0));
  DecayEnv(hammer, 0.0005, 0.015);
  AddInto(s, hammer, 0.1f);
  // The damper falls when the key is let go.
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (t > length) s[i] *= static_cast<float>(std::exp(-(t - length) / 0.08));
  }
  for (auto& v : s) v *= force;
  return s;
}

std::vector<float> Koto(double hz, float force, Rng& rng) {
  auto s = Pluck(hz, 3.0, 0.55f + 0.3f * force, 2.2, 0.0f, rng);
  Filter(s, Biquad::Peak(700, 1.2, 4.0));
  Filter(s, Biquad::Lowpass(6500, 0.7));
  for (auto& v : s) v *= force * 0.6f;
  return s;
}

std::vector<float> Biwa(double hz, float force, Rng& rng) {
  auto s = Pluck(hz, 4.0, 0.85f, 2.6, 0.45f, rng);
  Filter(s, Biquad::Peak(220, 1.5, 5.0));
  Filter(s, Biquad::Peak(2400, 1.0, 3.0));
  auto slap = Noise(0.05, rng);  // the bachi hits the skin of the body
  Filter(slap, Biquad::Bandpass(900, 0.8));
  DecayEnv(slap, 0.0005, 0.03);
  AddInto(s, slap, 0.6f * force);
  for (auto& v : s) v *= force * 0.6f;
  return s;
}

std::vector<float> Harp(double hz, float force, Rng& rng) {
  auto s = Pluck(hz, 3.5, 0.4f, 3.0, 0.0f, rng);
  Filter(s, Biquad::Lowpass(5000, 0.7));
  for (auto& v : s) v *= force * 0.5f;
  return s;
}

std::vector<float> Cymbal(double seconds, Rng& rng) {
  // A thin bronze plate has a dense, inharmonic spectrum: partials spread
  // from the upper mids to the top of hearing, the high ones dying first,
  // each with a near twin that makes the slow shimmer; the most energy lies
  // round 5 kHz, where a cymbal is brightest.
  std::vector<Partial> p;
  for (int k = 0; k < 110; ++k) {
    const double f = 330.0 * std::pow(15000.0 / 330.0, (k + rng.Uniform()) / 110.0);
    const double tilt = f < 5000 ? std::pow(f / 5000.0, 0.4) : std::pow(f / 5000.0, -0.6);
    const float amp = static_cast<float>((0.5 + 0.5 * rng.Uniform()) * tilt);
    const double t60 =
        std::clamp(7.0 * std::pow(f / 500.0, -0.3), 1.8, 7.0) * (0.8 + 0.4 * rng.Uniform());
    p.push_back({f, amp, t60, 0.4 + 3.5 * rng.Uniform()});
  }
  auto s = Struck(1.0, seconds, p, 0.0015, 0.13);
  // The clash itself: a burst of bright noise, and a wash that stays a moment.
  auto crash = Noise(0.12, rng);
  Filter(crash, Biquad::Highpass(2500, 0.7));
  DecayEnv(crash, 0.0008, 0.09);
  auto wash = Noise(std::min(seconds, 2.5), rng);
  Filter(wash, Biquad::Highpass(5000, 0.6));
  DecayEnv(wash, 0.002, 1.6);
  float peak = 1e-6f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  for (auto& v : s) v /= peak;
  AddInto(s, crash, 0.45f);
  AddInto(s, wash, 0.06f);
  Filter(s, Biquad::Highpass(250, 0.7));
  peak = 1e-6f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  for (auto& v : s) v /= peak;
  return s;
}

}  // namespace synth
