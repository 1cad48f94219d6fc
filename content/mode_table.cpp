// The six play modes and the mode menu's labels.
#include <iterator>
#include <string_view>

#include "content/content.h"
#include "content/content_store.h"

namespace {

struct ModeSource {
  std::string_view menuLabel;
  std::string_view shortLabel;
  std::int32_t timeLimit;  // seconds
  std::int32_t block;
  const char* background;
  bool inMixedMode;
};

// In mode number order: ranking.dat stores the index, so rows are only ever
// added at the end. The last column says whether the mixed mode also draws
// from the row's block; a new block joins it only when its row says so.
// clang-format off
constexpr ModeSource kModesSource[] = {
    {"般若心経",                   "般若心経",   300, 0,            "HAIKEI2", true},
    {"観音経＜前＞",               "観音＜前＞", 380, 1,            "HAIKEI3", true},
    {"観音経＜後＞",               "観音＜後＞", 380, 2,            "HAIKEI4", true},
    {"仏説観無量寿経第九真身観文", "第九真身",   300, 3,            "HAIKEI5", true},
    {"コーラン",                   "コーラン",   300, 4,            "HAIKEI6", true},
    {"ごちゃまぜモード",           "ごちゃまぜ", 300, kMixedBlocks, "HAIKEI7", false},
};
// clang-format on
static_assert(std::size(kModesSource) == kModes, "kModes counts the rows above");

struct ModeTexts {
  ModeRow rows[kModes];
  char back[30];  // the seventh menu item, same width as a mode label
  int failures;
};

ModeTexts BuildModeTexts() {
  ModeTexts t{};
  for (int m = 0; m < kModes; ++m) {
    ModeRow& row = t.rows[m];
    content_store::Store(kModesSource[m].menuLabel, row.menuLabel, sizeof row.menuLabel,
                         t.failures);
    content_store::Store(kModesSource[m].shortLabel, row.shortLabel, sizeof row.shortLabel,
                         t.failures);
    row.timeLimit = kModesSource[m].timeLimit;
    row.block = kModesSource[m].block;
    row.background = kModesSource[m].background;
    row.inMixedMode = kModesSource[m].inMixedMode;
  }
  content_store::Store("戻る", t.back, sizeof t.back, t.failures);
  return t;
}

const ModeTexts kModeTexts = BuildModeTexts();

}  // namespace

const ModeRow (&ModeTable)[kModes] = kModeTexts.rows;

const char* MenuLabel(int item) {
  if (item >= 0 && item < kModes) return ModeTable[item].menuLabel;
  if (item == kModes) return kModeTexts.back;
  return "";
}

bool BlockInMixedMode(int block) {
  for (const ModeRow& row : ModeTable) {
    if (row.block == block && row.inMixedMode) return true;
  }
  return false;
}

int content_store::ModeFailures() { return kModeTexts.failures; }
