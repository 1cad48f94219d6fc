// The whole game over the headless backend: a composition still open when the
// clock runs out goes with the AnswerBox, and the input method's late commit
// of it does not land in the ranking's NameBox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

TEST(CompositionInTheGame, OpenWhenTheClockRunsOutItNeverReachesTheNameBox) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("sumibara-composition-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);  // the ranking file lands here

  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  ASSERT_NE(CreateGameWindow(), nullptr);
  headless::AdvanceTime(150);
  headless::PressKey(plat::kVkReturn, 4);  // title, mode 0, introduction, round
  ASSERT_EQ(CurrentScene(), Scene::kRound);
  plat::InputBox* answer = headless::FocusedBox();
  ASSERT_NE(answer, nullptr);

  headless::SetComposition("らま化般若", 2, 0, 2);
  headless::AdvanceTime(302 * 1000);  // the limit, then two more ticks
  ASSERT_EQ(CurrentScene(), Scene::kTimeToGo);
  EXPECT_EQ(headless::CompositionCancelCount(), 1);
  EXPECT_FALSE(headless::TextInputActive());
  headless::CommitText("らま化般若");  // what ibus commits once the box is gone

  for (int k = 0; k < 30 && !headless::FocusedBox(); ++k) headless::PressKey(plat::kVkReturn);
  plat::InputBox* name = headless::FocusedBox();
  ASSERT_NE(name, nullptr) << "no name box: the result did not place";
  EXPECT_EQ(headless::BoxTextUtf8(name), "");
  EXPECT_EQ(headless::BoxCompositionUtf8(name), "");
  headless::CommitText("らま化般若");  // or it arrives after the restart
  EXPECT_EQ(headless::BoxTextUtf8(name), "");
  headless::SetComposition("そう");
  headless::CommitText("僧");
  EXPECT_EQ(headless::BoxTextUtf8(name), "僧") << "the player's own name lands";

  headless::CloseWindow();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
