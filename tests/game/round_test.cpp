// Round rules over whole games: judging, command words, line order, clock.
#include <iterator>
#include <set>

#include "game_fixture.h"
#include "pictures/pictures.h"
#include "shell/shell.h"

namespace gametest {
namespace {

using Round = GameTest;

std::string Utf8Of(const char* cp932) { return plat::Cp932ToUtf8(cp932); }

TEST_F(Round, JudgingOfTypedTexts) {
  // Each case is typed as the first line of mode 0 ("摩か般若波羅", part 0).
  struct Case {
    const char* name;
    std::string typed;
    int status;
    const char* sound;
  };
  const std::string line = "摩か般若波羅";
  const Case cases[] = {
      {"the right line", line, 1, "Play 0 0"},
      {"a trailing space", line + " ", 0, "Play 1 0"},
      {"a trailing full-width space", line + "　", 0, "Play 1 0"},
      {"another kanji of the same reading", "魔か般若波羅", 0, "Play 1 0"},
      {"hiragana for the kanji", "まかはんにゃはら", 0, "Play 1 0"},
      {"the empty text", "", 0, "Play 1 0"},
      {"a command word in capitals", "ZATLEMP", 0, "Play 1 0"},
      {"a command word with a trailing space", "zatlemp ", 0, "Play 1 0"},
  };
  StartRoundInMode(0);
  ASSERT_EQ(CurrentLineUtf8(), line);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put the round back to its first turn for each case.
    ResetRound();
    PartStatus[0] = -1;
    rec.Mark();
    Type(c.typed);
    EXPECT_EQ(PartStatus[0], c.status);
    EXPECT_EQ(WrittenCount(), c.status);
    EXPECT_EQ(PartOnTurn(), 1);
    EXPECT_EQ(RoundState.lineIndex, 1);
    EXPECT_EQ(rec.Since(), (std::vector<std::string>{"Stop 0", "Stop 1", c.sound}));
    EXPECT_EQ(CurrentScene(), Scene::kRound);
    EXPECT_EQ(headless::BoxTextUtf8(AnswerBox), "") << "a fresh box for every line";
  }
}

TEST_F(Round, EveryModeTypesItsOwnBlockAgainstItsOwnClock) {
  for (int m = 0; m < kModes; ++m) {
    SCOPED_TRACE(m);
    NewGame();
    StartRoundInMode(m);
    const ModeRow& row = ModeTable[m];
    EXPECT_EQ(SecondsLeft(), row.timeLimit);
    EXPECT_EQ(RoundState.mixedFlag, row.block == kMixedBlocks);
    if (row.block != kMixedBlocks) {
      EXPECT_EQ(RoundState.block, row.block);
      EXPECT_EQ(RoundState.lineIndex, 0);
    }
    EXPECT_EQ(BackPixel(5, 385), plat::GetPixel(RoundBackgrounds[m].context, 5, 385));
  }
}

TEST_F(Round, HalfWidthForFullWidthIsWrong) {
  // The verse block is typed with full-width punctuation; the half-width
  // forms of the same marks are other bytes.
  StartRoundInMode(4);
  int target = -1;
  for (int i = 0; i < 60 && target < 0; ++i) {
    const std::string t = Utf8Of(ScriptureTable[4][i].text);
    if (t.find("、") != std::string::npos || t.find("「") != std::string::npos) target = i;
  }
  ASSERT_GE(target, 0) << "no line of the verse block has full-width punctuation";
  for (int i = 0; i < target; ++i) TypeWrong();
  std::string typed = CurrentLineUtf8();
  for (auto [full, half] : {std::pair{"、", "､"}, std::pair{"「", "｢"}, std::pair{"」", "｣"}}) {
    for (std::size_t at = 0; (at = typed.find(full)) != std::string::npos;)
      typed.replace(at, 3, half);
  }
  ASSERT_NE(typed, CurrentLineUtf8());
  Type(typed);
  EXPECT_EQ(PartStatus[target], 0);
  EXPECT_EQ(WrittenCount(), 0);
}

TEST_F(Round, CommandWords) {
  struct Case {
    const char* word;
    int writtenAfter;
    std::vector<int> unwritten;  // empty: see allWrittenButTyped
    bool keepsStatuses;
  };
  const Case cases[] = {
      {"zatlemp", 2, {}, true},      {"fundax", 58, {23, 32}, false},
      {"brevil", 59, {36}, false},   {"poxwerd", 59, {37}, false},
      {"glimra sevu", 1, {}, false}, {"tordekaph", 58, {58, 59}, false},
      {"wuslane", 60, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    NewGame();
    StartRoundInMode(0);
    TypeRight();
    TypeWrong();
    TypeRight();  // parts 0 and 2 written, 1 not
    rec.Mark();
    Type(c.word);
    EXPECT_TRUE(RoundState.quitFlag);
    EXPECT_EQ(WrittenCount(), c.writtenAfter);
    EXPECT_EQ(PartOnTurn(), 4);
    EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
    EXPECT_EQ(AnswerBox, nullptr);
    EXPECT_FALSE(headless::TimerActive(kClockTimerId));
    for (const std::string& l : rec.Since()) EXPECT_NE(l.rfind("Play", 0), 0u) << l;
    if (c.keepsStatuses) {
      const int expected[6] = {1, 0, 1, 0, 0, 0};
      for (int k = 0; k < 6; ++k) EXPECT_EQ(PartStatus[k], expected[k]) << k;
      for (int k = 6; k < 60; ++k) EXPECT_EQ(PartStatus[k], 0) << k;
    } else if (std::string(c.word) == "glimra sevu") {
      for (int k = 0; k < 60; ++k) EXPECT_EQ(PartStatus[k], k == 36 ? 1 : 0) << k;
    } else {
      std::set<int> bare(c.unwritten.begin(), c.unwritten.end());
      for (int k = 0; k < 60; ++k) EXPECT_EQ(PartStatus[k], bare.contains(k) ? 0 : 1) << k;
    }
  }
  // The round knows exactly these words: one added to the endings fails
  // here until its effect is written down above.
  std::set<std::string> known{kQuitWord};
  for (const EndingRow& row : EndingTable) {
    if (row.commandWord) known.insert(row.commandWord);
  }
  std::set<std::string> listed;
  for (const Case& c : cases) listed.insert(c.word);
  EXPECT_EQ(known, listed);
}

TEST_F(Round, SixtyTurnsInOrderEndTheRound) {
  StartRoundInMode(0);
  EXPECT_EQ(CurrentLineUtf8(), "摩か般若波羅");
  TypeRight();
  EXPECT_EQ(CurrentLineUtf8(), "蜜多心経");
  EXPECT_EQ(Utf8Of(BodyPartTable[PartOnTurn()].label), "右目");
  for (int turn = 1; turn < 59; ++turn) TypeWrong();
  EXPECT_EQ(RoundState.lineIndex, 59);
  EXPECT_EQ(CurrentLineUtf8(), "般若心経");
  const int presentsBefore = headless::PresentCount();
  rec.Mark();
  TypeRight();  // the 60th turn, onto part 59 (左耳)
  EXPECT_EQ(PartStatus[59], 1);
  EXPECT_EQ(PartOnTurn(), 60);
  EXPECT_EQ(WrittenCount(), 2);
  EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
  EXPECT_EQ(AnswerBox, nullptr);
  EXPECT_EQ(headless::LiveBoxCount(), 0);
  auto since = rec.Since();
  ASSERT_GE(since.size(), 5u);
  EXPECT_EQ(since[2], "Play 0 0");
  EXPECT_EQ(since[3], "StopStream");
  EXPECT_EQ(since[4], "CloseStream");
  headless::Screen();
  EXPECT_GT(headless::PresentCount(), presentsBefore) << "the end of the round is shown";
  EXPECT_EQ(ScreenPixel(5, 5), plat::Rgb(0, 0, 0)) << "on the black of the first story scene";
}

TEST_F(Round, HoldingEnterJudgesOneLinePerRepeat) {
  StartRoundInMode(0);
  Enter(5);  // auto-repeat in the AnswerBox: five empty, wrong lines
  EXPECT_EQ(PartOnTurn(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(PartStatus[k], 0);
}

// The clock box as text: the number of ink pixels differs with the digits,
// so the tests compare against a reference rendering.
std::vector<plat::Color> ClockBox() {
  std::vector<plat::Color> px;
  for (int y = 10; y < 40; ++y)
    for (int x = 50; x < 100; ++x) px.push_back(plat::GetPixel(headless::Screen(), x, y));
  return px;
}

std::vector<plat::Color> RenderedClock(const char* text) {
  plat::Surface* s = plat::CreateSurface(480, 400);
  plat::SelectFont(s, BaseFont);
  plat::PatBlt(s, 50, 10, 50, 30, plat::kWhiteness);
  plat::TextOut(s, 57, 17, text);
  std::vector<plat::Color> px;
  for (int y = 10; y < 40; ++y)
    for (int x = 50; x < 100; ++x) px.push_back(plat::GetPixel(s, x, y));
  plat::DestroySurface(s);
  return px;
}

TEST_F(Round, ClockSequence) {
  // The two clocks the modes have; the limits come from the mode table.
  struct Case {
    int mode;
    const char* start;
  };
  for (const Case c : {Case{0, "5:00"}, Case{1, "6:20"}}) {
    const int limit = ModeTable[c.mode].timeLimit;
    SCOPED_TRACE(limit);
    NewGame();
    StartRoundInMode(c.mode);
    EXPECT_EQ(ClockBox(), RenderedClock(c.start));
    headless::AdvanceTime(1000);  // tick 1: the limit again
    EXPECT_EQ(ClockBox(), RenderedClock(c.start));
    EXPECT_EQ(SecondsLeft(), limit - 1);
    headless::AdvanceTime(1000);  // tick 2
    char second[32];
    std::snprintf(second, sizeof second, "%d:%02d", (limit - 1) / 60, (limit - 1) % 60);
    EXPECT_EQ(ClockBox(), RenderedClock(second));
    headless::AdvanceTime(1000 * static_cast<std::int64_t>(limit - 2));  // tick T
    EXPECT_EQ(ClockBox(), RenderedClock("0:01"));
    headless::AdvanceTime(1000);  // tick T + 1
    EXPECT_EQ(ClockBox(), RenderedClock("0:00"));
    EXPECT_EQ(CurrentScene(), Scene::kRound);
    EXPECT_EQ(SecondsLeft(), -1);
    headless::AdvanceTime(1000);  // tick T + 2 ends the round
    EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
    EXPECT_FALSE(headless::TimerActive(kClockTimerId));
    for (const int status : PartStatus) EXPECT_EQ(status, 0);
  }
}

TEST_F(Round, ClockFormatting) {
  struct Case {
    int seconds;
    const char* shown;
  };
  StartRoundInMode(0);
  const int limit = ModeTable[0].timeLimit;
  // Each tick draws the seconds left before it: tick n shows limit - n + 1.
  int ticks = 0;
  for (const Case c : {Case{70, "1:10"}, Case{65, "1:05"}, Case{9, "0:09"}, Case{0, "0:00"}}) {
    const int target = limit - c.seconds + 1;
    headless::AdvanceTime(1000 * static_cast<std::int64_t>(target - ticks));
    ticks = target;
    EXPECT_EQ(ClockBox(), RenderedClock(c.shown)) << c.seconds;
  }
}

TEST_F(Round, MixedModeDrawsSixtyDifferentLines) {
  StartRoundInMode(5);
  std::size_t lines = 0;  // every line of the blocks the mode table puts in the draw
  for (int b = 0; b < kBlocks; ++b) lines += BlockInMixedMode(b) ? kLinesPerBlock : 0;
  EXPECT_EQ(MixedPool.size(), lines - 1);
  std::set<int> seen;
  std::set<int> blocks;
  for (int turn = 0; turn < 60; ++turn) {
    EXPECT_TRUE(BlockInMixedMode(RoundState.block)) << RoundState.block;
    seen.insert(RoundState.block * 60 + RoundState.lineIndex);
    blocks.insert(RoundState.block);
    if (turn == 59) {
      EXPECT_EQ(MixedPool.size(), lines - 60);
    }
    // Every line is judged against its own block.
    TypeRight();
  }
  EXPECT_EQ(seen.size(), 60u);
  EXPECT_GE(blocks.size(), 3u);
  EXPECT_EQ(WrittenCount(), 60);
  EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
}

}  // namespace
}  // namespace gametest
