// The round's rules without a window: Judge by every character of a line,
// and what one answer does to the round's state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/content.h"
#include "game/state.h"
#include "platform/cp932.h"
#include "round/round.h"

namespace {

class RoundRules : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  static const char* Line(int block, int line) { return ScriptureTable[block][line].text; }
};

// The CP932 characters of a text, each as its bytes.
std::vector<std::string> Characters(const std::string& cp932) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t n =
        plat::IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    out.push_back(cp932.substr(i, n));
    i += n;
  }
  return out;
}

// Every line of every block, judged against itself, against each character
// changed in turn (to another character of the same byte length), against
// itself cut short before each character, and against itself one character
// longer.
TEST_F(RoundRules, JudgeComparesEveryCharacter) {
  const std::string other = plat::Utf8ToCp932("ヰ");
  ASSERT_EQ(other.size(), 2u);
  int judged = 0;
  for (int b = 0; b < kBlocks; ++b) {
    for (int l = 0; l < kLinesPerBlock; ++l) {
      const std::string line = Line(b, l);
      ASSERT_FALSE(line.empty()) << b << "/" << l;
      SCOPED_TRACE(plat::Cp932ToUtf8(line));
      EXPECT_TRUE(Judge(line.c_str(), Line(b, l)));
      const std::vector<std::string> chars = Characters(line);
      std::string before;
      for (std::size_t i = 0; i < chars.size(); ++i) {
        std::string after;
        for (std::size_t j = i + 1; j < chars.size(); ++j) after += chars[j];
        const std::string swap = chars[i] == other      ? plat::Utf8ToCp932("ヱ")
                                 : chars[i].size() == 1 ? std::string("?")
                                                        : other;
        std::string changed = before;
        changed += swap;
        changed += after;
        EXPECT_FALSE(Judge(changed.c_str(), Line(b, l))) << "character " << i;
        EXPECT_FALSE(Judge(before.c_str(), Line(b, l))) << "cut before character " << i;
        before += chars[i];
        ++judged;
      }
      EXPECT_FALSE(Judge((line + other).c_str(), Line(b, l))) << "one character longer";
      EXPECT_FALSE(Judge((line + " ").c_str(), Line(b, l))) << "a space longer";
    }
  }
  EXPECT_GT(judged, kBlocks * kLinesPerBlock);
  EXPECT_FALSE(Judge(nullptr, Line(0, 0)));
  EXPECT_FALSE(Judge("", nullptr));
}

// One answer's change to the round: the part's status, the written count,
// the next part and line, and whether the round is over.
TEST_F(RoundRules, AnAnswerMovesTheRoundOn) {
  struct Case {
    const char* name;
    int partBefore;  // the turn the answer is given in
    bool right;      // the line typed as it stands, or a wrong text
    Answer answer;
    int written;  // the written count after (one part written before)
    bool roundOver;
  };
  const Case cases[] = {
      {"right in the first turn", 0, true, Answer::kRight, 2, false},
      {"wrong in the first turn", 0, false, Answer::kWrong, 1, false},
      {"right in the last turn", kParts - 1, true, Answer::kRight, 2, true},
      {"wrong in the last turn", kParts - 1, false, Answer::kWrong, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    PrepareRound(1);
    const int block = ModeTable[1].block;
    ASSERT_EQ(RoundState.block, block);
    EXPECT_EQ(SecondsLeft(), ModeTable[1].timeLimit);
    RoundState.partIndex = c.partBefore;
    RoundState.lineIndex = c.partBefore;
    PartStatus[kParts / 2] = 1;  // a part written earlier stays written
    RoundState.writtenCount = 1;
    PartStatus[c.partBefore] = c.right ? 0 : 1;  // the answer sets it, whatever it was
    const std::string typed = c.right ? Line(block, c.partBefore) : "wrong";
    const AnswerResult r = ApplyAnswer(typed.c_str());
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(r.roundOver, c.roundOver);
    EXPECT_EQ(PartStatus[c.partBefore], c.right ? 1 : 0);
    EXPECT_EQ(PartStatus[kParts / 2], 1);
    EXPECT_EQ(WrittenCount(), c.written);
    EXPECT_EQ(PartOnTurn(), c.partBefore + 1);
    EXPECT_FALSE(RoundState.quitFlag);
    // The next line follows in order; after the last turn none is taken.
    EXPECT_EQ(RoundState.lineIndex, c.roundOver ? c.partBefore : c.partBefore + 1);
    EXPECT_EQ(RoundState.block, block);
  }
}

// A command word ends the round in any turn: the quit word keeps the
// statuses, an ending's word sets those that lead to its ending.
TEST_F(RoundRules, CommandWordsEndTheRoundWithTheirEnding) {
  PrepareRound(0);
  ASSERT_EQ(ApplyAnswer(CurrentLineText()).answer, Answer::kRight);  // part 0 written
  AnswerResult r = ApplyAnswer(kQuitWord);
  EXPECT_EQ(r.answer, Answer::kCommandWord);
  EXPECT_TRUE(r.roundOver);
  EXPECT_TRUE(RoundState.quitFlag);
  EXPECT_EQ(WrittenCount(), 1);
  EXPECT_EQ(PartStatus[0], 1);
  for (const EndingRow& row : EndingTable) {
    if (row.commandWord == nullptr) continue;
    SCOPED_TRACE(row.commandWord);
    ResetProgramState();
    PrepareRound(0);
    r = ApplyAnswer(row.commandWord);
    EXPECT_EQ(r.answer, Answer::kCommandWord);
    EXPECT_TRUE(r.roundOver);
    EXPECT_EQ(&ChooseEnding(PartStatus), &row);
    int written = 0;
    for (int s : PartStatus) written += s;
    EXPECT_EQ(WrittenCount(), written);
  }
}

// The mixed mode takes each next line out of its pool: sixty different
// lines from the blocks the mode table puts in the draw.
TEST_F(RoundRules, TheMixedModeDrawsEachLineOnce) {
  int mixed = -1;
  for (int m = 0; m < kModes; ++m) {
    if (ModeTable[m].block == kMixedBlocks) mixed = m;
  }
  ASSERT_GE(mixed, 0);
  PrepareRound(mixed);
  EXPECT_TRUE(RoundState.mixedFlag);
  const int pool = PickMixedLine(true);
  std::vector<int> seen{RoundState.block * kLinesPerBlock + RoundState.lineIndex};
  bool over = false;
  for (int turn = 0; !over; ++turn) {
    ASSERT_LT(turn, kParts);
    over = ApplyAnswer("wrong").roundOver;
    if (!over) seen.push_back(RoundState.block * kLinesPerBlock + RoundState.lineIndex);
  }
  EXPECT_EQ(static_cast<int>(MixedPool.size()), pool - (kParts - 1));
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kParts));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(BlockInMixedMode(seen[i] / kLinesPerBlock)) << seen[i];
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
  }
}

}  // namespace
