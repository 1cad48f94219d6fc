// The endings: which unwritten parts choose each, the word that leads to it,
// its text and where that text is drawn.
#include <algorithm>
#include <initializer_list>

#include "content/content.h"

const EndingRow EndingTable[kEndings] = {
    {EndingRule::kUnwrittenSomeOf,
     {kPartRightLittleFinger, kPartLeftLittleFinger},
     "fundax",
     kStoryEndingLittleFingers,
     true,
     false},
    {EndingRule::kUnwrittenExactly,
     {kPartMember, kNoPart},
     "brevil",
     kStoryEndingMember,
     true,
     false},
    {EndingRule::kUnwrittenExactly,
     {kPartTesticles, kNoPart},
     "poxwerd",
     kStoryEndingTesticles,
     true,
     false},
    {EndingRule::kWrittenExactly,
     {kPartMember, kNoPart},
     "glimra sevu",
     kStoryEndingOnlyMember,
     true,
     false},
    {EndingRule::kUnwrittenExactly,
     {kPartRightEar, kPartLeftEar},
     "tordekaph",
     kStoryEndingEars,
     true,
     false},
    // Never chosen after the lament: a fully written body leaves the story
    // for the finale before it.
    {EndingRule::kUnwrittenExactly, {kNoPart, kNoPart}, "wuslane", kStoryFinaleFirst, false, false},
    {EndingRule::kOtherwise, {kNoPart, kNoPart}, nullptr, kStoryNickname, true, true},
};

bool StatusesExactly(const std::int32_t (&statuses)[kParts], int status,
                     std::initializer_list<int> parts) {
  for (int k = 0; k < kParts; ++k) {
    const bool listed = std::find(parts.begin(), parts.end(), k) != parts.end();
    if (listed ? statuses[k] != status : statuses[k] == status) return false;
  }
  return true;
}

bool EndingMatches(const EndingRow& row, const std::int32_t (&statuses)[kParts]) {
  const int a = row.parts[0], b = row.parts[1];
  switch (row.rule) {
    case EndingRule::kUnwrittenExactly:
      if (a == kNoPart) return StatusesExactly(statuses, 0, {});
      return b == kNoPart ? StatusesExactly(statuses, 0, {a})
                          : StatusesExactly(statuses, 0, {a, b});
    case EndingRule::kUnwrittenSomeOf:
      return StatusesExactly(statuses, 0, {a, b}) || StatusesExactly(statuses, 0, {a}) ||
             StatusesExactly(statuses, 0, {b});
    case EndingRule::kWrittenExactly:
      return StatusesExactly(statuses, 1, {a});
    case EndingRule::kOtherwise:
      break;
  }
  return true;
}

const EndingRow& ChooseEnding(const std::int32_t (&status)[kParts]) {
  for (const EndingRow& row : EndingTable) {
    if (EndingMatches(row, status)) return row;
  }
  return EndingTable[kEndings - 1];
}

bool OverAftermath(int entry) {
  if (entry == kStoryLament) return true;
  return std::any_of(std::begin(EndingTable), std::end(EndingTable), [entry](const EndingRow& row) {
    return row.entry == entry && row.overAftermath;
  });
}
