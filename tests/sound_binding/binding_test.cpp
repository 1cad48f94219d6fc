// bind and unbind against the recording kit: the calls in their order, the
// four failures with their messages and the silence after them.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <functional>
#include <string>

#include "ezsound/recorder/recorder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "tests/test_os.h"

namespace {

// Runs the sound binding against a recording library that writes the calls it gets as text lines,
// so a test can compare the whole log with one expected string. The fixture loads that library
// itself and looks up its control functions; BindSoundKit then reaches the same loaded copy, so
// log and injected failures are shared. Most tests bind, clear the log, act and compare. The
// failure cases change the program folder or inject a failing call before binding.
const std::string kRecorder = std::string(RECORDER_DIR) + "/" + testos::kKitFile;

// The library's own handle, taken the way the game takes it.
void* OpenRecorder() {
  headless::SetProgramDir(RECORDER_DIR);
  return plat::LoadProgramLibrary(testos::kKitFile);
}
void* Sym(void* lib, const char* name) { return plat::GetLibrarySymbol(lib, name); }

// Whether the kit is in the process at all, without loading it.
bool RecorderLoaded() {
#ifdef _WIN32
  return GetModuleHandleA(testos::kKitFile) != nullptr;
#else
  // RTLD_NOLOAD yields a handle only if the library is already loaded, but success still adds a
  // reference. Left open, that reference would keep the library in the process and spoil the check
  // after unbind.
  void* probe = dlopen(kRecorder.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (probe != nullptr) dlclose(probe);  // the probe's own reference
  return probe != nullptr;
#endif
}

// The complete log of a successful bind, compared as one string, so an extra, missing or reordered
// call fails. Slots 0 to 5 match the 6 that ends the Init line.
const char kBindCalls[] =
    "Init 44100 16 2 6\n"
    "SetGlobalFocus 1\n"
    "LoadWave 0 CHIMES2.WAV\n"
    "LoadWave 1 CHORD2.WAV\n"
    "LoadWave 2 unmei2.WAV\n"
    "LoadWave 3 GUNSHOT.WAV\n"
    "LoadWave 4 TESTSND.WAV\n"
    "LoadWave 5 dram.WAV\n";

// Holds its own handle on the recording kit, so that its log outlives unbind.
class BindingTest : public ::testing::Test {
 protected:
  // The program folder must be set before the library is loaded from it. A failed assertion here
  // skips the test body but not TearDown, which therefore checks rec_ for null.
  void SetUp() override {
    headless::Reset();
    headless::SetProgramDir(RECORDER_DIR);
    rec_ = OpenRecorder();
    ASSERT_NE(rec_, nullptr) << kRecorder;
    log_ = reinterpret_cast<EzsrecLogProc>(Sym(rec_, "EZSREC_Log"));
    clear_ = reinterpret_cast<EzsrecClearProc>(Sym(rec_, "EZSREC_Clear"));
    fail_ = reinterpret_cast<EzsrecFailProc>(Sym(rec_, "EZSREC_Fail"));
    master_ = reinterpret_cast<EzsrecSetMasterVolumeProc>(Sym(rec_, "EZSREC_SetMasterVolume"));
    auto reset = reinterpret_cast<EzsrecResetProc>(Sym(rec_, "EZSREC_Reset"));
    // Stops before a missing entry point could be called through a null pointer, as the next line
    // calls one of them.
    ASSERT_TRUE(log_ && clear_ && fail_ && master_ && reset);
    reset();
  }
  void TearDown() override {
    // Comes before the handle is given up, so the recorder is still loaded while unbinding calls
    // into it. Some tests have already unbound or never bound successfully, so UnbindSoundKit has
    // to accept a repeated call.
    UnbindSoundKit();
    if (rec_) plat::FreeProgramLibrary(rec_);
  }
  std::string Log() const { return log_(); }

  void* rec_ = nullptr;
  EzsrecLogProc log_ = nullptr;
  EzsrecClearProc clear_ = nullptr;
  EzsrecFailProc fail_ = nullptr;
  EzsrecSetMasterVolumeProc master_ = nullptr;
};

TEST_F(BindingTest, BindSetsUpTheKitAndLoadsTheSixEffectsInOrder) {
  EXPECT_EQ(BindSoundKit(), 0);
  EXPECT_EQ(Log(), kBindCalls);
  EXPECT_EQ(headless::MessageBoxCount(), 0);
  EXPECT_TRUE(SoundService.bound);
}

TEST_F(BindingTest, EveryOperationReachesTheKitWithItsArguments) {
  ASSERT_EQ(BindSoundKit(), 0);
  // Set directly in the recorder, not through the binding, so that GetDSoundVol has a result other
  // than the 0 an unbound call gives.
  master_(-700);
  clear_();
  struct Case {
    std::function<int()> call;
    const char* line;
    int result;
  };
  // Order matters: the volume is read as -700 before SetDSoundVol changes it, the stream is opened
  // before it is played, and Release comes last. Several getters expect 0, which silence would
  // also return; for those the logged line is the proof. Init's null first argument does not
  // appear in its line.
  const Case cases[] = {
      {[] { return EZS_GetVersion(); }, "GetVersion", 0x0100},
      {[] { return EZS_Play(5, 1); }, "Play 5 1", 1},
      {[] { return EZS_Pause(2); }, "Pause 2", 1},
      {[] { return EZS_Stop(3); }, "Stop 3", 1},
      {[] { return EZS_SetVolume(5, -1500); }, "SetVolume 5 -1500", 1},
      {[] { return EZS_GetVolume(5); }, "GetVolume 5", 0},
      {[] { return EZS_SetPan(1, -300); }, "SetPan 1 -300", 1},
      {[] { return EZS_GetPan(1); }, "GetPan 1", 0},
      {[] { return EZS_SetFrequency(0, 22050); }, "SetFrequency 0 22050", 1},
      {[] { return EZS_GetFrequency(0); }, "GetFrequency 0", 0},
      {[] { return EZS_SetTimePos(4, 250); }, "SetTimePos 4 250", 1},
      {[] { return EZS_GetTimePos(4); }, "GetTimePos 4", 0},
      {[] { return EZS_GetWaveTime(4); }, "GetWaveTime 4", 0},
      {[] { return EZS_GetDSoundVol(); }, "GetDSoundVol", -700},
      {[] { return EZS_SetDSoundVol(0); }, "SetDSoundVol 0", 1},
      {[] { return EZS_OpenStream("hannya3.wav", 1000); }, "OpenStream hannya3.wav 1000", 1},
      {[] { return EZS_PlayStream(1); }, "PlayStream 1", 1},
      {[] { return EZS_PauseStream(); }, "PauseStream", 1},
      {[] { return EZS_StopStream(); }, "StopStream", 1},
      {[] { return EZS_CloseStream(); }, "CloseStream", 1},
      {[] { return EZS_LoadWave(2, "x.wav"); }, "LoadWave 2 x.wav", 1},
      {[] { return EZS_DeleteWave(2); }, "DeleteWave 2", 1},
      {[] { return EZS_DeleteWaveAll(); }, "DeleteWaveAll", 1},
      {[] { return EZS_SetGlobalFocus(0); }, "SetGlobalFocus 0", 1},
      {[] { return EZS_Init(nullptr, 22050, 8, 1, 2); }, "Init 22050 8 1 2", 1},
      {[] { return EZS_Release(); }, "Release", 1},
  };
  for (const Case& c : cases) {
    // Leaves exactly one line to compare for each case.
    clear_();
    EXPECT_EQ(c.call(), c.result) << c.line;
    EXPECT_EQ(Log(), std::string(c.line) + "\n");
  }
}

TEST_F(BindingTest, TheRecorderRefusesASecondStreamAsTheKitDoes) {
  ASSERT_EQ(BindSoundKit(), 0);
  clear_();
  EXPECT_EQ(EZS_OpenStream("gion5.wav", 1000), 1);
  // The first stream is still open, so the result is 0 and the line is marked REFUSED. That mark
  // would expose a missing CloseStream in the next test.
  EXPECT_EQ(EZS_OpenStream("hours4.wav", 1000), 0);
  EXPECT_EQ(Log(), "OpenStream gion5.wav 1000\nREFUSED OpenStream hours4.wav 1000\n");
}

TEST_F(BindingTest, AStreamStartsAndStopsInTheKitsOrder) {
  ASSERT_EQ(BindSoundKit(), 0);
  clear_();
  StartStream("nam.wav");
  StopStream();
  StartStream("gion5.wav");  // accepted: the first one was closed
  EXPECT_EQ(Log(),
            "OpenStream nam.wav 1000\nPlayStream 1\nStopStream\nCloseStream\n"
            "OpenStream gion5.wav 1000\nPlayStream 1\n");
}

TEST_F(BindingTest, UnbindReleasesTheKitLastAndSilencesTheGame) {
  ASSERT_EQ(BindSoundKit(), 0);
  clear_();
  UnbindSoundKit();
  // Release is the only call expected: unbinding does not stop the stream or delete waves one by
  // one.
  EXPECT_EQ(Log(), "Release\n");
  EXPECT_FALSE(SoundService.bound);
  EXPECT_EQ(SoundService.library, nullptr);
  EXPECT_EQ(EZS_Play(0, 0), 0);
  EXPECT_EQ(EZS_GetVersion(), 0);
  EXPECT_EQ(Log(), "Release\n") << "nothing reaches the kit after unbind";
}

// Uses no fixture, because the fixture's own handle would keep the library loaded after unbind.
TEST(BindingUnload, UnbindUnloadsTheLibrary) {
  headless::Reset();
  headless::SetProgramDir(RECORDER_DIR);
  ASSERT_EQ(BindSoundKit(), 0);
  ASSERT_TRUE(RecorderLoaded()) << "loaded while bound";
  UnbindSoundKit();
  EXPECT_FALSE(RecorderLoaded()) << "still loaded after unbind";
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  const char* programDir;  // null: an empty folder
  const char* failingOp;   // injected into the recorder, or null
  const char* message;
  const char* kitCalls;  // what reached the recorder, all of it
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, since BindingTest already brings in ::testing::Test.
class BindFailureTest : public BindingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BindFailureTest, ShowsItsMessageAndLeavesTheGameSilent) {
  const FailureCase& c = GetParam();
  std::string empty;
  if (c.programDir) {
    headless::SetProgramDir(c.programDir);
  } else {
    empty = testos::MakeTempDir("sumibara_nokit_");
    ASSERT_FALSE(empty.empty());
    headless::SetProgramDir(empty);
  }
  // Works because the fixture's handle and the one BindSoundKit obtains refer to the same loaded
  // library.
  if (c.failingOp) fail_(c.failingOp);

  EXPECT_EQ(BindSoundKit(), -1);
  ASSERT_EQ(headless::MessageBoxCount(), 1);
  EXPECT_EQ(headless::LastMessageBox().textUtf8, c.message);
  EXPECT_EQ(headless::LastMessageBox().type, plat::kMbOk | plat::kMbIconStop);
  EXPECT_FALSE(headless::LastMessageBox().hasOwner);
  EXPECT_FALSE(SoundService.bound);

  // The game goes on calling the kit; none of it gets there.
  EXPECT_EQ(EZS_GetVersion(), 0);
  EXPECT_EQ(EZS_OpenStream("gion5.wav", 1000), 0);
  EXPECT_EQ(EZS_PlayStream(1), 0);
  EXPECT_EQ(EZS_Play(0, 0), 0);
  EXPECT_EQ(EZS_SetVolume(5, -1500), 0);
  EXPECT_EQ(EZS_GetDSoundVol(), 0);
  // Unbinding before the log is read shows that it adds nothing after a failed bind, such as a
  // second Release.
  UnbindSoundKit();
  EXPECT_EQ(Log(), c.kitCalls);
  // rmdir removes only an empty folder, which this one still is.
  if (!empty.empty()) rmdir(empty.c_str());
}

// The cases fail at successive stages of binding. The first two never reach the recorder, so their
// logs are empty. A failed Init is logged but not followed by Release; when SetGlobalFocus fails,
// Init has already succeeded and one Release undoes it. The names become test names, so they must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Failures, BindFailureTest,
    ::testing::Values(
        FailureCase{"NoLibrary", nullptr, nullptr, "EZSOUND.DLL がロードできません。", ""},
        FailureCase{"NoEntryPoint", NOENTRY_DIR, nullptr,
                    "EZSound インタフェースの取得に失敗しました。", ""},
        FailureCase{"InitFails", RECORDER_DIR, "Init",
                    "EZSound インタフェースの初期化に失敗しました。", "Init 44100 16 2 6\n"},
        FailureCase{"GlobalFocusFails", RECORDER_DIR, "SetGlobalFocus",
                    "グローバルフォーカスの設定に失敗しました。",
                    "Init 44100 16 2 6\nSetGlobalFocus 1\nRelease\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
