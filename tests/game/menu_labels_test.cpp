// What the title screen and the mode menu say: each item's own label, the
// selected one in red and the others in white, on the item's own row.
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "game_fixture.h"
#include "shell/shell.h"

namespace gametest {
namespace {

constexpr plat::Color kRed = plat::Rgb(255, 0, 0);
constexpr plat::Color kWhite = plat::Rgb(255, 255, 255);

using Pixels = std::set<std::pair<int, int>>;

// The pixels of exactly the colour in a band of rows (full coverage: the
// edges of the strokes blend with what lies under them).
Pixels Ink(const plat::Surface* s, int left, int top, int bottom, plat::Color c) {
  Pixels out;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < plat::SurfaceWidth(s); ++x) {
      if (plat::GetPixel(s, x, y) == c) out.insert({x, y});
    }
  }
  return out;
}

// The label alone, in the colour, drawn where the screen draws it.
Pixels Reference(const char* cp932, int x, int y, int top, int bottom, plat::Color c) {
  plat::Surface* ref = plat::CreateSurface(kBackBufferWidth, kBackBufferHeight);
  plat::PatBlt(ref, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
  plat::SelectFont(ref, BaseFont);
  plat::SetBkMode(ref, plat::kTransparent);
  plat::SetTextColor(ref, c);
  plat::TextOut(ref, x, y, cp932, static_cast<int>(std::strlen(cp932)));
  Pixels out = Ink(ref, x, top, bottom, c);
  plat::DestroySurface(ref);
  return out;
}

using MenuLabels = GameTest;

TEST_F(MenuLabels, TheTitleSaysItsTwoItems) {
  const std::string items[] = {plat::Utf8ToCp932("ゲームスタート"),
                               plat::Utf8ToCp932("ランキング")};
  constexpr int kTextX = 170, kTextY = 253, kPitch = 30;
  for (int selected = 0; selected < 2; ++selected) {
    SCOPED_TRACE(selected);
    if (selected == 1) Down();
    ASSERT_EQ(MenuCursor, selected);
    for (int i = 0; i < 2; ++i) {
      const int y = kTextY + kPitch * i;
      const plat::Color c = i == selected ? kRed : kWhite;
      const Pixels want = Reference(items[i].c_str(), kTextX, y, y - 3, y + kPitch - 3, c);
      ASSERT_GT(want.size(), 20u);
      const Pixels shown = Ink(BackBuffer, kTextX, y - 3, y + kPitch - 3, c);
      if (c == kRed) {
        EXPECT_EQ(shown, want) << "item " << i;
      } else {
        // The lute's picture lies under the white items: it may add white.
        for (const auto& p : want) EXPECT_TRUE(shown.contains(p)) << "item " << i;
      }
    }
  }
}

TEST_F(MenuLabels, TheModeMenuSaysEachModeAndBack) {
  Enter();
  ASSERT_EQ(CurrentScene(), Scene::kModeMenu);
  constexpr int kTextX = 130, kTextY = 83, kPitch = 30;
  const std::string expected[kMenuItems] = {ModeTable[0].menuLabel,   ModeTable[1].menuLabel,
                                            ModeTable[2].menuLabel,   ModeTable[3].menuLabel,
                                            ModeTable[4].menuLabel,   ModeTable[5].menuLabel,
                                            plat::Utf8ToCp932("戻る")};
  for (int selected = 0; selected < kMenuItems; ++selected) {
    SCOPED_TRACE(selected);
    if (selected > 0) Down();
    ASSERT_EQ(MenuCursor, selected);
    // The selected item in red, its neighbours in white.
    for (int i : {selected - 1, selected, selected + 1}) {
      if (i < 0 || i >= kMenuItems) continue;
      const int y = kTextY + kPitch * i;
      const plat::Color c = i == selected ? kRed : kWhite;
      const Pixels want = Reference(expected[i].c_str(), kTextX, y, y - 3, y + kPitch - 3, c);
      ASSERT_GT(want.size(), 10u) << "item " << i;
      EXPECT_EQ(Ink(BackBuffer, kTextX, y - 3, y + kPitch - 3, c), want) << "item " << i;
    }
  }
}

}  // namespace
}  // namespace gametest
