// The round screen: the mode's background, the clock, the written counter,
// the part label and the scripture line with its readings.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "content/content.h"
#include "pictures/pictures.h"
#include "round/round.h"
#include "shell/drawing_state.h"
#include "shell/shell.h"
#include "shell/sjis.h"

namespace {

constexpr plat::Rect kClockBox{50, 10, 100, 40};
constexpr plat::Rect kCounterBox{50, 50, 100, 80};
constexpr plat::Rect kLabelBox{295, 10, 445, 40};

// The line is laid out in full-width cells of LineFont with the readings in
// ReadingFont above them; both fonts are fixed-pitch, so one full-width
// character gives every cell's width.

struct LineGeometry {
  int cellWidth;         // a character of the line
  int readingByteWidth;  // half a full-width reading character
  int readingHeight;     // the readings' band above each row of characters
  int rowPitch;          // readings and characters
  int charsPerRow;       // as many whole cells as the line area holds
};

LineGeometry LineLayout() {
  const char* fullWidthSpace = Sjis("　");
  LineGeometry g{};
  g.cellWidth = plat::TextWidth(LineFont, fullWidthSpace, 2);
  g.readingByteWidth = plat::TextWidth(ReadingFont, fullWidthSpace, 2) / 2;
  g.readingHeight = plat::FontHeight(ReadingFont);
  g.rowPitch = g.readingHeight + plat::FontHeight(LineFont);
  g.charsPerRow =
      g.cellWidth > 0 ? std::max(1, (kLineArea.right - kLineArea.left) / g.cellWidth) : 1;
  return g;
}

void FillWhite(plat::Surface* bb, const plat::Rect& r) {
  plat::PatBlt(bb, r.left, r.top, r.right - r.left, r.bottom - r.top, plat::kWhiteness);
}

void BoxText(plat::Surface* bb, plat::Window* w, const plat::Rect& box, int x, int y,
             const char* text) {
  FillWhite(bb, box);
  plat::TextOut(bb, x, y, text, static_cast<int>(std::strlen(text)));
  plat::InvalidateRect(w, &box);
}

}  // namespace

void DrawRoundBackground(plat::Surface* bb, plat::Window* /*w*/, int mode) {
  if (mode < 0 || mode >= kModes) return;
  plat::BitBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, RoundBackgrounds[mode].context, 0, 0,
               plat::kSrcCopy);
}

void DrawClock(plat::Surface* bb, plat::Window* w) {
  const int minutes = RoundState.secondsLeft / 60;
  const int seconds = RoundState.secondsLeft % 60;
  char text[32];
  std::snprintf(text, sizeof text, seconds >= 10 ? "%d:%d" : "%d:0%d", minutes, seconds);
  BoxText(bb, w, kClockBox, 57, 17, text);
}

void DrawWrittenCounter(plat::Surface* bb, plat::Window* w) {
  char text[32];
  // One digit gets a leading space: the text keeps its width.
  std::snprintf(text, sizeof text, RoundState.writtenCount < 10 ? " %d/%d" : "%d/%d",
                RoundState.writtenCount, kParts);
  BoxText(bb, w, kCounterBox, 55, 57, text);
}

void DrawScriptureLine(plat::Surface* bb, plat::Window* w, int block, int line) {
  const ScriptureLine& l = ScriptureTable[block][line];
  char entries[kMaxReadings][kMaxReadingBytes + 1];
  const int count = SplitReadings(l.readings, entries);

  const LineGeometry g = LineLayout();
  const SavedDrawingState saved(bb);
  plat::SetBkMode(bb, plat::kTransparent);
  plat::SelectFont(bb, ReadingFont);
  // Reading i stands centred over character i.
  for (int i = 0; i < count; ++i) {
    const int n = static_cast<int>(std::strlen(entries[i]));
    const int c = i % g.charsPerRow;
    const int r = i / g.charsPerRow;
    plat::TextOut(bb, kLineArea.left + g.cellWidth * c + (g.cellWidth - g.readingByteWidth * n) / 2,
                  kLineArea.top + g.rowPitch * r, entries[i], n);
  }

  plat::SelectFont(bb, LineFont);
  const int bytes = static_cast<int>(std::find(l.text, l.text + sizeof l.text, 0) - l.text);
  const int m = bytes / 2;  // every character is double-byte
  for (int i = 0; i < m; i += g.charsPerRow) {
    const int len = m - i < g.charsPerRow ? bytes - 2 * i : 2 * g.charsPerRow;
    plat::TextOut(bb, kLineArea.left,
                  kLineArea.top + g.readingHeight + g.rowPitch * (i / g.charsPerRow),
                  l.text + 2 * i, len);
  }

  plat::InvalidateRect(w, &kLineArea);
}

void DrawPartLabel(plat::Surface* bb, plat::Window* w, int part) {
  BoxText(bb, w, kLabelBox, 300, 17, BodyPartTable[part].label);
}
