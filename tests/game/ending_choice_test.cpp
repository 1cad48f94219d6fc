// The choice of ending, for every combination of the six parts that choose
// one, with the other parts all written, all unwritten, or all but one
// either way; checked against the rules as the story tells them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "content/content.h"
#include "game/state.h"
#include "story/story.h"
#include "tests/game/round_play.h"

namespace {

constexpr int kChoosing[] = {kPartRightLittleFinger, kPartLeftLittleFinger, kPartMember,
                             kPartTesticles,         kPartRightEar,         kPartLeftEar};

// The rules, from the unwritten parts: the first that holds decides.
StoryEntry Expected(const std::set<int>& unwritten) {
  const std::set<int> fingers{kPartRightLittleFinger, kPartLeftLittleFinger};
  const bool onlyFingers =
      !unwritten.empty() &&
      std::all_of(unwritten.begin(), unwritten.end(), [&](int k) { return fingers.contains(k); });
  if (onlyFingers) return kStoryEndingLittleFingers;
  if (unwritten == std::set<int>{kPartMember}) return kStoryEndingMember;
  if (unwritten == std::set<int>{kPartTesticles}) return kStoryEndingTesticles;
  if (unwritten.size() == kParts - 1 && !unwritten.contains(kPartMember)) {
    return kStoryEndingOnlyMember;
  }
  if (unwritten == std::set<int>{kPartRightEar, kPartLeftEar}) return kStoryEndingEars;
  if (unwritten.empty()) return kStoryFinaleFirst;
  return kStoryNickname;
}

class EndingChoice : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
};

TEST_F(EndingChoice, EveryCombinationOfTheChoosingParts) {
  // How the 54 other parts stand: 0 all written, 1 all unwritten, 2 all
  // written but part 0, 3 all unwritten but part 0.
  int checked = 0;
  for (int others = 0; others < 4; ++others) {
    for (unsigned mask = 0; mask < 64; ++mask) {
      std::set<int> unwritten;
      std::int32_t status[kParts] = {};
      for (int k = 0; k < kParts; ++k) {
        const bool choosing =
            std::find(std::begin(kChoosing), std::end(kChoosing), k) != std::end(kChoosing);
        bool written = others == 0 || others == 2;
        if (k == 0 && others >= 2) written = !written;
        if (choosing) {
          const auto bit =
              std::find(std::begin(kChoosing), std::end(kChoosing), k) - std::begin(kChoosing);
          written = (mask >> bit & 1u) == 0;  // a set bit: that part unwritten
        }
        status[k] = written ? 1 : 0;
        if (!written) unwritten.insert(k);
      }
      SCOPED_TRACE("others " + std::to_string(others) + ", unwritten mask " + std::to_string(mask));
      gametest::AnswerEveryPart([&](int k) { return status[k] == 1; });
      const EndingRow& row = ChooseEnding(status);
      const StoryEntry expected = Expected(unwritten);
      EXPECT_EQ(row.entry, expected);
      // After the lament the nickname ending goes on to its list; every
      // other ending's text is the last (a written body never gets there).
      if (!unwritten.empty()) {
        EXPECT_EQ(NextStoryScene(Scene::kLamentEnd),
                  expected == kStoryNickname ? Scene::kNickname : Scene::kEndingShown);
      }
      // Every ending but the finale is drawn over the aftermath picture.
      EXPECT_EQ(OverAftermath(row.entry), expected != kStoryFinaleFirst);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 256);
}

// After the hours pass a fully written body leaves for the finale; any
// other goes on to the master's scream.
TEST_F(EndingChoice, TheFinaleFollowsOnlyAFullyWrittenBody) {
  for (const int written : {kParts, kParts - 1, 0}) {
    SCOPED_TRACE(written);
    gametest::AnswerEveryPart([&](int k) { return k < written; });
    EXPECT_EQ(NextStoryScene(Scene::kHoursLater),
              written == kParts ? Scene::kFinaleFirst : Scene::kScream);
  }
}

}  // namespace
