// A whole game on the headless backend, from window creation to destruction,
// with the recording sound kit in place of the real one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "content/content.h"
#include "game/layout.h"
#include "menus/menus.h"
#include "pictures/pictures.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"
#include "tests/test_os.h"

// For the messages of failed checks: the scene's number.
inline std::ostream& operator<<(std::ostream& os, Scene s) { return os << SceneNumber(s); }

namespace gametest {

inline std::string RecorderDir() {
  // Forward slashes on every system, as the build writes the folder.
  return (std::filesystem::path(SUMIBARA_BIN_DIR) / ".." / "recorder").generic_string();
}

// The recording kit's log, reached through the library the game loaded.
struct Recorder {
  void* lib = nullptr;
  const char* (*log)() = nullptr;
  void (*clear)() = nullptr;
  void (*fail)(const char*) = nullptr;

  void Open() {
    lib = plat::LoadProgramLibrary(testos::kKitFile);
    if (!lib) return;
    log = reinterpret_cast<const char* (*)()>(plat::GetLibrarySymbol(lib, "EZSREC_Log"));
    clear = reinterpret_cast<void (*)()>(plat::GetLibrarySymbol(lib, "EZSREC_Clear"));
    fail = reinterpret_cast<void (*)(const char*)>(plat::GetLibrarySymbol(lib, "EZSREC_Fail"));
  }
  void Close() {
    if (lib) plat::FreeProgramLibrary(lib);
    lib = nullptr;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    if (!log) return out;
    std::string all = log(), cur;
    for (char c : all) {
      if (c == '\n') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }
  // Lines logged since the last Mark().
  std::vector<std::string> Since() const {
    auto all = Lines();
    return std::vector<std::string>(
        all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }
  void Mark() { mark = Lines().size(); }
  std::size_t mark = 0;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sumibara-game-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    headless::Reset();
    ResetProgramState();  // each test is a fresh run of the program
    headless::SetProgramDir(RecorderDir());
    rec.Open();
    if (rec.clear) rec.clear();
    BeforeCreate();
    window = CreateGameWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (headless::MainWindow()) headless::CloseWindow();
    rec.Close();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  virtual void BeforeCreate() {}

  // Another fresh run of the program in the same test: the window closed,
  // the program's state reset, the test's folder emptied, a new window.
  void NewGame() {
    if (headless::MainWindow()) headless::CloseWindow();
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::filesystem::remove_all(entry.path());
    }
    headless::Reset();
    ResetProgramState();
    headless::SetProgramDir(RecorderDir());
    if (rec.clear) rec.clear();
    rec.mark = 0;
    BeforeCreate();
    window = CreateGameWindow();
    ASSERT_NE(window, nullptr);
  }

  void Enter(int times = 1) {
    if (times > 0) headless::PressKey(plat::kVkReturn, times);
  }
  void Down(int times = 1) {
    if (times > 0) headless::PressKey(plat::kVkDown, times);
  }
  void Up(int times = 1) {
    if (times > 0) headless::PressKey(plat::kVkUp, times);
  }

  // Title → mode menu → mode m → both introductions → round.
  void StartRoundInMode(int m) {
    headless::AdvanceTime(150);  // the title music starts
    Enter();                     // game start
    Down(m);
    Enter();  // mode
    Enter();  // second introduction
    Enter();  // the round
  }
  // Types text (UTF-8) into the focused box and presses Enter there.
  void Type(const std::string& utf8) {
    if (!utf8.empty()) headless::CommitText(utf8);
    Enter();
  }
  std::string CurrentLineUtf8() const {
    return plat::Cp932ToUtf8(ScriptureTable[RoundState.block][RoundState.lineIndex].text);
  }
  void TypeRight() { Type(CurrentLineUtf8()); }
  void TypeWrong() { Type("まちがい"); }

  plat::Color ScreenPixel(int x, int y) const { return plat::GetPixel(headless::Screen(), x, y); }
  plat::Color BackPixel(int x, int y) const { return plat::GetPixel(BackBuffer, x, y); }

  plat::Window* window = nullptr;
  Recorder rec;
  std::filesystem::path dir_, old_;
};

}  // namespace gametest
