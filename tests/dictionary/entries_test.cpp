// The dictionary made from the scripture table: the reading typed for each
// line, the pieces of the sutra lines, and the two import formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/content.h"
#include "dictionary/dictionary.h"
#include "platform/cp932.h"

namespace {

std::u32string U32(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += plat::NextUtf8(s, i);
  return out;
}

class Dictionary : public ::testing::Test {};

// The rule at its edges: kana as they stand (げ carrying げー, う carrying ー,
// a run of kana under one entry), the long mark dropped, a kanji read as the
// long mark alone, the verse's punctuation typed with it.
TEST_F(Dictionary, TypedReadingsOfTellingLines) {
  struct Case {
    int block, line;
    const char* reading;
  } cases[] = {
      {0, 0, "まかはんにゃはら"},
      {0, 2, "かんじざいぼさつ"},
      {0, 5, "しょうけんごうんかいくう"},
      {0, 44, "さんみゃくさんぼだい"},
      {1, 0, "せそんみょうそうぐ"},
      {1, 5, "げとうむじんに"},
      {1, 18, "ねんぴかんのんりき"},
      {1, 41, "しゅそくひちゅうかい"},
      {1, 44, "しゅうそしょどくやく"},
      {2, 43, "ぜこおうちょうらい"},
      {4, 15, "わざわいあれ、"},
      {4, 52, "「かれこそはかみ"},
      {4, 59, "ものはない」"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedReading(c.block, c.line), c.reading) << c.block << "/" << c.line;
  }
  EXPECT_EQ(TypedReading(5, 0), "");
  EXPECT_EQ(TypedReading(0, 60), "");
}

TEST_F(Dictionary, EveryLineUnderItsTypedReadingInKanaOnly) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  std::set<std::pair<std::string, std::string>> pairs;
  for (const DictionaryEntry& e : entries) pairs.insert({e.reading, e.word});
  EXPECT_EQ(pairs.size(), entries.size()) << "a pair twice";
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.reading != b.reading ? a.reading < b.reading : a.word < b.word;
  }));
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::string word = plat::Cp932ToUtf8(ScriptureTable[b][i].text);
      EXPECT_TRUE(pairs.contains({TypedReading(b, i), word})) << b << "/" << i << " " << word;
    }
  }
  for (const DictionaryEntry& e : entries) {
    for (char32_t c : U32(e.reading)) {
      const bool kana = c >= U'ぁ' && c <= U'ゖ';
      EXPECT_TRUE(kana || c == U'、' || c == U'「' || c == U'」') << e.reading << " " << e.word;
    }
  }
}

// Pieces let a line converted in parts land; single characters and the
// verse's everyday words are left to the input method's own dictionary, and
// no piece sits under a whole line's reading.
TEST_F(Dictionary, PiecesOfTheSutrasOnly) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  auto has = [&](const char* reading, const char* word) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.reading == reading && e.word == word; });
  };
  EXPECT_TRUE(has("はらみった", "波羅蜜多"));
  EXPECT_TRUE(has("ねんぴ", "念彼"));
  EXPECT_TRUE(has("かんのんりき", "観音力"));
  EXPECT_TRUE(has("はんにゃはらみった", "般若波羅蜜多"));
  EXPECT_FALSE(has("いちいちこう", "一一光")) << "under the line 一一好's reading";
  EXPECT_FALSE(has("ちはんにゃ", "知般若")) << "the middle of 故知般若波羅蜜多";
  EXPECT_FALSE(has("もの", "者"));
  EXPECT_FALSE(has("ぴ", "彼"));
  std::set<std::string> lineWords;
  std::set<std::string> lineReadings;
  for (int i = 0; i < kLinesPerBlock; ++i) {
    lineWords.insert(plat::Cp932ToUtf8(ScriptureTable[4][i].text));
  }
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) lineReadings.insert(TypedReading(b, i));
  }
  // The everyday readings a player falls back on stay the input method's.
  const std::set<std::string> everyday = {"かれ",   "みつ", "じゅ", "きゅう", "この",
                                          "なんじ", "ひん", "ふく", "こう"};
  for (const DictionaryEntry& e : entries) {
    EXPECT_GE(U32(e.word).size(), 2u) << e.word;
    EXPECT_FALSE(everyday.contains(e.reading)) << e.reading << " " << e.word;
    if (lineReadings.contains(e.reading)) {
      bool isLine = false;
      for (int b = 0; b < kBlocks; ++b) {
        for (int i = 0; i < kLinesPerBlock; ++i) {
          isLine = isLine || (TypedReading(b, i) == e.reading &&
                              plat::Cp932ToUtf8(ScriptureTable[b][i].text) == e.word);
        }
      }
      EXPECT_TRUE(isLine) << "a piece under a line's reading: " << e.reading << " " << e.word;
    }
  }
  // Of the verse only whole lines.
  for (const DictionaryEntry& e : entries) {
    for (const std::string& line : lineWords) {
      if (line != e.word && line.find(e.word) != std::string::npos) {
        bool inSutra = false;
        for (int b = 0; b < 4 && !inSutra; ++b) {
          for (int i = 0; i < kLinesPerBlock && !inSutra; ++i) {
            inSutra =
                plat::Cp932ToUtf8(ScriptureTable[b][i].text).find(e.word) != std::string::npos;
          }
        }
        EXPECT_TRUE(inSutra) << "a piece of the verse line " << line << ": " << e.word;
      }
    }
  }
}

TEST_F(Dictionary, MozcImportFile) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  const std::string text = MozcImportText(entries);
  std::size_t rows = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    const std::string row = text.substr(begin, end - begin);
    begin = end + 1;
    if (row[0] == '#') continue;
    ASSERT_LT(rows, entries.size());
    EXPECT_EQ(row, entries[rows].reading + "\t" + entries[rows].word + "\t名詞");
    ++rows;
  }
  EXPECT_EQ(rows, entries.size());
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(Dictionary, MicrosoftImeImportFile) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  const std::string bytes = MsImeImportText(entries);
  ASSERT_GE(bytes.size(), 2u);
  ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
  ASSERT_EQ(bytes.size() % 2, 0u);
  std::u32string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned u =
        static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    ASSERT_FALSE(u >= 0xD800 && u < 0xE000) << "no character of ours needs a surrogate";
    text += static_cast<char32_t>(u);
  }
  EXPECT_EQ(text.rfind(U"!Microsoft IME Dictionary Tool\r\n", 0), 0u);
  EXPECT_NE(text.find(U"\r\nねんぴかんのんりき\t念彼観音力\t名詞\r\n"), std::u32string::npos);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == U'\r') << "a bare line feed at " << i;
      ++lines;
    }
  }
  EXPECT_EQ(lines, entries.size() + 3);  // the header, its format line, a blank line
}

}  // namespace
