// The game's twelve sounds as the build wrote them: the format the kit is
// opened with, headroom, effects short enough for their moments, tracks that
// loop without a click, and the sounds as they meet in the game: each effect
// over the music it plays over, heard through a small speaker, and their sum
// under full scale.
//
// SUMIBARA_SOUND_DIR, when set, points the checks at another folder of the
// same files (to measure a set before and after a change).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kFull = 32768.0;

struct Wav {
  bool ok = false;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<std::int16_t> pcm;  // interleaved
  long Frames() const { return channels ? static_cast<long>(pcm.size()) / channels : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / kRate; }
  int At(long frame, int ch) const { return pcm[static_cast<size_t>(frame * channels + ch)]; }
  // Mid signal, full scale 1.
  std::vector<double> Mono() const {
    std::vector<double> m(static_cast<size_t>(Frames()));
    for (long i = 0; i < Frames(); ++i)
      m[static_cast<size_t>(i)] = (At(i, 0) + At(i, channels - 1)) / (2.0 * kFull);
    return m;
  }
};

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
unsigned U16(const unsigned char* p) { return p[0] | (p[1] << 8); }

std::string SoundDir() {
  const char* dir = std::getenv("SUMIBARA_SOUND_DIR");
  return dir && *dir ? dir : SUMIBARA_BIN_DIR;
}

Wav Read(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return w;
  bool haveFmt = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = U32(&b[at + 4]);
    const unsigned char* body = &b[at + 8];
    if (at + 8 + size > b.size()) return w;
    if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
      w.format = static_cast<int>(U16(body));
      w.channels = static_cast<int>(U16(body + 2));
      w.rate = static_cast<int>(U32(body + 4));
      w.bits = static_cast<int>(U16(body + 14));
      haveFmt = true;
    } else if (!std::memcmp(&b[at], "data", 4) && haveFmt) {
      w.pcm.resize(size / 2);
      std::memcpy(w.pcm.data(), body, w.pcm.size() * 2);
      w.ok = true;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

// Each file read once for the whole program.
const Wav& Sound(const std::string& file) {
  static std::map<std::string, Wav> cache;
  auto it = cache.find(file);
  if (it == cache.end()) it = cache.emplace(file, Read(SoundDir() + "/" + file)).first;
  return it->second;
}

double Db(double power) { return 10.0 * std::log10(std::max(power, 1e-20)); }

// ---------------------------------------------------------------- filters
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  double Process(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
  static Biquad Make(double hz, double q, bool high) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
    const double a0 = 1 + al;
    Biquad f;
    f.b0 = (high ? (1 + c) : (1 - c)) / 2 / a0;
    f.b1 = (high ? -(1 + c) : (1 - c)) / a0;
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - al) / a0;
    return f;
  }
};

// Fourth-order Butterworth high-pass above lowHz and low-pass below highHz
// (either 0 for none). A looping signal is filtered twice round so that the
// filters have settled when the kept pass begins.
std::vector<double> Band(const std::vector<double>& x, double lowHz, double highHz, bool loop) {
  std::vector<Biquad> chain;
  for (double q : {0.5412, 1.3066}) {
    if (lowHz > 0) chain.push_back(Biquad::Make(lowHz, q, true));
    if (highHz > 0) chain.push_back(Biquad::Make(highHz, q, false));
  }
  std::vector<double> y(x.size());
  for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
    for (size_t i = 0; i < x.size(); ++i) {
      double v = x[i];
      for (Biquad& f : chain) v = f.Process(v);
      y[i] = v;
    }
  }
  return y;
}

// What a laptop's small speakers reproduce.
std::vector<double> SmallSpeaker(const std::vector<double>& x, bool loop) {
  return Band(x, 200.0, 3000.0, loop);
}

double Power(const std::vector<double>& x, size_t from, size_t count) {
  double s = 0;
  for (size_t i = 0; i < count; ++i) {
    const double v = x[(from + i) % x.size()];
    s += v * v;
  }
  return s / static_cast<double>(std::max<size_t>(count, 1));
}

// ---------------------------------------------------------------- the files
struct SoundCase {
  const char* file;
  bool loops;         // streamed tracks and the drum roll are played round
  bool isEffect;      // effects must be short
  double maxSeconds;  // effects: how long the moment allows
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.file; }

const SoundCase kSounds[] = {
    {"CHIMES2.WAV", false, true, 1.2}, {"CHORD2.WAV", false, true, 1.2},
    {"unmei2.WAV", false, true, 3.0},  {"GUNSHOT.WAV", false, true, 3.0},
    {"TESTSND.WAV", false, true, 3.0}, {"dram.WAV", true, true, 3.0},
    {"gion5.wav", true, false, 0},     {"hannya3.wav", true, false, 0},
    {"nam.wav", true, false, 0},       {"tchaikovsky.WAV", true, false, 0},
    {"end.WAV", true, false, 0},       {"hours4.wav", true, false, 0},
};

class SoundFileTest : public ::testing::TestWithParam<SoundCase> {
 protected:
  void SetUp() override {
    wav_ = &Sound(GetParam().file);
    ASSERT_TRUE(wav_->ok) << GetParam().file << " is missing or not a WAV file";
  }
  const Wav* wav_ = nullptr;
};

TEST_P(SoundFileTest, IsCdQualityStereoPcm) {
  EXPECT_EQ(wav_->format, 1);
  EXPECT_EQ(wav_->channels, 2);
  EXPECT_EQ(wav_->rate, 44100);
  EXPECT_EQ(wav_->bits, 16);
}

TEST_P(SoundFileTest, LengthSuitsItsUse) {
  const double seconds = wav_->Seconds();
  if (GetParam().isEffect) {
    EXPECT_GT(seconds, 0.3);
    EXPECT_LE(seconds, GetParam().maxSeconds);
  } else {
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 150.0);
  }
}

TEST_P(SoundFileTest, PeaksAtLeastOneDecibelBelowFullScaleAndIsNotQuiet) {
  int peak = 0;
  double sum = 0;
  for (std::int16_t v : wav_->pcm) {
    peak = std::max(peak, std::abs(static_cast<int>(v)));
    sum += static_cast<double>(v) * v;
  }
  const double rmsDb =
      Db(sum / static_cast<double>(std::max<size_t>(1, wav_->pcm.size()))) - Db(kFull * kFull);
  EXPECT_LE(peak, static_cast<int>(kFull * std::pow(10.0, -1.0 / 20.0)));
  EXPECT_GT(peak, kFull / 8) << "uses its headroom";
  EXPECT_GT(rmsDb, -30.0);
  EXPECT_LT(rmsDb, -6.0);
}

// Played round, the last frame is followed by the first: that step must look
// like any other step in the file, not like a click.
class LoopFileTest : public SoundFileTest {};

TEST_P(LoopFileTest, LoopsWithoutAJumpAtTheSeam) {
  const long n = wav_->Frames();
  ASSERT_GT(n, 2);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<int> steps;
    steps.reserve(static_cast<size_t>(n));
    for (long i = 1; i < n; ++i) steps.push_back(std::abs(wav_->At(i, ch) - wav_->At(i - 1, ch)));
    const size_t at = steps.size() * 99 / 100;
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(at), steps.end());
    const int p99 = steps[at];
    const int seam = std::abs(wav_->At(0, ch) - wav_->At(n - 1, ch));
    std::printf("%s channel %d: step across the seam %d, 99 steps in 100 up to %d\n",
                GetParam().file, ch, seam, p99);
    EXPECT_LE(seam, p99) << "channel " << ch;
  }
}

// The onset at a sample: how far the 40 ms from it rise above the 40 ms
// before it, round the loop.
double OnsetAt(const std::vector<double>& x, long at) {
  const long n = static_cast<long>(x.size()), span = 1764;
  const auto wrap = [n](long i) { return static_cast<size_t>(((i % n) + n) % n); };
  return Db(Power(x, wrap(at), span)) - Db(Power(x, wrap(at - span), span));
}

// Nothing begins at the seam: across the loop point the level rises no more
// than it does at an ordinary moment of the track, so no beat, bell or
// syllable marks the repeat. Checked for the pieces heard round and round
// under play and reading; the others start on their downbeat, and a roll is
// onsets throughout.
class SeamlessTrackTest : public SoundFileTest {};

TEST_P(SeamlessTrackTest, NoOnsetAtTheSeam) {
  const auto x = wav_->Mono();
  std::vector<double> all;
  for (long at = 0; at < static_cast<long>(x.size()); at += 441) all.push_back(OnsetAt(x, at));
  std::sort(all.begin(), all.end());
  const double typical = all[all.size() * 3 / 4];
  double seam = -100;
  for (long at = -882; at <= 882; at += 441) seam = std::max(seam, OnsetAt(x, at));
  std::printf("%s: rise across the seam %.1f dB, three moments in four rise less than %.1f dB\n",
              GetParam().file, seam, typical);
  EXPECT_LE(seam, std::max(typical, 1.0));
}

// Deep pieces still need a body a laptop speaker can play: the part above
// 300 Hz is not lost far under the rest.
TEST_P(SoundFileTest, HasABodyAboveThreeHundredHertz) {
  const auto x = wav_->Mono();
  const auto high = Band(x, 300.0, 0, GetParam().loops);
  const double all = Db(Power(x, 0, x.size())), above = Db(Power(high, 0, high.size()));
  std::printf("%s: %.1f dBFS in all, %.1f dBFS above 300 Hz (%.1f dB)\n", GetParam().file, all,
              above, above - all);
  EXPECT_GT(above - all, -12.0);
  // The deepest pieces of all, the bell and the shot, have a voice there too.
  for (const char* deep : {"nam.wav", "TESTSND.WAV", "GUNSHOT.WAV"})
    if (!std::strcmp(GetParam().file, deep)) {
      EXPECT_GT(above - all, -10.0);
    }
}

std::string CaseName(const ::testing::TestParamInfo<SoundCase>& info) {
  std::string name = info.param.file;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

std::vector<SoundCase> Looping() {
  std::vector<SoundCase> v;
  for (const SoundCase& c : kSounds)
    if (c.loops) v.push_back(c);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFileTest, ::testing::ValuesIn(kSounds), CaseName);
INSTANTIATE_TEST_SUITE_P(Sounds, LoopFileTest, ::testing::ValuesIn(Looping()), CaseName);
INSTANTIATE_TEST_SUITE_P(Sounds, SeamlessTrackTest,
                         ::testing::Values(SoundCase{"hannya3.wav", true, false, 0},
                                           SoundCase{"nam.wav", true, false, 0}),
                         CaseName);

// ---------------------------------------------------------------- together
TEST(RoundMusic, LastsAtLeastNinetySeconds) {
  const Wav& w = Sound("hannya3.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_GE(w.Seconds(), 90.0);
}

// How far an effect stands out of the round music through a small speaker:
// its loudest 150 ms window, band-limited, summed with the music at an
// offset every quarter second round the loop, against the music alone in the
// same window. The quietest of these is what a player can count on.
struct Rise {
  double least = 1e9, tenth = 0, median = 0;
  double effectDb = 0, musicDb = 0;  // the effect's window, the music's median window
};
Rise RiseOverMusic(const Wav& effect, const Wav& music) {
  const auto e = SmallSpeaker(effect.Mono(), false);
  const auto m = SmallSpeaker(music.Mono(), true);
  const size_t win = static_cast<size_t>(0.15 * kRate);
  size_t best = 0;
  double bestP = -1;
  for (size_t at = 0; at + win <= e.size(); at += 441) {
    const double p = Power(e, at, win);
    if (p > bestP) bestP = p, best = at;
  }
  std::vector<double> rises, musicDb;
  for (size_t off = 0; off < m.size(); off += static_cast<size_t>(0.25 * kRate)) {
    double both = 0, alone = 0;
    for (size_t i = 0; i < win; ++i) {
      const double mv = m[(off + best + i) % m.size()];
      both += (e[best + i] + mv) * (e[best + i] + mv);
      alone += mv * mv;
    }
    rises.push_back(Db(both) - Db(alone));
    musicDb.push_back(Db(alone / static_cast<double>(win)));
  }
  std::sort(rises.begin(), rises.end());
  std::sort(musicDb.begin(), musicDb.end());
  return {rises.front(), rises[rises.size() / 10], rises[rises.size() / 2], Db(bestP),
          musicDb[musicDb.size() / 2]};
}

// The energy of a sound in octave bands from 125 Hz to 8 kHz, and its centre
// of gravity in octaves above 125 Hz.
double SpectralCentreOctaves(const Wav& w) {
  const auto x = w.Mono();
  double sum = 0, weighted = 0;
  for (int k = 0; k < 7; ++k) {
    const double lo = 125.0 * std::pow(2.0, k) / std::sqrt(2.0);
    const auto b = Band(x, lo, lo * 2, false);
    const double p = Power(b, 0, b.size());
    sum += p;
    weighted += p * k;
  }
  return weighted / sum;
}

TEST(LineEffects, RightAndWrongStandOutOfTheRoundMusicThroughASmallSpeaker) {
  const Wav& music = Sound("hannya3.wav");
  ASSERT_TRUE(music.ok);
  for (const char* file : {"CHIMES2.WAV", "CHORD2.WAV"}) {
    const Wav& effect = Sound(file);
    ASSERT_TRUE(effect.ok) << file;
    const Rise r = RiseOverMusic(effect, music);
    std::printf(
        "%s over hannya3.wav, 200 Hz to 3 kHz: effect %.1f dBFS, music %.1f dBFS typically; "
        "rises %.1f dB at least, %.1f dB nine times in ten, %.1f dB typically\n",
        file, r.effectDb, r.musicDb, r.least, r.tenth, r.median);
    EXPECT_GE(r.tenth, 6.0) << file;
    EXPECT_GE(r.median, 10.0) << file;
  }
}

TEST(LineEffects, RightIsBrightAndWrongIsDull) {
  const Wav& right = Sound("CHIMES2.WAV");
  const Wav& wrong = Sound("CHORD2.WAV");
  ASSERT_TRUE(right.ok && wrong.ok);
  const double r = SpectralCentreOctaves(right), w = SpectralCentreOctaves(wrong);
  std::printf("centre of gravity: right %.0f Hz, wrong %.0f Hz\n", 125.0 * std::pow(2.0, r),
              125.0 * std::pow(2.0, w));
  EXPECT_GE(r - w, 1.0) << "at least an octave apart";
  // The wrong knock is dull, not mute: a small speaker still plays most of it.
  const auto x = wrong.Mono();
  const auto band = SmallSpeaker(x, false);
  EXPECT_GT(Db(Power(band, 0, band.size())) - Db(Power(x, 0, x.size())), -4.0);
}

// Every sound that can ring at one moment, summed at the kit's volumes. Kit
// volumes are attenuations, so the master volume only lowers a sum; the drum
// roll is played 15 dB down. An effect that can start at any moment of a
// track meets every sample of it: the worst of all alignments is its peak on
// the track's peak of the same sign. A track opened with an effect in the
// same step starts with it, give or take the kit's buffers.
struct Layer {
  const char* file;
  double gainDb;
};
struct Meeting {
  const char* what;
  std::vector<Layer> anyTime;   // each at any alignment
  std::vector<Layer> together;  // started in the same step
};

// The largest sample of the layers, per channel and sign; for layers started
// together, over start differences of up to a quarter of a second either way.
struct Peaks {
  double pos[2] = {0, 0}, neg[2] = {0, 0};
};
Peaks PeaksOf(const Wav& w, double gain) {
  Peaks p;
  for (long i = 0; i < w.Frames(); ++i)
    for (int ch = 0; ch < 2; ++ch) {
      const double v = w.At(i, ch) * gain;
      p.pos[ch] = std::max(p.pos[ch], v);
      p.neg[ch] = std::max(p.neg[ch], -v);
    }
  return p;
}
// For each sample of a, the largest of b (signed by `sign`) that can meet
// it when b starts up to `shift` frames before or after a: the maximum of b
// over a window round the same index, silence counting where b has not
// started or has ended. Over every start difference in the range, the worst
// sum is then the worst of a's samples plus that maximum, sample for sample.
std::vector<double> ReachableMax(const Wav& b, double gb, int ch, double sign, long frames,
                                 long shift) {
  auto at = [&](long j) { return j < 0 || j >= b.Frames() ? 0.0 : sign * b.At(j, ch) * gb; };
  std::vector<double> out(static_cast<size_t>(frames));
  std::vector<std::pair<long, double>> q;  // a falling queue of window candidates
  size_t head = 0;
  long next = -shift;
  for (long i = 0; i < frames; ++i) {
    for (; next <= i + shift; ++next) {
      const double v = at(next);
      while (q.size() > head && q.back().second <= v) q.pop_back();
      q.emplace_back(next, v);
    }
    while (q[head].first < i - shift) ++head;
    out[static_cast<size_t>(i)] = q[head].second;
  }
  return out;
}

Peaks StartedTogether(const Wav& a, double ga, const Wav& b, double gb) {
  Peaks p;
  const long shift = static_cast<long>(0.25 * kRate);
  const Peaks pb = PeaksOf(b, gb);
  for (int ch = 0; ch < 2; ++ch) {
    const auto up = ReachableMax(b, gb, ch, 1.0, a.Frames(), shift);
    const auto down = ReachableMax(b, gb, ch, -1.0, a.Frames(), shift);
    for (long i = 0; i < a.Frames(); ++i) {
      const double va = a.At(i, ch) * ga;
      p.pos[ch] = std::max(p.pos[ch], va + up[static_cast<size_t>(i)]);
      p.neg[ch] = std::max(p.neg[ch], -va + down[static_cast<size_t>(i)]);
    }
    // b goes on alone after a has ended.
    p.pos[ch] = std::max(p.pos[ch], pb.pos[ch]);
    p.neg[ch] = std::max(p.neg[ch], pb.neg[ch]);
  }
  return p;
}

TEST(Mastering, EverySoundThatCanRingAtOnceSumsUnderFullScale) {
  const Meeting meetings[] = {
      {"a right line over the round music", {{"CHIMES2.WAV", 0}, {"hannya3.wav", 0}}, {}},
      {"a wrong line over the round music", {{"CHORD2.WAV", 0}, {"hannya3.wav", 0}}, {}},
      {"the introduction's shot ringing into the round",
       {{"GUNSHOT.WAV", 0}, {"hannya3.wav", 0}},
       {}},
      {"the last line's chime under the hours-later bell",
       {{"CHIMES2.WAV", 0}, {"TESTSND.WAV", 0}},
       {}},
      // Three quick Enters bring the aftermath while the bell still rings.
      {"the aftermath reveal", {{"TESTSND.WAV", 0}}, {{"unmei2.WAV", 0}, {"nam.wav", 0}}},
      {"the drum roll under the hours-later bell", {{"TESTSND.WAV", 0}, {"dram.WAV", -15}}, {}},
  };
  for (const Meeting& m : meetings) {
    Peaks sum;
    if (m.together.size() == 2) {
      const Wav& a = Sound(m.together[0].file);
      const Wav& b = Sound(m.together[1].file);
      ASSERT_TRUE(a.ok && b.ok) << m.what;
      sum = StartedTogether(a, std::pow(10.0, m.together[0].gainDb / 20),  //
                            b, std::pow(10.0, m.together[1].gainDb / 20));
    }
    for (const Layer& l : m.anyTime) {
      const Wav& w = Sound(l.file);
      ASSERT_TRUE(w.ok) << l.file;
      const Peaks p = PeaksOf(w, std::pow(10.0, l.gainDb / 20));
      for (int ch = 0; ch < 2; ++ch) sum.pos[ch] += p.pos[ch], sum.neg[ch] += p.neg[ch];
    }
    double worst = 0;
    for (int ch = 0; ch < 2; ++ch) worst = std::max({worst, sum.pos[ch], sum.neg[ch]});
    std::printf("%s: at worst %.2f dBFS\n", m.what, 20 * std::log10(worst / kFull));
    EXPECT_LT(worst, 32767.0) << m.what;
  }
}

// The drum roll is played 15 dB down: the file itself must be loud and dense
// enough to be heard there, as loud as the quietest music of the game, with
// no gaps between the strokes.
TEST(DrumRoll, StandsOutWhenPlayedFifteenDecibelsDown) {
  const Wav& roll = Sound("dram.WAV");
  ASSERT_TRUE(roll.ok);
  const auto x = roll.Mono();
  const double rollDb = Db(Power(x, 0, x.size())) - 15.0;
  double quietest = 0;
  for (const char* track :
       {"gion5.wav", "hannya3.wav", "nam.wav", "tchaikovsky.WAV", "end.WAV", "hours4.wav"}) {
    const Wav& w = Sound(track);
    ASSERT_TRUE(w.ok) << track;
    const auto t = w.Mono();
    quietest = std::min(quietest, Db(Power(t, 0, t.size())));
  }
  std::vector<double> frames;  // the level of each 10 ms
  for (size_t at = 0; at + 441 <= x.size(); at += 441) frames.push_back(Db(Power(x, at, 441)));
  std::sort(frames.begin(), frames.end());
  const double gap = frames[frames.size() / 10] - frames[frames.size() * 9 / 10];
  std::printf(
      "drum roll at -15 dB: %.1f dBFS; quietest track %.1f dBFS; 10 ms frames span %.1f dB\n",
      rollDb, quietest, gap);
  EXPECT_GE(rollDb, quietest - 1.0);
  EXPECT_GT(gap, -10.0) << "the strokes run together";
}

}  // namespace
