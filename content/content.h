// The constant tables the game is made of: scripture lines with readings, the
// play modes, the 60 body parts and the story texts. All text is CP932 in
// fixed, zero-filled fields. The tables are filled once by InitContentTables
// (idempotent) and are read-only after that.
#pragma once

#include <cstdint>

struct ScriptureLine {
  char text[100];
  char readings[100];
};
static_assert(sizeof(ScriptureLine) == 200);

constexpr int kBlocks = 5;
constexpr int kLinesPerBlock = 60;
extern const ScriptureLine (&ScriptureTable)[kBlocks][kLinesPerBlock];

struct ModeRow {
  char menuLabel[30];
  char shortLabel[30];
  std::int32_t timeLimit;
};
constexpr int kModes = 6;
constexpr int kMenuItems = 7;  // the six modes and "戻る"
extern const ModeRow (&ModeTable)[kModes];
// Menu label of item 0..6 (6 is "戻る"), CP932.
const char* MenuLabel(int item);

struct BodyPart {
  std::int32_t present;
  char bitmapName[30];
  char label[22];
  std::int32_t x;
  std::int32_t y;
};
static_assert(sizeof(BodyPart) == 64);
constexpr int kParts = 60;
extern const BodyPart (&BodyPartTable)[kParts];
extern const BodyPart (&OutlinePartTable)[kParts];

constexpr int kStoryEntries = 39;
constexpr int kStoryEntryBytes = 300;
extern const char (&StoryTable)[kStoryEntries][kStoryEntryBytes];

void InitContentTables();

// Reading entries of a readings field: cut at ",", empty pieces dropped, a
// single-space piece kept. At most kMaxReadings entries of at most
// kMaxReadingBytes bytes are returned, each zero-terminated. Returns the count.
constexpr int kMaxReadings = 20;
constexpr int kMaxReadingBytes = 9;
int SplitReadings(const char* readings, char out[kMaxReadings][kMaxReadingBytes + 1]);
