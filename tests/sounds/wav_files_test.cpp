// The game's twelve sounds as the build wrote them: the format the kit is
// opened with, headroom, effects short enough for their moments, and tracks
// that loop without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
  bool ok = false;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<std::int16_t> pcm;  // interleaved
  long Frames() const { return channels ? static_cast<long>(pcm.size()) / channels : 0; }
};

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
unsigned U16(const unsigned char* p) { return p[0] | (p[1] << 8); }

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

struct SoundCase {
  const char* file;
  bool loops;     // streamed tracks and the drum roll are played round
  bool isEffect;  // effects must be short
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.file; }

const SoundCase kSounds[] = {
    {"CHIMES2.WAV", false, true},     {"CHORD2.WAV", false, true},  {"unmei2.WAV", false, true},
    {"GUNSHOT.WAV", false, true},     {"TESTSND.WAV", false, true}, {"dram.WAV", true, true},
    {"gion5.wav", true, false},       {"hannya3.wav", true, false}, {"nam.wav", true, false},
    {"tchaikovsky.WAV", true, false}, {"end.WAV", true, false},     {"hours4.wav", true, false},
};

class SoundFileTest : public ::testing::TestWithParam<SoundCase> {
 protected:
  void SetUp() override {
    wav_ = Read(std::string(SUMIBARA_BIN_DIR) + "/" + GetParam().file);
    ASSERT_TRUE(wav_.ok) << GetParam().file << " is missing or not a WAV file";
  }
  Wav wav_;
};

TEST_P(SoundFileTest, IsCdQualityStereoPcm) {
  EXPECT_EQ(wav_.format, 1);
  EXPECT_EQ(wav_.channels, 2);
  EXPECT_EQ(wav_.rate, 44100);
  EXPECT_EQ(wav_.bits, 16);
}

TEST_P(SoundFileTest, LengthSuitsItsUse) {
  const double seconds = static_cast<double>(wav_.Frames()) / 44100.0;
  if (GetParam().isEffect) {
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 3.0);
  } else {
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 60.0);
  }
}

TEST_P(SoundFileTest, PeaksAtLeastOneDecibelBelowFullScaleAndIsNotQuiet) {
  int peak = 0;
  double sum = 0;
  for (std::int16_t v : wav_.pcm) {
    peak = std::max(peak, std::abs(static_cast<int>(v)));
    sum += static_cast<double>(v) * v;
  }
  const double rmsDb =
      10.0 * std::log10(sum / static_cast<double>(std::max<size_t>(1, wav_.pcm.size()))) -
      20.0 * std::log10(32768.0);
  EXPECT_LE(peak, static_cast<int>(32768 * std::pow(10.0, -1.0 / 20.0)));
  EXPECT_GT(peak, 32768 / 8) << "uses its headroom";
  EXPECT_GT(rmsDb, -30.0);
  EXPECT_LT(rmsDb, -8.0);
}

// Played round, the last frame is followed by the first: that step must look
// like any other step in the file, not like a click.
class LoopFileTest : public SoundFileTest {};

TEST_P(LoopFileTest, LoopsWithoutAJumpAtTheSeam) {
  const long n = wav_.Frames();
  ASSERT_GT(n, 2);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<int> steps;
    steps.reserve(static_cast<size_t>(n));
    for (long i = 1; i < n; ++i)
      steps.push_back(std::abs(wav_.pcm[static_cast<size_t>(2 * i + ch)] -
                               wav_.pcm[static_cast<size_t>(2 * (i - 1) + ch)]));
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000),
                     steps.end());
    const int p999 = steps[steps.size() * 999 / 1000];
    const int seam = std::abs(wav_.pcm[static_cast<size_t>(ch)] -
                              wav_.pcm[static_cast<size_t>(2 * (n - 1) + ch)]);
    EXPECT_LE(seam, p999) << "channel " << ch;
    EXPECT_LT(seam, 2000) << "channel " << ch;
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

}  // namespace
