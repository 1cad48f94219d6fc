// Text as the player reads it in a whole game: menu items that stay crisp
// however often they are redrawn, lines of the story that never begin with
// a comma or a closing mark.
#include <string>
#include <string_view>
#include <vector>

#include "game_fixture.h"
#include "platform/text_layout.h"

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
  ASSERT_EQ(SceneState, 10);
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

}  // namespace
}  // namespace gametest
