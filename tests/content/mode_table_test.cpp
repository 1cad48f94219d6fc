// The play modes and the mode menu's labels.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string_view>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Cp;
using content_test::FieldText;
using content_test::ZeroPadded;

// ranking.dat stores the mode number, so the modes it may hold keep their
// rows: a new mode is only ever added after them.
TEST(ModeTable, TheStoredModeNumbersKeepTheirModes) {
  struct Row {
    std::string_view menu, shortLabel;
    int timeLimit, block;
    std::string_view background;
  };
  const Row stored[] = {
      {"般若心経", "般若心経", 300, 0, "HAIKEI2"},
      {"観音経＜前＞", "観音＜前＞", 380, 1, "HAIKEI3"},
      {"観音経＜後＞", "観音＜後＞", 380, 2, "HAIKEI4"},
      {"仏説観無量寿経第九真身観文", "第九真身", 300, 3, "HAIKEI5"},
      {"コーラン", "コーラン", 300, 4, "HAIKEI6"},
      {"ごちゃまぜモード", "ごちゃまぜ", 300, kMixedBlocks, "HAIKEI7"},
  };
  ASSERT_LE(std::size(stored), static_cast<std::size_t>(kModes));
  for (std::size_t m = 0; m < std::size(stored); ++m) {
    const ModeRow& row = ModeTable[m];
    SCOPED_TRACE(m);
    EXPECT_EQ(FieldText(row.menuLabel, sizeof row.menuLabel), Cp(stored[m].menu));
    EXPECT_EQ(FieldText(row.shortLabel, sizeof row.shortLabel), Cp(stored[m].shortLabel));
    EXPECT_EQ(row.timeLimit, stored[m].timeLimit);
    EXPECT_EQ(row.block, stored[m].block);
    EXPECT_EQ(std::string_view(row.background), stored[m].background);
  }
  // The longest label, 13 characters, still leaves its NUL inside 30 bytes.
  EXPECT_EQ(FieldText(ModeTable[3].menuLabel, 30).size(), 26u);
}

TEST(ModeTable, EveryRowTypesABlockInTimeUnderLabelsThatFit) {
  std::set<std::string_view> backgrounds;
  for (int m = 0; m < kModes; ++m) {
    const ModeRow& row = ModeTable[m];
    SCOPED_TRACE(m);
    EXPECT_TRUE(row.block == kMixedBlocks || (row.block >= 0 && row.block < kBlocks));
    EXPECT_GT(row.timeLimit, 0);
    EXPECT_FALSE(FieldText(row.menuLabel, sizeof row.menuLabel).empty());
    EXPECT_FALSE(FieldText(row.shortLabel, sizeof row.shortLabel).empty());
    EXPECT_TRUE(ZeroPadded(row.menuLabel, sizeof row.menuLabel));
    EXPECT_TRUE(ZeroPadded(row.shortLabel, sizeof row.shortLabel));
    ASSERT_NE(row.background, nullptr);
    EXPECT_TRUE(backgrounds.insert(row.background).second) << "a background of its own";
  }
}

TEST(ModeTable, BracketsAreTheFullWidthOnes) {
  const std::string_view label = FieldText(ModeTable[1].shortLabel, 30);
  EXPECT_EQ(label.substr(4, 2), "\x81\x83");  // ＜
  EXPECT_EQ(label.substr(8, 2), "\x81\x84");  // ＞
}

TEST(MenuLabels, TheModesThenTheItemThatReturnsAndNothingElse) {
  for (int m = 0; m < kModes; ++m) EXPECT_STREQ(MenuLabel(m), ModeTable[m].menuLabel) << m;
  EXPECT_EQ(std::string_view(MenuLabel(kModes)), Cp("戻る"));
  for (int item : {-1, kModes + 1, 100}) EXPECT_STREQ(MenuLabel(item), "") << item;
}

}  // namespace
