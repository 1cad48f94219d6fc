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

// The table itself is the one source of the geometry; the masks it names are
// checked against it where they are loaded (tests/game). Here: what the rest
// of the game relies on by number, and how the two tables relate.
TEST(BodyPartTables, ThePartsOtherCodeNamesByNumber) {
  struct Named {
    int part;
    std::string_view label, bitmapName;
  };
  const Named named[] = {
      {0, "額", "HITAI"},
      {23, "右手小指", "MIGITEKOYUBI"},
      {32, "左手小指", "HIDARITEKOYUBI"},
      {36, "ちんこ", "CHINKO"},
      {37, "金玉", "KINTAMA"},
      {58, "右耳", "MIGIMIMI"},
      {59, "左耳", "HIDARIMIMI"},
  };
  for (const Named& n : named) {
    const BodyPart& part = BodyPartTable[n.part];
    EXPECT_EQ(FieldText(part.label, sizeof part.label), Cp(n.label)) << n.part;
    EXPECT_EQ(FieldText(part.bitmapName, sizeof part.bitmapName), n.bitmapName) << n.part;
  }
}

TEST(BodyPartTables, RightAndLeftAreTheFiguresOwn) {
  // The figure faces the viewer: its right side is the picture's left.
  EXPECT_EQ(BodyPartTable[1].x, 87);    // right eye
  EXPECT_EQ(BodyPartTable[2].x, 97);    // left eye
  EXPECT_EQ(BodyPartTable[16].x, 22);   // right forearm
  EXPECT_EQ(BodyPartTable[25].x, 148);  // left forearm
}

TEST(BodyPartTables, TheOutlineTableNamesTheSamePartsWithL) {
  for (int k = 0; k < kParts; ++k) {
    const BodyPart& plain = BodyPartTable[k];
    const BodyPart& outline = OutlinePartTable[k];
    EXPECT_EQ(FieldText(outline.bitmapName, sizeof outline.bitmapName),
              "L_" + std::string(FieldText(plain.bitmapName, sizeof plain.bitmapName)))
        << k;
    EXPECT_EQ(FieldText(outline.label, sizeof outline.label),
              FieldText(plain.label, sizeof plain.label))
        << k;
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
