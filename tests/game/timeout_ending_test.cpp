// A round the clock ends at part 23: the parts never judged count as
// unwritten, and the nickname ending lists them all.
#include "game_fixture.h"
#include "shell/shell.h"
#include "story/story.h"

namespace gametest {
namespace {

using TimedOut = GameTest;

TEST_F(TimedOut, AtPart23TheRestIsListedInTheNickname) {
  StartRoundInMode(0);
  for (int k = 0; k < 23; ++k) TypeRight();
  ASSERT_EQ(PartOnTurn(), 23);
  headless::AdvanceTime(302 * 1000);  // the limit, then two more ticks
  ASSERT_EQ(CurrentScene(), Scene::kTimeToGo);
  EXPECT_EQ(WrittenCount(), 23);
  for (int k = 0; k < 60; ++k) EXPECT_EQ(PartStatus[k], k < 23 ? 1 : 0) << k;
  while (CurrentScene() != Scene::kLamentEnd) Enter();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kNickname) << "the nickname ending";
  // The framed list drawn at 72 is exactly the labels of parts 23 to 59.
  Enter();
  ASSERT_EQ(CurrentScene(), Scene::kNicknameShown);
  plat::Surface* expected = plat::CreateSurface(480, 400);
  plat::BitBlt(expected, 0, 0, 480, 400, SavedScreen, 0, 0, plat::kSrcCopy);
  ShowSceneText(expected, window, StoryFont, kStoryTextRect, {kStoryNickname});
  std::string list = plat::Utf8ToCp932("「");
  for (int k = 23; k < 60; ++k) {
    if (k > 23) list += ", ";
    list += BodyPartTable[k].label;
  }
  list += plat::Utf8ToCp932("なしソレンジ」");
  plat::SetBkMode(expected, plat::kTransparent);
  plat::SelectFont(expected, ListSmallFont);  // 23 written: the small font
  // White over a one-pixel dark rim, as all text over the aftermath picture.
  for (int d = 0; d < 10; ++d) {
    if (d == 4) continue;  // the centre, drawn last in white
    const int dx = d == 9 ? 0 : d % 3 - 1, dy = d == 9 ? 0 : d / 3 - 1;
    plat::SetTextColor(expected, d == 9 ? plat::Rgb(255, 255, 255) : plat::Rgb(24, 16, 8));
    plat::DrawText(expected, list.c_str(), static_cast<int>(list.size()),
                   plat::Rect{50 + dx, 150 + dy, 430 + dx, 400 + dy}, plat::kDtWordBreak);
  }
  for (int y = 100; y < 375; ++y) {
    for (int x = 50; x < 430; ++x) {
      ASSERT_EQ(BackPixel(x, y), plat::GetPixel(expected, x, y)) << x << "," << y;
    }
  }
  plat::DestroySurface(expected);
}

}  // namespace
}  // namespace gametest
