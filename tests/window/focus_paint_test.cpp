// Focus rules, painting of the frame, and the window's life cycle.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_os.h"
#include "window_fixture.h"

namespace {

class FocusTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }
};

TEST_F(FocusTest, WmSetFocusOnlyWhenTheFocusMovesToTheMainWindow) {
  EXPECT_TRUE(plat::MainWindowHasFocus(win));
  const int afterShow = Count(plat::kWmSetFocus);
  EXPECT_EQ(afterShow, 1) << "showing activates the window";
  plat::SetFocusMain(win);
  EXPECT_EQ(Count(plat::kWmSetFocus), afterShow);
  plat::InputBox* box = AnswerLikeBox();
  plat::SetFocusBox(box);
  EXPECT_FALSE(plat::MainWindowHasFocus(win));
  EXPECT_EQ(Count(plat::kWmSetFocus), afterShow) << "a box taking the focus tells nobody";
  plat::SetFocusMain(win);
  EXPECT_EQ(Count(plat::kWmSetFocus), afterShow + 1);
  EXPECT_EQ(headless::FocusedBox(), nullptr);
}

TEST_F(FocusTest, ActivationGivesTheMainWindowTheFocusAndItsHandlerMayPassItOn) {
  plat::InputBox* box = AnswerLikeBox();
  onMessage = [&box](plat::Window*, unsigned msg, std::uintptr_t) {
    if (msg == plat::kWmSetFocus) plat::SetFocusBox(box);
  };
  plat::SetFocusBox(box);
  const int before = Count(plat::kWmSetFocus);
  headless::ActivateWindow();
  EXPECT_EQ(Count(plat::kWmSetFocus), before + 1);
  EXPECT_EQ(headless::FocusedBox(), box);
  // Without a box the main window keeps it, so keys reach the game.
  onMessage = nullptr;
  plat::DestroyInputBox(box);
  headless::ActivateWindow();
  EXPECT_TRUE(plat::MainWindowHasFocus(win));
  headless::PressKey(plat::kVkReturn);
  EXPECT_EQ(WParams(plat::kWmKeyDown), std::vector<std::uintptr_t>{plat::kVkReturn});
}

TEST_F(FocusTest, DestroyingTheFocusedBoxHandsTheFocusToTheMainWindow) {
  plat::InputBox* a = AnswerLikeBox(1);
  plat::InputBox* b = AnswerLikeBox(2);
  plat::SetFocusBox(a);
  const int before = Count(plat::kWmSetFocus);
  plat::DestroyInputBox(b);  // not focused: nothing moves
  EXPECT_EQ(Count(plat::kWmSetFocus), before);
  EXPECT_EQ(headless::FocusedBox(), a);
  plat::DestroyInputBox(a);
  EXPECT_EQ(Count(plat::kWmSetFocus), before + 1);
  EXPECT_TRUE(plat::MainWindowHasFocus(win));
  // A stale handle is ignored everywhere.
  plat::SetFocusBox(a);
  plat::DestroyInputBox(a);
  plat::SetInputBoxFilter(a, nullptr);
  EXPECT_TRUE(plat::MainWindowHasFocus(win));
  EXPECT_EQ(plat::GetInputBoxParent(a), nullptr);
}

TEST_F(FocusTest, KeysGoToTheFocusedTargetWithTheRepeatFlag) {
  static std::vector<unsigned> filtered;
  filtered.clear();
  plat::InputBox* box = AnswerLikeBox();
  plat::SetInputBoxFilter(box, [](plat::InputBox*, unsigned vk) { filtered.push_back(vk); });
  headless::PressKey(plat::kVkUp, 3);
  ASSERT_EQ(Count(plat::kWmKeyDown), 3);
  std::vector<bool> repeatBits;
  for (const LoggedMessage& m : log) {
    if (m.msg == plat::kWmKeyDown) repeatBits.push_back((m.lParam >> 30) & 1);
  }
  EXPECT_EQ(repeatBits, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(filtered.empty());
  plat::SetFocusBox(box);
  headless::PressKey(plat::kVkDown, 2);
  EXPECT_EQ(Count(plat::kWmKeyDown), 3);
  EXPECT_EQ(filtered, (std::vector<unsigned>{plat::kVkDown, plat::kVkDown}));
}

TEST_F(FocusTest, InputMethodIsOnExactlyWhileABoxHasTheFocus) {
  EXPECT_FALSE(headless::TextInputActive());
  plat::InputBox* box = plat::CreateInputBox(win, 121, 86, 119, 24, 1030, MakeFont(16), 0);
  EXPECT_FALSE(headless::TextInputActive());
  plat::SetFocusBox(box);
  EXPECT_TRUE(headless::TextInputActive());
  const plat::Rect r = headless::TextInputRect();
  EXPECT_EQ(r.left, 121);
  EXPECT_EQ(r.top, 86);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 110);
  plat::SetFocusMain(win);
  EXPECT_FALSE(headless::TextInputActive());
  plat::SetFocusBox(box);
  plat::DestroyInputBox(box);
  EXPECT_FALSE(headless::TextInputActive());
}

class PaintTest : public WindowTest {};

TEST_F(PaintTest, FrameIsTheBackBufferWithTheBoxesOver) {
  const plat::Color backColor = plat::Rgb(90, 40, 160);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 480; ++x) plat::SetPixel(back, x, y, backColor);
  OpenWindow();
  const plat::Rect client = plat::GetClientRect(win);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 375);
  plat::InputBox* box = AnswerLikeBox();
  const plat::Surface* s = headless::Screen();
  ASSERT_EQ(plat::SurfaceWidth(s), 474);
  ASSERT_EQ(plat::SurfaceHeight(s), 375);
  EXPECT_EQ(CountColor(s, plat::Rect{0, 0, 474, 345}, backColor), 474 * 345);
  // Sunken edge: grey then dark grey on the top and left, white then light
  // grey on the bottom and right; white inside.
  struct Probe {
    int x, y;
    plat::Color c;
  };
  const Probe probes[] = {
      {100, 345, plat::Rgb(128, 128, 128)}, {0, 360, plat::Rgb(128, 128, 128)},
      {100, 346, plat::Rgb(64, 64, 64)},    {1, 360, plat::Rgb(64, 64, 64)},
      {100, 374, plat::Rgb(255, 255, 255)}, {473, 360, plat::Rgb(255, 255, 255)},
      {100, 373, plat::Rgb(223, 223, 223)}, {472, 360, plat::Rgb(223, 223, 223)},
      {300, 360, plat::Rgb(255, 255, 255)},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(plat::GetPixel(s, p.x, p.y), p.c) << p.x << "," << p.y;
  }
  // Typed text shows inside the box.
  plat::SetFocusBox(box);
  headless::CommitText("摩訶");
  plat::SetFocusMain(win);
  const plat::Rect inside{2, 347, 472, 373};
  EXPECT_GT(470 * 26 - CountColor(headless::Screen(), inside, plat::Rgb(255, 255, 255)), 50);
  plat::DestroyInputBox(box);
  EXPECT_EQ(CountColor(headless::Screen(), plat::Rect{0, 0, 474, 375}, backColor), 474 * 375);
}

TEST_F(PaintTest, CaretIsABarAtTheTextEndOfTheFocusedBoxOnly) {
  OpenWindow();
  plat::InputBox* box = AnswerLikeBox();
  const plat::Rect column{3, 347, 4, 373};  // inner x 1: the empty box's caret
  EXPECT_EQ(CountColor(headless::Screen(), column, plat::Rgb(0, 0, 0)), 0);
  plat::SetFocusBox(box);
  EXPECT_EQ(CountColor(headless::Screen(), column, plat::Rgb(0, 0, 0)), 18);
  plat::SetFocusMain(win);
  EXPECT_EQ(CountColor(headless::Screen(), column, plat::Rgb(0, 0, 0)), 0);
}

TEST_F(PaintTest, CentredBoxCentresItsText) {
  OpenWindow();
  plat::InputBox* box =
      plat::CreateInputBox(win, 121, 56, 119, 24, 1030, MakeFont(16), plat::kBoxCenter);
  plat::SetFocusBox(box);
  headless::CommitText("ソレ");
  plat::SetFocusMain(win);
  const plat::Surface* s = headless::Screen();
  int left = 1000, right = -1;
  for (int y = 56; y < 80; ++y) {
    for (int x = 121; x < 240; ++x) {
      if (plat::GetPixel(s, x, y) != plat::Rgb(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  ASSERT_GE(right, left);
  // Two 16-pixel cells centred in 117: cells from 121 + 1 + 42.
  EXPECT_GE(left, 121 + 43);
  EXPECT_LE(right, 121 + 43 + 32);
  EXPECT_LE(std::abs((left - 121) - (239 - right)), 6);
}

TEST_F(PaintTest, PaintsOnlyAfterInvalidationAndNotBeforeShowing) {
  plat::WindowDesc d;
  d.proc = &Proc;
  win = plat::CreateMainWindow(d);
  plat::InvalidateRect(win, nullptr);
  headless::Screen();
  EXPECT_EQ(Count(plat::kWmPaint), 0);
  plat::ShowMainWindow(win);
  headless::Screen();
  EXPECT_EQ(Count(plat::kWmPaint), 1);
  headless::Screen();
  headless::AdvanceTime(100);
  EXPECT_EQ(Count(plat::kWmPaint), 1);
  const int presents = headless::PresentCount();
  plat::InvalidateRect(win, nullptr);
  plat::InvalidateRect(win, nullptr);
  headless::AdvanceTime(1);
  EXPECT_EQ(Count(plat::kWmPaint), 2) << "invalidations merge into one paint";
  EXPECT_EQ(headless::PresentCount(), presents + 1);
}

TEST_F(PaintTest, CloseDestroysAndTheLoopReturnsTheQuitCode) {
  OpenWindow();
  AnswerLikeBox();
  EXPECT_EQ(plat::RunMessageLoop(), 0) << "headless: returns at once";
  EXPECT_FALSE(headless::QuitPosted());
  onMessage = [](plat::Window*, unsigned msg, std::uintptr_t) {
    if (msg == plat::kWmDestroy) {
      EXPECT_EQ(headless::LiveBoxCount(), 1) << "children go after the parent's WM_DESTROY";
      plat::PostQuitMessage(7);
    }
  };
  headless::CloseWindow();
  EXPECT_EQ(Count(plat::kWmDestroy), 1);
  EXPECT_EQ(headless::MainWindow(), nullptr);
  EXPECT_EQ(headless::LiveBoxCount(), 0);
  EXPECT_TRUE(headless::QuitPosted());
  EXPECT_EQ(headless::ExitCode(), 7);
  EXPECT_EQ(plat::RunMessageLoop(), 7);
  // Messages to the gone window go nowhere.
  EXPECT_EQ(plat::SendMessage(win, plat::kWmUser, 1, 0), 0);
  EXPECT_EQ(Count(plat::kWmUser), 0);
}

TEST_F(PaintTest, CreationFailsWhenTheCreateHandlerRefuses) {
  onMessage = nullptr;
  plat::WindowDesc d;
  d.proc = [](plat::Window*, unsigned msg, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    return msg == plat::kWmCreate ? -1 : 0;
  };
  EXPECT_EQ(plat::CreateMainWindow(d), nullptr);
  EXPECT_EQ(headless::MainWindow(), nullptr);
  d.proc = &Proc;
  EXPECT_NE(plat::CreateMainWindow(d), nullptr);
}

TEST(ProgramLibrary, LoadsByFileNameFromTheProgramFolder) {
  headless::Reset();
#ifdef _WIN32
  // The recording kit: a DLL of our own in a folder of its own.
  std::string dir = std::string(SUMIBARA_BIN_DIR) + "/../recorder";
  const std::string file = testos::kKitFile;
  const char* symbol = "EZS_GetFunction";
#else
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &info), 0);
  std::string dir = info.dli_fname;
  const std::string file = dir.substr(dir.rfind('/') + 1);
  if (const auto slash = dir.rfind('/'); slash != std::string::npos) dir.resize(slash);
  const char* symbol = "dlopen";
#endif
  headless::SetProgramDir(dir);
  void* lib = plat::LoadProgramLibrary(file.c_str());
  ASSERT_NE(lib, nullptr) << dir << "/" << file;
  EXPECT_NE(plat::GetLibrarySymbol(lib, symbol), nullptr);
  EXPECT_EQ(plat::GetLibrarySymbol(lib, "NoSuchSymbol"), nullptr);
  plat::FreeProgramLibrary(lib);
  headless::SetProgramDir("/nonexistent");
  EXPECT_EQ(plat::LoadProgramLibrary(file.c_str()), nullptr);
  headless::SetProgramDir("");
}

#ifndef _WIN32
// A library is mapped at start-up ahead of its load. The load itself is the
// same as without: it finds the file in the program's folder as it stands
// then, fails as it would, and once it has its own handle the start-up's
// reference is let go, so that freeing the library unloads it. (The
// recording kit, unlike the sound kit, can be unloaded.)
TEST(ProgramLibrary, APrefetchIsOnlyAHeadStart) {
  headless::Reset();
  const std::string recorder = std::string(SUMIBARA_BIN_DIR) + "/../recorder";
  const std::string path = recorder + "/" + testos::kKitFile;
  const auto mapped = [&path] {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  ASSERT_FALSE(mapped());
  headless::SetProgramDir(recorder);

  plat::PrefetchProgramLibrary(testos::kKitFile);
  void* lib = plat::LoadProgramLibrary(testos::kKitFile);
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(plat::GetLibrarySymbol(lib, "EZS_GetFunction"), nullptr);
  plat::FreeProgramLibrary(lib);
  EXPECT_FALSE(mapped()) << "the start-up's reference was kept";

  // Mapped from one folder, asked for from another: the other is looked in.
  plat::PrefetchProgramLibrary(testos::kKitFile);
  headless::SetProgramDir("/nonexistent");
  EXPECT_EQ(plat::LoadProgramLibrary(testos::kKitFile), nullptr);
  headless::SetProgramDir(recorder);
  lib = plat::LoadProgramLibrary(testos::kKitFile);
  ASSERT_NE(lib, nullptr);
  plat::FreeProgramLibrary(lib);

  // A file that is not there is simply not loaded, then or later; a second
  // prefetch stands in for the first.
  plat::PrefetchProgramLibrary("no-such-kit.so");
  plat::PrefetchProgramLibrary(testos::kKitFile);
  EXPECT_EQ(plat::LoadProgramLibrary("no-such-kit.so"), nullptr);
  lib = plat::LoadProgramLibrary(testos::kKitFile);
  ASSERT_NE(lib, nullptr);
  plat::FreeProgramLibrary(lib);
  EXPECT_FALSE(mapped());
  headless::SetProgramDir("");
}
#endif

// A kit of the same name in the current folder (or anywhere on the search
// path) is not the program's: it must not load.
TEST(ProgramLibrary, NeverLoadsAPlantedKitFromTheCurrentFolder) {
  headless::Reset();
  const std::string empty = testos::MakeTempDir("sumibara_nolib_");
  ASSERT_FALSE(empty.empty());
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  headless::SetProgramDir(empty);
  void* lib = plat::LoadProgramLibrary(testos::kKitFile);
  EXPECT_EQ(lib, nullptr) << "the kit in the current folder was loaded";
  if (lib) plat::FreeProgramLibrary(lib);
  std::filesystem::current_path(previous);
  headless::SetProgramDir("");
  std::filesystem::remove_all(empty);
}

}  // namespace
