// ranking.dat as other copies of the game write it: the bytes of one known
// file, written down once, read and written by the codec. The other ranking
// tests scramble with the codec's own constant, so a changed constant slips
// past them; it cannot slip past these bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ranking/ranking.h"

namespace {

// Rows 1 and 2: 60 in mode 5 by 住職 on 2031/04/05, and 7 in mode 0 by "ｦc"
// on 2030/12/31 (ｦ, 0xA6, is the byte stored as a zero).
constexpr unsigned char kKnownFile[] = {
    0x90, 0x8A, 0x86, 0x8F, 0x86, 0xE9, 0xB4, 0xEA, 0x9F, 0x86, 0x8C, 0x8A, 0x8D,
    0x8B, 0x89, 0x8A, 0x8E, 0x89, 0x8A, 0x8F, 0x86, 0x91, 0x86, 0x8A, 0x86, 0x00,
    0xBD, 0x86, 0x8C, 0x8A, 0x8D, 0x8A, 0x89, 0x8B, 0x8C, 0x89, 0x8D, 0x8B, 0x86,
};
constexpr char kJushokuCp932[] = "\x8F\x5A\x90\x45";  // 住職

void ExpectKnownRows(const RankingTableFields& t) {
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.rows[0].score, 60);
  EXPECT_EQ(t.rows[0].mode, 5);
  EXPECT_STREQ(t.rows[0].name, kJushokuCp932);
  EXPECT_STREQ(t.rows[0].date, "2031/04/05");
  EXPECT_EQ(t.rows[1].score, 7);
  EXPECT_EQ(t.rows[1].mode, 0);
  EXPECT_STREQ(t.rows[1].name,
               "\xA6"
               "c");
  EXPECT_STREQ(t.rows[1].date, "2030/12/31");
}

TEST(RankingKnownFile, ReadsAsItsRows) {
  RankingTableFields t{};
  ASSERT_EQ(DecodeRankingFile(kKnownFile, sizeof kKnownFile, t), RankingParse::kOk);
  ExpectKnownRows(t);
}

TEST(RankingKnownFile, ItsRowsAreWrittenAsTheseBytes) {
  RankingTableFields t{};
  t.count = 2;
  t.rows[0].score = 60;
  t.rows[0].mode = 5;
  std::strcpy(t.rows[0].name, kJushokuCp932);
  std::strcpy(t.rows[0].date, "2031/04/05");
  t.rows[1].score = 7;
  t.rows[1].mode = 0;
  std::strcpy(t.rows[1].name,
              "\xA6"
              "c");
  std::strcpy(t.rows[1].date, "2030/12/31");
  EXPECT_EQ(EncodeRankingFile(t),
            std::string(reinterpret_cast<const char*>(kKnownFile), sizeof kKnownFile));
}

}  // namespace
