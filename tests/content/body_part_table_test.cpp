// The two body part tables, row by row, and what the figure requires of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Cp;
using content_test::FieldText;
using content_test::ZeroPadded;

struct Row {
  int index;
  std::string_view label, part, bitmapName;
  int w, h, x, y, present;
  int outlineW, outlineH, outlineX, outlineY, outlinePresent;
};

// index, label, part, bitmap name, mask w, h, x, y, present, outline mask w, h,
// outline x, y, outline present.
const Row kRows[kParts] = {
    {0, "額", "forehead", "HITAI", 21, 8, 87, 27, 1, 23, 9, 86, 26, 1},
    {1, "右目", "right eye", "MIGIME", 10, 10, 87, 35, 1, 12, 13, 86, 33, 1},
    {2, "左目", "left eye", "HIDARIME", 12, 12, 97, 34, 1, 12, 13, 97, 33, 1},
    {3, "鼻", "nose", "HANA", 6, 8, 94, 39, 1, 6, 10, 94, 38, 1},
    {4, "口", "mouth", "KUCHI", 21, 13, 87, 45, 1, 20, 14, 87, 45, 1},
    {5, "後頭部", "back of the head", "KOUTOUBU", 25, 13, 85, 25, 1, 23, 8, 86, 26, 0},
    {6, "首", "neck", "KUBI", 21, 11, 87, 55, 1, 22, 13, 87, 53, 1},
    {7, "右胸", "right chest", "MIGIMUNE", 24, 42, 74, 61, 1, 24, 43, 74, 60, 1},
    {8, "左胸", "left chest", "HIDARIMUNE", 26, 43, 97, 60, 1, 26, 43, 97, 60, 1},
    {9, "右肩", "right shoulder", "MIGIKATA", 15, 18, 70, 56, 1, 14, 19, 70, 55, 1},
    {10, "左肩", "left shoulder", "HIDARIKATA", 15, 19, 112, 56, 1, 15, 19, 112, 56, 1},
    {11, "腹", "belly", "HARA", 30, 24, 83, 102, 1, 31, 24, 83, 102, 1},
    {12, "右わき腹", "right flank", "MIGIWAKIBARA", 14, 24, 79, 101, 1, 15, 24, 79, 101, 1},
    {13, "左わき腹", "left flank", "HIDARIWAKIBARA", 14, 24, 103, 102, 1, 15, 24, 103, 102, 1},
    {14, "背中", "back", "SENAKA", 55, 70, 71, 55, 1, 55, 71, 71, 55, 0},
    {15, "右上腕", "right upper arm", "MIGIJOUWAN", 27, 30, 47, 44, 1, 27, 30, 47, 44, 1},
    {16, "右前腕", "right forearm", "MIGIZENWAN", 29, 31, 22, 22, 1, 29, 31, 22, 22, 1},
    {17, "右手の平", "right palm", "MIGITENOHIRA", 17, 18, 10, 12, 1, 17, 17, 10, 13, 1},
    {18, "右手の甲", "back of the right hand", "MIGITENOKOU", 19, 20, 9, 11, 1, 18, 18, 9, 12, 0},
    {19, "右手親指", "right thumb", "MIGITEOYAYUBI", 5, 10, 21, 6, 1, 7, 11, 20, 6, 1},
    {20, "右手人差し指", "right index finger", "MIGITEHITOSASHIYUBI", 9, 10, 9, 4, 1, 11, 11, 8, 3,
     1},
    {21, "右手中指", "right middle finger", "MIGITENAKAYUBI", 11, 11, 3, 5, 1, 12, 13, 3, 4, 1},
    {22, "右手薬指", "right ring finger", "MIGITEKUSURIYUBI", 10, 10, 2, 10, 1, 12, 11, 1, 10, 1},
    {23, "右手小指", "right little finger", "MIGITEKOYUBI", 8, 7, 2, 16, 1, 10, 8, 1, 16, 1},
    {24, "左上腕", "left upper arm", "HIDARIJOUWAN", 28, 32, 124, 42, 1, 28, 33, 124, 42, 1},
    {25, "左前腕", "left forearm", "HIDARIZENWAN", 29, 29, 148, 23, 1, 30, 30, 147, 23, 1},
    {26, "左手の平", "left palm", "HIDARITENOHIRA", 17, 16, 170, 13, 1, 19, 16, 169, 12, 1},
    {27, "左手の甲", "back of the left hand", "HIDARITENOKOU", 19, 18, 169, 11, 1, 19, 17, 169, 11,
     0},
    {28, "左手親指", "left thumb", "HIDARITEOYAYUBI", 5, 9, 170, 7, 1, 6, 10, 170, 6, 1},
    {29, "左手人差し指", "left index finger", "HIDARITEHITOSASHIYUBI", 8, 11, 178, 3, 1, 9, 11, 177,
     3, 1},
    {30, "左手中指", "left middle finger", "HIDARITENAKAYUBI", 9, 13, 182, 3, 1, 12, 14, 180, 3, 1},
    {31, "左手薬指", "left ring finger", "HIDARITEKUSURIYUBI", 10, 10, 184, 7, 1, 11, 12, 183, 7,
     1},
    {32, "左手小指", "left little finger", "HIDARITEKOYUBI", 9, 8, 186, 13, 1, 10, 9, 185, 13, 1},
    {33, "下腹部", "lower belly", "KAFUKUBU", 30, 18, 83, 124, 1, 30, 18, 83, 124, 1},
    {34, "右足付け根", "right groin", "MIGIASHITSUKENE", 13, 14, 77, 124, 1, 17, 18, 77, 124, 1},
    {35, "左足付け根", "left groin", "HIDARIASHITSUKENE", 12, 14, 106, 125, 1, 15, 16, 104, 125, 1},
    {36, "ちんこ", "member", "CHINKO", 3, 11, 97, 141, 1, 5, 12, 96, 141, 1},
    {37, "金玉", "testicles", "KINTAMA", 9, 8, 94, 141, 1, 11, 9, 93, 141, 1},
    {38, "右尻", "right buttock", "MIGISHIRI", 3, 9, 76, 123, 1, 4, 9, 76, 124, 0},
    {39, "左尻", "left buttock", "HIDARISHIRI", 4, 9, 117, 123, 1, 4, 7, 116, 125, 0},
    {40, "右足もも", "right thigh", "MIGIASHIMOMO", 42, 54, 53, 131, 1, 43, 55, 52, 131, 1},
    {41, "右足すね", "right shin", "MIGIASHISUNE", 43, 57, 23, 174, 1, 44, 58, 22, 173, 1},
    {42, "右足の甲", "top of the right foot", "MIGIASHINOKOU", 24, 26, 8, 226, 1, 24, 28, 8, 224,
     1},
    {43, "右足の裏", "sole of the right foot", "MIGIASHINOURA", 26, 28, 7, 225, 1, 24, 28, 8, 224,
     0},
    {44, "右足親指", "right big toe", "MIGIASHIOYAYUBI", 7, 7, 12, 251, 1, 9, 7, 11, 251, 1},
    {45, "右足人差し指", "right second toe", "MIGIASHIHITOSASHIYUBI", 6, 6, 9, 250, 1, 8, 7, 8, 249,
     1},
    {46, "右足中指", "right middle toe", "MIGIASHINAKAYUBI", 6, 6, 7, 247, 1, 7, 6, 7, 247, 1},
    {47, "右足薬指", "right fourth toe", "MIGIASHIKUSURIYUBI", 5, 6, 6, 245, 1, 6, 7, 5, 244, 1},
    {48, "右足小指", "right little toe", "MIGIASHIKOYUBI", 5, 5, 5, 242, 1, 5, 7, 5, 241, 1},
    {49, "左足もも", "left thigh", "HIDARIASHIMOMO", 44, 55, 102, 130, 1, 45, 56, 102, 130, 1},
    {50, "左足すね", "left shin", "HIDARIASHISUNE", 43, 58, 134, 173, 1, 44, 57, 133, 173, 1},
    {51, "左足の甲", "top of the left foot", "HIDARIASHINOKOU", 23, 28, 167, 225, 1, 24, 28, 166,
     225, 1},
    {52, "左足の裏", "sole of the left foot", "HIDARIASHINOURA", 25, 28, 166, 225, 1, 24, 28, 166,
     225, 0},
    {53, "左足親指", "left big toe", "HIDARIASHIOYAYUBI", 6, 5, 177, 251, 1, 7, 7, 176, 250, 1},
    {54, "左足人差し指", "left second toe", "HIDARIASHIHITOSASHIYUBI", 6, 7, 181, 250, 1, 7, 8, 180,
     249, 1},
    {55, "左足中指", "left middle toe", "HIDARIASHINAKAYUBI", 4, 6, 184, 248, 1, 6, 7, 183, 247, 1},
    {56, "左足薬指", "left fourth toe", "HIDARIASHIKUSURIYUBI", 4, 5, 186, 246, 1, 5, 6, 185, 245,
     1},
    {57, "左足小指", "left little toe", "HIDARIASHIKOYUBI", 3, 4, 188, 245, 1, 4, 5, 187, 244, 1},
    {58, "右耳", "right ear", "MIGIMIMI", 4, 9, 83, 38, 1, 5, 11, 82, 37, 1},
    {59, "左耳", "left ear", "HIDARIMIMI", 5, 10, 107, 37, 1, 5, 11, 107, 36, 1},
};

TEST(BodyPartTables, EveryRowOfBothTables) {
  for (const Row& r : kRows) {
    const int k = r.index;
    SCOPED_TRACE(std::to_string(k) + " " + std::string(r.part));
    const BodyPart& plain = BodyPartTable[k];
    EXPECT_EQ(plain.present, r.present);
    EXPECT_EQ(FieldText(plain.bitmapName, sizeof plain.bitmapName), r.bitmapName);
    EXPECT_EQ(FieldText(plain.label, sizeof plain.label), Cp(r.label));
    EXPECT_EQ(plain.x, r.x);
    EXPECT_EQ(plain.y, r.y);
    EXPECT_EQ(PartMaskSizes[k].w, r.w);
    EXPECT_EQ(PartMaskSizes[k].h, r.h);

    const BodyPart& outline = OutlinePartTable[k];
    EXPECT_EQ(outline.present, r.outlinePresent);
    EXPECT_EQ(FieldText(outline.bitmapName, sizeof outline.bitmapName),
              "L_" + std::string(r.bitmapName));
    EXPECT_EQ(FieldText(outline.label, sizeof outline.label), Cp(r.label));
    EXPECT_EQ(outline.x, r.outlineX);
    EXPECT_EQ(outline.y, r.outlineY);
    EXPECT_EQ(OutlineMaskSizes[k].w, r.outlineW);
    EXPECT_EQ(OutlineMaskSizes[k].h, r.outlineH);
  }
}

TEST(BodyPartTables, FieldsAreZeroPaddedNamesAreCapitalsLabelsAreShort) {
  for (int k = 0; k < kParts; ++k) {
    for (const BodyPart* part : {&BodyPartTable[k], &OutlinePartTable[k]}) {
      SCOPED_TRACE(std::string(part->bitmapName));
      EXPECT_TRUE(ZeroPadded(part->bitmapName, sizeof part->bitmapName));
      EXPECT_TRUE(ZeroPadded(part->label, sizeof part->label));
      const std::string_view name = FieldText(part->bitmapName, sizeof part->bitmapName);
      EXPECT_LE(name.size(), 25u);
      for (char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '_') << name;
      const std::string_view label = FieldText(part->label, sizeof part->label);
      EXPECT_LE(label.size(), 12u);
      for (const auto& ch : content_test::Chars(label)) EXPECT_TRUE(content_test::IsJis0208(ch));
    }
  }
}

TEST(BodyPartTables, OnlyTheEightBackAndUndersidePartsAreAbsentFromTheOutline) {
  std::set<int> absent;
  for (int k = 0; k < kParts; ++k) {
    EXPECT_EQ(BodyPartTable[k].present, 1) << k;
    if (OutlinePartTable[k].present != 1) {
      absent.insert(k);
      EXPECT_EQ(OutlinePartTable[k].present, 0) << k;
    }
  }
  EXPECT_EQ(absent, (std::set<int>{5, 14, 18, 27, 38, 39, 43, 52}));
}

TEST(BodyPartTables, EveryMaskLiesInsideTheFigure) {
  for (int k = 0; k < kParts; ++k) {
    struct Placed {
      const BodyPart& part;
      const MaskSize& size;
    };
    for (const Placed& p : {Placed{BodyPartTable[k], PartMaskSizes[k]},
                            Placed{OutlinePartTable[k], OutlineMaskSizes[k]}}) {
      SCOPED_TRACE(std::string(p.part.bitmapName));
      EXPECT_GE(p.part.x, 0);
      EXPECT_GE(p.part.y, 0);
      EXPECT_GT(p.size.w, 0);
      EXPECT_GT(p.size.h, 0);
      EXPECT_LE(p.part.x + p.size.w, kFigureWidth);
      EXPECT_LE(p.part.y + p.size.h, kFigureHeight);
    }
  }
}

TEST(BodyPartTables, OutlineMasksStayCloseToThePlainOnes) {
  for (int k = 0; k < kParts; ++k) {
    SCOPED_TRACE(std::string(BodyPartTable[k].bitmapName));
    EXPECT_LE(std::abs(OutlinePartTable[k].x - BodyPartTable[k].x), 2);
    EXPECT_LE(std::abs(OutlinePartTable[k].y - BodyPartTable[k].y), 2);
    EXPECT_LE(std::abs(OutlineMaskSizes[k].w - PartMaskSizes[k].w), 5);
    EXPECT_LE(std::abs(OutlineMaskSizes[k].h - PartMaskSizes[k].h), 5);
  }
}

TEST(BodyPartTables, SmallestAndLargestMasks) {
  auto extremes = [](const MaskSize(&sizes)[kParts], const BodyPart(&parts)[kParts]) {
    int small = 0, large = 0;
    for (int k = 1; k < kParts; ++k) {
      if (sizes[k].w * sizes[k].h < sizes[small].w * sizes[small].h) small = k;
      if (sizes[k].w * sizes[k].h > sizes[large].w * sizes[large].h) large = k;
    }
    return std::string(parts[small].bitmapName) + " " + std::to_string(sizes[small].w) + "x" +
           std::to_string(sizes[small].h) + ", " + parts[large].bitmapName + " " +
           std::to_string(sizes[large].w) + "x" + std::to_string(sizes[large].h);
  };
  EXPECT_EQ(extremes(PartMaskSizes, BodyPartTable), "HIDARIASHIKOYUBI 3x4, SENAKA 55x70");
  EXPECT_EQ(extremes(OutlineMaskSizes, OutlinePartTable), "L_HIDARIASHIKOYUBI 4x5, L_SENAKA 55x71");
}

}  // namespace
