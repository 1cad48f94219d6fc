// The ranking screen: the grid, the cell texts and their placement, the
// confirmation of a name, and the entry from the closing scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "ranking_test_util.h"
#include "round/round.h"
#include "shell/shell.h"
#include "tests/game/round_play.h"

namespace {

using ranking_test::ReadPlainFile;
using ranking_test::WritePlainFile;

constexpr plat::Color kWhite = plat::Rgb(255, 255, 255);
constexpr unsigned kCellFlags = plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine;
const int kColumns[] = {0, 48, 120, 240, 360, 480};

plat::Rect CellRect(int column, int row) {  // row 0 is the header
  return {kColumns[column], 20 + 30 * row, kColumns[column + 1], 50 + 30 * row};
}

// The pixels inside a cell, without the grid lines on its edges.
plat::Rect Interior(const plat::Rect& r) {
  return {r.left == 0 ? 0 : r.left + 1, r.top + 1, r.right, r.bottom};
}

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool any() const { return right >= 0; }
};

Ink InkIn(const plat::Surface* s, const plat::Rect& r) {
  Ink ink;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (plat::GetPixel(s, x, y) == kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

void SetRow(int row, int score, int mode, const std::string& name, const std::string& date) {
  RankingEntry& e = RankingTable.rows[row - 1];
  e.score = score;
  e.mode = mode;
  std::memset(e.name, 0, sizeof e.name);
  std::memset(e.date, 0, sizeof e.date);
  std::memcpy(e.name, name.data(), name.size());
  std::memcpy(e.date, date.data(), date.size());
}

std::intptr_t IgnoreMessages(plat::Window*, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

class RankingScreenTest : public ranking_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    headless::Reset();
    plat::WindowDesc d;
    d.className = "ranking_screen_test";
    d.proc = IgnoreMessages;
    window_ = plat::CreateMainWindow(d);
    ASSERT_NE(window_, nullptr);
    if (BaseFont == nullptr)
      BaseFont = plat::CreateFont(16, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    bb_ = plat::CreateSurface(480, 400);
    plat::SelectFont(bb_, BaseFont);
    ResetProgramState();
    std::strcpy(ResultDate, "2031/04/05");
  }
  void TearDown() override {
    plat::DestroySurface(bb_);
    headless::Reset();
    TempDirTest::TearDown();
  }
  // What one text drawn alone in a cell looks like.
  plat::Surface* Reference(const std::string& cp932, const plat::Rect& r) {
    plat::Surface* ref = plat::CreateSurface(480, 400);
    plat::PatBlt(ref, 0, 0, 480, 400, plat::kWhiteness);
    plat::SelectFont(ref, BaseFont);
    plat::DrawText(ref, cp932.c_str(), -1, r, kCellFlags);
    return ref;
  }
  void ExpectCellShows(const plat::Rect& cell, const std::string& cp932, const char* what) {
    plat::Surface* ref = Reference(cp932, cell);
    const plat::Rect in = Interior(cell);
    int differing = 0;
    for (int y = in.top; y < in.bottom; ++y) {
      for (int x = in.left; x < in.right; ++x) {
        if (plat::GetPixel(bb_, x, y) != plat::GetPixel(ref, x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << what << " in cell (" << cell.left << ", " << cell.top << ")";
    plat::DestroySurface(ref);
  }
  plat::Window* window_ = nullptr;
  plat::Surface* bb_ = nullptr;
};

TEST_F(RankingScreenTest, GridLinesEndWhereTheTableDoes) {
  plat::PatBlt(bb_, 0, 0, 480, 400, plat::kBlackness);  // the screen clears what stood before
  DrawRankingScreen(bb_);
  const auto black = [&](int x, int y) { return plat::GetPixel(bb_, x, y) == plat::Rgb(0, 0, 0); };
  for (int y = 50; y <= 320; y += 30) {
    for (int x = 0; x < 480; ++x) ASSERT_TRUE(black(x, y)) << "row line at y " << y << ", x " << x;
  }
  for (int x : {48, 120, 240, 360}) {
    for (int y = 20; y < 350; ++y)
      ASSERT_TRUE(black(x, y)) << "column line at x " << x << ", y " << y;
    EXPECT_FALSE(black(x, 19)) << "nothing above the header, x " << x;
    EXPECT_FALSE(black(x, 350)) << "nothing below row 10, x " << x;
  }
  for (int x = 0; x < 480; ++x) {
    EXPECT_FALSE(black(x, 20) && x != 48 && x != 120 && x != 240 && x != 360)
        << "no line at y 20, x " << x;
    EXPECT_FALSE(black(x, 350)) << "no line at y 350, x " << x;
  }
  for (int y = 0; y < 400; ++y) {
    EXPECT_EQ(plat::GetPixel(bb_, 479, y) == kWhite, y < 50 || y > 320 || (y - 20) % 30 != 0)
        << "no closing line on the right, y " << y;
  }
  EXPECT_EQ(InkIn(bb_, {0, 351, 480, 400}).any(), false) << "below the table stays white";
}

TEST_F(RankingScreenTest, HeadersAreCentredInTheirCells) {
  DrawRankingScreen(bb_);
  EXPECT_FALSE(InkIn(bb_, Interior(CellRect(0, 0))).any()) << "the rank column has no header";
  const char* headers[] = {"スコア", "名前", "日付", "モード"};
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(headers[c - 1]);
    const plat::Rect cell = CellRect(c, 0);
    const Ink ink = InkIn(bb_, Interior(cell));
    ASSERT_TRUE(ink.any());
    const int width = plat::TextWidth(BaseFont, plat::Utf8ToCp932(headers[c - 1]).c_str());
    const int textLeft = cell.left + (cell.right - cell.left - width) / 2;
    EXPECT_GE(ink.left, textLeft);
    EXPECT_LE(ink.right, textLeft + width - 1);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (cell.top + cell.bottom) / 2.0, 4.0);
    ExpectCellShows(cell, plat::Utf8ToCp932(headers[c - 1]), "header");
  }
}

TEST_F(RankingScreenTest, EntriesAndPlaceholdersFillTheirCells) {
  const std::string longName(39, 'W');  // a foreign file's name, far wider than its cell
  RankingTable.count = 4;
  SetRow(1, 60, 0, plat::Utf8ToCp932("ソレンジ"), "2031/04/05");
  SetRow(2, 7, 5, longName, "2030/12/31");
  SetRow(3, 0, kModes, "x", "1999/01/01");  // modes outside the table show as "---"
  SetRow(4, -3, -1, " ", "y");
  SetRow(5, 55, 1, "stale", "stale");  // beyond count: never shown
  DrawRankingScreen(bb_);

  struct Expect {
    int row, column;
    std::string cp932;
  };
  std::vector<Expect> cells = {
      {1, 1, "60/60"},      {1, 2, plat::Utf8ToCp932("ソレンジ")},
      {1, 3, "2031/04/05"}, {1, 4, ModeTable[0].shortLabel},
      {2, 1, " 7/60"},      {2, 2, longName},
      {2, 3, "2030/12/31"}, {2, 4, ModeTable[5].shortLabel},
      {3, 1, " 0/60"},      {3, 2, "x"},
      {3, 4, "---"},        {4, 1, " -3/60"},
      {4, 2, " "},          {4, 3, "y"},
      {4, 4, "---"},
  };
  for (int r = 5; r <= 10; ++r) {
    cells.push_back({r, 1, "--/60"});
    cells.push_back({r, 2, "---"});
    cells.push_back({r, 3, "----/--/--"});
    cells.push_back({r, 4, "---"});
  }
  for (int r = 1; r <= 10; ++r) cells.push_back({r, 0, std::to_string(r)});
  for (const Expect& e : cells) {
    SCOPED_TRACE("row " + std::to_string(e.row) + ", column " + std::to_string(e.column));
    ExpectCellShows(CellRect(e.column, e.row), e.cp932, "cell text");
  }
}

TEST_F(RankingScreenTest, OneDigitScoreLinesUpWithTwoDigits) {
  RankingTable.count = 2;
  SetRow(1, 60, 0, "a", "d");
  SetRow(2, 7, 0, "b", "d");
  DrawRankingScreen(bb_);
  const Ink sixty = InkIn(bb_, Interior(CellRect(1, 1)));
  const Ink seven = InkIn(bb_, Interior(CellRect(1, 2)));
  ASSERT_TRUE(sixty.any() && seven.any());
  // "/60" stands in the same place in both rows; the space before the 7
  // keeps the first character cell empty.
  EXPECT_EQ(seven.right, sixty.right);
  const int charWidth = plat::TextWidth(BaseFont, "0");
  EXPECT_GE(seven.left, sixty.left + charWidth);
}

TEST_F(RankingScreenTest, ConfirmedNameIsRedrawnAndSaved) {
  WritePlainFile("30,1,a,2031/01/01,20,2,b,2031/01/02,10,3,c,2031/01/03,");
  LoadRanking(window_);
  DrawRankingScreen(bb_);
  std::vector<plat::Color> before(plat::SurfacePixels(bb_), plat::SurfacePixels(bb_) + 480 * 400);
  ConfirmRankingName(bb_, window_, 3, "X,Y");
  const plat::Rect cell{121, 111, 240, 140};
  const std::string stored = "X\x81\x43Y";
  EXPECT_EQ(std::string(RankingTable.rows[2].name), stored);
  ExpectCellShows(cell, stored, "new name");
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 480; ++x) {
      if (x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) continue;
      ASSERT_EQ(plat::GetPixel(bb_, x, y), before[y * 480 + x])
          << "outside the name cell at " << x << ", " << y;
    }
  }
  EXPECT_EQ(ReadPlainFile(), "30,1,a,2031/01/01,20,2,b,2031/01/02,10,3,X\x81\x43Y,2031/01/03,");
}

TEST_F(RankingScreenTest, EmptyConfirmedNameLooksEmptyAndIsStoredAsSpace) {
  RankingTable.count = 1;
  SetRow(1, 5, 0, "", "2031/04/05");
  ConfirmRankingName(bb_, window_, 1, "");
  EXPECT_FALSE(InkIn(bb_, {121, 51, 240, 80}).any());
  EXPECT_EQ(ReadPlainFile(), "5,0, ,2031/04/05,");
}

TEST_F(RankingScreenTest, ShowingPlacesOnlyWhenAsked) {
  const std::string file = "50,0,a,2031/01/01,";
  struct Case {
    const char* label;
    int insert;
    int written;
    int place;
    int count;
  };
  const Case cases[] = {
      {"only showing", 0, 60, 0, 1},
      {"placing above", 1, 60, 1, 2},
      {"placing below", 1, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WritePlainFile(file);
    gametest::AnswerEveryPart([&](int k) { return k < c.written; });
    EXPECT_EQ(ShowRanking(bb_, window_, c.insert, 4), c.place);
    EXPECT_EQ(RankingTable.count, c.count);
    if (c.place != 0) {
      EXPECT_EQ(RankingTable.rows[c.place - 1].score, c.written);
      EXPECT_EQ(RankingTable.rows[c.place - 1].mode, 4);
      ExpectCellShows(CellRect(4, c.place), ModeTable[4].shortLabel, "new entry's mode");
    }
    EXPECT_EQ(ReadPlainFile(), file) << "showing writes nothing";
  }
}

TEST_F(RankingScreenTest, EntryFromTheClosingScene) {
  struct Case {
    const char* label;
    int quit;
    int written;
    int place;  // 0: no NameBox
  };
  const Case cases[] = {
      {"counted round that places, above a tie", 0, 49, 2},
      {"round ended by a command word", 1, 59, 0},
      {"counted round that does not place", 0, 0, 0},
  };
  std::string full;
  for (int i = 0; i < 10; ++i) full += std::to_string(50 - i) + ",0,p,2031/01/01,";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WritePlainFile(full);
    RankingPlace = 7;
    if (c.quit) {
      gametest::WriteThenQuit(c.written);
    } else {
      gametest::AnswerEveryPart([&](int k) { return k < c.written; });
    }
    plat::InputBox* box = EnterRanking(window_, bb_, 3);
    EXPECT_EQ(RankingPlace, c.place);
    EXPECT_EQ(box != nullptr, c.place != 0);
    if (box != nullptr) {
      EXPECT_EQ(headless::FocusedBox(), box);
      EXPECT_EQ(RankingTable.rows[c.place - 1].score, c.written);
      plat::DestroyInputBox(box);
    }
    EXPECT_EQ(ReadPlainFile(), full) << "nothing is written before the name";
  }
}

// The result's date is the player's, in the player's time zone: two zones 26
// hours apart never share a date, so a date taken in any other zone fails one
// of them.
TEST_F(RankingScreenTest, TheResultIsDatedInThePlayersTimeZone) {
  struct Case {
    const char* tz;  // POSIX form: the offset is west of UTC
    int hoursEastOfUtc;
  };
  const Case cases[] = {{"EAS-14", 14}, {"WES+12", -12}};
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    testos::SetEnv("TZ", c.tz);
    tzset();
    plat::InputBox* box = EnterRanking(window_, bb_, 0);
    if (box != nullptr) plat::DestroyInputBox(box);
    const std::time_t there = std::time(nullptr) + c.hoursEastOfUtc * 3600;
    char expected[40];
    std::strftime(expected, sizeof expected, "%Y/%m/%d", std::gmtime(&there));
    EXPECT_STREQ(ResultDate, expected);
  }
  if (old) {
    testos::SetEnv("TZ", saved);
  } else {
    testos::UnsetEnv("TZ");
  }
  tzset();
}

}  // namespace
