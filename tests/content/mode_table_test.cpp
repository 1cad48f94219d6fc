// The play modes and the mode menu's labels.
#include <gtest/gtest.h>

#include <string_view>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Cp;
using content_test::FieldText;
using content_test::ZeroPadded;

TEST(ModeTable, LabelsAndTimeLimitsOfTheSixModes) {
  struct Row {
    std::string_view menu, shortLabel;
    int timeLimit;
  };
  const Row rows[kModes] = {
      {"般若心経", "般若心経", 300},       {"観音経＜前＞", "観音＜前＞", 380},
      {"観音経＜後＞", "観音＜後＞", 380}, {"仏説観無量寿経第九真身観文", "第九真身", 300},
      {"コーラン", "コーラン", 300},       {"ごちゃまぜモード", "ごちゃまぜ", 300},
  };
  for (int m = 0; m < kModes; ++m) {
    const ModeRow& row = ModeTable[m];
    SCOPED_TRACE(m);
    EXPECT_EQ(FieldText(row.menuLabel, sizeof row.menuLabel), Cp(rows[m].menu));
    EXPECT_EQ(FieldText(row.shortLabel, sizeof row.shortLabel), Cp(rows[m].shortLabel));
    EXPECT_TRUE(ZeroPadded(row.menuLabel, sizeof row.menuLabel));
    EXPECT_TRUE(ZeroPadded(row.shortLabel, sizeof row.shortLabel));
    EXPECT_EQ(row.timeLimit, rows[m].timeLimit);
  }
  // The longest label, 13 characters, still leaves its NUL inside 30 bytes.
  EXPECT_EQ(FieldText(ModeTable[3].menuLabel, 30).size(), 26u);
}

TEST(ModeTable, BracketsAreTheFullWidthOnes) {
  const std::string_view label = FieldText(ModeTable[1].shortLabel, 30);
  EXPECT_EQ(label.substr(4, 2), "\x81\x83");  // ＜
  EXPECT_EQ(label.substr(8, 2), "\x81\x84");  // ＞
}

TEST(MenuLabels, SevenItemsTheLastReturnsAndOthersAreEmpty) {
  for (int m = 0; m < kModes; ++m) EXPECT_STREQ(MenuLabel(m), ModeTable[m].menuLabel) << m;
  EXPECT_EQ(std::string_view(MenuLabel(6)), Cp("戻る"));
  for (int item : {-1, 7, 100}) EXPECT_STREQ(MenuLabel(item), "") << item;
}

}  // namespace
