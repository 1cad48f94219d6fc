// The round screen: the mode's background, the clock, the written counter,
// the part label and the scripture line with its readings; the answer box;
// the sound that answers each line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "content/content.h"
#include "game/drawing_state.h"
#include "game/input_boxes.h"
#include "game/layout.h"
#include "game/sjis.h"
#include "pictures/pictures.h"
#include "round/round.h"
#include "sound/sound.h"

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

constexpr plat::Color kReadingRim = plat::Rgb(255, 255, 255);
constexpr std::pair<int, int> kRimOffsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
// Kept between the readings of neighbouring cells: three kana fill a cell
// to its edges, and two such readings side by side read as one word.
constexpr int kReadingGap = 6;

// One reading over the cell whose left edge is x: centred, 10 pixels a byte;
// one as wide as the cell is drawn a kana at a time, closer together, so
// that a gap stays between it and its neighbours.
void DrawReading(plat::Surface* bb, const LineGeometry& g, const char* reading, int x, int y) {
  const int n = static_cast<int>(std::strlen(reading));
  const int width = g.readingByteWidth * n;
  if (width <= g.cellWidth - kReadingGap || n < 4 || n % 2 != 0) {
    plat::TextOut(bb, x + (g.cellWidth - width) / 2, y, reading, n);
    return;
  }
  const int kana = n / 2;
  const int fit = g.cellWidth - kReadingGap;  // what the kana may span
  const int kanaWidth = 2 * g.readingByteWidth;
  for (int k = 0; k < kana; ++k) {
    const int left = kReadingGap / 2 + (fit - kanaWidth) * k / (kana - 1);
    plat::TextOut(bb, x + left, y, reading + 2 * k, 2);
  }
}

// Relative luminance, as contrast ratios are measured.
double Luminance(plat::Color c) {
  static const auto table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) {
      const double s = v / 255.0;
      t[static_cast<std::size_t>(v)] =
          s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return 0.2126 * table[static_cast<std::size_t>(plat::RedOf(c))] +
         0.7152 * table[static_cast<std::size_t>(plat::GreenOf(c))] +
         0.0722 * table[static_cast<std::size_t>(plat::BlueOf(c))];
}

// Where the rim is drawn: below this luminance black text beside a pixel
// falls short of a contrast of 4.5 to 1 (0.175), with a little to spare.
constexpr double kRimBelow = 0.2;

// Rows of readings, a rim and a little more above and below their band.
constexpr int kRimBandMargin = 4;

// The rim of every reading, a pixel wide, laid on the BackBuffer only where
// what lies there is dark: the tints of the figure and the pale grounds
// stay as they are. A row's readings are drawn once, bi-level, into a mask
// of their band; a pixel is on the rim when ink lies a pixel away from it
// in one of the eight directions. Nothing goes past the line area's edge
// and the pixel round it.
void DrawReadingRims(plat::Surface* bb, const LineGeometry& g,
                     const char (*entries)[kMaxReadingBytes + 1], int count) {
  plat::Color* under = plat::SurfacePixelsMutable(bb);
  if (!under || count <= 0 || g.charsPerRow <= 0) return;
  const int bbWidth = plat::SurfaceWidth(bb), bbHeight = plat::SurfaceHeight(bb);
  const int areaLeft = kLineArea.left - 1, areaTop = kLineArea.top - 1;
  const int areaBottom = kLineArea.bottom + 1;
  const int w = kLineArea.right - kLineArea.left + 2;
  const int rows = (count + g.charsPerRow - 1) / g.charsPerRow;
  for (int row = 0; row < rows; ++row) {
    const int rowTop = kLineArea.top + g.rowPitch * row;  // where its readings stand
    const int top = std::max(areaTop, rowTop - kRimBandMargin);
    const int bottom = std::min(areaBottom, rowTop + g.readingHeight + kRimBandMargin);
    const int h = bottom - top;
    if (h <= 0) continue;
    plat::Surface* ink = plat::CreateSurface(w, h);
    if (!ink) return;
    plat::PatBlt(ink, 0, 0, w, h, plat::kWhiteness);
    plat::SetBkMode(ink, plat::kTransparent);
    plat::SetTextColor(ink, plat::Rgb(0, 0, 0));
    plat::SelectFont(ink, ReadingFont);
    for (int i = row * g.charsPerRow; i < count && i < (row + 1) * g.charsPerRow; ++i)
      DrawReading(ink, g, entries[i], kLineArea.left - areaLeft + g.cellWidth * (i % g.charsPerRow),
                  rowTop - top);
    // The ink, moved a pixel each way.
    const plat::Color* inkPixels = plat::SurfacePixels(ink);
    std::vector<unsigned char> rim(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Less than half covered: no ink.
        if (plat::RedOf(inkPixels[static_cast<std::size_t>(y) * w + x]) >= 128) continue;
        for (const auto& [dx, dy] : kRimOffsets) {
          const int rx = x + dx, ry = y + dy;
          if (rx >= 0 && rx < w && ry >= 0 && ry < h)
            rim[static_cast<std::size_t>(ry) * w + rx] = 1;
        }
      }
    }
    plat::DestroySurface(ink);
    for (int y = std::max(0, -top); y < h && top + y < bbHeight; ++y) {
      for (int x = std::max(0, -areaLeft); x < w && areaLeft + x < bbWidth; ++x) {
        if (!rim[static_cast<std::size_t>(y) * w + x]) continue;
        plat::Color& c = under[static_cast<std::size_t>(top + y) * bbWidth + areaLeft + x];
        if (Luminance(c) < kRimBelow) c = kReadingRim;
      }
    }
  }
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

void ReplaceAnswerBox(plat::Window* w) {
  // Forget the handle first: destroying the focused box moves the focus to
  // the main window, whose focus handler must not reach the dead box.
  plat::InputBox* old = AnswerBox;
  AnswerBox = nullptr;
  plat::DestroyInputBox(old);
  AnswerBox = CreateAnswerBox(w);
  plat::SetFocusBox(AnswerBox);
}

// Renders the glyphs of a line and its readings into the fonts' caches by
// drawing them where nothing shows: a line's characters are mostly new to
// the fonts, and rendering them costs more than the rest of its turn.
void PrepareLineGlyphs(int block, int line) {
  if (block < 0 || block >= kBlocks || line < 0 || line >= kLinesPerBlock) return;
  const ScriptureLine& l = ScriptureTable[block][line];
  plat::Surface* scratch = plat::CreateSurface(1, 1);
  if (!scratch) return;
  plat::SetBkMode(scratch, plat::kTransparent);
  plat::SelectFont(scratch, LineFont);
  plat::TextOut(scratch, 0, 0, l.text,
                static_cast<int>(std::find(l.text, l.text + sizeof l.text, 0) - l.text));
  char entries[kMaxReadings][kMaxReadingBytes + 1];
  const int count = SplitReadings(l.readings, entries);
  plat::SelectFont(scratch, ReadingFont);
  for (int i = 0; i < count; ++i)
    plat::TextOut(scratch, 0, 0, entries[i], static_cast<int>(std::strlen(entries[i])));
  plat::DestroySurface(scratch);
}

// The line that follows the one shown when it is answered, or false when the
// round draws it at random.
bool NextLine(int* block, int* line) {
  if (RoundState.mixedFlag) return false;
  *block = RoundState.block;
  *line = FollowingLine(RoundState.lineIndex);
  return true;
}

}  // namespace

void StartRound(plat::Window* w) {
  DrawRoundBackground(BackBuffer, w, MenuCursor);
  DrawClock(BackBuffer, w);
  if (RoundState.mixedFlag) PickMixedLine(true);
  DrawWrittenCounter(BackBuffer, w);
  DrawFigure(BackBuffer, w, 0);
  DrawScriptureLine(BackBuffer, w, RoundState.block, RoundState.lineIndex);
  DrawPartLabel(BackBuffer, w, 0);
  int block = 0, line = 0;
  if (NextLine(&block, &line)) PrepareLineGlyphs(block, line);
  AnswerBox = CreateAnswerBox(w);
  plat::SetFocusBox(AnswerBox);
  plat::SetTimer(w, kClockTimerId, 1000);
  StartStream("hannya3.wav");
  plat::InvalidateRect(w, nullptr);
}

RoundOutcome SubmitAnswer(plat::Window* w) {
  const AnswerResult result = ApplyAnswer(InputText);
  if (result.answer != Answer::kCommandWord) {
    EZS_Stop(kEffectRight);
    EZS_Stop(kEffectWrong);
    EZS_Play(result.answer == Answer::kRight ? kEffectRight : kEffectWrong, 0);
  }
  if (result.roundOver) return RoundOutcome::kOver;
  DrawRoundBackground(BackBuffer, w, MenuCursor);
  DrawWrittenCounter(BackBuffer, w);
  DrawFigure(BackBuffer, w, RoundState.partIndex);
  DrawScriptureLine(BackBuffer, w, RoundState.block, RoundState.lineIndex);
  DrawPartLabel(BackBuffer, w, RoundState.partIndex);
  ReplaceAnswerBox(w);
  return RoundOutcome::kGoesOn;
}

RoundOutcome ClockTick(plat::Window* w) {
  if (SceneState != Scene::kRound) return RoundOutcome::kGoesOn;
  if (RoundState.secondsLeft < 0) return RoundOutcome::kOver;
  DrawClock(BackBuffer, w);
  RoundState.secondsLeft -= 1;
  // While the player types, the next line's glyphs are made ready, so that
  // the judged turn draws from the caches only.
  int block = 0, line = 0;
  if (NextLine(&block, &line)) PrepareLineGlyphs(block, line);
  return RoundOutcome::kGoesOn;
}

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
  // Reading i stands centred over character i, on a light rim where it
  // falls on something nearly as dark as itself (the figure's line art):
  // black kana would merge with it.
  DrawReadingRims(bb, g, entries, count);
  plat::SetTextColor(bb, plat::Rgb(0, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int c = i % g.charsPerRow;
    const int r = i / g.charsPerRow;
    DrawReading(bb, g, entries[i], kLineArea.left + g.cellWidth * c,
                kLineArea.top + g.rowPitch * r);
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
