// Where the screens put what more than one file draws or checks: the window,
// the story's text, the round's line, the ranking grid and the name box on it.
// BackBuffer pixels, rectangles with right and bottom exclusive.
#pragma once

#include "platform/platform.h"

// The BackBuffer, and the main window's outer size, which is the same: a
// classic frame leaves 474 x 375 of it on screen.
constexpr int kBackBufferWidth = 480;
constexpr int kBackBufferHeight = 400;

// The story's scenes, white text on black or over the aftermath picture.
constexpr plat::Rect kStoryTextRect{50, 100, 430, 400};
// The written count over the aftermath picture.
constexpr plat::Rect kAftermathCountRect{140, 20, 340, 50};

// The round's scripture line with its readings above each row.
constexpr plat::Rect kLineArea{50, 95, 430, 345};

// The ranking grid: the header row, then rows 1 to 10.
constexpr int kRankingGridTop = 20;
constexpr int kRankingRowHeight = 30;
constexpr int kNameColumnLeft = 120;
constexpr int kNameColumnRight = 240;

// The name column's cell of ranking row `row` (1..10), inside the grid lines.
constexpr plat::Rect NameCell(int row) {
  return {kNameColumnLeft + 1, kRankingGridTop + kRankingRowHeight * row + 1, kNameColumnRight,
          kRankingGridTop + kRankingRowHeight * (row + 1)};
}

// The NameBox on row `row`: as high as BaseFont and at the text top of the
// row's cells, so the name being typed stands on their baseline.
constexpr int kNameBoxHeight = 17;
constexpr plat::Rect NameBoxRect(int row) {
  return {kNameColumnLeft + 1, kRankingGridTop + kRankingRowHeight * row + 7, kNameColumnRight,
          kRankingGridTop + kRankingRowHeight * row + 7 + kNameBoxHeight};
}
