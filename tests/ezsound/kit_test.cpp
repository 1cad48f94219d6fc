// The sound kit as the game uses it: loaded by file name, driven through its
// table, heard through SDL's disk driver (the output file is the speaker).

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ezsound/ezsound.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL keeps a few allocations for the process's life once its audio has been
// started; only SDL_Quit frees them, which the kit must not call (the game's
// window lives in the same SDL). Unloading the kit turns them into leaks
// without symbols, so this suite leaves leak checking to the others.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

constexpr int kRate = 44100;

void WriteWav(const std::string& path, int rate, int channels,
              const std::vector<std::int16_t>& pcm) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  std::fclose(f);
}

// A stereo sine; it loops without a jump when hz * seconds is whole.
std::vector<std::int16_t> Sine(double hz, double seconds, double amplitude) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<std::int16_t> pcm(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / kRate)));
    pcm[2 * static_cast<size_t>(i)] = pcm[2 * static_cast<size_t>(i) + 1] = v;
  }
  return pcm;
}

// Levels that tell the play position: 10 ms steps of 1000, 1100, 1200, ...
std::vector<std::int16_t> Staircase(int steps) {
  std::vector<std::int16_t> pcm;
  for (int k = 0; k < steps; ++k)
    for (int i = 0; i < kRate / 100; ++i)
      for (int c = 0; c < 2; ++c) pcm.push_back(static_cast<std::int16_t>(1000 + 100 * k));
  return pcm;
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ezsound_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = dir_ + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    if (!getenv("SDL_DISKAUDIODELAY")) setenv("SDL_DISKAUDIODELAY", "2", 1);
    lib_ = dlopen(SUMIBARA_BIN_DIR "/libezsound.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    auto get = reinterpret_cast<EzsGetFunctionProc>(dlsym(lib_, "EZS_GetFunction"));
    ASSERT_NE(get, nullptr);
    ASSERT_EQ(get(&k_), 1);
  }
  void TearDown() override {
    if (lib_) {
      k_.Release();
      dlclose(lib_);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Wav(const std::string& name, const std::vector<std::int16_t>& pcm, int rate = kRate) {
    std::string path = dir_ + "/" + name;
    WriteWav(path, rate, 2, pcm);
    return path;
  }
  void InitKit() const { ASSERT_EQ(k_.Init(nullptr, kRate, 16, 2, 6), 1); }

  // Frames the device has written so far.
  long Mark() const {
    struct stat st {};
    return stat(out_.c_str(), &st) == 0 ? static_cast<long>(st.st_size / 4) : 0;
  }
  // Waits until the device has written `seconds` more than at `from`.
  long WaitPast(long from, double seconds) const {
    const long target = from + static_cast<long>(seconds * kRate);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Mark() < target && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Mark();
  }
  // Everything the device wrote; closes the kit so that the file is complete.
  std::vector<std::int16_t> Output() {
    k_.Release();
    std::vector<std::int16_t> pcm;
    std::FILE* f = std::fopen(out_.c_str(), "rb");
    if (!f) return pcm;
    std::int16_t buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 2, 4096, f)) > 0) pcm.insert(pcm.end(), buf, buf + n);
    std::fclose(f);
    return pcm;
  }

  EzsFunctions k_{};
  void* lib_ = nullptr;
  std::string dir_, out_;
};

// Frames [a, b) of one channel (0 left, 1 right) of interleaved output.
double Rms(const std::vector<std::int16_t>& pcm, long a, long b, int ch) {
  double sum = 0;
  long n = 0;
  for (long i = std::max(0L, a); i < b && 2 * i + 1 < static_cast<long>(pcm.size()); ++i, ++n) {
    const double v = pcm[static_cast<size_t>(2 * i + ch)];
    sum += v * v;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}
int Peak(const std::vector<std::int16_t>& pcm, long a, long b) {
  int peak = 0;
  for (long i = std::max(0L, 2 * a); i < 2 * b && i < static_cast<long>(pcm.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(pcm[static_cast<size_t>(i)])));
  return peak;
}
double Db(double a, double b) { return 20.0 * std::log10(a / b); }

// Slack for the device's buffering: what was mixed but not yet written when
// a mark was taken, and the file's own buffering.
constexpr long kSlack = 4096;

// ---------------------------------------------------------------- playing

TEST_F(KitTest, PlayedEffectSoundsForItsLengthAndALoopedOneKeepsSounding) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.3, 0.5)).c_str()), 1);
  ASSERT_EQ(k_.LoadWave(1, Wav("tone2.wav", Sine(441, 0.3, 0.5)).c_str()), 1);
  const long before = WaitPast(Mark(), 0.05);
  ASSERT_EQ(k_.Play(0, 0), 1);
  const long once = WaitPast(before, 0.8);
  ASSERT_EQ(k_.Play(1, 1), 1);
  const long looped = WaitPast(once, 1.2);
  const auto pcm = Output();

  EXPECT_LT(Peak(pcm, 0, before - kSlack), 2) << "silence before anything plays";
  EXPECT_GT(Peak(pcm, before, before + 0.3 * kRate + kSlack), 15000) << "the effect is heard";
  EXPECT_LT(Peak(pcm, before + 0.3 * kRate + 2 * kSlack, once - kSlack), 2) << "and ends";
  // The loop is still going well past three lengths of the sound.
  EXPECT_GT(Rms(pcm, once + 1.0 * kRate - kSlack, looped - kSlack, 0), 10000);
}

// The device runs faster than real time and the test can be held up at any
// point on a loaded machine, so the positions are bounded by what was
// written around each reading, and the sound is long enough never to end.
TEST_F(KitTest, PlayingAPlayingSlotStartsItAgainFromTheBeginning) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("long.wav", Sine(441, 30.0, 0.5)).c_str()), 1);
  auto ms = [](long frames) { return static_cast<int>(frames * 1000 / kRate); };
  // Frames written after Play returned were mixed after it began, bar the
  // slack; frames written before it was called, before.
  const long before = Mark();
  ASSERT_EQ(k_.Play(0, 0), 1);
  const long started = Mark();
  const long waited = WaitPast(started, 1.0);
  const int first = k_.GetTimePos(0);
  const long read = Mark();
  ASSERT_LT(read - before, 29 * kRate) << "the test was held up past the sound's end";
  EXPECT_GE(first, ms(waited - started - kSlack));
  const long again = Mark();
  ASSERT_EQ(k_.Play(0, 0), 1);
  const int second = k_.GetTimePos(0);
  // At most what was mixed since the second Play: written since, and slack.
  EXPECT_LE(second, ms(Mark() - again + kSlack)) << "first reading " << first;
}

// Stop rewinds; Pause keeps the place and Play goes on from it.
TEST_F(KitTest, StopRewindsAndPauseResumesWhereItWas) {
  InitKit();
  // Long enough that a test held up on a loaded machine (the device runs
  // faster than real time) still pauses it before its end.
  ASSERT_EQ(k_.LoadWave(0, Wav("stairs.wav", Staircase(300)).c_str()), 1);
  EXPECT_EQ(k_.GetWaveTime(0), 3000);

  const long played = Mark();
  ASSERT_EQ(k_.Play(0, 0), 1);
  WaitPast(Mark(), 0.15);
  ASSERT_EQ(k_.Pause(0), 1);
  const int pausedAt = k_.GetTimePos(0);
  ASSERT_LT(Mark() - played, static_cast<long>(2.9 * kRate)) << "held up past the sound's end";
  EXPECT_GT(pausedAt, 50);
  WaitPast(Mark(), 0.1);
  EXPECT_EQ(k_.GetTimePos(0), pausedAt) << "a paused slot does not move";

  const long resume = Mark();
  ASSERT_EQ(k_.Play(0, 0), 1);
  WaitPast(resume, 0.1);
  ASSERT_EQ(k_.Stop(0), 1);
  EXPECT_EQ(k_.GetTimePos(0), 0);
  const long replay = WaitPast(Mark(), 0.05);
  ASSERT_EQ(k_.Play(0, 0), 1);
  WaitPast(replay, 0.2);
  const auto pcm = Output();

  auto firstLevel = [&](long from) {
    for (long i = from; 2 * i < static_cast<long>(pcm.size()); ++i)
      if (pcm[static_cast<size_t>(2 * i)] != 0)
        return static_cast<int>(pcm[static_cast<size_t>(2 * i)]);
    return 0;
  };
  const int stepAtPause = 1000 + 100 * (pausedAt / 10);
  EXPECT_NEAR(firstLevel(resume - kSlack / 4), stepAtPause, 150) << "resumed from the pause";
  EXPECT_NEAR(firstLevel(replay), 1000, 5) << "after Stop it starts from the beginning";
}

TEST_F(KitTest, SetTimePosMovesWithinTheSoundOnly) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("stairs.wav", Staircase(50)).c_str()), 1);
  EXPECT_EQ(k_.SetTimePos(0, 250), 1);
  EXPECT_EQ(k_.GetTimePos(0), 250);
  EXPECT_EQ(k_.SetTimePos(0, 500), 0) << "the end is not a position";
  EXPECT_EQ(k_.SetTimePos(0, -1), 0);
  EXPECT_EQ(k_.GetTimePos(0), 250);
}

// ---------------------------------------------------------------- levels

struct LevelCase {
  const char* name;
  bool stream;  // the streamed track rather than an effect
  bool master;  // the master volume rather than the slot's
  int volume;
  double expectDb;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class KitLevelTest : public KitTest, public ::testing::WithParamInterface<LevelCase> {};

// Plays a steady tone, changes one volume, and compares the level before and after.
TEST_P(KitLevelTest, VolumeIsInHundredthsOfADecibel) {
  const LevelCase& c = GetParam();
  InitKit();
  const std::string tone = Wav("tone.wav", Sine(441, 0.5, 0.5));
  if (c.stream) {
    ASSERT_EQ(k_.OpenStream(tone.c_str(), 1000), 1);
    ASSERT_EQ(k_.PlayStream(1), 1);
  } else {
    ASSERT_EQ(k_.LoadWave(2, tone.c_str()), 1);
    ASSERT_EQ(k_.Play(2, 1), 1);
  }
  const long a = WaitPast(Mark(), 0.1);
  const long b = WaitPast(a, 0.4);
  if (c.master) {
    ASSERT_EQ(k_.SetDSoundVol(c.volume), 1);
    EXPECT_EQ(k_.GetDSoundVol(), std::max(c.volume, -10000));
  } else {
    ASSERT_EQ(k_.SetVolume(2, c.volume), 1);
    EXPECT_EQ(k_.GetVolume(2), std::max(c.volume, -10000));
  }
  const long d = WaitPast(b, 0.5);
  const auto pcm = Output();
  const double loud = Rms(pcm, a, b - kSlack, 0);
  const double soft = Rms(pcm, b + kSlack, d - kSlack, 0);
  ASSERT_GT(loud, 10000);
  if (c.expectDb < -90)
    EXPECT_LT(soft, 1.0);
  else
    EXPECT_NEAR(Db(soft, loud), c.expectDb, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, KitLevelTest,
    ::testing::Values(LevelCase{"EffectFifteenDown", false, false, -1500, -15.0},
                      LevelCase{"EffectSixDown", false, false, -600, -6.0},
                      LevelCase{"EffectBelowRangeIsSilent", false, false, -20000, -100.0},
                      LevelCase{"MasterScalesEffect", false, true, -1500, -15.0},
                      LevelCase{"MasterScalesStream", true, true, -1500, -15.0},
                      LevelCase{"MasterFortyDown", true, true, -4000, -40.0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(KitTest, PanAttenuatesTheFarSideOnly) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.5, 0.5)).c_str()), 1);
  ASSERT_EQ(k_.Play(0, 1), 1);
  const long a = WaitPast(Mark(), 0.3);
  ASSERT_EQ(k_.SetPan(0, 600), 1);  // 6 dB off the left
  EXPECT_EQ(k_.GetPan(0), 600);
  const long b = WaitPast(a, 0.3);
  ASSERT_EQ(k_.SetPan(0, -10000), 1);
  const long c = WaitPast(b, 0.3);
  const auto pcm = Output();
  EXPECT_NEAR(Db(Rms(pcm, a + kSlack, b - kSlack, 0), Rms(pcm, a + kSlack, b - kSlack, 1)), -6.0,
              0.5);
  EXPECT_GT(Rms(pcm, b + kSlack, c - kSlack, 0), 10000);
  EXPECT_LT(Rms(pcm, b + kSlack, c - kSlack, 1), 1.0);
}

// Counts upward zero crossings of the left channel in [a, b).
int Crossings(const std::vector<std::int16_t>& pcm, long a, long b) {
  int n = 0;
  for (long i = a + 1; i < b; ++i)
    if (pcm[static_cast<size_t>(2 * (i - 1))] < 0 && pcm[static_cast<size_t>(2 * i)] >= 0) ++n;
  return n;
}

TEST_F(KitTest, FrequencyChangesThePlaybackRate) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.5, 0.5)).c_str()), 1);
  EXPECT_EQ(k_.GetFrequency(0), 44100) << "starts at the file's own rate";
  ASSERT_EQ(k_.Play(0, 1), 1);
  const long a = WaitPast(Mark(), 0.2);
  const long b = WaitPast(a, 0.5);
  ASSERT_EQ(k_.SetFrequency(0, 88200), 1);
  const long c = WaitPast(b, 0.5);
  ASSERT_EQ(k_.SetFrequency(0, 0), 1);
  EXPECT_EQ(k_.GetFrequency(0), 44100) << "0 restores the original";
  const auto pcm = Output();
  const double normal =
      Crossings(pcm, a, b - kSlack) / ((b - kSlack - a) / static_cast<double>(kRate));
  const double fast =
      Crossings(pcm, b + kSlack, c - kSlack) / ((c - 2 * kSlack - b) / static_cast<double>(kRate));
  EXPECT_NEAR(normal, 441, 5);
  EXPECT_NEAR(fast, 882, 8);
}

// ---------------------------------------------------------------- the stream

// An effect in the device's own format is read by the kit itself; any other
// is converted by SDL_mixer. Either way it sounds the same: the same level,
// the same pitch, the same length.
TEST_F(KitTest, AnEffectSoundsTheSameWhoeverDecodesIt) {
  InitKit();
  struct Case {
    const char* name;
    int rate, channels;
  };
  const Case cases[] = {{"as the device plays it", kRate, 2},
                        {"at half the rate", kRate / 2, 2},
                        {"in mono", kRate, 1}};
  struct Heard {
    double rms;
    int crossings;
  };
  std::vector<Heard> heard;
  std::vector<std::pair<long, long>> windows;
  for (size_t slot = 0; slot < std::size(cases); ++slot) {
    const Case& c = cases[slot];
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < c.rate / 2; ++i) {  // half a second of 441 Hz at half scale
      const auto v =
          static_cast<std::int16_t>(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 441 * i / c.rate)));
      for (int ch = 0; ch < c.channels; ++ch) pcm.push_back(v);
    }
    const std::string path = dir_ + "/case" + std::to_string(slot) + ".wav";
    WriteWav(path, c.rate, c.channels, pcm);
    const int s = static_cast<int>(slot);
    ASSERT_EQ(k_.LoadWave(s, path.c_str()), 1) << c.name;
    EXPECT_EQ(k_.GetWaveTime(s), 500) << c.name;
    ASSERT_EQ(k_.Play(s, 1), 1);
    const long a = WaitPast(Mark(), 0.1);
    const long b = WaitPast(a, 0.3);
    ASSERT_EQ(k_.Stop(s), 1);
    windows.emplace_back(a + kSlack, b - kSlack);
    WaitPast(b, 0.05);
  }
  const auto pcm = Output();
  for (size_t i = 0; i < windows.size(); ++i) {
    const auto [a, b] = windows[i];
    ASSERT_GT(b - a, kRate / 10) << cases[i].name;
    const double rms = Rms(pcm, a, b, 0);
    EXPECT_NEAR(Db(rms, 0.5 * 32767 / std::sqrt(2.0)), 0.0, 0.3) << cases[i].name;
    EXPECT_NEAR(Db(Rms(pcm, a, b, 1), rms), 0.0, 0.1) << cases[i].name << ": both sides";
    const double hz = Crossings(pcm, a, b) * static_cast<double>(kRate) / static_cast<double>(b - a);
    EXPECT_NEAR(hz, 441.0, 10.0) << cases[i].name;
  }
}

TEST_F(KitTest, OnlyOneStreamIsOpenAtATime) {
  InitKit();
  const std::string a = Wav("a.wav", Sine(441, 0.2, 0.3)), b = Wav("b.wav", Sine(882, 0.2, 0.3));
  EXPECT_EQ(k_.OpenStream(a.c_str(), 1000), 1);
  EXPECT_EQ(k_.OpenStream(b.c_str(), 1000), 0) << "refused while one is open";
  EXPECT_EQ(k_.OpenStream(a.c_str(), 1000), 0) << "even the same file";
  EXPECT_EQ(k_.StopStream(), 1);
  EXPECT_EQ(k_.OpenStream(b.c_str(), 1000), 0) << "stopping does not close";
  EXPECT_EQ(k_.CloseStream(), 1);
  EXPECT_EQ(k_.CloseStream(), 0);
  EXPECT_EQ(k_.OpenStream(b.c_str(), 1000), 1);
  EXPECT_EQ(k_.CloseStream(), 1);
  EXPECT_EQ(k_.OpenStream((dir_ + "/missing.wav").c_str(), 1000), 0);
  EXPECT_EQ(k_.OpenStream(a.c_str(), 1000), 1) << "a failed open leaves none open";
}

// A looping stream wraps at its end without a jump: a sine of whole cycles
// must come out as a clean sine, round after round.
TEST_F(KitTest, LoopingStreamWrapsSeamlessly) {
  InitKit();
  ASSERT_EQ(k_.OpenStream(Wav("loop.wav", Sine(440, 0.1, 0.5)).c_str(), 1000), 1);  // 44 cycles
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long a = WaitPast(Mark(), 0.1);
  const long b = WaitPast(a, 0.8);
  const auto pcm = Output();
  // The largest step of a 440 Hz sine at half scale is 2 pi 440/44100 * 16384.
  const int maxStep = static_cast<int>(2 * M_PI * 440 / kRate * 0.5 * 32767) + 3;
  int worst = 0;
  for (long i = a + 1; i < b - kSlack; ++i)
    worst = std::max(
        worst, std::abs(pcm[static_cast<size_t>(2 * i)] - pcm[static_cast<size_t>(2 * (i - 1))]));
  EXPECT_LE(worst, maxStep);
  EXPECT_GT(Rms(pcm, a, b - kSlack, 0), 10000) << "still playing after eight rounds";
}

TEST_F(KitTest, StopStreamSilencesAndPlayStartsAgain) {
  InitKit();
  ASSERT_EQ(k_.OpenStream(Wav("loop.wav", Sine(441, 0.1, 0.5)).c_str(), 1000), 1);
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long a = WaitPast(Mark(), 0.2);
  ASSERT_EQ(k_.StopStream(), 1);
  const long b = WaitPast(a, 0.3);
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long c = WaitPast(b, 0.3);
  const auto pcm = Output();
  EXPECT_LT(Peak(pcm, a + kSlack, b - kSlack), 2);
  EXPECT_GT(Rms(pcm, b + kSlack, c - kSlack, 0), 10000);
}

// Seconds of CPU the whole process has used.
double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A track of a few samples loops as cheaply as a long one, and sounds as its
// samples repeated, no more and no less.
TEST_F(KitTest, AShortLoopingTrackCostsNoMoreThanALongOne) {
  InitKit();
  struct Case {
    const char* label;
    std::vector<std::int16_t> pcm;
  };
  std::vector<std::int16_t> seven;
  for (int i = 0; i < 7; ++i) seven.insert(seven.end(), 2, static_cast<std::int16_t>(1000 * i));
  const std::vector<Case> cases = {{"one second", Sine(441, 1.0, 0.5)},
                                   {"one sample", {12000, 12000}},
                                   {"seven samples", seven}};
  constexpr double kOutput = 5.0;  // seconds of output measured
  std::vector<double> cpu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(k_.OpenStream(Wav("loop.wav", c.pcm).c_str(), 1000), 1);
    ASSERT_EQ(k_.PlayStream(1), 1);
    const long a = WaitPast(Mark(), 0.3);
    const double before = CpuSeconds();
    const long b = WaitPast(a, kOutput);
    cpu.push_back(CpuSeconds() - before);
    ASSERT_GE(b - a, static_cast<long>(kOutput * kRate)) << "the device stalled";
    ASSERT_EQ(k_.StopStream(), 1);
    ASSERT_EQ(k_.CloseStream(), 1);
    std::printf("%s: %.0f ms of CPU per 10 s of output\n", c.label,
                cpu.back() * 1000 * 10 / kOutput);
  }
  for (size_t i = 1; i < cases.size(); ++i)
    EXPECT_LT(cpu[i], std::max(3 * cpu[0], cpu[0] + 0.05)) << cases[i].label;

  // What was heard: the one sample held, then the seven over and over.
  ASSERT_EQ(k_.OpenStream(Wav("one.wav", cases[1].pcm).c_str(), 1000), 1);
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long a = WaitPast(Mark(), 0.3);
  const long b = WaitPast(a, 0.5);
  ASSERT_EQ(k_.CloseStream(), 1);
  ASSERT_EQ(k_.OpenStream(Wav("seven.wav", seven).c_str(), 1000), 1);
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long c = WaitPast(b, 0.3);
  const long d = WaitPast(c, 0.5);
  const auto pcm = Output();
  int off = 0;
  for (long i = a + kSlack; i < b - kSlack; ++i)
    off = std::max(off, std::abs(pcm[static_cast<size_t>(2 * i)] - 12000));
  EXPECT_LE(off, 1) << "the one sample, held";
  long start = c + kSlack;
  while (start < d && pcm[static_cast<size_t>(2 * start)] != 0) ++start;
  int wrong = 0;
  for (long i = start; i < d - kSlack; ++i)
    wrong += std::abs(pcm[static_cast<size_t>(2 * i)] - 1000 * ((i - start) % 7)) > 1;
  EXPECT_EQ(wrong, 0) << "the seven samples, over and over";
}

// Played once, a short track is heard once: its repetition is for loops only.
TEST_F(KitTest, AShortTrackPlayedOnceIsHeardOnce) {
  InitKit();
  const std::vector<std::int16_t> pcm(200, 9000);  // 100 frames
  ASSERT_EQ(k_.OpenStream(Wav("short.wav", pcm).c_str(), 1000), 1);
  // The loops sound from their start to their stop; on a loaded machine the
  // stop can come well after the 0.3 s waited for, so what was written
  // meanwhile bounds them from above.
  long looping = 0;
  for (int round = 0; round < 2; ++round) {  // once after opening, once after a loop
    SCOPED_TRACE(round);
    ASSERT_EQ(k_.PlayStream(0), 1);
    WaitPast(Mark(), 0.3);
    const long loopStart = Mark();
    ASSERT_EQ(k_.PlayStream(1), 1);
    WaitPast(loopStart, 0.3);
    ASSERT_EQ(k_.StopStream(), 1);
    looping += Mark() - loopStart;
  }
  ASSERT_EQ(k_.PlayStream(0), 1);
  WaitPast(Mark(), 0.3);
  const auto out = Output();
  long loud = 0;
  for (size_t i = 0; i < out.size(); i += 2) loud += out[i] > 8000;
  // Three single plays of 100 frames, and two loops of at least 0.3 s.
  EXPECT_GT(loud, 2 * static_cast<long>(0.3 * kRate) - 2 * kSlack);
  EXPECT_LT(loud, looping + 2 * kSlack + 3 * 100);
}

// ---------------------------------------------------------------- refusals

// Every operation, with a valid-looking slot and file.
std::vector<std::pair<const char*, std::function<int(const EzsFunctions&)>>> AllOperations(
    const std::string& wav) {
  return {
      {"LoadWave", [wav](const EzsFunctions& k) { return k.LoadWave(0, wav.c_str()); }},
      {"DeleteWave", [](const EzsFunctions& k) { return k.DeleteWave(0); }},
      {"DeleteWaveAll", [](const EzsFunctions& k) { return k.DeleteWaveAll(); }},
      {"OpenStream", [wav](const EzsFunctions& k) { return k.OpenStream(wav.c_str(), 1000); }},
      {"CloseStream", [](const EzsFunctions& k) { return k.CloseStream(); }},
      {"Play", [](const EzsFunctions& k) { return k.Play(0, 1); }},
      {"Pause", [](const EzsFunctions& k) { return k.Pause(0); }},
      {"Stop", [](const EzsFunctions& k) { return k.Stop(0); }},
      {"PlayStream", [](const EzsFunctions& k) { return k.PlayStream(1); }},
      {"PauseStream", [](const EzsFunctions& k) { return k.PauseStream(); }},
      {"StopStream", [](const EzsFunctions& k) { return k.StopStream(); }},
      {"GetPan", [](const EzsFunctions& k) { return k.GetPan(0); }},
      {"SetPan", [](const EzsFunctions& k) { return k.SetPan(0, 100); }},
      {"GetFrequency", [](const EzsFunctions& k) { return k.GetFrequency(0); }},
      {"SetFrequency", [](const EzsFunctions& k) { return k.SetFrequency(0, 22050); }},
      {"GetVolume", [](const EzsFunctions& k) { return k.GetVolume(0); }},
      {"SetVolume", [](const EzsFunctions& k) { return k.SetVolume(0, -100); }},
      {"GetDSoundVol", [](const EzsFunctions& k) { return k.GetDSoundVol(); }},
      {"SetDSoundVol", [](const EzsFunctions& k) { return k.SetDSoundVol(-100); }},
      {"GetTimePos", [](const EzsFunctions& k) { return k.GetTimePos(0); }},
      {"SetTimePos", [](const EzsFunctions& k) { return k.SetTimePos(0, 10); }},
      {"GetWaveTime", [](const EzsFunctions& k) { return k.GetWaveTime(0); }},
      {"SetGlobalFocus", [](const EzsFunctions& k) { return k.SetGlobalFocus(1); }},
      {"Release", [](const EzsFunctions& k) { return k.Release(); }},
  };
}

TEST_F(KitTest, BeforeInitEveryOperationDoesNothing) {
  const std::string wav = Wav("tone.wav", Sine(441, 0.2, 0.5));
  for (const auto& [name, op] : AllOperations(wav)) EXPECT_EQ(op(k_), 0) << name;
  EXPECT_EQ(access(out_.c_str(), F_OK), -1) << "no device was opened";
  // And nothing of it lingers: after Init the slot is still empty.
  InitKit();
  EXPECT_EQ(k_.Play(0, 0), 0);
}

TEST_F(KitTest, EmptyAndOutOfRangeSlotsDoNothing) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(1, Wav("tone.wav", Sine(441, 0.2, 0.5)).c_str()), 1);
  const long a = WaitPast(Mark(), 0.05);
  for (int slot : {0, 5, 6, -1}) {
    EXPECT_EQ(k_.Play(slot, 1), 0) << slot;
    EXPECT_EQ(k_.Stop(slot), 0) << slot;
    EXPECT_EQ(k_.Pause(slot), 0) << slot;
    EXPECT_EQ(k_.SetVolume(slot, -100), 0) << slot;
    EXPECT_EQ(k_.SetPan(slot, 100), 0) << slot;
    EXPECT_EQ(k_.SetTimePos(slot, 0), 0) << slot;
    EXPECT_EQ(k_.GetWaveTime(slot), 0) << slot;
    EXPECT_EQ(k_.DeleteWave(slot), 0) << slot;
  }
  EXPECT_EQ(k_.LoadWave(6, Wav("x.wav", Sine(441, 0.2, 0.5)).c_str()), 0)
      << "past the slots Init asked for";
  EXPECT_EQ(k_.LoadWave(-1, Wav("x.wav", Sine(441, 0.2, 0.5)).c_str()), 0);
  const long b = WaitPast(a, 0.3);
  EXPECT_LT(Peak(Output(), a, b), 2) << "nothing played";
}

TEST_F(KitTest, LoadWaveRefusesWhatItCannotRead) {
  InitKit();
  const std::string junk = dir_ + "/junk.wav";
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("RIFF\x10\0\0\0WAVEnot really", f);
  std::fclose(f);
  EXPECT_EQ(k_.LoadWave(0, (dir_ + "/missing.wav").c_str()), 0);
  EXPECT_EQ(k_.LoadWave(0, junk.c_str()), 0);
  EXPECT_EQ(k_.LoadWave(0, nullptr), 0);
  EXPECT_EQ(k_.Play(0, 0), 0) << "the slot stays empty";
}

TEST_F(KitTest, InitTwiceIsHarmlessAndReleaseAllowsANewInit) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.2, 0.5)).c_str()), 1);
  EXPECT_EQ(k_.Init(nullptr, 22050, 8, 1, 2), 1);
  EXPECT_EQ(k_.GetWaveTime(0), 200) << "the second Init changed nothing";
  EXPECT_EQ(k_.Release(), 1);
  EXPECT_EQ(k_.Play(0, 0), 0);
  EXPECT_EQ(k_.Init(nullptr, kRate, 16, 2, 6), 1);
  EXPECT_EQ(k_.Play(0, 0), 0) << "slots start empty";
}

TEST_F(KitTest, InitRefusesSettingsItCannotPlay) {
  EXPECT_EQ(k_.Init(nullptr, kRate, 24, 2, 6), 0);
  EXPECT_EQ(k_.Init(nullptr, kRate, 16, 6, 6), 0);
  EXPECT_EQ(k_.Init(nullptr, kRate, 16, 2, 0), 0);
  EXPECT_EQ(k_.Init(nullptr, 0, 16, 2, 6), 0);
  EXPECT_EQ(k_.GetDSoundVol(), 0);
  EXPECT_EQ(k_.SetDSoundVol(-100), 0) << "still not initialised";
}

TEST_F(KitTest, GlobalFocusEmptiesSlotsAndStream) {
  InitKit();
  const std::string wav = Wav("tone.wav", Sine(441, 0.2, 0.5));
  ASSERT_EQ(k_.LoadWave(3, wav.c_str()), 1);
  ASSERT_EQ(k_.OpenStream(wav.c_str(), 1000), 1);
  ASSERT_EQ(k_.PlayStream(1), 1);
  EXPECT_EQ(k_.SetGlobalFocus(1), 1);
  EXPECT_EQ(k_.Play(3, 0), 0);
  EXPECT_EQ(k_.StopStream(), 0) << "no stream is open any more";
  EXPECT_EQ(k_.OpenStream(wav.c_str(), 1000), 1);
}

TEST_F(KitTest, VolumesAreClampedToTheirRanges) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.2, 0.5)).c_str()), 1);
  struct Case {
    int set, get;
  };
  for (Case c : {Case{500, 0}, Case{-20000, -10000}, Case{-1234, -1234}}) {
    ASSERT_EQ(k_.SetVolume(0, c.set), 1);
    EXPECT_EQ(k_.GetVolume(0), c.get) << c.set;
    ASSERT_EQ(k_.SetDSoundVol(c.set), 1);
    EXPECT_EQ(k_.GetDSoundVol(), c.get) << c.set;
  }
  ASSERT_EQ(k_.SetPan(0, 20000), 1);
  EXPECT_EQ(k_.GetPan(0), 10000);
}

// ---------------------------------------------------------------- hostile files

// A WAV file field by field, so that each can be made to lie.
struct WavFields {
  std::uint16_t format = 1, channels = 2;
  std::uint32_t rate = kRate;
  std::uint16_t blockAlign = 4, bits = 16;
  std::uint32_t fmtSize = 16;
  std::uint32_t dataSize = 0;  // 0: the true size
  bool dataChunk = true;
  std::uint64_t sparseTo = 0;  // grow the file to this size (data size follows)
};

std::string WriteFields(const std::string& path, const WavFields& w,
                        const std::vector<std::int16_t>& pcm) {
  std::string b;
  auto u32 = [&](std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  const std::uint64_t data = w.sparseTo ? w.sparseTo - 44 : bytes;
  b += "RIFF";
  u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(36 + data, 0xFFFFFFFFu)));
  b += "WAVEfmt ";
  u32(w.fmtSize);
  u16(w.format);
  u16(w.channels);
  u32(w.rate);
  u32(w.rate * w.blockAlign);
  u16(w.blockAlign);
  u16(w.bits);
  if (w.dataChunk) {
    b += "data";
    u32(w.dataSize ? w.dataSize : static_cast<std::uint32_t>(data));
    b.append(reinterpret_cast<const char*>(pcm.data()), bytes);
  }
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  if (w.sparseTo) std::filesystem::resize_file(path, w.sparseTo);
  return path;
}

long RssKb() {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

TEST_F(KitTest, WavesWhoseHeadersLieAreRefusedLikeMissingOnes) {
  InitKit();
  const auto tone = Sine(441, 0.1, 0.5);
  struct Case {
    const char* label;
    WavFields w;
  };
  std::vector<Case> cases = {
      {"no channels",
       [] {
         WavFields w;
         w.channels = 0;
         w.blockAlign = 0;
         return w;
       }()},
      {"no channels, block alignment kept",
       [] {
         WavFields w;
         w.channels = 0;
         return w;
       }()},
      {"one hertz",
       [] {
         WavFields w;
         w.rate = 1;
         return w;
       }()},
      {"a rate of four billion",
       [] {
         WavFields w;
         w.rate = 0xFFFFFFFFu;
         return w;
       }()},
      {"data size past the end of the file",
       [] {
         WavFields w;
         w.dataSize = 0x7FFFFFF0u;
         return w;
       }()},
      {"data size of 4 GB",
       [] {
         WavFields w;
         w.dataSize = 0xFFFFFFFFu;
         return w;
       }()},
      {"format chunk past the end of the file",
       [] {
         WavFields w;
         w.fmtSize = 0xFFFFFFF0u;
         return w;
       }()},
      {"format chunk too short",
       [] {
         WavFields w;
         w.fmtSize = 8;
         return w;
       }()},
      {"block alignment that does not match",
       [] {
         WavFields w;
         w.blockAlign = 3;
         return w;
       }()},
      {"no block alignment",
       [] {
         WavFields w;
         w.blockAlign = 0;
         return w;
       }()},
      {"twelve bits",
       [] {
         WavFields w;
         w.bits = 12;
         return w;
       }()},
      {"a compressed format",
       [] {
         WavFields w;
         w.format = 2;
         return w;
       }()},
      {"no data chunk",
       [] {
         WavFields w;
         w.dataChunk = false;
         return w;
       }()},
      {"nine channels",
       [] {
         WavFields w;
         w.channels = 9;
         w.blockAlign = 18;
         return w;
       }()},
      // SDL_mixer would play these; the DirectSound kit would not, and the
      // kits keep one rule.
      {"six channels",
       [] {
         WavFields w;
         w.channels = 6;
         w.blockAlign = 12;
         return w;
       }()},
      {"twenty-four bits",
       [] {
         WavFields w;
         w.bits = 24;
         w.blockAlign = 6;
         return w;
       }()},
      {"float",
       [] {
         WavFields w;
         w.format = 3;
         w.bits = 32;
         w.blockAlign = 8;
         return w;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteFields(dir_ + "/bad.wav", c.w, tone);
    EXPECT_EQ(k_.LoadWave(0, path.c_str()), 0);
    EXPECT_EQ(k_.Play(0, 0), 0) << "the slot stays empty";
    EXPECT_EQ(k_.OpenStream(path.c_str(), 1000), 0);
    EXPECT_EQ(k_.PlayStream(1), 0) << "no stream is open";
  }
  // Not regular files: never waited on.
  const std::string fifo = dir_ + "/fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir_, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(k_.LoadWave(0, path.c_str()), 0);
    EXPECT_EQ(k_.OpenStream(path.c_str(), 1000), 0);
  }
  // And the kit plays on.
  const std::string good = WriteFields(dir_ + "/good.wav", WavFields{}, tone);
  EXPECT_EQ(k_.LoadWave(0, good.c_str()), 1);
  EXPECT_EQ(k_.OpenStream(good.c_str(), 1000), 1);
}

TEST_F(KitTest, AnEffectMayCostOnlySoMuch) {
  InitKit();
  const long before = RssKb();
  // A 2 GB file of silence with a true header, and a long one at a low rate.
  WavFields huge;
  huge.sparseTo = 2ull << 30;
  const std::string big = WriteFields(dir_ + "/CHIMES2.WAV", huge, {});
  WavFields slow;
  slow.rate = 8000;
  slow.blockAlign = 2;
  slow.channels = 1;
  const std::string longer =
      WriteFields(dir_ + "/long.wav", slow, std::vector<std::int16_t>(8000 * 70));  // 70 s
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(k_.LoadWave(0, big.c_str()), 0);
  EXPECT_EQ(k_.LoadWave(1, longer.c_str()), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_LT(RssKb() - before, 50 * 1024) << "refused before anything was read";
  // Streamed, the 2 GB file is just a long silence.
  ASSERT_EQ(k_.OpenStream(big.c_str(), 1000), 1);
  ASSERT_EQ(k_.PlayStream(1), 1);
  const long a = WaitPast(Mark(), 0.3);
  EXPECT_LT(RssKb() - before, 50 * 1024);
  EXPECT_LT(Peak(Output(), 0, a), 2);
}

// ---------------------------------------------------------------- silence

// Voluntary context switches of the SDL audio thread: each is a wake-up.
long AudioThreadSwitches() {
  for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(t.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream st(t.path() / "status");
    for (std::string line; std::getline(st, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

TEST_F(KitTest, TheAudioThreadSleepsThroughSilenceAndWakesForASound) {
  InitKit();
  ASSERT_EQ(k_.LoadWave(0, Wav("tone.wav", Sine(441, 0.3, 0.5)).c_str()), 1);
  // Past the kit's grace, counted in output (which a loaded machine writes
  // late): two seconds of silence written, then until the device is no
  // longer fed, for a fifth of a second (or five seconds, if it never sleeps).
  WaitPast(0, 2.0);
  {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    long last = Mark();
    auto still = Clock::now();
    while (Clock::now() < deadline && Clock::now() - still < std::chrono::milliseconds(200)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (Mark() != last) {
        last = Mark();
        still = Clock::now();
      }
    }
  }
  const long m1 = Mark(), s1 = AudioThreadSwitches();
  ASSERT_GE(s1, 0) << "no SDL audio thread found";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long m2 = Mark(), s2 = AudioThreadSwitches();
  EXPECT_LE(s2 - s1, 2) << "wake-ups in one silent second";
  EXPECT_LE(m2 - m1, 2048) << "the device was fed in silence";
  // A sound wakes it at once and is heard whole.
  const auto played = std::chrono::steady_clock::now();
  ASSERT_EQ(k_.Play(0, 0), 1);
  const long m3 = WaitPast(m2, 0.5);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count(), 2.0);
  const auto pcm = Output();
  EXPECT_GT(Peak(pcm, m2 - kSlack, m2 + 0.3 * kRate + kSlack), 15000);
  EXPECT_GT(Rms(pcm, m2 + kSlack, m2 + 0.25 * kRate, 0), 5000) << "not cut short";
  EXPECT_GT(m3, m2);
}

// The program ends from the main thread while a sound plays (as Xlib ends it
// when the display goes away): the device closes before the kit's state
// goes, so the audio thread never mixes from freed memory and exit returns.
TEST_F(KitTest, ExitWhileASoundPlaysEndsCleanly) {
  const std::string tone = Wav("tone.wav", Sine(441, 0.3, 0.5));
  const std::string loop = Wav("loop.wav", Sine(441, 0.1, 0.5));
  // The kit starts in the child alone: no audio thread is forked. What the
  // child says on its standard error (a sanitizer's report) comes back.
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    close(err[0]);
    dup2(err[1], 2);
    if (k_.Init(nullptr, kRate, 16, 2, 6) != 1) _exit(3);
    if (k_.LoadWave(0, tone.c_str()) != 1) _exit(4);
    k_.Play(0, 1);
    k_.OpenStream(loop.c_str(), 1000);
    k_.PlayStream(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::exit(0);  // no Release: the static destructors run
  }
  close(err[1]);
  std::string said;
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(err[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
  close(err[0]);
  EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "exit " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace
