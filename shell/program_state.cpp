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

// A field added to RoundState is put back in ResetProgramState, and in
// ResetRound when a game must not leave it to the next.
static_assert(sizeof(RoundStateFields) == 7 * sizeof(std::int32_t));

void ResetRound() {
  RoundState.lineIndex = 0;
  RoundState.partIndex = 0;
  RoundState.writtenCount = 0;
  RoundState.mixedFlag = 0;
  RoundState.quitFlag = 0;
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
