// What the master's list of the forgotten parts says: the labels of exactly
// the unwritten parts, in writing order, and the nickname's frame.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/content.h"
#include "game/state.h"
#include "platform/cp932.h"
#include "story/story.h"
#include "tests/game/round_play.h"

namespace {

TEST(MissingPartsText, TheLabelsOfTheUnwrittenPartsInOrder) {
  std::string all;
  for (int k = 0; k < kParts; ++k) {
    all += std::string(k ? ", " : "") + plat::Cp932ToUtf8(BodyPartTable[k].label);
  }
  struct Case {
    const char* name;
    std::set<int> unwritten;
    std::string list;  // UTF-8, unframed
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"the last but one", {58}, "右耳"},
      {"the first, one between, the last", {0, 36, 59}, "額, ちんこ, 左耳"},
      {"two side by side", {23, 24}, "右手小指, 左上腕"},
      {"all",
       [] {
         std::set<int> s;
         for (int k = 0; k < kParts; ++k) s.insert(k);
         return s;
       }(),
       all},
  };
  ASSERT_EQ(all.substr(0, 19), "額, 右目, 左目");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    gametest::AnswerEveryPart([&](int k) { return !c.unwritten.contains(k); });
    EXPECT_EQ(plat::Cp932ToUtf8(MissingPartsText(false)), c.list);
    EXPECT_EQ(plat::Cp932ToUtf8(MissingPartsText(true)), "「" + c.list + "なしソレンジ」");
    EXPECT_LE(MissingPartsText(true).size(), 999u);
  }
}

}  // namespace
