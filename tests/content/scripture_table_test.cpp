// The scripture table: layout, limits, the listed texts and rows, and the
// readings convention over every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Chars;
using content_test::Cp;
using content_test::Entries;
using content_test::FieldText;
using content_test::IsHiragana;
using content_test::IsJis0208;
using content_test::IsKanji;
using content_test::IsLongMark;
using content_test::IsSmallYaYuYo;
using content_test::Utf8;

std::string_view Text(int b, int i) {
  return FieldText(ScriptureTable[b][i].text, sizeof ScriptureTable[b][i].text);
}
std::string_view Readings(int b, int i) {
  return FieldText(ScriptureTable[b][i].readings, sizeof ScriptureTable[b][i].readings);
}
std::string Where(int b, int i) {
  return "block " + std::to_string(b) + " line " + std::to_string(i) + " \"" + Utf8(Text(b, i)) +
         "\" \"" + Utf8(Readings(b, i)) + "\"";
}

TEST(ScriptureLayout, BlocksOfSixtyRecordsOf200BytesBlockAfterBlock) {
  EXPECT_GE(kBlocks, 5);  // the four sutra blocks and the verses
  EXPECT_EQ(sizeof ScriptureTable, kBlocks * 12000u);
  EXPECT_EQ(sizeof ScriptureTable[0], 12000u);
  const char* base = reinterpret_cast<const char*>(&ScriptureTable);
  EXPECT_EQ(reinterpret_cast<const char*>(&ScriptureTable[1][0]) - base, 12000);
  EXPECT_EQ(reinterpret_cast<const char*>(&ScriptureTable[4][59]) - base, 59800);
  EXPECT_EQ(reinterpret_cast<const char*>(ScriptureTable[2][3].readings) - base,
            2 * 12000 + 3 * 200 + 100);
}

TEST(ScriptureLimits, EveryFieldFitsWithItsNulAndEveryTextIsDoubleByteJis) {
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const ScriptureLine& line = ScriptureTable[b][i];
      SCOPED_TRACE(Where(b, i));
      EXPECT_TRUE(content_test::ZeroPadded(line.text, sizeof line.text));
      EXPECT_TRUE(content_test::ZeroPadded(line.readings, sizeof line.readings));
      const auto chars = Chars(Text(b, i));
      EXPECT_FALSE(chars.empty());
      EXPECT_LE(chars.size(), 13u);
      EXPECT_EQ(Text(b, i).size(), 2 * chars.size());
      for (const auto& ch : chars) EXPECT_TRUE(IsJis0208(ch)) << Utf8(ch);
      // Readings: ASCII "," and " ", and JIS X 0208 kana or "ー" otherwise.
      const auto entries = Entries(Readings(b, i));
      EXPECT_LE(entries.size(), 13u);
      for (const auto& e : entries) {
        EXPECT_LE(e.size(), 6u) << Utf8(e);
        if (e == " ") continue;
        for (const auto& ch : Chars(e)) {
          EXPECT_TRUE(IsJis0208(ch) && (IsHiragana(ch) || IsLongMark(ch))) << Utf8(e);
        }
      }
    }
  }
}

TEST(ScriptureLimits, LongestTextAndReadingsOfEachBlock) {
  struct Case {
    int block;
    std::size_t text, readings;  // bytes
  };
  // Blocks 0 to 3: the longest listed text, and the readings the chanting gives
  // it. Block 4: the verse rendering keeps to 12 characters and short readings.
  const Case cases[] = {{0, 16, 35}, {1, 14, 32}, {2, 26, 54}, {3, 16, 43}};
  for (const Case& c : cases) {
    std::size_t text = 0, readings = 0;
    for (int i = 0; i < kLinesPerBlock; ++i) {
      text = std::max(text, Text(c.block, i).size());
      readings = std::max(readings, Readings(c.block, i).size());
    }
    EXPECT_EQ(text, c.text) << "block " << c.block;
    EXPECT_EQ(readings, c.readings) << "block " << c.block;
  }
  for (int i = 0; i < kLinesPerBlock; ++i) {
    EXPECT_LE(Text(4, i).size(), 24u) << Where(4, i);
    EXPECT_LE(Readings(4, i).size(), 15u) << Where(4, i);
  }
}

// Lines a misprint would hit: the sutras' own text where a likelier word
// sounds alike (無眼界 to list "no realm of the eye", not 無限界; 滅除 to
// remove, 焔 the flame), the old form 佛, and kana standing for kanji
// outside the everyday set.
TEST(ScriptureTexts, LinesAMisprintWouldHit) {
  struct Line {
    int block, line;
    std::string_view text;
  };
  const Line lines[] = {
      {0, 23, "無眼界"},         {0, 24, "乃至無意識界"},
      {0, 35, "心無けいげ"},     {0, 40, "三世諸佛"},
      {1, 18, "念彼観音力"},     {1, 32, "或値怨賊にょう"},
      {2, 27, "滅除煩悩焔"},     {2, 59, "阿のく多羅三みゃく三菩提心"},
      {3, 13, "一一光明へん照"}, {3, 43, "但観眉間白ごう"},
  };
  for (const Line& l : lines)
    EXPECT_EQ(Text(l.block, l.line), Cp(l.text)) << Where(l.block, l.line);
}

TEST(ScriptureTexts, TellingRowsAndTheExceptionalRowsWithTheirReadings) {
  struct Row {
    int block, line;
    std::string_view text, readings;
  };
  const Row rows[] = {
      {0, 0, "摩か般若波羅", "ま,か,はん,にゃ,は,ら"},
      {0, 1, "蜜多心経", "みっ,た,しん,ぎょう"},
      {0, 2, "観自在菩薩", "かん,じ,ざい,ぼ,さつ"},
      {0, 5, "照見五うん皆空", "しょう,けん,ご,う,ん,かい,くう"},
      {0, 10, "色即是空", "しき,そく,ぜ,くう"},
      {0, 39, "究きょう涅槃", "く,き,ょ,う,ね,はん"},
      {0, 44, "三みゃく三菩提", "さん,み,ゃ,く,さん,ぼ,だい"},
      {0, 55, "ぎゃ諦ぎゃ諦", "ぎ,ゃ,てい,ぎ,ゃ,てい"},
      {0, 59, "般若心経", "はん,にゃ,しん,ぎょう"},
      {1, 0, "世尊妙相具", "せー,そん,みょう,そう,ぐー"},
      {1, 41, "手足被ちゅう械", "しゅー,そく,ひー,ちゅう,かい"},
      // Chanted ぜーこーおうちょうらい: 応 has a reading it can be typed from.
      {2, 43, "是故応頂礼", "ぜー,こー,おう,ちょう,らい"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Text(r.block, r.line), Cp(r.text)) << Where(r.block, r.line);
    EXPECT_EQ(Readings(r.block, r.line), Cp(r.readings)) << Where(r.block, r.line);
  }
}

// Walks a line's characters against its entries. A kana character normally
// takes one entry; an entry that spells out a run of kana of the text takes
// the whole run (the one line whose kana run stands for a single kanji).
struct Pair {
  std::string ch;     // the character (or kana run)
  std::string entry;  // its entry
  bool kanji;
};
std::vector<Pair> Align(std::string_view text, const std::vector<std::string>& entries) {
  std::vector<Pair> out;
  std::size_t pos = 0;
  for (const auto& e : entries) {
    if (pos >= text.size()) break;
    std::size_t len = 2;
    if (!IsKanji(text.substr(pos, 2)) && e.size() > 2 && text.substr(pos, e.size()) == e) {
      len = e.size();
    }
    out.push_back({std::string(text.substr(pos, len)), e, IsKanji(text.substr(pos, 2))});
    pos += len;
  }
  return out;
}

// A reading of one syllable: one kana, or one kana and a small ya/yu/yo.
bool OneSyllable(const std::vector<std::string>& chars) {
  if (chars.size() == 1) return IsHiragana(chars[0]) && !IsSmallYaYuYo(chars[0]);
  return chars.size() == 2 && IsHiragana(chars[0]) && IsSmallYaYuYo(chars[1]);
}

using Place = std::tuple<int, int, int>;  // block, line, entry

TEST(ReadingsConvention, OneEntryPerCharacterOnAllButOneLine) {
  std::vector<std::pair<int, int>> uneven;
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      if (Entries(Readings(b, i)).size() != Chars(Text(b, i)).size()) uneven.emplace_back(b, i);
    }
  }
  EXPECT_EQ(uneven, (std::vector<std::pair<int, int>>{{1, 41}}));
  // And that line's entries still cover it: the run ちゅう carries one entry.
  const auto pairs = Align(Text(1, 41), Entries(Readings(1, 41)));
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[3].ch, Cp("ちゅう"));
}

TEST(ReadingsConvention, KanaCarryThemselvesSaveTheListedDepartures) {
  std::set<Place> departures;
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const auto pairs = Align(Text(b, i), Entries(Readings(b, i)));
      for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (!pairs[k].kanji && pairs[k].entry != pairs[k].ch)
          departures.insert({b, i, static_cast<int>(k)});
      }
    }
  }
  const std::set<Place> listed = {{1, 5, 0}, {1, 44, 2}, {2, 26, 1}};
  EXPECT_EQ(departures, listed);
  EXPECT_EQ(Entries(Readings(1, 5))[0], Cp("げー"));
  EXPECT_EQ(Entries(Readings(1, 44))[2], Cp("ー"));
  EXPECT_EQ(Entries(Readings(2, 26))[1], Cp("ゅー"));
}

TEST(ReadingsConvention, KanjiReadingsAreOneToThreeKanaAndBlockZeroIsPlain) {
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      SCOPED_TRACE(Where(b, i));
      if (b == 0) {
        EXPECT_EQ(Readings(b, i).find(Cp("ー")), std::string_view::npos);
      }
      for (const auto& p : Align(Text(b, i), Entries(Readings(b, i)))) {
        if (!p.kanji) continue;
        const auto chars = Chars(p.entry);
        ASSERT_FALSE(chars.empty());
        EXPECT_LE(chars.size(), 3u) << Utf8(p.entry);
        // A reading starts with a kana: "ー" alone lengthens nothing a player types.
        EXPECT_TRUE(IsHiragana(chars[0])) << Utf8(p.entry);
      }
    }
  }
}

TEST(ReadingsConvention, ChantedBlocksLengthenOneSyllableReadingsOnly) {
  int lengthened = 0;
  std::set<Place> bare, overLong;
  for (int b = 1; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const auto pairs = Align(Text(b, i), Entries(Readings(b, i)));
      for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (!pairs[k].kanji) continue;
        auto chars = Chars(pairs[k].entry);
        const bool long_mark = !chars.empty() && IsLongMark(chars.back());
        if (long_mark) chars.pop_back();
        ASSERT_FALSE(chars.empty()) << Where(b, i);
        if (OneSyllable(chars)) {
          if (long_mark)
            ++lengthened;
          else
            bare.insert({b, i, static_cast<int>(k)});
        } else if (long_mark) {
          overLong.insert({b, i, static_cast<int>(k)});
        }
      }
    }
  }
  // All 311 one-syllable readings are lengthened.
  EXPECT_GE(lengthened, 309);
  EXPECT_LE(lengthened, 313);
  EXPECT_TRUE(bare.empty()) << bare.size() << " one-syllable readings not lengthened";
  EXPECT_TRUE(overLong.empty()) << overLong.size() << " multi-syllable readings lengthened";
}

// The chanting reads a phrase the same way wherever it recurs: a line whose
// text comes back (念彼観音力, 作此観者, 即見十方 ...) keeps its readings.
TEST(ReadingsConvention, RecurringChantedLinesReadAlike) {
  std::map<std::string, std::pair<std::string, std::string>> seen;  // text -> readings, where
  int recurring = 0;
  for (int b = 1; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::string text(Text(b, i));
      const auto [it, first] = seen.try_emplace(text, std::string(Readings(b, i)), Where(b, i));
      if (first) continue;
      ++recurring;
      EXPECT_EQ(Readings(b, i), it->second.first) << Where(b, i) << " vs " << it->second.second;
    }
  }
  EXPECT_GT(recurring, 0);
}

// 者 is voiced after a reading that ends in ん (観者 かんじゃ, 心者 しんじゃ,
// 身者 しんじゃ) and plain elsewhere (仏者 ぶっしゃ, 力者 りきしゃ).
TEST(ReadingsConvention, ShaIsVoicedAfterNAndOnlyThere) {
  const std::string sha = Cp("者"), n = Cp("ん");
  int voiced = 0, plain = 0;
  for (int b = 1; b < 4; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const auto pairs = Align(Text(b, i), Entries(Readings(b, i)));
      for (std::size_t k = 1; k < pairs.size(); ++k) {
        if (pairs[k].ch != sha) continue;
        const std::string& before = pairs[k - 1].entry;
        const bool after_n = before.size() >= 2 && before.substr(before.size() - 2) == n;
        EXPECT_EQ(pairs[k].entry, Cp(after_n ? "じゃー" : "しゃー")) << Where(b, i);
        ++(after_n ? voiced : plain);
      }
    }
  }
  EXPECT_GT(voiced, 0);
  EXPECT_GT(plain, 0);
}

TEST(VerseBlock, MostLinesWithoutReadingsAndTheOthersOverRareKanji) {
  int empty = 0;
  for (int i = 0; i < kLinesPerBlock; ++i) {
    const auto text = Text(4, i);
    const auto readings = Readings(4, i);
    SCOPED_TRACE(Where(4, i));
    EXPECT_LE(Chars(text).size(), 12u);
    if (readings.empty()) {
      ++empty;
      continue;
    }
    // Blank entries pass over characters; the last reading ends in a comma.
    EXPECT_EQ(readings.back(), ',');
    const auto entries = Entries(readings);
    const auto chars = Chars(text);
    ASSERT_LE(entries.size(), chars.size());
    int shown = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k] == " ") continue;
      ++shown;
      EXPECT_TRUE(IsKanji(chars[k])) << "reading over " << Utf8(chars[k]);
      for (const auto& ch : Chars(entries[k])) EXPECT_TRUE(IsHiragana(ch)) << Utf8(entries[k]);
    }
    EXPECT_NE(entries.back(), " ");
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 3);
    // Every blank entry is exactly one space; nothing else sits between commas.
    EXPECT_EQ(readings.find("  "), std::string_view::npos);
    EXPECT_EQ(readings.find(",,"), std::string_view::npos);
  }
  EXPECT_EQ(empty, 53);
}

TEST(VerseBlock, ThreeSurasOpenWithTheSameTwoLineInvocation) {
  ASSERT_NE(Text(4, 0), Text(4, 1));
  std::vector<int> openings;
  for (int i = 0; i + 1 < kLinesPerBlock; ++i) {
    if (Text(4, i) == Text(4, 0) && Text(4, i + 1) == Text(4, 1)) openings.push_back(i);
  }
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openings[0], 0);
  // Each sura after the first has at least one line of its own before the next.
  EXPECT_GT(openings[1], 2);
  EXPECT_GT(openings[2], openings[1] + 2);
  for (int i : openings) EXPECT_TRUE(Readings(4, i).empty() && Readings(4, i + 1).empty());
}

TEST(VerseBlock, FullWidthPunctuationIsTypedAndBracketsPair) {
  int commas = 0, open = 0, close = 0;
  for (int i = 0; i < kLinesPerBlock; ++i) {
    for (const auto& ch : Chars(Text(4, i))) {
      commas += ch == Cp("、");
      open += ch == Cp("「");
      close += ch == Cp("」");
      EXPECT_LE(open - close, 1) << Where(4, i);
      EXPECT_GE(open - close, 0) << Where(4, i);
    }
  }
  EXPECT_GT(commas, 0);
  EXPECT_GT(open, 0);
  EXPECT_EQ(open, close);
}

// The verse cut into its phrases, with the readings a player types.
struct Phrase {
  std::string text;  // CP932
  std::string kana;  // CP932; the text itself when it has no kanji
};

std::vector<std::vector<Phrase>> VerseLines() {
  std::vector<std::vector<Phrase>> lines;
  for (int i = 0; i < kLinesPerBlock; ++i) {
    std::vector<Phrase> phrases;
    std::stringstream cut{std::string(VersePhrases(i))};
    std::string piece;
    while (std::getline(cut, piece, '|')) {
      const std::size_t slash = piece.find('/');
      const std::string text = piece.substr(0, slash);
      phrases.push_back(
          {Cp(text), Cp(slash == std::string::npos ? text : piece.substr(slash + 1))});
    }
    lines.push_back(phrases);
  }
  return lines;
}

// The round screen lays a line out six characters to a row: a row must
// never end inside a phrase (まことに人の／子は cuts 人の子).
TEST(VerseBlock, RowsOfSixEndWherePhrasesEnd) {
  const auto lines = VerseLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLinesPerBlock));
  for (int i = 0; i < kLinesPerBlock; ++i) {
    SCOPED_TRACE(Where(4, i));
    std::string joined;
    std::set<std::size_t> ends;  // character counts at which a phrase ends
    std::size_t count = 0;
    for (const Phrase& p : lines[i]) {
      joined += p.text;
      count += Chars(p.text).size();
      ends.insert(count);
    }
    ASSERT_EQ(joined, Text(4, i)) << "the phrase list is out of step with the table";
    for (std::size_t row = 6; row < count; row += 6) {
      EXPECT_TRUE(ends.contains(row)) << "a row ends inside a phrase after character " << row;
    }
  }
}

// A reading shown over a kanji is the one its phrase is typed with, and the
// kanji an input method does not offer first from their everyday reading, or
// that a player may not know, always carry one: 汝 is offered after 何時 and
// 爾, 赦 after 許. 御名 is not offered for みな at all: it is written み名.
TEST(VerseBlock, ShownReadingsArePartOfTheTypedOnesAndRareKanjiHaveThem) {
  const std::set<std::string> needReading = {Cp("汝"), Cp("赦"), Cp("謗"), Cp("嘲"),
                                             Cp("熾"), Cp("讃"), Cp("縋")};
  for (int i = 0; i < kLinesPerBlock; ++i) {
    EXPECT_EQ(Text(4, i).find(Cp("御名")), std::string_view::npos) << Where(4, i);
  }
  const auto lines = VerseLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLinesPerBlock));
  std::set<std::string> seen;
  for (int i = 0; i < kLinesPerBlock; ++i) {
    SCOPED_TRACE(Where(4, i));
    const auto entries = Entries(Readings(4, i));
    std::size_t k = 0;
    for (const Phrase& p : lines[i]) {
      for (const auto& ch : Chars(p.text)) {
        const std::string shown = k < entries.size() && entries[k] != " " ? entries[k] : "";
        if (!shown.empty()) {
          EXPECT_NE(p.kana.find(shown), std::string::npos)
              << Utf8(shown) << " over " << Utf8(ch) << " is not in " << Utf8(p.kana);
        }
        if (needReading.contains(ch)) {
          seen.insert(ch);
          EXPECT_FALSE(shown.empty()) << Utf8(ch) << " needs its reading shown";
        }
        ++k;
      }
    }
  }
  EXPECT_EQ(seen, needReading);
}

}  // namespace
