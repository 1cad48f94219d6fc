// Text as the player reads it in a whole game: menu items that stay crisp
// however often they are redrawn, lines of the story that never begin with
// a comma or a closing mark.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game_fixture.h"
#include "platform/text_layout.h"
#include "shell/shell.h"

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
  ASSERT_EQ(CurrentScene(), Scene::kTitle);
  const std::vector<plat::Color> after = Frame();
  int differ = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) differ += fresh[i] != after[i];
  EXPECT_EQ(differ, 0);
  Down();
  Down();
  EXPECT_TRUE(Frame() == fresh);
}

// The first character of every wrapped line of text, as UTF-8.
std::vector<std::string> LineStarts(plat::Font* f, const std::string& text, int width) {
  std::vector<std::string> starts;
  for (const plat::TextLine& l : plat::LayoutText(f, text.c_str(), static_cast<int>(text.size()),
                                                  width, plat::kDtWordBreak)) {
    if (l.end <= l.begin) continue;
    const int n = plat::IsCp932LeadByte(static_cast<unsigned char>(text[l.begin])) ? 2 : 1;
    starts.push_back(plat::Cp932ToUtf8(text.substr(l.begin, n)));
  }
  return starts;
}

bool BadStart(const std::string& first) {
  static const std::vector<std::string_view> bad = {",",  ".",  "、", "。", "，", "．", "ー", "」",
                                                    "』", "）", "］", "】", "〕", ")",  "]"};
  for (std::string_view b : bad)
    if (first == b) return true;
  return false;
}

// The master's list of forgotten parts, as the story builds it, for the
// unwritten parts from..59, plain and framed, in both of its fonts.
TEST_F(TextLegibility, MissingPartsListNeverStartsALineWithACommaOrClosingMark) {
  constexpr int kListWidth = 430 - 50;
  int lines = 0;
  for (int framed = 0; framed <= 1; ++framed) {
    for (int from = 0; from < 60; ++from) {
      std::string list = framed ? plat::Utf8ToCp932("「") : "";
      for (int k = from; k < 60; ++k) {
        if (k > from) list += ", ";
        list += BodyPartTable[k].label;
      }
      if (framed) list += plat::Utf8ToCp932("なしソレンジ」");
      for (plat::Font* f : {ListSmallFont, StoryFont}) {
        for (const std::string& first : LineStarts(f, list, kListWidth)) {
          ++lines;
          EXPECT_FALSE(BadStart(first)) << "a line starts with " << first << " (parts " << from
                                        << "..59, font " << plat::FontHeight(f) << ")";
        }
      }
    }
  }
  EXPECT_GT(lines, 240);  // the long lists do wrap
}

TEST_F(TextLegibility, StoryTextsNeverStartALineWithACommaOrClosingMark) {
  for (int e = 0; e < kStoryEntries; ++e) {
    for (const std::string& first : LineStarts(StoryFont, StoryTable[e], 430 - 50)) {
      EXPECT_FALSE(BadStart(first)) << "entry " << e << " has a line starting with " << first;
    }
  }
}

// Relative luminance of a colour, as contrast ratios are measured.
double Luminance(plat::Color c) {
  const auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(plat::RedOf(c)) + 0.7152 * lin(plat::GreenOf(c)) +
         0.0722 * lin(plat::BlueOf(c));
}

struct Contrast {
  int textPixels = 0;  // white text pixels drawn over bright picture
  double ratio = 0;    // of white against the mean of their surround
};

// The white text pixels that lie on a bright part of the aftermath picture,
// against the pixels next to them that are not text.
Contrast TextOverBrightPicture() {
  Contrast c;
  double surround = 0;
  int neighbours = 0;
  const plat::Color white = plat::Rgb(255, 255, 255);
  const auto isText = [&](int x, int y) {
    const plat::Color p = plat::GetPixel(BackBuffer, x, y);
    return p == white && p != plat::GetPixel(SavedScreen, x, y);
  };
  for (int y = 100; y < 375; ++y) {
    for (int x = 50; x < 430; ++x) {
      if (!isText(x, y) || Luminance(plat::GetPixel(SavedScreen, x, y)) < 0.4) continue;
      ++c.textPixels;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (isText(x + dx, y + dy)) continue;
          surround += Luminance(plat::GetPixel(BackBuffer, x + dx, y + dy));
          ++neighbours;
        }
      }
    }
  }
  if (neighbours > 0) c.ratio = 1.05 / (surround / neighbours + 0.05);
  return c;
}

class StoryText : public GameTest {
 protected:
  void PlayLeaving(const std::set<int>& unwritten) {
    StartRoundInMode(0);
    for (int k = 0; k < 60; ++k) unwritten.contains(k) ? TypeWrong() : TypeRight();
  }
};

// White on the pale figure must read as well as text on a page: a contrast
// of at least 4.5 to 1 against the pixels right around the strokes.
TEST_F(StoryText, EndingsStayLegibleWhereTheyCrossTheFigure) {
  struct Case {
    const char* name;
    std::set<int> unwritten;
    int scene;  // the scene whose screen is measured
  };
  const std::vector<Case> cases = {
      {"little fingers", {23, 32}, 90},
      {"member", {36}, 90},
      {"testicles", {37}, 90},
      {"earless", {58, 59}, 90},
      {"lament with its list", {58}, 70},
      {"nickname with its list", {58}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    PlayLeaving(c.unwritten);
    while (SceneNumber(CurrentScene()) != c.scene) Enter();
    const Contrast m = TextOverBrightPicture();
    EXPECT_GT(m.textPixels, 40);
    EXPECT_GE(m.ratio, 4.5);
  }
}

// Black readings where they fall on the figure's dark line art: every
// stroke keeps a light surround, so that it contrasts with what lies right
// beside it as text on a page does (4.5 to 1), and is not read as part of
// an arm, a joint or the face.
struct ReadingContrast {
  int strokes = 0;        // reading pixels of full ink over the figure
  int poor = 0;           // of them, those with a neighbour of too little contrast
  double worst = 100.0;   // the lowest contrast of a stroke against a neighbour
  int narrowestGap = 60;  // clear columns between the readings of two cells
};

ReadingContrast ReadingsOverTheFigure(plat::Window* window) {
  // Where the line's ink goes: the same line drawn on white.
  plat::Surface* ink = plat::CreateSurface(kBackBufferWidth, kBackBufferHeight);
  plat::PatBlt(ink, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kWhiteness);
  DrawScriptureLine(ink, window, RoundState.block, RoundState.lineIndex);
  const plat::Color white = plat::Rgb(255, 255, 255), black = plat::Rgb(0, 0, 0);
  ReadingContrast c;
  for (int row = 0; row < 3; ++row) {
    for (int y = 95 + 80 * row; y < 115 + 80 * row; ++y) {  // the readings' band of the row
      for (int x = 150; x < 350; ++x) {
        if (y < 60 || y >= 321 || plat::GetPixel(ink, x, y) != black) continue;
        const double stroke = Luminance(plat::GetPixel(BackBuffer, x, y));
        bool poor = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (plat::GetPixel(ink, x + dx, y + dy) != white) continue;
            const double beside = Luminance(plat::GetPixel(BackBuffer, x + dx, y + dy));
            const double ratio =
                (std::max(beside, stroke) + 0.05) / (std::min(beside, stroke) + 0.05);
            c.worst = std::min(c.worst, ratio);
            poor = poor || ratio < 4.5;
          }
        }
        ++c.strokes;
        c.poor += poor;
      }
    }
  }
  // The clear columns between the readings of neighbouring cells.
  for (int row = 0; row < 3; ++row) {
    std::vector<int> first(6, -1), last(6, -1);
    for (int x = 50; x < 410; ++x) {
      for (int y = 95 + 80 * row; y < 115 + 80 * row; ++y) {
        if (plat::GetPixel(ink, x, y) == white) continue;
        const int cell = (x - 50) / 60;
        if (first[cell] < 0) first[cell] = x;
        last[cell] = x;
      }
    }
    for (int cell = 0; cell + 1 < 6; ++cell)
      if (last[cell] >= 0 && first[cell + 1] >= 0)
        c.narrowestGap = std::min(c.narrowestGap, first[cell + 1] - last[cell] - 1);
  }
  plat::DestroySurface(ink);
  return c;
}

using RoundReadings = StoryText;

TEST_F(RoundReadings, ReadingsStayLegibleWhereTheyFallOnTheFiguresLines) {
  struct Case {
    const char* line;  // where the player saw it go wrong
    int mode, turns;
  };
  const std::vector<Case> cases = {
      {"舎利子: し on the right arm", 0, 7},
      {"雲雷鼓せい電: く on the arm's joint", 2, 0},
      {"恒河沙化仏: け across the face", 3, 1},
      {"極令明了: りょうみょうりょう over the shoulders", 3, 44},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    NewGame();
    StartRoundInMode(k.mode);
    for (int t = 0; t < k.turns; ++t) TypeRight();
    const ReadingContrast c = ReadingsOverTheFigure(window);
    EXPECT_GT(c.strokes, 20) << "the readings do cross the figure";
    EXPECT_EQ(c.poor, 0) << "strokes beside something as dark as they are; worst " << c.worst;
    // Two readings that fill their cells would stand 7 pixels apart, as close
    // as the kana within one; kept apart, at least half a kana.
    EXPECT_GE(c.narrowestGap, 10) << "two readings run together";
  }
}

// Ink rows of the screen (what the player sees, input box included) in a rectangle.
std::pair<int, int> InkRows(const plat::Rect& r) {
  int top = -1, bottom = -1;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const plat::Color c = plat::GetPixel(headless::Screen(), x, y);
      if (plat::RedOf(c) + plat::GreenOf(c) + plat::BlueOf(c) >= 300) continue;
      if (top < 0) top = y;
      bottom = y + 1;
    }
  }
  return {top, bottom};
}

// The name being typed stands on the same baseline as the rest of its row:
// the very name, once confirmed and drawn into the cell, does not move.
TEST_F(StoryText, NameBeingTypedSitsOnTheBaselineOfItsRow) {
  for (int row = 1; row <= 2; ++row) {
    SCOPED_TRACE(row);
    std::set<int> bare;
    for (int k = 0; k < row - 1; ++k) bare.insert(k);
    PlayLeaving(bare);
    while (CurrentScene() != Scene::kRanking) Enter();
    ASSERT_EQ(RankingPlace, row);
    // The left of the name column of the row, within its grid lines: the
    // centred name's first character, clear of the caret after its last.
    const plat::Rect cell{122, 30 * row + 21, 180, 30 * row + 50};
    headless::CommitText("住職");
    const auto typed = InkRows(cell);
    Enter();
    ASSERT_EQ(NameBox, nullptr);
    const auto drawn = InkRows(cell);
    ASSERT_GE(drawn.first, 0);
    EXPECT_EQ(typed, drawn);
    // The date beside it shares the baseline: its digits end on the same row.
    const auto date = InkRows(plat::Rect{241, 30 * row + 21, 359, 30 * row + 50});
    EXPECT_EQ(date.second, drawn.second);
    Enter();
  }
}

}  // namespace
}  // namespace gametest
