// ResetProgramState: every program-wide variable of the game that a run
// changes, in one list, as the program starts with it.
#include <cstring>

#include "menus/menus.h"
#include "pictures/pictures.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"

void ResetProgramState() {
  // Scene controller and main window.
  SceneState = kSceneTitle;
  MenuCursor = 0;
  AnswerBox = nullptr;
  NameBox = nullptr;
  std::memset(InputText, 0, sizeof InputText);
  SavedMasterVolume = 0;
  // Round.
  RoundState = {};
  for (auto& status : PartStatus) status = 0;
  MixedPool.clear();
  // Menus and figure.
  LastCursorItem = 0;
  HighlightIndex = 0;
  // Ranking.
  RankingTable = {};
  std::memset(ResultDate, 0, sizeof ResultDate);
  RankingPlace = 0;
}
