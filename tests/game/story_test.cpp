// After the round: the story scenes, the aftermath picture, the endings, the
// finale, and the hand-over to the ranking.
#include "story/story.h"

#include <map>
#include <set>
#include <string>

#include "game_fixture.h"
#include "pictures/pictures.h"
#include "ranking/ranking.h"
#include "shell/shell.h"
#include "tests/game/round_play.h"

namespace gametest {
namespace {

using Story = GameTest;

class StoryGame : public GameTest {
 protected:
  void PlayLeaving(const std::set<int>& unwritten) {
    StartRoundInMode(0);
    for (int k = 0; k < 60; ++k) unwritten.contains(k) ? TypeWrong() : TypeRight();
  }
  // From the end of a round to state 70, where the ending is chosen.
  void ToEndingChoice() {
    while (CurrentScene() != Scene::kLamentEnd && CurrentScene() != Scene::kFinaleFirst) Enter();
  }
  std::vector<plat::Color> SceneRectPixels() {
    std::vector<plat::Color> px;
    for (int y = 100; y < 375; ++y)
      for (int x = 50; x < 430; ++x) px.push_back(BackPixel(x, y));
    return px;
  }
  // What ShowSceneText draws for these entries over the aftermath picture.
  std::vector<plat::Color> ExpectedOverAftermath(std::initializer_list<int> entries) {
    plat::Surface* saved = plat::CreateSurface(480, 400);
    plat::BitBlt(saved, 0, 0, 480, 400, BackBuffer, 0, 0, plat::kSrcCopy);
    ShowSceneText(BackBuffer, window, StoryFont, kStoryTextRect, entries);
    auto px = SceneRectPixels();
    plat::BitBlt(BackBuffer, 0, 0, 480, 400, saved, 0, 0, plat::kSrcCopy);
    plat::DestroySurface(saved);
    return px;
  }
};

TEST(PartsExactlyHave, TestsEveryPart) {
  gametest::AnswerEveryPart([](int k) { return k != 23 && k != 32; });
  EXPECT_TRUE(PartsExactlyHave(0, {23, 32}));
  EXPECT_FALSE(PartsExactlyHave(0, {23}));
  EXPECT_FALSE(PartsExactlyHave(0, {23, 32, 36}));
  EXPECT_FALSE(PartsExactlyHave(1, {36}));
  gametest::AnswerEveryPart([](int k) { return k == 36; });
  EXPECT_TRUE(PartsExactlyHave(1, {36}));
  EXPECT_FALSE(PartsExactlyHave(0, {36}));
}

TEST_F(StoryGame, EndingsByTheSetOfUnwrittenParts) {
  struct Case {
    const char* name;
    std::set<int> unwritten;
    int ending;  // story entry of the ending text
  };
  std::set<int> all, allButMember, upTo23;
  for (int k = 0; k < 60; ++k) {
    all.insert(k);
    if (k != 36) allButMember.insert(k);
  }
  std::set<int> from40;
  for (int k = 40; k < 60; ++k) from40.insert(k);
  std::set<int> from41;
  for (int k = 41; k < 60; ++k) from41.insert(k);
  const Case cases[] = {
      {"none written", all, kStoryNickname},
      {"exactly 40 written", from40, kStoryNickname},
      {"exactly 41 written", from41, kStoryNickname},
      {"only the right ear unwritten", {58}, kStoryNickname},
      {"both ears and another", {3, 58, 59}, kStoryNickname},
      {"both little fingers and an ear", {23, 32, 58}, kStoryNickname},
      {"both little fingers", {23, 32}, kStoryEndingLittleFingers},
      {"only the left little finger", {32}, kStoryEndingLittleFingers},
      {"only the right little finger", {23}, kStoryEndingLittleFingers},
      {"only the member", {36}, kStoryEndingMember},
      {"59 with the testicles unwritten", {37}, kStoryEndingTesticles},
      {"only the member written", allButMember, kStoryEndingOnlyMember},
      {"both ears", {58, 59}, kStoryEndingEars},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    PlayLeaving(c.unwritten);
    EXPECT_EQ(WrittenCount(), 60 - static_cast<int>(c.unwritten.size()));
    ToEndingChoice();
    ASSERT_EQ(CurrentScene(), Scene::kLamentEnd);
    Enter();
    EXPECT_EQ(CurrentScene(), c.ending == kStoryNickname ? Scene::kNickname : Scene::kEndingShown);
    EXPECT_EQ(SceneRectPixels(), ExpectedOverAftermath({c.ending}));
  }
}

TEST_F(StoryGame, CommandWordsLeadStraightToTheirEndings) {
  constexpr int kFinale = -1;
  // Story entry of each word's ending.
  const std::map<std::string, int> endings = {
      {"zatlemp", kStoryNickname},
      {"fundax", kStoryEndingLittleFingers},
      {"brevil", kStoryEndingMember},
      {"poxwerd", kStoryEndingTesticles},
      {"glimra sevu", kStoryEndingOnlyMember},
      {"tordekaph", kStoryEndingEars},
      {"wuslane", kFinale},
  };
  // Every word the round knows, so that a new one needs its ending here.
  std::vector<std::string> words{kQuitWord};
  for (const EndingRow& row : EndingTable) {
    if (row.commandWord) words.emplace_back(row.commandWord);
  }
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(endings.contains(word)) << "no ending written down for this word";
    const int ending = endings.at(word);
    NewGame();
    StartRoundInMode(0);
    Type(word);
    ToEndingChoice();
    if (ending == kFinale) {
      EXPECT_EQ(CurrentScene(), Scene::kFinaleFirst);
    } else {
      ASSERT_EQ(CurrentScene(), Scene::kLamentEnd);
      Enter();
      EXPECT_EQ(SceneRectPixels(), ExpectedOverAftermath({ending}));
    }
    // Shown, but not recorded.
    while (CurrentScene() != Scene::kRanking) Enter();
    EXPECT_EQ(NameBox, nullptr);
    EXPECT_EQ(RankingPlace, 0);
    EXPECT_FALSE(std::filesystem::exists("ranking.dat"));
  }
}

// The master lists the forgotten parts in the story's font when more than 40
// parts are written, in the small one when 40 or fewer are (the list is long).
TEST_F(StoryGame, MissingPartsListIsSmallUpToFortyWritten) {
  for (const int written : {40, 41}) {
    SCOPED_TRACE(written);
    NewGame();
    std::set<int> unwritten;
    for (int k = written; k < 60; ++k) unwritten.insert(k);
    PlayLeaving(unwritten);
    while (CurrentScene() != Scene::kLament) Enter();
    plat::Surface* before = plat::CreateSurface(480, 400);
    plat::BitBlt(before, 0, 0, 480, 400, BackBuffer, 0, 0, plat::kSrcCopy);
    Enter();
    ASSERT_EQ(CurrentScene(), Scene::kLamentList);
    const auto shown = SceneRectPixels();
    // The same list drawn over the same screen at counts far from the limit.
    auto listAt = [&](int count) {
      plat::BitBlt(BackBuffer, 0, 0, 480, 400, before, 0, 0, plat::kSrcCopy);
      RoundState.writtenCount = count;
      ShowMissingPartsList(BackBuffer, window, false);
      RoundState.writtenCount = written;
      return SceneRectPixels();
    };
    const auto small = listAt(0), large = listAt(59);
    plat::DestroySurface(before);
    ASSERT_NE(small, large);
    EXPECT_EQ(shown, written <= 40 ? small : large);
  }
}

TEST_F(StoryGame, StoryScenesInOrderWithTheirSounds) {
  PlayLeaving({5, 6, 7});
  EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
  // Entry 2 on black after the round.
  EXPECT_EQ(BackPixel(20, 20), plat::Rgb(0, 0, 0));
  struct Step {
    int before, after;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {40, 41, {}},
      {41, 42, {"Play 4 0"}},
      {42, 43, {}},
      {43, 50, {}},
      {50, 60, {"Play 2 0", "OpenStream nam.wav 1000", "PlayStream 1"}},
      {60, 61, {}},
      {61, 62, {}},
      {62, 70, {}},
      {70, 71, {}},
      {71, 72, {}},
      {72, 90, {}},
      {90,
       100,
       {"StopStream", "CloseStream", "SetDSoundVol 0", "OpenStream hours4.wav 1000",
        "PlayStream 1"}},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(SceneNumber(CurrentScene()), s.before);
    rec.Mark();
    Enter();
    EXPECT_EQ(SceneNumber(CurrentScene()), s.after);
    EXPECT_EQ(rec.Since(), s.calls) << "Enter in " << s.before;
  }
  EXPECT_NE(NameBox, nullptr);
}

TEST_F(StoryGame, HoldingEnterAdvancesOneScenePerRepeat) {
  PlayLeaving({0});
  Enter(3);
  EXPECT_EQ(CurrentScene(), Scene::kScream);
  Enter(2);
  EXPECT_EQ(CurrentScene(), Scene::kAftermath);
}

TEST_F(StoryGame, AftermathPictureShowsWrittenPartsOnly) {
  PlayLeaving({14, 11, 0});
  ToEndingChoice();
  // SavedScreen holds the aftermath picture: written parts from BUNKATSUX,
  // tinted unless their outline record is absent; unwritten ones show HAIKEI.
  const BodyPart& belly = OutlinePartTable[11];
  int backgroundPixels = 0;
  for (int i = 0; i < OutlineMasks[11].width; ++i)
    for (int j = 0; j < OutlineMasks[11].height; ++j) {
      const int x = belly.x + i, y = belly.y + j;
      bool elsewhere = false;
      for (int k = 0; k < 60 && !elsewhere; ++k) {
        if (k == 11 || k == 14 || k == 0 || PartStatus[k] != 1) continue;
        const BodyPart& o = OutlinePartTable[k];
        const int mi = x - o.x, mj = y - o.y;
        elsewhere = mi >= 0 && mj >= 0 && mi < OutlineMasks[k].width &&
                    mj < OutlineMasks[k].height &&
                    plat::GetPixel(OutlineMasks[k].context, mi, mj) != plat::Rgb(255, 255, 255);
      }
      if (elsewhere) continue;
      EXPECT_EQ(plat::GetPixel(SavedScreen, 140 + x, 60 + y),
                plat::GetPixel(AftermathBackground.context, 140 + x, 60 + y));
      ++backgroundPixels;
    }
  EXPECT_GT(backgroundPixels, 100);
  // A written part with a tint: the chest, part 7, has tinted pixels.
  int tinted = 0;
  const BodyPart& chest = BodyPartTable[7];
  for (int i = 0; i < PartMasks[7].width; ++i)
    for (int j = 0; j < PartMasks[7].height; ++j) {
      if (plat::GetPixel(PartMasks[7].context, i, j) == plat::Rgb(255, 255, 255)) continue;
      const plat::Color c = plat::GetPixel(SavedScreen, 140 + chest.x + i, 60 + chest.y + j);
      tinted += plat::BlueOf(c) <= 138 && plat::GreenOf(c) <= 202;
    }
  EXPECT_GT(tinted, 50);
}

TEST_F(StoryGame, FinaleStepByStep) {
  StartRoundInMode(0);
  Type("wuslane");
  EXPECT_EQ(WrittenCount(), 60);
  Enter(2);  // 40 -> 41 -> 42
  ASSERT_EQ(CurrentScene(), Scene::kHoursLater);
  struct Step {
    int before;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {42, {}},
      {150, {}},
      {151, {}},
      {152, {}},
      {153, {"SetVolume 5 -1500", "Play 5 1"}},
      {154, {"Stop 5", "SetDSoundVol 0", "OpenStream tchaikovsky.WAV 1000", "PlayStream 1"}},
      {155, {}},
      {156, {}},
      {157, {}},
      {158, {}},
      {159, {"StopStream", "CloseStream", "SetDSoundVol 0"}},
      {160, {}},
      {161, {}},
      {162, {}},
      {163, {}},
      {164, {}},
      {165, {}},
      {166, {}},
      {167, {}},
      {168, {"SetDSoundVol 0", "OpenStream end.WAV 1000", "PlayStream 1"}},
      {169, {}},
      {170, {}},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(SceneNumber(CurrentScene()), s.before);
    rec.Mark();
    Enter();
    EXPECT_EQ(rec.Since(), s.calls) << "Enter in " << s.before;
    if (s.before == 153) {
      // PERFECT1 at (12, 15).
      EXPECT_EQ(BackPixel(12 + 100, 15 + 100), plat::GetPixel(FinalePictures[0].context, 100, 100));
    }
  }
  EXPECT_EQ(CurrentScene(), Scene::kEndingShown);
  // PERFECT6 alone covers the screen.
  for (int y = 0; y < 375; y += 37)
    for (int x = 0; x < 474; x += 47)
      EXPECT_EQ(ScreenPixel(x, y), plat::GetPixel(FinalePictures[5].context, x, y));
  rec.Mark();
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kRanking);
  EXPECT_EQ(NameBox, nullptr);  // a command-word round is not recorded
}

TEST_F(StoryGame, FinaleAfterSixtyRightLinesIsRecorded) {
  PlayLeaving({});
  Enter(2);
  Enter();
  EXPECT_EQ(CurrentScene(), Scene::kFinaleFirst);
  while (CurrentScene() != Scene::kRanking) Enter();
  ASSERT_NE(NameBox, nullptr);
  EXPECT_EQ(RankingPlace, 1);
}

int InkIn(const plat::Rect& r) {
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const plat::Color c = plat::GetPixel(headless::Screen(), x, y);
      ink += plat::RedOf(c) + plat::GreenOf(c) + plat::BlueOf(c) < 300;
    }
  return ink;
}

// The name column's cell of a ranking row, as the grid draws it: the name
// being typed shows in it, and its top five pixel rows stay clear.
constexpr int kCellTopRows = 5;
plat::Rect CellTop(int row) {
  const plat::Rect c = NameCell(row);
  return {c.left, c.top, c.right, c.top + kCellTopRows};
}
plat::Rect BelowTheCellTop(int row) {
  const plat::Rect c = NameCell(row);
  return {c.left, c.top + kCellTopRows, c.right, c.bottom};
}

TEST_F(StoryGame, NameBoxSitsOnThePlacedRow) {
  // Games of falling scores place in rows 1, 2, 3, ...
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    std::set<int> bare;
    for (int k = 0; k < row - 1; ++k) bare.insert(k);
    PlayLeaving(bare);
    while (CurrentScene() != Scene::kRanking) Enter();
    ASSERT_NE(NameBox, nullptr);
    EXPECT_EQ(RankingPlace, row);
    EXPECT_EQ(headless::FocusedBox(), NameBox);
    const plat::Rect box = BelowTheCellTop(row);
    const int caretOnly = InkIn(box);  // the empty box shows its caret
    EXPECT_LT(caretOnly, 30);
    headless::CommitText("僧");
    EXPECT_GT(InkIn(box), caretOnly + 20);
    // Only inside the box: the rest of the name column stays as it was.
    EXPECT_EQ(InkIn(CellTop(row)), 0);
    Enter();  // confirms the name
    EXPECT_EQ(NameBox, nullptr);
    EXPECT_EQ(CurrentScene(), Scene::kRanking);
    EXPECT_GT(InkIn(box), 10) << "the stored name is drawn in its cell";
    Enter();  // back to the title
    EXPECT_EQ(CurrentScene(), Scene::kTitle);
  }
  EXPECT_TRUE(std::filesystem::exists("ranking.dat"));
}

TEST_F(StoryGame, NameBoxOnTheTenthRow) {
  // Nine results above: a round with no part written places tenth.
  for (int g = 0; g < 9; ++g) {
    PlayLeaving({});
    while (CurrentScene() != Scene::kRanking) Enter();
    Enter();
    Enter();
  }
  PlayLeaving({0, 1, 2});
  while (CurrentScene() != Scene::kRanking) Enter();
  ASSERT_EQ(RankingPlace, 10);
  const int caretOnly = InkIn(BelowTheCellTop(10));
  headless::CommitText("僧");
  EXPECT_GT(InkIn(BelowTheCellTop(10)), caretOnly + 20);
  EXPECT_EQ(InkIn(CellTop(10)), 0);
}

}  // namespace
}  // namespace gametest
