// The bitmap set as the window creates and releases it.
#include "game_fixture.h"
#include "pictures/pictures.h"

namespace gametest {
namespace {

using BitmapSet = GameTest;

TEST_F(BitmapSet, FigureAndWorkingSurfaces) {
  EXPECT_EQ(FigureWidth, 200);
  EXPECT_EQ(FigureHeight, 261);
  ASSERT_NE(FigureCanvas, nullptr);
  EXPECT_EQ(plat::SurfaceWidth(FigureCanvas), 200);
  EXPECT_EQ(plat::SurfaceHeight(FigureCanvas), 261);
  ASSERT_NE(CoverageMask, nullptr);
  CoverageMask[200 * 261 - 1] = 7;  // the last cell exists (the sanitizers check the bound)
  ASSERT_NE(SavedScreen, nullptr);
  EXPECT_EQ(plat::SurfaceWidth(SavedScreen), 480);
  EXPECT_EQ(plat::SurfaceHeight(SavedScreen), 400);
}

TEST_F(BitmapSet, PicturesHaveTheirSizes) {
  struct Case {
    const char* name;
    const PictureSurface* p;
    int w, h;
  };
  const Case cases[] = {
      {"BUNKATSU", &Bunkatsu, 200, 261},
      {"BUNMASK", &Bunmask, 200, 261},
      {"BUNKATSUX", &BunkatsuX, 200, 261},
      {"BACHI", &Bachi, 25, 25},
      {"BACHIMASK", &BachiMask, 25, 25},
      {"BIWA", &Biwa, 195, 150},
      {"LOGO", &Logo, 319, 150},
      {"HAIKEI", &Haikei, 480, 400},
      {"PERFECT1", &FinalePictures[0], 450, 298},
      {"PERFECT2", &FinalePictures[1], 450, 297},
      {"PERFECT3", &FinalePictures[2], 450, 293},
      {"PERFECT4", &FinalePictures[3], 450, 296},
      {"PERFECT5", &FinalePictures[4], 450, 294},
      {"PERFECT6", &FinalePictures[5], 480, 400},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.p->context, nullptr) << c.name;
    EXPECT_EQ(c.p->width, c.w) << c.name;
    EXPECT_EQ(c.p->height, c.h) << c.name;
  }
}

TEST_F(BitmapSet, EveryModeHasABackgroundThatCoversTheWindow) {
  const plat::Rect client = plat::GetClientRect(window);
  for (int m = 0; m < kModes; ++m) {
    SCOPED_TRACE(ModeTable[m].background);
    ASSERT_NE(RoundBackgrounds[m].context, nullptr);
    EXPECT_EQ(RoundBackgrounds[m].width, plat::SurfaceWidth(BackBuffer));
    EXPECT_GE(RoundBackgrounds[m].height, client.bottom);
    EXPECT_LE(RoundBackgrounds[m].height, plat::SurfaceHeight(BackBuffer));
  }
}

TEST_F(BitmapSet, EveryPartHasBothMasks) {
  for (int k = 0; k < 60; ++k) {
    ASSERT_NE(PartMasks[k].context, nullptr) << BodyPartTable[k].bitmapName;
    ASSERT_NE(OutlineMasks[k].context, nullptr) << OutlinePartTable[k].bitmapName;
    EXPECT_LE(BodyPartTable[k].x + PartMasks[k].width, 200) << k;
    EXPECT_LE(BodyPartTable[k].y + PartMasks[k].height, 261) << k;
    EXPECT_LE(OutlinePartTable[k].x + OutlineMasks[k].width, 200) << k;
    EXPECT_LE(OutlinePartTable[k].y + OutlineMasks[k].height, 261) << k;
  }
  // The smallest and largest of each kind.
  EXPECT_EQ(PartMasks[57].width * 10 + PartMasks[57].height, 34);
  EXPECT_EQ(OutlineMasks[57].width * 10 + OutlineMasks[57].height, 45);
  EXPECT_EQ(PartMasks[14].width * 100 + PartMasks[14].height, 5570);
  EXPECT_EQ(OutlineMasks[14].width * 100 + OutlineMasks[14].height, 5571);
}

TEST_F(BitmapSet, ReleasedWithTheWindow) {
  headless::CloseWindow();
  EXPECT_EQ(Bunkatsu.context, nullptr);
  EXPECT_EQ(FigureCanvas, nullptr);
  EXPECT_EQ(SavedScreen, nullptr);
  EXPECT_EQ(CoverageMask, nullptr);
  for (const auto& mask : PartMasks) EXPECT_EQ(mask.context, nullptr);
  for (const auto& picture : FinalePictures) EXPECT_EQ(picture.context, nullptr);
}

}  // namespace
}  // namespace gametest
