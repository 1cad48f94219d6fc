// Only what a drawing operation invalidates reaches the window: after a turn
// the background covers the clock box in the BackBuffer, but the window keeps
// the old clock until the next tick redraws it.
#include "game_fixture.h"
#include "pictures/pictures.h"

namespace gametest {
namespace {

using UpdateRegion = GameTest;

std::vector<plat::Color> Box(const plat::Surface* s, const plat::Rect& r) {
  std::vector<plat::Color> px;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) px.push_back(plat::GetPixel(s, x, y));
  return px;
}

TEST_F(UpdateRegion, TheClockStaysOnScreenAfterATurn) {
  const plat::Rect clock{50, 10, 100, 40};
  StartRoundInMode(0);
  const auto before = Box(headless::Screen(), clock);
  TypeRight();
  EXPECT_EQ(Box(BackBuffer, clock), Box(RoundBackgrounds[0].context, clock))
      << "the BackBuffer's clock box holds the background";
  EXPECT_EQ(Box(headless::Screen(), clock), before) << "the window still shows the clock";
  // The counter box was invalidated and shows the new count.
  const plat::Rect counter{50, 50, 100, 80};
  EXPECT_EQ(Box(headless::Screen(), counter), Box(BackBuffer, counter));
  headless::AdvanceTime(1000);
  EXPECT_EQ(Box(headless::Screen(), clock), Box(BackBuffer, clock));
  EXPECT_NE(Box(headless::Screen(), clock), Box(RoundBackgrounds[0].context, clock));
}

}  // namespace
}  // namespace gametest
