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

// ranking.dat stores the mode number, and the ranking screen shows a stored
// number by its row's short label: those rows keep their place, their block,
// their clock and their part in the mixed mode (which draws from all five
// texts), and a new mode is only ever added after them. The rest of a row
// (its menu label, its picture) is checked below by what it must be.
TEST(ModeTable, TheStoredModeNumbersKeepTheirModes) {
  struct Row {
    std::string_view shortLabel;
    int block, timeLimit;
    bool inMixedMode;
  };
  const Row stored[] = {
      {"般若心経", 0, 300, true},   {"観音＜前＞", 1, 380, true},
      {"観音＜後＞", 2, 380, true}, {"第九真身", 3, 300, true},
      {"コーラン", 4, 300, true},   {"ごちゃまぜ", kMixedBlocks, 300, false},
  };
  ASSERT_LE(std::size(stored), static_cast<std::size_t>(kModes));
  for (std::size_t m = 0; m < std::size(stored); ++m) {
    const ModeRow& row = ModeTable[m];
    SCOPED_TRACE(m);
    EXPECT_EQ(FieldText(row.shortLabel, sizeof row.shortLabel), Cp(stored[m].shortLabel));
    EXPECT_EQ(row.block, stored[m].block);
    EXPECT_EQ(row.timeLimit, stored[m].timeLimit);
    EXPECT_EQ(row.inMixedMode, stored[m].inMixedMode);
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

TEST(ModeTable, TheMixedModeDrawsFromTheBlocksItsRowsName) {
  for (int b = 0; b < kBlocks; ++b) {
    bool named = false;
    for (const ModeRow& row : ModeTable) named = named || (row.block == b && row.inMixedMode);
    EXPECT_EQ(BlockInMixedMode(b), named) << b;
  }
  for (int b : {kMixedBlocks, kBlocks, -2}) EXPECT_FALSE(BlockInMixedMode(b)) << b;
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
