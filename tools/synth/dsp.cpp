#include "tools/synth/dsp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace synth {

namespace {
constexpr int kTable = 4096;
const std::array<float, kTable + 1>& SineTable() {
  static const auto table = [] {
    std::array<float, kTable + 1> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
      t[i] = static_cast<float>(std::sin(2.0 * kPi * static_cast<double>(i) / kTable));
    return t;
  }();
  return table;
}
}  // namespace

float SinCycles(double cycles) {
  const auto& t = SineTable();
  const double p = (cycles - std::floor(cycles)) * kTable;
  const int i = static_cast<int>(p);
  const float f = static_cast<float>(p - i);
  return t[static_cast<size_t>(i)] +
         (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
}

Canvas::Canvas(double seconds, bool looping)
    : l(static_cast<size_t>(Samples(seconds)), 0.0f),
      r(static_cast<size_t>(Samples(seconds)), 0.0f),
      loop(looping) {}

void Canvas::Place(double t, const std::vector<float>& s, float gain, float pan) {
  const double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
  const float gl = gain * static_cast<float>(std::cos(a)) * 1.41421356f;
  const float gr = gain * static_cast<float>(std::sin(a)) * 1.41421356f;
  const long start = Samples(t);
  for (size_t i = 0; i < s.size(); ++i) Add(start + static_cast<long>(i), s[i] * gl, s[i] * gr);
}

void Canvas::Mix(const Canvas& o, float gain) {
  for (long i = 0; i < o.Size(); ++i)
    Add(i, o.l[static_cast<size_t>(i)] * gain, o.r[static_cast<size_t>(i)] * gain);
}

namespace {
Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad q;
  q.b0 = static_cast<float>(b0 / a0);
  q.b1 = static_cast<float>(b1 / a0);
  q.b2 = static_cast<float>(b2 / a0);
  q.a1 = static_cast<float>(a1 / a0);
  q.a2 = static_cast<float>(a2 / a0);
  return q;
}
}  // namespace

Biquad Biquad::Lowpass(double hz, double q) {
  hz = std::min(hz, kRate * 0.45);
  const double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
  return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
}
Biquad Biquad::Highpass(double hz, double q) {
  const double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
  return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
}
Biquad Biquad::Bandpass(double hz, double q) {
  hz = std::min(hz, kRate * 0.45);
  const double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
  return Make(al, 0, -al, 1 + al, -2 * c, 1 - al);
}
Biquad Biquad::Peak(double hz, double q, double db) {
  const double A = std::pow(10.0, db / 40.0), w = 2 * kPi * hz / kRate, c = std::cos(w),
               al = std::sin(w) / (2 * q);
  return Make(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
}

float Saw::Next(double inc) {
  double t = phase;
  phase += inc;
  if (phase >= 1.0) phase -= 1.0;
  double v = 2.0 * t - 1.0;
  if (t < inc) {
    t /= inc;
    v -= t + t - t * t - 1.0;
  } else if (t > 1.0 - inc) {
    t = (t - 1.0) / inc;
    v -= t * t + t + t + 1.0;
  }
  return static_cast<float>(v);
}

float Adsr(double t, double attack, double decay, float sustain, double length, double release) {
  if (t < 0) return 0.0f;
  auto held = [&](double u) -> double {
    if (u < attack) return u / attack;
    const double d = u - attack;
    return sustain + (1.0 - sustain) * std::exp(-d / std::max(decay, 1e-4));
  };
  if (t < length) return static_cast<float>(held(t));
  const double at = held(length);
  const double r = (t - length) / std::max(release, 1e-4);
  return r >= 1.0 ? 0.0f : static_cast<float>(at * (1.0 - r) * (1.0 - r));
}

std::vector<float> Struck(double hz, double seconds, const std::vector<Partial>& partials,
                          double attack, double startPhase) {
  const long n = Samples(seconds);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  for (const Partial& p : partials) {
    const double f = hz * p.ratio;
    if (f >= kRate * 0.45) continue;
    const double k = std::log(1000.0) / (p.t60 * kRate);  // per-sample decay rate
    const long len = std::min(n, static_cast<long>(p.t60 * kRate * 1.2));
    double env = 1.0;
    const double mul = std::exp(-k);
    for (long i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kRate;
      float s = SinCycles(startPhase + f * t);
      if (p.beatHz != 0) s = 0.6f * s + 0.4f * SinCycles(0.37 + (f + p.beatHz) * t);
      out[static_cast<size_t>(i)] += static_cast<float>(p.amp * env) * s;
      env *= mul;
    }
  }
  const long a = std::max(1L, Samples(attack));
  for (long i = 0; i < std::min(a, n); ++i)
    out[static_cast<size_t>(i)] *= static_cast<float>(i) / a;
  return out;
}

std::vector<float> Pluck(double hz, double seconds, float brightness, double t60, float buzz,
                         Rng& rng) {
  const long n = Samples(seconds);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  const double period = kRate / hz;
  double d = period - 0.5;  // the averaging filter adds half a sample
  int len = static_cast<int>(d);
  double frac = d - len;
  if (frac < 0.1) {
    --len;
    frac += 1.0;
  }
  const float apC = static_cast<float>((1.0 - frac) / (1.0 + frac));
  const float g = static_cast<float>(std::pow(0.001, period / (t60 * kRate)));
  std::vector<float> line(static_cast<size_t>(len));
  // The pluck: noise coloured by brightness, without DC.
  OnePole lp;
  lp.SetCutoff(300.0 + 9000.0 * brightness * brightness);
  float mean = 0;
  for (auto& v : line) {
    v = lp.Process(rng.Bipolar());
    mean += v;
  }
  mean /= static_cast<float>(len);
  float peak = 1e-6f;
  for (auto& v : line) {
    v -= mean;
    peak = std::max(peak, std::fabs(v));
  }
  for (auto& v : line) v /= peak;
  const float bridge = 0.35f;
  float last = 0, apIn = 0, apOut = 0;
  size_t p = 0;
  for (long i = 0; i < n; ++i) {
    const float y = line[p];
    const float avg = 0.5f * (y + last);
    last = y;
    apOut = apC * (avg - apOut) + apIn;
    apIn = avg;
    float v = apOut * g;
    if (buzz > 0 && v > bridge) v = bridge + (v - bridge) * (1.0f - buzz);  // touches the bridge
    line[p] = v;
    p = (p + 1) % line.size();
    out[static_cast<size_t>(i)] = y;
  }
  return out;
}

namespace {
struct Comb {
  std::vector<float> buf;
  size_t i = 0;
  float store = 0;
  float Process(float x, float fb, float damp) {
    const float y = buf[i];
    store = y * (1 - damp) + store * damp;
    buf[i] = x + store * fb;
    if (++i == buf.size()) i = 0;
    return y;
  }
};
struct Allpass {
  std::vector<float> buf;
  size_t i = 0;
  float Process(float x) {
    const float b = buf[i];
    buf[i] = x + b * 0.5f;
    if (++i == buf.size()) i = 0;
    return b - x;
  }
};
}  // namespace

void Reverb(Canvas& c, float wet, float room, float damp, double predelay) {
  static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int kAll[4] = {556, 441, 341, 225};
  Comb cl[8], cr[8];
  Allpass al[4], ar[4];
  for (int k = 0; k < 8; ++k) {
    cl[k].buf.assign(static_cast<size_t>(kComb[k]), 0.0f);
    cr[k].buf.assign(static_cast<size_t>(kComb[k]) + 23, 0.0f);
  }
  for (int k = 0; k < 4; ++k) {
    al[k].buf.assign(static_cast<size_t>(kAll[k]), 0.0f);
    ar[k].buf.assign(static_cast<size_t>(kAll[k]) + 23, 0.0f);
  }
  const float fb = room * 0.28f + 0.7f;
  const float dm = damp * 0.4f;
  const long n = c.Size();
  const long pre = Samples(predelay);
  std::vector<float> outL(static_cast<size_t>(n), 0.0f), outR(static_cast<size_t>(n), 0.0f);
  // A finite sound also needs room for its own tail: it is cut at the canvas end.
  const int passes = c.loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (long i = 0; i < n; ++i) {
      long src = i - pre;
      float in = 0;
      if (src >= 0 || c.loop) {
        src = ((src % n) + n) % n;
        in = (c.l[static_cast<size_t>(src)] + c.r[static_cast<size_t>(src)]) * 0.015f;
      }
      float sl = 0, sr = 0;
      for (int k = 0; k < 8; ++k) {
        sl += cl[k].Process(in, fb, dm);
        sr += cr[k].Process(in, fb, dm);
      }
      for (int k = 0; k < 4; ++k) {
        sl = al[k].Process(sl);
        sr = ar[k].Process(sr);
      }
      if (pass == passes - 1) {
        outL[static_cast<size_t>(i)] = sl;
        outR[static_cast<size_t>(i)] = sr;
      }
    }
  }
  const float w = wet * 3.0f;
  for (long i = 0; i < n; ++i) {
    c.l[static_cast<size_t>(i)] += outL[static_cast<size_t>(i)] * w;
    c.r[static_cast<size_t>(i)] += outR[static_cast<size_t>(i)] * w;
  }
}

namespace {
void Prepare(Canvas& c) {
  const long n = c.Size();
  for (auto* ch : {&c.l, &c.r}) {
    Biquad hp = Biquad::Highpass(25.0, 0.707);
    if (c.loop)  // settle the filter on the loop itself so the join stays seamless
      for (long i = 0; i < n; ++i) hp.Process((*ch)[static_cast<size_t>(i)]);
    for (auto& v : *ch) v = hp.Process(v);
  }
  if (!c.loop) {
    const long fade = std::min(n, Samples(0.03));
    for (long i = 0; i < fade; ++i) {
      const float g = static_cast<float>(i) / fade;
      c.l[static_cast<size_t>(n - 1 - i)] *= g;
      c.r[static_cast<size_t>(n - 1 - i)] *= g;
    }
  }
}
double PeakOf(const Canvas& c) {
  double peak = 1e-9;
  for (long i = 0; i < c.Size(); ++i)
    peak = std::max({peak, static_cast<double>(std::fabs(c.l[static_cast<size_t>(i)])),
                     static_cast<double>(std::fabs(c.r[static_cast<size_t>(i)]))});
  return peak;
}
double RmsOf(const Canvas& c) {
  double sum = 0;
  for (long i = 0; i < c.Size(); ++i)
    sum += static_cast<double>(c.l[static_cast<size_t>(i)]) * c.l[static_cast<size_t>(i)] +
           static_cast<double>(c.r[static_cast<size_t>(i)]) * c.r[static_cast<size_t>(i)];
  return std::sqrt(sum / (2.0 * std::max(1L, c.Size()))) + 1e-12;
}
void Scale(Canvas& c, double g) {
  for (auto& v : c.l) v = static_cast<float>(v * g);
  for (auto& v : c.r) v = static_cast<float>(v * g);
}

// The gain each sample needs, the minimum of it over the look-ahead (so the
// gain is down before the peak arrives), a slow release, then an average
// over the look-ahead that smooths the attack without lifting the gain at
// any peak above what it needs. A loop is run twice round.
void Limit(Canvas& c, double ceiling) {
  const long n = c.Size();
  if (n == 0) return;
  const long look = Samples(0.005);
  const long span = c.loop ? 2 * n : n;
  auto need = [&](long i) -> double {
    if (!c.loop && i >= n) return 1.0;
    const size_t k = static_cast<size_t>(i % n);
    const double a = std::max(std::fabs(c.l[k]), std::fabs(c.r[k]));
    return a > ceiling ? ceiling / a : 1.0;
  };
  // Sliding minimum over [i, i + look] with a monotone queue.
  std::vector<double> held(static_cast<size_t>(span));
  std::vector<std::pair<long, double>> q;
  size_t head = 0;
  for (long j = 0; j < span + look; ++j) {
    const double v = need(c.loop ? j : std::min(j, n));
    while (q.size() > head && q.back().second >= v) q.pop_back();
    q.emplace_back(j, v);
    const long i = j - look;
    if (i < 0) continue;
    while (q[head].first < i) ++head;
    held[static_cast<size_t>(i)] = q[head].second;
    if (head > 4096) {
      q.erase(q.begin(), q.begin() + static_cast<long>(head));
      head = 0;
    }
  }
  const double rel = 1.0 - std::exp(-1.0 / (0.08 * kRate));
  double g = 1.0;
  for (long i = 0; i < span; ++i) {
    g = std::min(held[static_cast<size_t>(i)], g + (1.0 - g) * rel);
    held[static_cast<size_t>(i)] = g;
  }
  // The average over the look-ahead ending at each sample.
  std::vector<float> gain(static_cast<size_t>(n), 1.0f);
  // Before the start the gain is taken as already down to its first value,
  // so that a sound striking at once is held too.
  const double first = held[0];
  double sum = first * static_cast<double>(look + 1);
  for (long i = 0; i < span; ++i) {
    sum += held[static_cast<size_t>(i)];
    const long drop = i - look - 1;
    sum -= drop >= 0 ? held[static_cast<size_t>(drop)] : first;
    if (i >= span - n)
      gain[static_cast<size_t>(i - (span - n))] = static_cast<float>(sum / (look + 1));
  }
  for (long i = 0; i < n; ++i) {
    c.l[static_cast<size_t>(i)] *= gain[static_cast<size_t>(i)];
    c.r[static_cast<size_t>(i)] *= gain[static_cast<size_t>(i)];
  }
}
}  // namespace

void Finish(Canvas& c, double peakDb, double rmsDb) {
  Prepare(c);
  Scale(c, std::min(std::pow(10.0, peakDb / 20.0) / PeakOf(c),
                    std::pow(10.0, rmsDb / 20.0) / RmsOf(c)));
}

void Master(Canvas& c, double rmsDb, double ceilingDb, double mostDb) {
  Prepare(c);
  const double target = std::pow(10.0, rmsDb / 20.0);
  const double ceiling = std::pow(10.0, (ceilingDb - 0.05) / 20.0);
  // Limiting lowers the RMS a little; a few rounds bring it back to the
  // target, at most mostDb above what the peaks alone would allow.
  const Canvas dry = c;
  double gain = target / RmsOf(c);
  const double most = std::pow(10.0, mostDb / 20.0) * ceiling / PeakOf(c);
  for (int round = 0; round < 4; ++round) {
    c = dry;
    Scale(c, std::min(gain, most));
    Limit(c, ceiling);
    const double rms = RmsOf(c);
    if (rms > target * 0.97 || gain >= most) break;
    gain *= target / rms;
  }
  const double peak = PeakOf(c);  // what the averaging may have left over
  if (peak > ceiling) Scale(c, ceiling / peak);
}

bool WriteWav(const std::string& path, const Canvas& c) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::uint32_t frames = static_cast<std::uint32_t>(c.Size());
  const std::uint32_t dataBytes = frames * 4;
  auto u32 = [&](std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](unsigned v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<std::int16_t> pcm(static_cast<size_t>(frames) * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    pcm[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(c.l[i], -1.0f, 1.0f) * 32767.0f));
    pcm[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(std::clamp(c.r[i], -1.0f, 1.0f) * 32767.0f));
  }
  // WAV is little-endian, as is every machine this builds on.
  const bool ok = std::fwrite(pcm.data(), 2, pcm.size(), f) == pcm.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace synth
