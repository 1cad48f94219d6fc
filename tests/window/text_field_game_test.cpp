// The whole game over the headless backend: a line mended with the mouse
// and the clipboard keys in the AnswerBox is the line Enter submits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "round/round.h"
#include "shell/shell.h"

namespace {

TEST(TextFieldInTheGame, ALineMendedByMouseAndKeysIsJudgedAsShown) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("sumibara-text-field-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  ASSERT_NE(CreateGameWindow(), nullptr);
  headless::AdvanceTime(150);
  headless::PressKey(plat::kVkReturn, 4);  // title, mode 0, introduction, round
  ASSERT_EQ(CurrentScene(), Scene::kRound);
  plat::InputBox* answer = headless::FocusedBox();
  ASSERT_NE(answer, nullptr);

  // The first line is 摩か般若波羅: typed without its first character and
  // with one too many at the end.
  headless::SetComposition("かはんにゃはらみ");
  headless::CommitText("か般若波羅蜜");
  headless::PressKeyWith(37, headless::kShift);  // select 蜜
  headless::PressKeyWith('X', headless::kCtrl);
  EXPECT_EQ(headless::ClipboardText(), "蜜");
  headless::Click(4, 360);  // the line's start
  headless::SetComposition("ま");
  headless::CommitText("摩");
  EXPECT_EQ(headless::BoxTextUtf8(answer), "摩か般若波羅");
  headless::PressKey(plat::kVkReturn);
  EXPECT_EQ(WrittenCount(), 1) << "the mended line was not judged right";

  // The next box starts empty; a paste of the cut text and Enter: wrong.
  plat::InputBox* next = headless::FocusedBox();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(headless::BoxTextUtf8(next), "");
  headless::PressKeyWith('V', headless::kCtrl);
  EXPECT_EQ(headless::BoxTextUtf8(next), "蜜");
  headless::PressKey(plat::kVkReturn);
  EXPECT_EQ(WrittenCount(), 1);
  EXPECT_EQ(PartOnTurn(), 2);

  headless::CloseWindow();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
