// SplitReadings: the entries a readings field shows above its characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Cp;

std::vector<std::string> Split(const std::string& cp932, int* count = nullptr) {
  char out[kMaxReadings][kMaxReadingBytes + 1];
  // Garbage in every slot shows which ones the splitter leaves untouched.
  for (auto& e : out) std::fill(std::begin(e), std::end(e), '#');
  const int n = SplitReadings(cp932.c_str(), out);
  if (count) *count = n;
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) entries.emplace_back(out[k]);
  for (int k = n; k < kMaxReadings; ++k) EXPECT_EQ(out[k][0], '\0') << "slot " << k;
  return entries;
}

TEST(SplitReadings, CasesOfTheReadingsConvention) {
  struct Case {
    const char* name;
    std::string field;  // CP932
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"empty field shows nothing", "", {}},
      {"one entry and a trailing comma", Cp("ほむら,"), {Cp("ほむら")}},
      {"four blanks then two readings",
       Cp(" , , , ,たた,そし"),
       {" ", " ", " ", " ", Cp("たた"), Cp("そし")}},
      {"an empty entry holds no place", Cp("か,,ね"), {Cp("か"), Cp("ね")}},
      {"leading and doubled commas", Cp(",,く,,,き,"), {Cp("く"), Cp("き")}},
      {"commas only", ",,,", {}},
      {"a single space is kept", " ", {" "}},
      {"a space is kept between commas", Cp("ま, ,か"), {Cp("ま"), " ", Cp("か")}},
      {"fewer entries than the line has characters", Cp("く,き"), {Cp("く"), Cp("き")}},
      {"six-byte entries stay whole", Cp("ちょう,みょう"), {Cp("ちょう"), Cp("みょう")}},
      {"nine bytes fit", "a" + Cp("あいうえ"), {"a" + Cp("あいうえ")}},
      {"over-long piece cut at a whole character", Cp("ちょうちょう"), {Cp("ちょうち")}},
      {"cut never splits a double-byte character", "ab" + Cp("あいうえ"), {"ab" + Cp("あいう")}},
      {"over-long ASCII cut at nine bytes", "abcdefghijk,x", {"abcdefghi", "x"}},
      {"a piece ending in half a character keeps the whole ones",
       Cp("か") + "\x82,x",
       {Cp("か"), "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.field), c.entries) << c.name;
  }
}

TEST(SplitReadings, AtMostTwentyEntries) {
  std::string field;
  for (int k = 0; k < 25; ++k) field += std::string(1, static_cast<char>('a' + k)) + ",";
  int count = 0;
  const auto entries = Split(field, &count);
  EXPECT_EQ(count, kMaxReadings);
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries.front(), "a");
  EXPECT_EQ(entries.back(), "t");
}

TEST(SplitReadings, NullFieldGivesNoEntries) {
  char out[kMaxReadings][kMaxReadingBytes + 1];
  out[0][0] = 'x';
  EXPECT_EQ(SplitReadings(nullptr, out), 0);
  EXPECT_EQ(out[0][0], '\0');
}

TEST(SplitReadings, EveryStoredLineSplitsIntoItsEntries) {
  // The stored readings never meet the splitter's cuts: what it returns is the
  // field cut at commas, entry for entry.
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::string field(ScriptureTable[b][i].readings);
      EXPECT_EQ(Split(field), content_test::Entries(field)) << "block " << b << " line " << i;
    }
  }
}

}  // namespace
