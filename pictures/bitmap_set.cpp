// Loading and releasing every picture of the game and the working surfaces.
#include <cstdio>
#include <cstdlib>

#include "content/content.h"
#include "pictures/pictures.h"

namespace {

// Fills the global picture set at start, thins it out between scenes and frees it at the end.
// LoadBitmapSet comes first, as the other two work on the contexts it stores. KeepOnlyPictures
// discards pixels but leaves contexts and sizes, so a picture can be drawn again later;
// ReleaseBitmapSet destroys the surfaces themselves. A picture that fails to load stays all zero,
// with a null context.
PictureSurface LoadPicture(const char* name) {
  PictureSurface p{};
  p.context = plat::LoadBitmapResource(name);
  if (p.context) {
    p.width = plat::SurfaceWidth(p.context);
    p.height = plat::SurfaceHeight(p.context);
  }
  return p;
}

void KeepIf(bool keep, PictureSurface& p) {
  if (!keep) plat::DiscardPixels(p.context);
}

// Clearing the whole record leaves no dangling context or stale size behind.
void ReleasePicture(PictureSurface& p) {
  plat::DestroySurface(p.context);
  p = PictureSurface{};
}

}  // namespace

// Our surfaces all share the BackBuffer's colour format; the reference gives
// the size of SavedScreen, the copy of a whole screen.
void LoadBitmapSet(plat::Surface* reference) {
  DividedFigure = LoadPicture("BUNKATSU");
  FigureWidth = DividedFigure.width;
  FigureHeight = DividedFigure.height;
  // Cleared here as well, although every reader clears it first: calloc's
  // zeros cost no memory until the aftermath picture writes them.
  const std::size_t cells = static_cast<std::size_t>(FigureWidth) * FigureHeight;
  // One cell per figure pixel, stored column by column: TintPart writes at x * FigureHeight + y.
  // At least one cell is requested, because calloc(0) may return null.
  CoverageMask =
      static_cast<std::int32_t*>(std::calloc(cells > 0 ? cells : 1, sizeof(std::int32_t)));
  FigureCanvas = plat::CreateSurface(FigureWidth, FigureHeight);

  FigureSilhouette = LoadPicture("BUNMASK");
  AftermathFigure = LoadPicture("BUNKATSUX");
  Plectrum = LoadPicture("BACHI");
  PlectrumMask = LoadPicture("BACHIMASK");
  Lute = LoadPicture("BIWA");
  Logo = LoadPicture("LOGO");

  for (int k = 0; k < kParts; ++k) {
    // A part not marked present keeps its empty record, which the tinting code skips.
    if (BodyPartTable[k].present == 1) PartMasks[k] = LoadPicture(BodyPartTable[k].bitmapName);
  }
  for (int k = 0; k < kParts; ++k) OutlineMasks[k] = LoadPicture(OutlinePartTable[k].bitmapName);

  AftermathBackground = LoadPicture("HAIKEI");
  for (int m = 0; m < kModes; ++m) RoundBackgrounds[m] = LoadPicture(ModeTable[m].background);

  SavedScreen = plat::CreateSurface(plat::SurfaceWidth(reference), plat::SurfaceHeight(reference));

  for (int n = 0; n < kFinalePictures; ++n) {
    char name[16];
    // Resource names count from 1, so n = 0 loads PERFECT1.
    std::snprintf(name, sizeof name, "PERFECT%d", n + 1);
    FinalePictures[n] = LoadPicture(name);
  }
}

// FigureCanvas and SavedScreen are left alone: their pixels were drawn at run time and no resource
// could bring them back.
void KeepOnlyPictures(unsigned groups, int roundBackground) {
  const bool title = (groups & kTitlePictures) != 0;
  const bool round = (groups & kRoundPictures) != 0;
  for (PictureSurface* p : {&Plectrum, &PlectrumMask, &Lute}) KeepIf(title, *p);
  KeepIf(false, Logo);  // drawn once with the whole title screen
  // Needed all through the round, since RestorePart copies original pixels from it.
  KeepIf(round, DividedFigure);
  KeepIf(round, FigureSilhouette);
  for (auto& p : PartMasks) KeepIf(round, p);
  // roundBackground is an index into ModeTable and counts only when the round group is requested.
  for (int m = 0; m < kModes; ++m) KeepIf(round && m == roundBackground, RoundBackgrounds[m]);
  KeepIf(false, AftermathFigure);
  for (auto& p : OutlineMasks) KeepIf(false, p);
  KeepIf(false, AftermathBackground);
  for (auto& p : FinalePictures) KeepIf(false, p);
}

void ReleaseBitmapSet() {
  ReleasePicture(DividedFigure);
  ReleasePicture(AftermathFigure);
  ReleasePicture(Plectrum);
  ReleasePicture(PlectrumMask);
  ReleasePicture(Lute);
  ReleasePicture(Logo);
  plat::DestroySurface(FigureCanvas);
  FigureCanvas = nullptr;
  plat::DestroySurface(SavedScreen);
  SavedScreen = nullptr;
  for (auto& p : PartMasks) ReleasePicture(p);
  for (auto& p : OutlineMasks) ReleasePicture(p);
  ReleasePicture(AftermathBackground);
  for (auto& p : RoundBackgrounds) ReleasePicture(p);
  ReleasePicture(FigureSilhouette);
  for (auto& p : FinalePictures) ReleasePicture(p);
  // Pairs with the calloc in LoadBitmapSet.
  std::free(CoverageMask);
  CoverageMask = nullptr;
}
