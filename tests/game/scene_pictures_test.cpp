// Pictures are decoded as a scene draws them and given back once the scene
// has changed, unless the new scene draws them again: the title and the
// mode menu keep the cursor's three, a round the figure, its masks and its
// own background, and every other scene nothing (what it shows is in the
// BackBuffer already).
#include <set>
#include <string>

#include "game_fixture.h"
#include "pictures/pictures.h"
#include "platform/surface_impl.h"
#include "shell/shell.h"

namespace gametest {
namespace {

using ScenePictures = GameTest;

// The names of the pictures that hold decoded pixels.
std::set<std::string> Held() {
  std::set<std::string> held;
  const auto note = [&](const PictureSurface& p, const std::string& name) {
    if (plat::HoldsPixels(p.context)) held.insert(name);
  };
  note(DividedFigure, "BUNKATSU");
  note(FigureSilhouette, "BUNMASK");
  note(AftermathFigure, "BUNKATSUX");
  note(Plectrum, "BACHI");
  note(PlectrumMask, "BACHIMASK");
  note(Lute, "BIWA");
  note(Logo, "LOGO");
  note(AftermathBackground, "HAIKEI");
  for (int k = 0; k < kParts; ++k) {
    note(PartMasks[k], "part mask");
    note(OutlineMasks[k], "outline mask");
  }
  for (int m = 0; m < kModes; ++m) note(RoundBackgrounds[m], ModeTable[m].background);
  for (int n = 0; n < kFinalePictures; ++n)
    note(FinalePictures[n], "PERFECT" + std::to_string(n + 1));
  return held;
}

const std::set<std::string> kCursor = {"BACHI", "BACHIMASK", "BIWA"};

TEST_F(ScenePictures, EachSceneHoldsOnlyWhatItDrawsAgain) {
  headless::AdvanceTime(150);
  EXPECT_EQ(Held(), kCursor);
  Down();
  EXPECT_EQ(Held(), kCursor);
  Up();
  Enter();
  ASSERT_EQ(CurrentScene(), Scene::kModeMenu);
  Down(2);
  EXPECT_EQ(Held(), kCursor);
  Enter(3);  // mode 2, both introductions, the round
  ASSERT_EQ(CurrentScene(), Scene::kRound);
  const std::set<std::string> round = {"BUNKATSU", "BUNMASK", "part mask", ModeTable[2].background};
  EXPECT_EQ(Held(), round);
  for (int k = 0; k < kParts; ++k) k % 2 ? TypeWrong() : TypeRight();
  EXPECT_EQ(CurrentScene(), Scene::kTimeToGo);
  EXPECT_EQ(Held(), std::set<std::string>{});
  while (CurrentScene() != Scene::kAftermath) Enter();
  EXPECT_EQ(Held(), std::set<std::string>{});
  // What the aftermath shows was drawn from its pictures before they went.
  const plat::Color ground = BackPixel(5, 395);
  plat::Surface* haikei = AftermathBackground.context;
  EXPECT_EQ(ground, plat::GetPixel(haikei, 5, 395));
}

TEST_F(ScenePictures, TheFinaleHoldsNoneOfItsPicturesOnceShown) {
  StartRoundInMode(0);
  for (int k = 0; k < kParts; ++k) TypeRight();
  while (CurrentScene() != Scene::kEndingShown) {
    Enter();
    EXPECT_EQ(Held(), std::set<std::string>{}) << CurrentScene();
  }
  // Its last picture covers the screen.
  EXPECT_EQ(BackPixel(240, 200),
            plat::GetPixel(FinalePictures[kFinalePictures - 1].context, 240, 200));
}

}  // namespace
}  // namespace gametest
