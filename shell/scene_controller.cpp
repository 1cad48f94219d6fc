// The scene controller: SceneState says which scene is on screen; keys, timer
// ticks and the input boxes' notifications move it on, through one table
// from each scene to what Enter leads to and how a scene begins. Only this
// file writes SceneState.
#include <iterator>

#include "content/content.h"
#include "game/layout.h"
#include "game/state.h"
#include "menus/menus.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "story/story.h"

namespace {

// ------------------------------------------------------------ where Enter leads

Scene NextFromTitle(Scene) { return MenuCursor == 0 ? Scene::kModeMenu : Scene::kRanking; }
Scene NextFromModeMenu(Scene) { return MenuCursor == kModes ? Scene::kTitle : Scene::kIntroFirst; }
Scene ToIntroSecond(Scene) { return Scene::kIntroSecond; }
Scene ToRound(Scene) { return Scene::kRound; }
Scene Stay(Scene s) { return s; }  // lines are typed into the AnswerBox
Scene ToRanking(Scene) { return Scene::kRanking; }
Scene ToTitle(Scene) { return Scene::kTitle; }

// ------------------------------------------------------------ how a scene begins

void ShowTitle(plat::Window* w, Scene, Scene from) {
  MenuCursor = 0;
  if (from == Scene::kRanking) ResetRound();
  DrawTitleScreen(BackBuffer, w, 0);
  if (from == Scene::kRanking) {
    StopStream();
    StartStream("gion5.wav");
  }
}

void ShowModeMenu(plat::Window* w, Scene, Scene) {
  DrawModeMenuScreen(BackBuffer, w);
  DrawMenuCursor(BackBuffer, w, Scene::kModeMenu, 0);
}

void ShowIntroFirst(plat::Window* w, Scene, Scene) {
  PrepareRound(MenuCursor);
  ShowIntroText(BackBuffer, w, kStoryIntroFirst);
  StopStream();
  EZS_Play(kEffectGunshot, 0);
}

void ShowIntroSecond(plat::Window* w, Scene, Scene) {
  ShowIntroText(BackBuffer, w, kStoryIntroSecond);
  EZS_Stop(kEffectGunshot);
  EZS_Play(kEffectGunshot, 0);
}

void ShowRound(plat::Window* w, Scene, Scene) { StartRound(w); }

void ShowTimeToGo(plat::Window* w, Scene, Scene) {
  plat::InputBox* box = AnswerBox;
  AnswerBox = nullptr;  // before the destruction moves the focus
  EndRound(w, box);
}

void ShowRankingScene(plat::Window* w, Scene, Scene from) {
  StopStream();
  if (from == Scene::kEndingShown) {
    EZS_SetDSoundVol(SavedMasterVolume);
    NameBox = EnterRanking(w, BackBuffer, MenuCursor);
  } else {
    StartStream("hours4.wav");
    ShowRanking(BackBuffer, w, false, MenuCursor);
  }
}

struct SceneRow {
  Scene first, last;     // the scenes of the row: one, or the finale's run
  Scene (*next)(Scene);  // where Enter leads; the same scene: nowhere
  void (*show)(plat::Window*, Scene scene, Scene from);  // draws the scene as it begins
  bool menu;                                             // ↑ and ↓ move the menu cursor
};

constexpr SceneRow kScenes[] = {
    {Scene::kTitle, Scene::kTitle, NextFromTitle, ShowTitle, true},
    {Scene::kModeMenu, Scene::kModeMenu, NextFromModeMenu, ShowModeMenu, true},
    {Scene::kIntroFirst, Scene::kIntroFirst, ToIntroSecond, ShowIntroFirst, false},
    {Scene::kIntroSecond, Scene::kIntroSecond, ToRound, ShowIntroSecond, false},
    {Scene::kRound, Scene::kRound, Stay, ShowRound, false},
    {Scene::kTimeToGo, Scene::kTimeToGo, NextStoryScene, ShowTimeToGo, false},
    {Scene::kWarning, Scene::kWarning, NextStoryScene, ShowStoryScene, false},
    {Scene::kHoursLater, Scene::kHoursLater, NextStoryScene, ShowStoryScene, false},
    {Scene::kScream, Scene::kScream, NextStoryScene, ShowStoryScene, false},
    {Scene::kPity, Scene::kPity, NextStoryScene, ShowStoryScene, false},
    {Scene::kAftermath, Scene::kAftermath, NextStoryScene, ShowStoryScene, false},
    {Scene::kLament, Scene::kLament, NextStoryScene, ShowStoryScene, false},
    {Scene::kLamentList, Scene::kLamentList, NextStoryScene, ShowStoryScene, false},
    {Scene::kLamentEnd, Scene::kLamentEnd, NextStoryScene, ShowStoryScene, false},
    {Scene::kNickname, Scene::kNickname, NextStoryScene, ShowStoryScene, false},
    {Scene::kNicknameShown, Scene::kNicknameShown, NextStoryScene, ShowStoryScene, false},
    {Scene::kFinaleFirst, Scene::kFinaleLast, NextStoryScene, ShowStoryScene, false},
    {Scene::kEndingShown, Scene::kEndingShown, ToRanking, ShowStoryScene, false},
    {Scene::kRanking, Scene::kRanking, ToTitle, ShowRankingScene, false},
};

const SceneRow* RowOf(Scene s) {
  for (const SceneRow& row : kScenes) {
    if (s >= row.first && s <= row.last) return &row;
  }
  return nullptr;
}

void MoveTo(plat::Window* w, Scene next) {
  const Scene from = SceneState;
  const SceneRow* row = RowOf(next);
  if (next == from || row == nullptr) return;
  SceneState = next;
  row->show(w, next, from);
}

void MoveCursor(plat::Window* w, int step) {
  const int items = SceneState == Scene::kTitle ? kTitleItems : kMenuItems;
  MenuCursor = (MenuCursor + step + items) % items;
  DrawMenuCursor(BackBuffer, w, SceneState, MenuCursor);
}

}  // namespace

Scene CurrentScene() { return SceneState; }

void StartScenes(plat::Window* w) {
  SceneState = Scene::kTitle;
  MenuCursor = 0;
  ResetRound();
  RoundState.block = 0;
  for (auto& s : PartStatus) s = 0;
  DrawTitleScreen(BackBuffer, w, 0);
}

void SceneKeyDown(plat::Window* w, unsigned vk) {
  const SceneRow* row = RowOf(SceneState);
  if (row == nullptr) return;
  switch (vk) {
    case plat::kVkUp:
      if (row->menu) MoveCursor(w, -1);
      break;
    case plat::kVkDown:
      if (row->menu) MoveCursor(w, +1);
      break;
    case plat::kVkReturn:
      MoveTo(w, row->next(SceneState));
      break;
    default:
      break;
  }
}

void SceneTimer(plat::Window* w, unsigned id) {
  if (id == kClockTimerId && ClockTick(w) == RoundOutcome::kOver) MoveTo(w, Scene::kTimeToGo);
}

void SceneFontChange(plat::Window* w) {
  if (SceneState != Scene::kRanking) return;
  DrawRankingScreen(BackBuffer);
  plat::InvalidateRect(w, nullptr);
}

void SceneInputNotify(plat::Window* w, int controlId) {
  if (controlId == kAnswerBoxId) {
    if (SubmitAnswer(w) == RoundOutcome::kOver) MoveTo(w, Scene::kTimeToGo);
  } else if (controlId == kNameBoxId) {
    plat::InputBox* box = NameBox;
    NameBox = nullptr;  // before the destruction moves the focus
    plat::DestroyInputBox(box);
    plat::SetFocusMain(w);
    ConfirmRankingName(BackBuffer, w, RankingPlace, InputText);
  }
}
