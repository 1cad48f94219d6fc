#include "game/state.h"

#include <cstring>

// The main window.
plat::Window* GameWindow = nullptr;
plat::Surface* BackBuffer = nullptr;
plat::Font* AnswerFont = nullptr;
plat::Font* LineFont = nullptr;
plat::Font* BaseFont = nullptr;
plat::Font* ReadingFont = nullptr;
plat::Font* CountFont = nullptr;
plat::Font* StoryFont = nullptr;
plat::Font* ListSmallFont = nullptr;
plat::Font* FinaleFont = nullptr;
char InputText[256] = {};
int SavedMasterVolume = 0;
int PicturesScene = -1;

// The scene controller.
Scene SceneState = Scene::kTitle;
int MenuCursor = 0;
plat::InputBox* AnswerBox = nullptr;
plat::InputBox* NameBox = nullptr;

// The round.
RoundStateFields RoundState = {};
std::int32_t PartStatus[kParts] = {};
std::vector<std::int32_t> MixedPool;
std::mt19937 MixedRandom;

// The menus.
int LastCursorItem = 0;

// The pictures.
PictureSurface DividedFigure = {};
PictureSurface FigureSilhouette = {};
PictureSurface AftermathFigure = {};
PictureSurface Plectrum = {};
PictureSurface PlectrumMask = {};
PictureSurface Lute = {};
PictureSurface Logo = {};
PictureSurface PartMasks[kParts] = {};
PictureSurface OutlineMasks[kParts] = {};
PictureSurface AftermathBackground = {};
PictureSurface RoundBackgrounds[kModes] = {};
PictureSurface FinalePictures[kFinalePictures] = {};
int FigureWidth = 0;
int FigureHeight = 0;
std::int32_t* CoverageMask = nullptr;
plat::Surface* FigureCanvas = nullptr;
plat::Surface* SavedScreen = nullptr;

// The ranking.
RankingTableFields RankingTable = {};
char ResultDate[kRankingFieldBytes] = {};
std::int32_t RankingPlace = 0;

// The sound.
SoundBinding SoundService;

// The game's text.
std::map<const char*, std::string> SjisLiterals;

void ResetRound() {
  RoundState.lineIndex = 0;
  RoundState.partIndex = 0;
  RoundState.writtenCount = 0;
  RoundState.mixedFlag = false;
  RoundState.quitFlag = false;
}

void ResetProgramState() {
  // In the order above. What lives with the window (its handle, the fonts,
  // the BackBuffer, the pictures, the sound binding) is null again once the
  // window is destroyed; SjisLiterals stays, see its declaration.
  std::memset(InputText, 0, sizeof InputText);
  SavedMasterVolume = 0;
  PicturesScene = -1;

  SceneState = Scene::kTitle;
  MenuCursor = 0;
  AnswerBox = nullptr;
  NameBox = nullptr;

  // Names every field of RoundState: one added fails to compile here until
  // it is put back below, and in ResetRound if a game must not leave it.
  [[maybe_unused]] const auto& [block, lineIndex, partIndex, writtenCount, secondsLeft, mixedFlag,
                                quitFlag] = RoundState;
  ResetRound();
  RoundState.block = 0;
  RoundState.secondsLeft = 0;
  for (auto& status : PartStatus) status = 0;
  MixedPool.clear();
  MixedRandom.seed(std::mt19937::default_seed);

  LastCursorItem = 0;

  RankingTable = {};
  std::memset(ResultDate, 0, sizeof ResultDate);
  RankingPlace = 0;
}
