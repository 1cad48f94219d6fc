// Where the round screen puts a scripture line: every character and every
// reading where the layout rules place it, for a few lines of each block.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game_fixture.h"
#include "platform/text_font.h"

namespace gametest {
namespace {

// The layout rules, in BackBuffer pixels: characters in 60-pixel cells from
// x 50, six to a row, rows 80 pixels apart, the first row's characters at y
// 115; each reading 20 pixels above its character's row, centred over the
// cell at 10 pixels a byte, or, when that would fill the cell, its kana
// drawn closer so that neighbouring readings stay apart.
constexpr int kLeft = 50;
constexpr int kCell = 60;
constexpr int kPerRow = 6;
constexpr int kPitch = 80;
constexpr int kCharTop = 115;
constexpr int kReadingTop = 95;
constexpr int kReadingByte = 10;
// Readings as wide as their cell keep this much room between neighbours.
constexpr int kGap = 6;

// Reading entries: cut at ",", empty pieces dropped, a one-space piece kept.
std::vector<std::string> Entries(std::string_view readings) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : readings) {
    if (c == ',') {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

plat::Surface* WhiteSurface() {
  plat::Surface* s = plat::CreateSurface(kBackBufferWidth, kBackBufferHeight);
  plat::PatBlt(s, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kWhiteness);
  plat::SetTextColor(s, plat::Rgb(0, 0, 0));
  plat::SetBkMode(s, plat::kTransparent);
  return s;
}

// The line drawn one piece at a time, each where the rules put it.
plat::Surface* PlacedByTheRules(const ScriptureLine& line) {
  plat::Surface* s = WhiteSurface();
  plat::SelectFont(s, ReadingFont);
  const std::vector<std::string> entries = Entries(line.readings);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int n = static_cast<int>(entries[i].size());
    const int c = static_cast<int>(i) % kPerRow, r = static_cast<int>(i) / kPerRow;
    const int x = kLeft + kCell * c, y = kReadingTop + kPitch * r;
    if (kReadingByte * n <= kCell - kGap || n < 4) {
      plat::TextOut(s, x + (kCell - kReadingByte * n) / 2, y, entries[i].c_str(), n);
      continue;
    }
    // As wide as the cell: its kana spread over the cell less the gap.
    const int kana = n / 2;
    for (int k = 0; k < kana; ++k)
      plat::TextOut(s, x + kGap / 2 + (kCell - kGap - 2 * kReadingByte) * k / (kana - 1), y,
                    entries[i].c_str() + 2 * k, 2);
  }
  plat::SelectFont(s, LineFont);
  const std::string_view text(line.text);
  for (std::size_t k = 0; 2 * k < text.size(); ++k) {
    const int c = static_cast<int>(k) % kPerRow, r = static_cast<int>(k) / kPerRow;
    plat::TextOut(s, kLeft + kCell * c, kCharTop + kPitch * r, text.data() + 2 * k, 2);
  }
  return s;
}

// A few telling lines of each block: the first, the one with the most
// characters, the one with the most readings, and the first whose readings
// start with a blank entry or stop short of the text.
std::vector<std::pair<int, int>> TellingLines() {
  std::vector<std::pair<int, int>> out;
  for (int b = 0; b < kBlocks; ++b) {
    std::set<int> lines{0};
    int longest = 0, mostReadings = 0, partial = -1;
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const ScriptureLine& l = ScriptureTable[b][i];
      const std::size_t chars = std::string_view(l.text).size() / 2;
      const std::size_t entries = Entries(l.readings).size();
      if (chars > std::string_view(ScriptureTable[b][longest].text).size() / 2) longest = i;
      if (entries > Entries(ScriptureTable[b][mostReadings].readings).size()) mostReadings = i;
      if (partial < 0 && entries > 0 && (entries < chars || l.readings[0] == ' ')) partial = i;
    }
    lines.insert({longest, mostReadings});
    if (partial >= 0) lines.insert(partial);
    for (int i : lines) out.emplace_back(b, i);
  }
  return out;
}

using RoundScreen = GameTest;

TEST_F(RoundScreen, CharactersAndReadingsLandWhereTheLayoutPutsThem) {
  int multiRow = 0;
  for (const auto& [block, line] : TellingLines()) {
    const ScriptureLine& l = ScriptureTable[block][line];
    SCOPED_TRACE("block " + std::to_string(block) + ", line " + std::to_string(line) + ": " +
                 plat::Cp932ToUtf8(l.text));
    multiRow += std::string_view(l.text).size() / 2 > kPerRow;
    plat::Surface* expected = PlacedByTheRules(l);
    plat::Surface* drawn = WhiteSurface();
    DrawScriptureLine(drawn, window, block, line);
    int ink = 0, wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kBackBufferHeight; ++y) {
      for (int x = 0; x < kBackBufferWidth; ++x) {
        const plat::Color e = plat::GetPixel(expected, x, y);
        ink += e != plat::Rgb(255, 255, 255);
        if (plat::GetPixel(drawn, x, y) == e) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_GT(ink, 100) << "the line leaves ink";
    EXPECT_EQ(wrong, 0) << "first differing pixel at (" << firstX << ", " << firstY << ")";
    plat::DestroySurface(expected);
    plat::DestroySurface(drawn);
  }
  EXPECT_GT(multiRow, 0) << "some line takes more than one row";
}

// Glyphs the two fonts of the line have rendered so far.
std::size_t RenderedGlyphs() { return LineFont->glyphs.size() + ReadingFont->glyphs.size(); }

// A judged turn draws the next line from glyphs made ready while the player
// typed: when the round starts (for its second line) and on each clock tick.
TEST_F(RoundScreen, AJudgedTurnRendersNoGlyph) {
  StartRoundInMode(0);
  ASSERT_EQ(SceneState, Scene::kRound);
  const struct {
    const char* when;
    bool tick;  // a second passes before the line is typed
    bool right;
  } turns[] = {{"the round's first line", false, true},
               {"after a tick, typed right", true, true},
               {"after a tick, typed wrong", true, false}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.when);
    if (t.tick) headless::AdvanceTime(1000);
    const int before = RoundState.lineIndex;
    headless::CommitText(t.right ? CurrentLineUtf8() : "まちがい");
    const std::size_t rendered = RenderedGlyphs();
    Enter();
    ASSERT_NE(RoundState.lineIndex, before) << "the turn moves to another line";
    EXPECT_EQ(RenderedGlyphs(), rendered);
  }
}

}  // namespace
}  // namespace gametest
