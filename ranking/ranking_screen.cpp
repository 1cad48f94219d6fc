// The ranking screen: the table drawn as a grid, the entry from the closing
// scene with the NameBox on a placed result, and the confirmation of the name.
#include <cstdio>
#include <ctime>
#include <string>

#include "content/content.h"
#include "game/input_boxes.h"
#include "game/layout.h"
#include "game/sjis.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "sound/sound.h"

namespace {

constexpr int kGridTop = kRankingGridTop;
constexpr int kRowHeight = kRankingRowHeight;
constexpr int kGridBottom = kGridTop + kRowHeight * (kRankingRows + 1);  // 350
constexpr int kColumnEdges[] = {
    0, 48, kNameColumnLeft, kNameColumnRight, 360, kBackBufferWidth};  // rank .. mode
constexpr unsigned kCellFlags = plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine;

// The screen's fixed texts, converted once.
struct ScreenTexts {
  std::string headers[4];  // score, name, date, mode
  std::string noEntry;     // name and mode placeholder
};
const ScreenTexts& Texts() {
  static const ScreenTexts texts{{Sjis("スコア"), Sjis("名前"), Sjis("日付"), Sjis("モード")},
                                 "---"};
  return texts;
}

plat::Rect Cell(int column, int row) {
  return plat::Rect{kColumnEdges[column], kGridTop + kRowHeight * row, kColumnEdges[column + 1],
                    kGridTop + kRowHeight * (row + 1)};
}

void DrawCell(plat::Surface* bb, int column, int row, const char* text) {
  const plat::Rect r = Cell(column, row);
  plat::DrawText(bb, text, -1, r, kCellFlags);
}

const char* ModeLabel(int mode) {
  if (mode < 0 || mode >= kModes) return Texts().noEntry.c_str();
  return ModeTable[mode].shortLabel;
}

}  // namespace

void DrawRankingScreen(plat::Surface* bb) {
  plat::PatBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kWhiteness);
  // The pen leaves out the end point, so each line is drawn to the pixel past
  // the grid's last one, as the cells' right and bottom edges are.
  for (int i = 1; i <= kRankingRows; ++i) {
    const int y = kGridTop + kRowHeight * i;
    plat::MoveTo(bb, 0, y);
    plat::LineTo(bb, kBackBufferWidth, y);
  }
  for (int c = 1; c <= 4; ++c) {
    plat::MoveTo(bb, kColumnEdges[c], kGridTop);
    plat::LineTo(bb, kColumnEdges[c], kGridBottom);
  }
  const ScreenTexts& texts = Texts();
  for (int c = 1; c <= 4; ++c) DrawCell(bb, c, 0, texts.headers[c - 1].c_str());

  for (int r = 1; r <= kRankingRows; ++r) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", r);
    DrawCell(bb, 0, r, text);
    if (r <= RankingTable.count) {
      const RankingEntry& e = RankingTable.rows[r - 1];
      std::snprintf(text, sizeof text, e.score < 10 ? " %d/60" : "%d/60",
                    static_cast<int>(e.score));
      DrawCell(bb, 1, r, text);
      DrawCell(bb, 2, r, e.name);
      DrawCell(bb, 3, r, e.date);
      DrawCell(bb, 4, r, ModeLabel(e.mode));
    } else {
      DrawCell(bb, 1, r, "--/60");
      DrawCell(bb, 2, r, texts.noEntry.c_str());
      DrawCell(bb, 3, r, "----/--/--");
      DrawCell(bb, 4, r, texts.noEntry.c_str());
    }
  }
}

int ShowRanking(plat::Surface* bb, plat::Window* w, bool insertFlag, int mode) {
  LoadRanking(w);
  int place = 0;
  if (insertFlag) place = InsertResult(RoundState.writtenCount, mode);
  DrawRankingScreen(bb);
  plat::InvalidateRect(w, nullptr);
  return place;
}

plat::InputBox* EnterRanking(plat::Window* w, plat::Surface* bb, int mode) {
  RankingPlace = 0;
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr || std::strftime(ResultDate, sizeof ResultDate, "%Y/%m/%d", local) == 0) {
    ResultDate[0] = '\0';
  }
  StartStream("hours4.wav");
  if (!RoundState.quitFlag) {
    RankingPlace = ShowRanking(bb, w, true, mode);
  } else {
    ShowRanking(bb, w, false, mode);
  }
  if (RankingPlace == 0) return nullptr;
  plat::InputBox* box = CreateNameBox(w, RankingPlace);
  plat::SetFocusBox(box);
  return box;
}

void ConfirmRankingName(plat::Surface* bb, plat::Window* w, int place, const char* inputText) {
  // The scene controller has already removed the NameBox and taken the focus.
  if (place < 1 || place > RankingTable.count) return;
  SetEntryName(place, inputText);
  const plat::Rect cell = NameCell(place);
  plat::PatBlt(bb, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
               plat::kWhiteness);
  plat::DrawText(bb, RankingTable.rows[place - 1].name, -1, cell, kCellFlags);
  plat::InvalidateRect(w, &cell);
  SaveRanking(w);
  // The save entered the result into the table the file held by then, with
  // what other copies of the game saved meanwhile: that table is shown.
  DrawRankingScreen(bb);
  plat::InvalidateRect(w, nullptr);
}
