// Every program-wide variable of the game, each with the value the program
// starts with, grouped by the subsystem that owns it; and the two ways they
// are put back: ResetRound as the title screen returns, ResetProgramState for
// another fresh run in the same process.
//
// Defined with the code that fills them, because they live from window
// creation to destruction and are released there: the pictures
// (pictures/bitmap_set.cpp) and the sound kit's binding (sound/sound.cpp).
// The content tables are constant once filled.
#include <cstring>

#include "menus/menus.h"
#include "pictures/pictures.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"

// Main window: what lives with it, and the text of the input boxes.
plat::Window* MainWindow = nullptr;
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

// Scene controller.
int SceneState = kSceneTitle;
int MenuCursor = 0;  // once a mode is chosen, that mode until the title returns
plat::InputBox* AnswerBox = nullptr;
plat::InputBox* NameBox = nullptr;

// Round.
RoundStateFields RoundState = {};
std::int32_t PartStatus[kParts] = {};
std::vector<std::int32_t> MixedPool;  // kept between games, refilled by a mixed round

// Menus and figure.
int LastCursorItem = 0;
int HighlightIndex = 0;

// Ranking.
RankingTableFields RankingTable = {};
char ResultDate[kRankingFieldBytes] = {};
std::int32_t RankingPlace = 0;

void ResetRound() {
  RoundState.lineIndex = 0;
  RoundState.partIndex = 0;
  RoundState.writtenCount = 0;
  RoundState.mixedFlag = false;
  RoundState.quitFlag = false;
}

void ResetProgramState() {
  // In the order above. The window's own (fonts, BackBuffer) are null again
  // once it is destroyed.
  std::memset(InputText, 0, sizeof InputText);
  SavedMasterVolume = 0;

  SceneState = kSceneTitle;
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

  LastCursorItem = 0;
  HighlightIndex = 0;

  RankingTable = {};
  std::memset(ResultDate, 0, sizeof ResultDate);
  RankingPlace = 0;
}
