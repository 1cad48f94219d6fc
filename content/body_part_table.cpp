// The 60 body parts in writing order: each part's mask on the round figure
// (BodyPartTable) and its outline mask on the aftermath figure
// (OutlinePartTable). The figure faces the viewer, so "右" parts lie on the
// left half of the picture.
#include <string>
#include <string_view>

#include "content/content.h"
#include "content/content_store.h"

namespace {

struct PartSource {
  std::string_view label;
  std::string_view bitmapName;  // the outline mask is the same name after "L_"
  MaskSize mask;
  std::int32_t x, y, present;
  MaskSize outlineMask;
  // Outline present is 0 for the parts on the back or underside, which the
  // aftermath figure does not show from the front.
  std::int32_t outlineX, outlineY, outlinePresent;
};

// One row per part, in writing order: label, mask name, mask size (w, h),
// x, y, present; outline mask size, outline x, y, outline present.
// clang-format off
constexpr PartSource kPartsSource[kParts] = {
    {"額",           "HITAI",                   {21,  8},  87,  27, 1, {23,  9},  86,  26, 1},  // 0 forehead
    {"右目",         "MIGIME",                  {10, 10},  87,  35, 1, {12, 13},  86,  33, 1},  // 1 right eye
    {"左目",         "HIDARIME",                {12, 12},  97,  34, 1, {12, 13},  97,  33, 1},  // 2 left eye
    {"鼻",           "HANA",                    { 6,  8},  94,  39, 1, { 6, 10},  94,  38, 1},  // 3 nose
    {"口",           "KUCHI",                   {21, 13},  87,  45, 1, {20, 14},  87,  45, 1},  // 4 mouth
    {"後頭部",       "KOUTOUBU",                {25, 13},  85,  25, 1, {23,  8},  86,  26, 0},  // 5 back of the head
    {"首",           "KUBI",                    {21, 11},  87,  55, 1, {22, 13},  87,  53, 1},  // 6 neck
    {"右胸",         "MIGIMUNE",                {24, 42},  74,  61, 1, {24, 43},  74,  60, 1},  // 7 right chest
    {"左胸",         "HIDARIMUNE",              {26, 43},  97,  60, 1, {26, 43},  97,  60, 1},  // 8 left chest
    {"右肩",         "MIGIKATA",                {15, 18},  70,  56, 1, {14, 19},  70,  55, 1},  // 9 right shoulder
    {"左肩",         "HIDARIKATA",              {15, 19}, 112,  56, 1, {15, 19}, 112,  56, 1},  // 10 left shoulder
    {"腹",           "HARA",                    {30, 24},  83, 102, 1, {31, 24},  83, 102, 1},  // 11 belly
    {"右わき腹",     "MIGIWAKIBARA",            {14, 24},  79, 101, 1, {15, 24},  79, 101, 1},  // 12 right flank
    {"左わき腹",     "HIDARIWAKIBARA",          {14, 24}, 103, 102, 1, {15, 24}, 103, 102, 1},  // 13 left flank
    {"背中",         "SENAKA",                  {55, 70},  71,  55, 1, {55, 71},  71,  55, 0},  // 14 back
    {"右上腕",       "MIGIJOUWAN",              {27, 30},  47,  44, 1, {27, 30},  47,  44, 1},  // 15 right upper arm
    {"右前腕",       "MIGIZENWAN",              {29, 31},  22,  22, 1, {29, 31},  22,  22, 1},  // 16 right forearm
    {"右手の平",     "MIGITENOHIRA",            {17, 18},  10,  12, 1, {17, 17},  10,  13, 1},  // 17 right palm
    {"右手の甲",     "MIGITENOKOU",             {19, 20},   9,  11, 1, {18, 18},   9,  12, 0},  // 18 back of the right hand
    {"右手親指",     "MIGITEOYAYUBI",           { 5, 10},  21,   6, 1, { 7, 11},  20,   6, 1},  // 19 right thumb
    {"右手人差し指", "MIGITEHITOSASHIYUBI",     { 9, 10},   9,   4, 1, {11, 11},   8,   3, 1},  // 20 right index finger
    {"右手中指",     "MIGITENAKAYUBI",          {11, 11},   3,   5, 1, {12, 13},   3,   4, 1},  // 21 right middle finger
    {"右手薬指",     "MIGITEKUSURIYUBI",        {10, 10},   2,  10, 1, {12, 11},   1,  10, 1},  // 22 right ring finger
    {"右手小指",     "MIGITEKOYUBI",            { 8,  7},   2,  16, 1, {10,  8},   1,  16, 1},  // 23 right little finger
    {"左上腕",       "HIDARIJOUWAN",            {28, 32}, 124,  42, 1, {28, 33}, 124,  42, 1},  // 24 left upper arm
    {"左前腕",       "HIDARIZENWAN",            {29, 29}, 148,  23, 1, {30, 30}, 147,  23, 1},  // 25 left forearm
    {"左手の平",     "HIDARITENOHIRA",          {17, 16}, 170,  13, 1, {19, 16}, 169,  12, 1},  // 26 left palm
    {"左手の甲",     "HIDARITENOKOU",           {19, 18}, 169,  11, 1, {19, 17}, 169,  11, 0},  // 27 back of the left hand
    {"左手親指",     "HIDARITEOYAYUBI",         { 5,  9}, 170,   7, 1, { 6, 10}, 170,   6, 1},  // 28 left thumb
    {"左手人差し指", "HIDARITEHITOSASHIYUBI",   { 8, 11}, 178,   3, 1, { 9, 11}, 177,   3, 1},  // 29 left index finger
    {"左手中指",     "HIDARITENAKAYUBI",        { 9, 13}, 182,   3, 1, {12, 14}, 180,   3, 1},  // 30 left middle finger
    {"左手薬指",     "HIDARITEKUSURIYUBI",      {10, 10}, 184,   7, 1, {11, 12}, 183,   7, 1},  // 31 left ring finger
    {"左手小指",     "HIDARITEKOYUBI",          { 9,  8}, 186,  13, 1, {10,  9}, 185,  13, 1},  // 32 left little finger
    {"下腹部",       "KAFUKUBU",                {30, 18},  83, 124, 1, {30, 18},  83, 124, 1},  // 33 lower belly
    {"右足付け根",   "MIGIASHITSUKENE",         {13, 14},  77, 124, 1, {17, 18},  77, 124, 1},  // 34 right groin
    {"左足付け根",   "HIDARIASHITSUKENE",       {12, 14}, 106, 125, 1, {15, 16}, 104, 125, 1},  // 35 left groin
    {"ちんこ",       "CHINKO",                  { 3, 11},  97, 141, 1, { 5, 12},  96, 141, 1},  // 36 member
    {"金玉",         "KINTAMA",                 { 9,  8},  94, 141, 1, {11,  9},  93, 141, 1},  // 37 testicles
    {"右尻",         "MIGISHIRI",               { 3,  9},  76, 123, 1, { 4,  9},  76, 124, 0},  // 38 right buttock
    {"左尻",         "HIDARISHIRI",             { 4,  9}, 117, 123, 1, { 4,  7}, 116, 125, 0},  // 39 left buttock
    {"右足もも",     "MIGIASHIMOMO",            {42, 54},  53, 131, 1, {43, 55},  52, 131, 1},  // 40 right thigh
    {"右足すね",     "MIGIASHISUNE",            {43, 57},  23, 174, 1, {44, 58},  22, 173, 1},  // 41 right shin
    {"右足の甲",     "MIGIASHINOKOU",           {24, 26},   8, 226, 1, {24, 28},   8, 224, 1},  // 42 top of the right foot
    {"右足の裏",     "MIGIASHINOURA",           {26, 28},   7, 225, 1, {24, 28},   8, 224, 0},  // 43 sole of the right foot
    {"右足親指",     "MIGIASHIOYAYUBI",         { 7,  7},  12, 251, 1, { 9,  7},  11, 251, 1},  // 44 right big toe
    {"右足人差し指", "MIGIASHIHITOSASHIYUBI",   { 6,  6},   9, 250, 1, { 8,  7},   8, 249, 1},  // 45 right second toe
    {"右足中指",     "MIGIASHINAKAYUBI",        { 6,  6},   7, 247, 1, { 7,  6},   7, 247, 1},  // 46 right middle toe
    {"右足薬指",     "MIGIASHIKUSURIYUBI",      { 5,  6},   6, 245, 1, { 6,  7},   5, 244, 1},  // 47 right fourth toe
    {"右足小指",     "MIGIASHIKOYUBI",          { 5,  5},   5, 242, 1, { 5,  7},   5, 241, 1},  // 48 right little toe
    {"左足もも",     "HIDARIASHIMOMO",          {44, 55}, 102, 130, 1, {45, 56}, 102, 130, 1},  // 49 left thigh
    {"左足すね",     "HIDARIASHISUNE",          {43, 58}, 134, 173, 1, {44, 57}, 133, 173, 1},  // 50 left shin
    {"左足の甲",     "HIDARIASHINOKOU",         {23, 28}, 167, 225, 1, {24, 28}, 166, 225, 1},  // 51 top of the left foot
    {"左足の裏",     "HIDARIASHINOURA",         {25, 28}, 166, 225, 1, {24, 28}, 166, 225, 0},  // 52 sole of the left foot
    {"左足親指",     "HIDARIASHIOYAYUBI",       { 6,  5}, 177, 251, 1, { 7,  7}, 176, 250, 1},  // 53 left big toe
    {"左足人差し指", "HIDARIASHIHITOSASHIYUBI", { 6,  7}, 181, 250, 1, { 7,  8}, 180, 249, 1},  // 54 left second toe
    {"左足中指",     "HIDARIASHINAKAYUBI",      { 4,  6}, 184, 248, 1, { 6,  7}, 183, 247, 1},  // 55 left middle toe
    {"左足薬指",     "HIDARIASHIKUSURIYUBI",    { 4,  5}, 186, 246, 1, { 5,  6}, 185, 245, 1},  // 56 left fourth toe
    {"左足小指",     "HIDARIASHIKOYUBI",        { 3,  4}, 188, 245, 1, { 4,  5}, 187, 244, 1},  // 57 left little toe
    {"右耳",         "MIGIMIMI",                { 4,  9},  83,  38, 1, { 5, 11},  82,  37, 1},  // 58 right ear
    {"左耳",         "HIDARIMIMI",              { 5, 10}, 107,  37, 1, { 5, 11}, 107,  36, 1},  // 59 left ear
};
// clang-format on

struct PartRows {
  BodyPart parts[kParts];
  BodyPart outlineParts[kParts];
  MaskSize partMasks[kParts];
  MaskSize outlineMasks[kParts];
  int failures;
};

void FillPart(BodyPart& part, std::int32_t present, std::string_view name, std::string_view label,
              std::int32_t x, std::int32_t y, int& failures) {
  part.present = present;
  content_store::Store(name, part.bitmapName, sizeof part.bitmapName, failures);
  content_store::Store(label, part.label, sizeof part.label, failures);
  part.x = x;
  part.y = y;
}

PartRows BuildPartRows() {
  PartRows t{};
  for (int k = 0; k < kParts; ++k) {
    const PartSource& s = kPartsSource[k];
    FillPart(t.parts[k], s.present, s.bitmapName, s.label, s.x, s.y, t.failures);
    const std::string outlineName = "L_" + std::string(s.bitmapName);
    FillPart(t.outlineParts[k], s.outlinePresent, outlineName, s.label, s.outlineX, s.outlineY,
             t.failures);
    t.partMasks[k] = s.mask;
    t.outlineMasks[k] = s.outlineMask;
  }
  return t;
}

const PartRows kPartRows = BuildPartRows();

}  // namespace

const BodyPart (&BodyPartTable)[kParts] = kPartRows.parts;
const BodyPart (&OutlinePartTable)[kParts] = kPartRows.outlineParts;
const MaskSize (&PartMaskSizes)[kParts] = kPartRows.partMasks;
const MaskSize (&OutlineMaskSizes)[kParts] = kPartRows.outlineMasks;

int content_store::BodyPartFailures() { return kPartRows.failures; }
