// The composed frame and what each present says changed in it: a display
// that copies only the changed rectangles must end up with the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/window/changed_rects.h"
#include "window_fixture.h"

namespace {

using plat::Rect;
using plat::wnd::ChangedRects;

// Checks how changed pixel spans are gathered into rectangles, and that those rectangles alone
// keep a display in step with the composed frame. The first two tests feed spans straight to a
// ChangedRects and compare what Take() returns. The other two go through a window: Paint() fills
// the back surface, InvalidateRect marks what may be redrawn, and headless::Screen() gives the
// frame. ShownIsTheFrame() then compares that frame, pixel by pixel, with the copy built from the
// rectangles.
struct Span {
  int y, left, right;
};

// The wanted rectangles are compared index by index, so they must stand in the order Take() gives
// them. Right and bottom are exclusive: rows 5 and 6 make top 5, bottom 7.
struct JoinCase {
  const char* name;
  std::vector<Span> spans;
  std::vector<Rect> want;
};

TEST(ChangedRectsTest, SpansJoinIntoRectanglesWhenTheyComeNear) {
  // The cases sit on both sides of the limit: after a span ending at 20, one starting at 20 + gap
  // joins it and one at 21 + gap does not.
  const int gap = ChangedRects::kJoinGap;
  const std::vector<JoinCase> cases = {
      {"rows below each other", {{5, 10, 20}, {6, 12, 30}}, {{10, 5, 30, 7}}},
      {"near in one row", {{5, 10, 20}, {5, 20 + gap, 40 + gap}}, {{10, 5, 40 + gap, 6}}},
      {"too far apart in one row",
       {{5, 10, 20}, {5, 21 + gap, 30 + gap}},
       {{10, 5, 20, 6}, {21 + gap, 5, 30 + gap, 6}}},
      {"a row skipped", {{5, 10, 20}, {7, 10, 20}}, {{10, 5, 20, 6}, {10, 7, 20, 8}}},
      {"an empty span", {{5, 10, 10}}, {}},
  };
  for (const JoinCase& c : cases) {
    ChangedRects changed;
    for (const Span& s : c.spans) changed.AddSpan(s.y, s.left, s.right);
    const std::vector<Rect> got = changed.Take();
    // Fatal on purpose: the loop below indexes want by got's size.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].left, c.want[i].left) << c.name;
      EXPECT_EQ(got[i].top, c.want[i].top) << c.name;
      EXPECT_EQ(got[i].right, c.want[i].right) << c.name;
      EXPECT_EQ(got[i].bottom, c.want[i].bottom) << c.name;
    }
    EXPECT_TRUE(changed.Empty()) << c.name;
  }
}

TEST(ChangedRectsTest, TooManyRectanglesBecomeTheirBounds) {
  ChangedRects changed;
  const int n = static_cast<int>(ChangedRects::kMostRects) + 1;
  // Every other row is skipped, so no two spans can join and the count goes one past kMostRects.
  for (int i = 0; i < n; ++i) changed.AddSpan(2 * i, 100 - i, 101 - i);
  const std::vector<Rect> got = changed.Take();
  ASSERT_EQ(got.size(), 1u);
  // Each span lies one pixel further left, so the last one sets left and bottom while the first
  // sets top and right.
  EXPECT_EQ(got[0].left, 100 - (n - 1));
  EXPECT_EQ(got[0].top, 0);
  EXPECT_EQ(got[0].right, 101);
  EXPECT_EQ(got[0].bottom, 2 * (n - 1) + 1);
}

class FrameTest : public WindowTest {
 protected:
  // Fills more than the 474 x 375 client, but an open window shows it only where it is
  // invalidated.
  void Paint(plat::Color c) {
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 480; ++x) plat::SetPixel(back, x, y, c);
  }
  // The display that took only the changed rectangles shows the frame.
  static ::testing::AssertionResult ShownIsTheFrame() {
    const plat::Surface* frame = headless::Screen();
    const plat::Surface* shown = headless::ShownByRects();
    if (!shown) return ::testing::AssertionFailure() << "nothing presented";
    const int w = plat::SurfaceWidth(frame), h = plat::SurfaceHeight(frame);
    if (plat::SurfaceWidth(shown) != w || plat::SurfaceHeight(shown) != h)
      return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (plat::GetPixel(frame, x, y) != plat::GetPixel(shown, x, y))
          return ::testing::AssertionFailure() << "first stale pixel at " << x << "," << y;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(FrameTest, EveryChangeOfTheFrameReachesADisplayThatTakesOnlyTheRectangles) {
  OpenWindow();
  plat::InputBox* box = nullptr;
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  // The steps run in order and share box by reference: it is null until "a box comes" sets it, and
  // gone after "the box goes".
  const std::vector<Step> steps = {
      {"first frame", [] {}},
      {"the whole window painted anew",
       [&] {
         Paint(plat::Rgb(10, 120, 30));
         plat::InvalidateRect(win, nullptr);
       }},
      {"a box comes", [&] { box = AnswerLikeBox(); }},
      {"the box takes the focus (caret)", [&] { plat::SetFocusBox(box); }},
      {"text typed", [&] { headless::CommitText("摩訶般若"); }},
      {"a composition", [&] { headless::SetComposition("はら", 2); }},
      {"the window painted under the box",
       [&] {
         Paint(plat::Rgb(200, 30, 60));
         plat::InvalidateRect(win, nullptr);
       }},
      {"the box goes", [&] { plat::DestroyInputBox(box); }},
      {"a message box comes and goes",
       [&] { plat::MessageBox(win, Cp932Of("書けません").c_str(), plat::kMbOk); }},
      {"a small part repainted",
       [&] {
         // The whole back surface turns blue, yet only 50 x 11 pixels are invalidated.
         Paint(plat::Rgb(0, 0, 255));
         const Rect r{40, 50, 90, 61};
         plat::InvalidateRect(win, &r);
       }},
  };
  bool shownInBox = false;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    // Checked from inside the handler because the message box is gone once its step returns; the
    // flag starts false, so a handler that never runs fails too.
    shownInBox = ShownIsTheFrame();
    return plat::kIdOk;
  });
  for (const Step& s : steps) {
    s.act();
    EXPECT_TRUE(ShownIsTheFrame()) << s.name;
  }
  EXPECT_TRUE(shownInBox) << "while the message box was open";
}

TEST_F(FrameTest, APaintReachesTheWindowOnlyInsideItsUpdateRegion) {
  const plat::Color before = plat::Rgb(90, 40, 160), after = plat::Rgb(0, 200, 0);
  Paint(before);
  OpenWindow();
  // Uses up the paint due from opening, which would otherwise draw the later colour over the whole
  // client.
  headless::Screen();
  Paint(after);  // the next paint draws it over the whole client
  const Rect a{10, 20, 30, 25}, b{100, 200, 101, 300};
  plat::InvalidateRect(win, &a);
  plat::InvalidateRect(win, &b);
  const plat::Surface* s = headless::Screen();
  // The two rectangles do not overlap, so their areas add up: 100 + 100 = 200.
  const int inside = (30 - 10) * (25 - 20) + 1 * (300 - 200);
  EXPECT_EQ(CountColor(s, Rect{0, 0, 474, 375}, after), inside);
  EXPECT_EQ(CountColor(s, a, after), 20 * 5);
  EXPECT_EQ(CountColor(s, b, after), 100);
  EXPECT_TRUE(ShownIsTheFrame());
  // What the paint drew outside the region stays out of the next one too.
  Paint(before);
  // Row 0 touches neither a nor b, so the count must stay at 200.
  const Rect c{0, 0, 474, 1};
  plat::InvalidateRect(win, &c);
  EXPECT_EQ(CountColor(headless::Screen(), Rect{0, 0, 474, 375}, after), inside);
  EXPECT_TRUE(ShownIsTheFrame());
}

}  // namespace
