// The title screen and the mode menu, with the plectrum cursor left of the
// selected item and that item's text in red.
#include "menus/menus.h"

#include <algorithm>
#include <cstring>

#include "content/content.h"
#include "game/drawing_state.h"
#include "game/layout.h"
#include "game/sjis.h"
#include "pictures/pictures.h"

namespace {

// Paints both menus into a back buffer and invalidates the window area that changed. The two
// screen functions start from black and repaint the lot, while DrawMenuCursor repaints just the
// rows touched by a move. DrawTitleScreen calls it itself; after DrawModeMenuScreen the caller has
// to, or no plectrum and no red label appear. LastCursorItem, shared by both menus, carries the
// old row from one cursor call to the next.
constexpr plat::Color kRed = plat::Rgb(255, 0, 0);
constexpr plat::Color kWhite = plat::Rgb(255, 255, 255);
constexpr plat::Color kBlack = plat::Rgb(0, 0, 0);

constexpr int kLogoX = 80, kLogoY = 10;
constexpr int kLuteX = 130, kLuteY = 170;

// Holds screen pixels; item n sits kItemPitch * n below item 0, so title item 1 has its text at y
// 283 and its cursor at y 280.
struct MenuGeometry {
  int textX, textY;      // text origin of item 0
  int cursorX, cursorY;  // cursor of item 0
  int dirtyLeft, dirtyRight;
};
constexpr MenuGeometry kTitleMenu{170, 253, 140, 250, 140, 440};
constexpr MenuGeometry kModeMenu{130, 83, 100, 80, 100, 400};
constexpr int kItemPitch = 30;

const char* TitleItem(int i) {
  static const char* const kItems[kTitleItems] = {Sjis("ゲームスタート"), Sjis("ランキング")};
  return kItems[i];
}

// strlen counts bytes, not characters, so a two-byte character adds 2 to the length passed.
void Text(plat::Surface* bb, int x, int y, const char* s) {
  plat::TextOut(bb, x, y, s, static_cast<int>(std::strlen(s)));
}

// White text on black, opaque unless the cursor's picture must show through.
void WhiteOnBlack(plat::Surface* bb, int backMode) {
  plat::SetTextColor(bb, kWhite);
  plat::SetBkColor(bb, kBlack);
  plat::SetBkMode(bb, backMode);
}

void EraseTitleCursor(plat::Surface* bb, int item) {
  // Copy back the piece of BIWA under the old cursor; only what lies inside
  // the picture (the blit clips to its source).
  const int x = kTitleMenu.cursorX, y = kTitleMenu.cursorY + kItemPitch * item;
  // Subtracting the lute's origin turns screen into picture coordinates: for item 1, (140, 280)
  // becomes (10, 110).
  plat::BitBlt(bb, x, y, Plectrum.width, Plectrum.height, Lute.context, x - kLuteX, y - kLuteY,
               plat::kSrcCopy);
}

}  // namespace

void DrawLogo(plat::Surface* bb, plat::Window* w) {
  plat::BitBlt(bb, kLogoX, kLogoY, Logo.width, Logo.height, Logo.context, 0, 0, plat::kSrcCopy);
  const plat::Rect r{kLogoX, kLogoY, kLogoX + Logo.width, kLogoY + Logo.height};
  plat::InvalidateRect(w, &r);
}

void DrawLute(plat::Surface* bb, plat::Window* w) {
  plat::BitBlt(bb, kLuteX, kLuteY, Lute.width, Lute.height, Lute.context, 0, 0, plat::kSrcCopy);
  const plat::Rect r{kLuteX, kLuteY, kLuteX + Lute.width, kLuteY + Lute.height};
  plat::InvalidateRect(w, &r);
}

void DrawTitleScreen(plat::Surface* bb, plat::Window* w, int item) {
  plat::PatBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
  DrawLogo(bb, w);
  DrawLute(bb, w);
  // Comes after the lute, which would otherwise cover the cursor and the item texts.
  DrawMenuCursor(bb, w, Scene::kTitle, item);
  {
    const SavedDrawingState saved(bb);
    WhiteOnBlack(bb, plat::kOpaque);
    Text(bb, 70, 350, Sjis("↑↓で選ぶ　Enterで決める　　2026 Sumibara"));
  }
  plat::InvalidateRect(w, nullptr);
}

void DrawModeMenuScreen(plat::Surface* bb, plat::Window* w) {
  plat::PatBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
  {
    const SavedDrawingState saved(bb);
    WhiteOnBlack(bb, plat::kOpaque);
    for (int i = 0; i < kMenuItems; ++i) {
      Text(bb, kModeMenu.textX, kModeMenu.textY + kItemPitch * i, MenuLabel(i));
    }
  }
  plat::InvalidateRect(w, nullptr);
}

void DrawMenuCursor(plat::Surface* bb, plat::Window* w, Scene menu, int item) {
  const bool title = menu == Scene::kTitle;
  const MenuGeometry& g = title ? kTitleMenu : kModeMenu;
  const int last = LastCursorItem;
  // Spans the old and the new row, whichever is higher: a title move from 0 to 1 gives y 250 to
  // 310.
  const plat::Rect dirty{g.dirtyLeft, g.cursorY + kItemPitch * std::min(last, item), g.dirtyRight,
                         g.cursorY + kItemPitch * (std::max(last, item) + 1)};
  {
    const SavedDrawingState saved(bb);
    // The title's items lie over the lute, which opaque text would box in black.
    WhiteOnBlack(bb, title ? plat::kTransparent : plat::kOpaque);
    if (title) {
      EraseTitleCursor(bb, last);
      for (int i = 0; i < kTitleItems; ++i) {
        plat::SetTextColor(bb, i == item ? kRed : kWhite);
        Text(bb, g.textX, g.textY + kItemPitch * i, TitleItem(i));
      }
    } else {
      // Blackens the old row, cursor and red label together, so the label must be drawn again in
      // white. If item equals last, the red text below simply covers it.
      plat::PatBlt(bb, g.cursorX, g.cursorY + kItemPitch * last, 300, kItemPitch, plat::kBlackness);
      Text(bb, g.textX, g.textY + kItemPitch * last, MenuLabel(last));
      plat::SetTextColor(bb, kRed);
      Text(bb, g.textX, g.textY + kItemPitch * item, MenuLabel(item));
    }
  }
  const int cx = g.cursorX, cy = g.cursorY + kItemPitch * item;
  // OR turns the plectrum's shape white, then AND lays its colours there; the reverse order would
  // leave the shape white.
  plat::BitBlt(bb, cx, cy, Plectrum.width, Plectrum.height, PlectrumMask.context, 0, 0,
               plat::kSrcPaint);
  plat::BitBlt(bb, cx, cy, Plectrum.width, Plectrum.height, Plectrum.context, 0, 0, plat::kSrcAnd);
  plat::InvalidateRect(w, &dirty);
  // Set last, since the erasing above needs the old row.
  LastCursorItem = item;
}
