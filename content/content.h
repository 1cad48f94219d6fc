// The constant tables the game is made of: scripture lines with readings, the
// play modes, the 60 body parts and the story texts. All text is CP932 in
// fixed, zero-filled fields. Each table is a constant object built when the
// program starts (its texts converted from UTF-8), before main runs.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

struct ScriptureLine {
  char text[100];
  char readings[100];
};
static_assert(sizeof(ScriptureLine) == 200);

constexpr int kBlocks = 5;
constexpr int kLinesPerBlock = 60;
extern const ScriptureLine (&ScriptureTable)[kBlocks][kLinesPerBlock];

// A play mode: everything that differs from one mode to another. The row's
// index is the mode number, which the round keeps and ranking.dat stores.
struct ModeRow {
  char menuLabel[30];
  char shortLabel[30];
  std::int32_t timeLimit;  // seconds
  std::int32_t block;      // the block typed in order, or kMixedBlocks
  const char* background;  // the round's background picture, by resource name
  bool inMixedMode;        // the mixed mode also draws from this row's block
};
constexpr std::int32_t kMixedBlocks = -1;  // 60 lines drawn from all blocks
constexpr int kModes = 6;
constexpr int kMenuItems = kModes + 1;  // the modes and "戻る"
extern const ModeRow (&ModeTable)[kModes];
// True when a row of the ModeTable puts this block into the mixed mode's draw.
bool BlockInMixedMode(int block);
// Menu label of item 0..kModes (kModes is "戻る"), CP932; "" for any other.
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
// The parts the endings and the command words name by number.
constexpr int kPartRightLittleFinger = 23;
constexpr int kPartLeftLittleFinger = 32;
constexpr int kPartMember = 36;
constexpr int kPartTesticles = 37;
constexpr int kPartRightEar = 58;  // the last two parts of every round
constexpr int kPartLeftEar = 59;
extern const BodyPart (&BodyPartTable)[kParts];
extern const BodyPart (&OutlinePartTable)[kParts];
// Size in pixels of each part's mask bitmap (PartMaskSizes) and of its "L_"
// outline mask (OutlineMaskSizes), by part number; every mask lies inside the
// 200 x 261 figure at the record's x and y.
struct MaskSize {
  std::int32_t w;
  std::int32_t h;
};
extern const MaskSize (&PartMaskSizes)[kParts];
extern const MaskSize (&OutlineMaskSizes)[kParts];
constexpr int kFigureWidth = 200;
constexpr int kFigureHeight = 261;

constexpr int kStoryEntries = 39;
// The entries the story scenes name; from kStoryFinaleFirst on, one entry for
// each state of the finale, in order.
enum StoryEntry : int {
  kStoryIntroFirst = 0,
  kStoryIntroSecond = 1,
  kStoryTimeToGo = 2,    // the acolyte calls the master away
  kStoryWarning = 3,     // the master's warning
  kStoryHoursLater = 4,  // "数時間後…"
  kStoryScream = 5,
  kStoryPity = 6,
  kStoryLament = 7,   // drawn over the aftermath picture, as are 10 and 13 to 17
  kStoryListGap = 8,  // empty: the missing-parts list is drawn into its lines
  kStoryLamentClosing = 9,
  kStoryNickname = 10,     // the opening of the nickname ending
  kStoryNicknameGap = 11,  // empty: the nickname is drawn into its lines
  kStoryNicknameClosing = 12,
  kStoryEndingLittleFingers = 13,
  kStoryEndingMember = 14,
  kStoryEndingTesticles = 15,
  kStoryEndingOnlyMember = 16,  // only the member written
  kStoryEndingEars = 17,
  kStoryFinaleFirst = 18,
};
constexpr int kStoryEntryBytes = 300;
extern const char (&StoryTable)[kStoryEntries][kStoryEntryBytes];

// The endings, in the order they are tried once the lament is over; the first
// whose parts match the unwritten parts decides. Each names its text and, where
// one exists, the command word that ends a round with statuses leading to it.
enum class EndingRule {
  kUnwrittenExactly,  // exactly the listed parts unwritten (none listed: all written)
  kUnwrittenSomeOf,   // one or more of the listed parts unwritten, and no other
  kWrittenExactly,    // exactly the listed parts written
  kOtherwise,         // whatever the parts
};
constexpr int kNoPart = -1;
struct EndingRow {
  EndingRule rule;
  std::array<int, 2> parts;  // kNoPart where unused
  const char* commandWord;   // ASCII; null where no word leads here
  StoryEntry entry;          // the ending's text
  bool overAftermath;        // its text is drawn over the aftermath picture
  bool nicknameFollows;      // the framed list of unwritten parts and entry 12 follow it
};
constexpr int kEndings = 7;
extern const EndingRow EndingTable[kEndings];
// True when every listed part has the status and every other part has not
// (statuses by part: 1 written, 0 not).
bool StatusesExactly(const std::int32_t (&statuses)[kParts], int status,
                     std::initializer_list<int> parts);
// True when the statuses match the row's rule. A kUnwrittenSomeOf row lists
// two parts; a kWrittenExactly row one.
bool EndingMatches(const EndingRow& row, const std::int32_t (&statuses)[kParts]);
// The first row of EndingTable that the statuses match.
const EndingRow& ChooseEnding(const std::int32_t (&status)[kParts]);
// True when a story entry is drawn over the aftermath picture: the lament
// and the endings' texts that say so.
bool OverAftermath(int entry);

// Number of table texts that could not be stored as CP932 (a character
// without a CP932 form, or too long for its field); such a field is left
// empty. Zero in a sound build: the tests hold it there.
int ContentConversionFailures();

// Reading entries of a readings field: cut at ",", empty pieces dropped, a
// single-space piece kept. At most kMaxReadings entries of at most
// kMaxReadingBytes bytes are returned, each zero-terminated; a longer piece is
// cut after its last whole character that fits, entries past the 20th are
// ignored, and out[count..] are left empty. Returns the count (0 for null).
constexpr int kMaxReadings = 20;
constexpr int kMaxReadingBytes = 9;
int SplitReadings(const char* readings, char out[kMaxReadings][kMaxReadingBytes + 1]);

// The phrases of verse line 0..59 (block 4), UTF-8: "text/reading" pieces
// joined by "|", "/reading" left out where the phrase has no kanji; "" for
// any other line.
std::string_view VersePhrases(int line);
