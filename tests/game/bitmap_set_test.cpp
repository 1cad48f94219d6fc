// The bitmap set as the window creates and releases it.
#include "game_fixture.h"
#include "pictures/pictures.h"

namespace gametest {
namespace {

using BitmapSet = GameTest;

TEST_F(BitmapSet, FigureAndWorkingSurfaces) {
  // The part tables place their masks on a figure of this size.
  EXPECT_EQ(FigureWidth, kFigureWidth);
  EXPECT_EQ(FigureHeight, kFigureHeight);
  ASSERT_NE(FigureCanvas, nullptr);
  EXPECT_EQ(plat::SurfaceWidth(FigureCanvas), FigureWidth);
  EXPECT_EQ(plat::SurfaceHeight(FigureCanvas), FigureHeight);
  ASSERT_NE(CoverageMask, nullptr);
  CoverageMask[FigureWidth * FigureHeight - 1] = 7;  // the last cell exists (the sanitizers check)
  ASSERT_NE(SavedScreen, nullptr);
  EXPECT_EQ(plat::SurfaceWidth(SavedScreen), plat::SurfaceWidth(BackBuffer));
  EXPECT_EQ(plat::SurfaceHeight(SavedScreen), plat::SurfaceHeight(BackBuffer));
}

// Each picture fits where the game draws it.
TEST_F(BitmapSet, PicturesFitWhereTheyAreDrawn) {
  const plat::Rect client = plat::GetClientRect(window);
  const int screenW = plat::SurfaceWidth(BackBuffer), screenH = plat::SurfaceHeight(BackBuffer);
  for (const PictureSurface* figure : {&DividedFigure, &FigureSilhouette, &AftermathFigure}) {
    ASSERT_NE(figure->context, nullptr);
    EXPECT_EQ(figure->width, kFigureWidth);
    EXPECT_EQ(figure->height, kFigureHeight);
  }
  // The plectrum is laid over the menu through its mask.
  ASSERT_NE(Plectrum.context, nullptr);
  EXPECT_EQ(PlectrumMask.width, Plectrum.width);
  EXPECT_EQ(PlectrumMask.height, Plectrum.height);
  // The logo at (80, 10) above the lute at (130, 170), both inside the window.
  EXPECT_LE(80 + Logo.width, client.right);
  EXPECT_LE(10 + Logo.height, 170);
  EXPECT_LE(130 + Lute.width, client.right);
  EXPECT_LE(170 + Lute.height, client.bottom);
  // Whole screens: the aftermath background and the finale's last picture.
  for (const PictureSurface* whole : {&AftermathBackground, &FinalePictures[kFinalePictures - 1]}) {
    EXPECT_EQ(whole->width, screenW);
    EXPECT_EQ(whole->height, screenH);
  }
  // The other finale pictures at (12, 15), above the finale's text at y 320.
  for (int n = 0; n < kFinalePictures - 1; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(FinalePictures[n].context, nullptr);
    EXPECT_LE(12 + FinalePictures[n].width, client.right);
    EXPECT_LE(15 + FinalePictures[n].height, 320);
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

TEST_F(BitmapSet, TheMasksHaveTheSizesThePartTablesGive) {
  for (int k = 0; k < kParts; ++k) {
    SCOPED_TRACE(BodyPartTable[k].bitmapName);
    EXPECT_EQ(PartMasks[k].width, PartMaskSizes[k].w);
    EXPECT_EQ(PartMasks[k].height, PartMaskSizes[k].h);
    EXPECT_EQ(OutlineMasks[k].width, OutlineMaskSizes[k].w);
    EXPECT_EQ(OutlineMasks[k].height, OutlineMaskSizes[k].h);
  }
}

// Where the table places a mask, it lies on the body: every part pixel on
// the figure's silhouette (BUNMASK is white where the figure is), and most
// of each outline mask, which is drawn a little wider for the aftermath.
TEST_F(BitmapSet, EveryMaskLiesOnTheFigureWhereTheTablePlacesIt) {
  const plat::Color white = plat::Rgb(255, 255, 255);
  auto onFigure = [&](const PictureSurface& mask, const BodyPart& part) {
    int on = 0, all = 0;
    for (int i = 0; i < mask.width; ++i) {
      for (int j = 0; j < mask.height; ++j) {
        if (plat::GetPixel(mask.context, i, j) == white) continue;
        ++all;
        on += plat::GetPixel(FigureSilhouette.context, part.x + i, part.y + j) == white;
      }
    }
    return all > 0 ? static_cast<double>(on) / all : 0.0;
  };
  for (int k = 0; k < kParts; ++k) {
    SCOPED_TRACE(BodyPartTable[k].bitmapName);
    EXPECT_EQ(onFigure(PartMasks[k], BodyPartTable[k]), 1.0);
    EXPECT_GE(onFigure(OutlineMasks[k], OutlinePartTable[k]), 0.5);
  }
}

// The two masks of a part are separate pictures of the same place: where
// both tables put them, the part's pixels lie inside its outline (all but a
// few at the edge) for every part the aftermath shows.
TEST_F(BitmapSet, EachPartLiesInsideItsOutlineWhereTheTablesPutThem) {
  const plat::Color white = plat::Rgb(255, 255, 255);
  for (int k = 0; k < kParts; ++k) {
    if (OutlinePartTable[k].present != 1) continue;
    SCOPED_TRACE(BodyPartTable[k].bitmapName);
    const PictureSurface& mask = PartMasks[k];
    const PictureSurface& outline = OutlineMasks[k];
    const int dx = BodyPartTable[k].x - OutlinePartTable[k].x;
    const int dy = BodyPartTable[k].y - OutlinePartTable[k].y;
    int inside = 0, all = 0;
    for (int i = 0; i < mask.width; ++i) {
      for (int j = 0; j < mask.height; ++j) {
        if (plat::GetPixel(mask.context, i, j) == white) continue;
        ++all;
        const plat::Color c = plat::GetPixel(outline.context, i + dx, j + dy);
        inside += c != white && c != plat::kInvalidColor;
      }
    }
    EXPECT_GE(inside * 16, all * 15) << inside << " of " << all;
  }
}

TEST_F(BitmapSet, ReleasedWithTheWindow) {
  headless::CloseWindow();
  EXPECT_EQ(DividedFigure.context, nullptr);
  EXPECT_EQ(FigureCanvas, nullptr);
  EXPECT_EQ(SavedScreen, nullptr);
  EXPECT_EQ(CoverageMask, nullptr);
  for (const auto& mask : PartMasks) EXPECT_EQ(mask.context, nullptr);
  for (const auto& picture : FinalePictures) EXPECT_EQ(picture.context, nullptr);
}

}  // namespace
}  // namespace gametest
