// Text as the player reads it in a whole game: menu items that stay crisp
// however often they are redrawn.
#include <vector>

#include "game_fixture.h"

namespace gametest {
namespace {

using TextLegibility = GameTest;

std::vector<plat::Color> Frame() {
  std::vector<plat::Color> px;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 480; ++x) px.push_back(plat::GetPixel(BackBuffer, x, y));
  return px;
}

// The items are redrawn over themselves with a transparent background after
// every move; grey edges would pile up into a heavier, pinkish text.
TEST_F(TextLegibility, TitleAfterManyCursorMovesEqualsTheFreshTitle) {
  const std::vector<plat::Color> fresh = Frame();
  for (int i = 0; i < 20; ++i) {
    Down();
    Up();
  }
  ASSERT_EQ(SceneState, 10);
  const std::vector<plat::Color> after = Frame();
  int differ = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) differ += fresh[i] != after[i];
  EXPECT_EQ(differ, 0);
  Down();
  Down();
  EXPECT_TRUE(Frame() == fresh);
}

}  // namespace
}  // namespace gametest
