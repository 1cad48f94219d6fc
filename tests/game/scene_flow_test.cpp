// The scene controller over whole games: menus, introductions, the round's
// start and the stream rule (at most one background track open at a time).
#include <algorithm>

#include "game_fixture.h"
#include "menus/menus.h"
#include "pictures/pictures.h"
#include "shell/shell.h"

namespace gametest {
namespace {

bool Has(const std::vector<std::string>& lines, const std::string& s) {
  return std::find(lines.begin(), lines.end(), s) != lines.end();
}

// Replays the log against the stream rule: open only when none is open.
void ExpectOneStreamAtATime(const std::vector<std::string>& lines) {
  int open = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.rfind("REFUSED", 0), std::string::npos) << l;
    if (l.rfind("OpenStream ", 0) == 0) {
      EXPECT_EQ(open, 0) << "a second stream opened: " << l;
      open = 1;
    } else if (l == "CloseStream") {
      open = 0;
    }
  }
}

using SceneFlow = GameTest;

TEST_F(SceneFlow, TitleMusicStartsOnceByTheTimer) {
  EXPECT_EQ(CurrentScene(), Scene::kTitle);
  EXPECT_TRUE(headless::TimerActive(kTitleMusicTimerId));
  headless::AdvanceTime(150);
  EXPECT_FALSE(headless::TimerActive(kTitleMusicTimerId));
  auto lines = rec.Lines();
  EXPECT_TRUE(Has(lines, "OpenStream gion5.wav 1000"));
  EXPECT_TRUE(Has(lines, "PlayStream 1"));
}

TEST_F(SceneFlow, EnterBeforeTheTimerLeavesTheTitleWithoutMusic) {
  Enter();  // within 100 ms: to the mode menu
  headless::AdvanceTime(500);
  EXPECT_EQ(CurrentScene(), Scene::kModeMenu);
  EXPECT_FALSE(Has(rec.Lines(), "OpenStream gion5.wav 1000"));
}

TEST_F(SceneFlow, BindCallsInOrder) {
  auto lines = rec.Lines();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Init 44100 16 2 6");
  EXPECT_EQ(lines[1], "SetGlobalFocus 1");
  EXPECT_EQ(lines[2], "LoadWave 0 CHIMES2.WAV");
  EXPECT_EQ(lines[7], "LoadWave 5 dram.WAV");
  EXPECT_EQ(lines[8], "GetDSoundVol");
}

TEST_F(SceneFlow, MenusWrapBothWays) {
  struct Case {
    Scene state;
    int presses;
    unsigned key;
    int expected;
  };
  // Title: two items; mode menu: the modes and 戻る.
  Up();
  EXPECT_EQ(MenuCursor, 1);
  Up();
  EXPECT_EQ(MenuCursor, 0);
  Down();
  EXPECT_EQ(MenuCursor, 1);
  Down();
  EXPECT_EQ(MenuCursor, 0);
  Enter();
  ASSERT_EQ(CurrentScene(), Scene::kModeMenu);
  const int back = kMenuItems - 1;
  const Case cases[] = {{Scene::kModeMenu, 1, plat::kVkUp, back},
                        {Scene::kModeMenu, 1, plat::kVkDown, 0},
                        {Scene::kModeMenu, back, plat::kVkDown, back},
                        {Scene::kModeMenu, 1, plat::kVkDown, 0},
                        {Scene::kModeMenu, kMenuItems + 1, plat::kVkUp, back}};
  for (const Case& c : cases) {
    headless::PressKey(c.key, c.presses);
    EXPECT_EQ(MenuCursor, c.expected) << "after " << c.presses << " x key " << c.key;
    EXPECT_EQ(LastCursorItem, c.expected);
  }
}

TEST_F(SceneFlow, BackItemReturnsToTitleWithoutStoppingTheMusic) {
  headless::AdvanceTime(150);
  Enter();
  Up();  // 戻る
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kTitle);
  EXPECT_EQ(MenuCursor, 0);
  EXPECT_TRUE(rec.Since().empty()) << rec.Since().front();
}

TEST_F(SceneFlow, ModeChoiceAndIntroductions) {
  headless::AdvanceTime(150);
  Enter();
  Down(1);
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kIntroFirst);
  EXPECT_EQ(RoundState.block, 1);
  EXPECT_EQ(SecondsLeft(), ModeTable[1].timeLimit);
  EXPECT_FALSE(RoundState.mixedFlag);
  EXPECT_EQ(rec.Since(), (std::vector<std::string>{"StopStream", "CloseStream", "Play 3 0"}));
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kIntroSecond);
  EXPECT_EQ(rec.Since(), (std::vector<std::string>{"Stop 3", "Play 3 0"}));
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kRound);
  EXPECT_EQ(rec.Since(), (std::vector<std::string>{"OpenStream hannya3.wav 1000", "PlayStream 1"}));
  EXPECT_NE(AnswerBox, nullptr);
  EXPECT_EQ(headless::FocusedBox(), AnswerBox);
  EXPECT_TRUE(headless::TimerActive(kClockTimerId));
  // Enter on the main window during a round changes nothing.
  plat::SendMessage(window, plat::kWmKeyDown, plat::kVkReturn, 0);
  EXPECT_EQ(CurrentScene(), Scene::kRound);
  ExpectOneStreamAtATime(rec.Lines());
}

TEST_F(SceneFlow, RankingFromTheTitleAndBackRestartsTheTitleMusic) {
  headless::AdvanceTime(150);
  Down();
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kRanking);
  EXPECT_EQ(rec.Since(), (std::vector<std::string>{"StopStream", "CloseStream",
                                                   "OpenStream hours4.wav 1000", "PlayStream 1"}));
  EXPECT_EQ(NameBox, nullptr);
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kTitle);
  EXPECT_EQ(MenuCursor, 0);
  EXPECT_EQ(rec.Since(), (std::vector<std::string>{"StopStream", "CloseStream",
                                                   "OpenStream gion5.wav 1000", "PlayStream 1"}));
  EXPECT_FALSE(std::filesystem::exists("ranking.dat"));
  ExpectOneStreamAtATime(rec.Lines());
}

TEST_F(SceneFlow, MixedModeKeepsItsBackground) {
  StartRoundInMode(5);
  EXPECT_TRUE(RoundState.mixedFlag);
  EXPECT_EQ(MenuCursor, 5);
  // Whatever block the line comes from, the background is item 5's.
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_EQ(BackPixel(5, 385), plat::GetPixel(RoundBackgrounds[5].context, 5, 385));
    EXPECT_EQ(BackPixel(470, 300), plat::GetPixel(RoundBackgrounds[5].context, 470, 300));
    TypeWrong();
  }
}

TEST_F(SceneFlow, FocusReturnsToTheAnswerBoxOnActivation) {
  StartRoundInMode(0);
  plat::SetFocusMain(window);  // SetFocusMain sends WM_SETFOCUS: state 30 passes it on
  EXPECT_EQ(headless::FocusedBox(), AnswerBox);
  headless::ActivateWindow();
  EXPECT_EQ(headless::FocusedBox(), AnswerBox);
}

// The title screen after a game puts the round's counters and flags back, so
// that the next game is a whole round of its own mode: after a command word
// it must not end at its first line, after the mixed mode it types its block
// in order, and it is recorded.
TEST_F(SceneFlow, TheGameAfterACommandWordIsAWholeRound) {
  struct Case {
    int firstMode;
    const char* word;
  };
  for (const Case c : {Case{0, "zatlemp"}, Case{5, "fundax"}}) {
    SCOPED_TRACE(c.word);
    NewGame();
    StartRoundInMode(c.firstMode);
    Type(c.word);
    while (CurrentScene() != Scene::kRanking) Enter();
    ASSERT_EQ(NameBox, nullptr);
    Enter();
    ASSERT_EQ(CurrentScene(), Scene::kTitle);
    StartRoundInMode(0);
    ASSERT_EQ(CurrentScene(), Scene::kRound);
    for (int k = 0; k < 60; ++k) {
      ASSERT_EQ(CurrentScene(), Scene::kRound) << "ended before line " << k;
      EXPECT_EQ(RoundState.block, 0);
      EXPECT_EQ(RoundState.lineIndex, k);
      EXPECT_EQ(PartOnTurn(), k);
      TypeRight();
    }
    EXPECT_EQ(WrittenCount(), 60);
    while (CurrentScene() != Scene::kRanking) Enter();
    EXPECT_NE(NameBox, nullptr);
    EXPECT_EQ(RankingPlace, 1);
  }
}

// After ResetProgramState a run in the same process starts as the first
// did: the same screens and the same kit calls, even after a game that was
// left on the ranking screen with its counts still set.
TEST_F(SceneFlow, ARunAfterAPlayedGameStartsAsTheFirst) {
  auto firstScreens = [&] {
    std::vector<std::vector<plat::Color>> screens;
    auto take = [&] {
      const plat::Surface* s = headless::Screen();
      screens.emplace_back(plat::SurfacePixels(s),
                           plat::SurfacePixels(s) + plat::SurfaceWidth(s) * plat::SurfaceHeight(s));
    };
    headless::AdvanceTime(150);
    take();
    Down();
    take();
    Down();
    Enter();
    Up();
    take();
    Down();  // from 戻る to the first mode, into its round
    Enter();
    Enter();
    Enter();
    take();
    TypeWrong();
    take();
    return screens;
  };
  const auto first = firstScreens();
  const auto firstCalls = rec.Lines();

  Type("wuslane");  // the game ends with every part written
  while (CurrentScene() != Scene::kRanking) Enter();
  headless::CloseWindow();

  headless::Reset();
  ResetProgramState();
  headless::SetProgramDir(RecorderDir());
  if (rec.clear) rec.clear();
  std::filesystem::remove("ranking.dat");
  window = CreateGameWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(firstScreens(), first);
  EXPECT_EQ(rec.Lines(), firstCalls);
}

TEST_F(SceneFlow, ClosingTheWindowReleasesTheKitAndQuits) {
  StartRoundInMode(0);
  rec.Mark();
  headless::CloseWindow();
  EXPECT_TRUE(headless::QuitPosted());
  EXPECT_EQ(headless::ExitCode(), 0);
  auto since = rec.Since();
  ASSERT_FALSE(since.empty());
  EXPECT_EQ(since.back(), "Release");
  EXPECT_EQ(BackBuffer, nullptr);
}

// The browser's late part of the font: a ranking drawn before it came lacks
// the names' glyphs beyond the first part, so the ranking is drawn again;
// other screens hold only the game's own text and stay as they are.
TEST_F(SceneFlow, AFontChangeDrawsTheRankingAgainAndNothingElse) {
  auto frame = [] {
    const plat::Color* p = plat::SurfacePixels(BackBuffer);
    return std::vector<plat::Color>(
        p, p + plat::SurfaceWidth(BackBuffer) * plat::SurfaceHeight(BackBuffer));
  };
  const auto title = frame();
  plat::SendMessage(window, plat::kWmFontChange, 0, 0);
  EXPECT_EQ(frame(), title) << "the title was drawn again";

  headless::AdvanceTime(150);
  Down();
  Enter();
  ASSERT_EQ(CurrentScene(), Scene::kRanking);
  const auto empty = frame();
  // A table the screen has not drawn yet stands for glyphs that were missing.
  ASSERT_EQ(InsertResult(42, 0), 1);
  SetEntryName(1, "test");
  EXPECT_EQ(frame(), empty);
  plat::SendMessage(window, plat::kWmFontChange, 0, 0);
  EXPECT_NE(frame(), empty) << "the ranking was not drawn again";
}

}  // namespace
}  // namespace gametest
