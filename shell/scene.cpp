// The scene controller: one integer says which scene is on screen; keys,
// timer ticks and the input boxes' notifications move it on.
#include "content/content.h"
#include "menus/menus.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "story/story.h"

namespace {

void EnterOnTitle(plat::Window* w) {
  if (MenuCursor == 0) {
    SceneState = kSceneModeMenu;
    DrawModeMenuScreen(BackBuffer, w);
    DrawMenuCursor(BackBuffer, w, kSceneModeMenu, 0);
  } else {
    SceneState = kSceneRanking;
    StopStream();
    StartStream("hours4.wav");
    ShowRanking(BackBuffer, w, false, MenuCursor);
  }
}

void EnterOnModeMenu(plat::Window* w) {
  if (MenuCursor == kModes) {  // 戻る
    SceneState = kSceneTitle;
    MenuCursor = 0;
    DrawTitleScreen(BackBuffer, w, kSceneTitle, 0);
    return;
  }
  SceneState = kSceneIntroFirst;
  const ModeRow& row = ModeTable[MenuCursor];
  // The mixed mode draws its first line, and with it the block, as the round
  // starts.
  RoundState.block = row.block == kMixedBlocks ? MenuCursor : row.block;
  RoundState.secondsLeft = row.timeLimit;
  if (row.block == kMixedBlocks) RoundState.mixedFlag = true;
  for (auto& s : PartStatus) s = 0;
  ShowIntroText(BackBuffer, w, kStoryIntroFirst);
  StopStream();
  EZS_Play(kEffectGunshot, 0);
}

void EnterOnRanking(plat::Window* w) {
  SceneState = kSceneTitle;
  MenuCursor = 0;
  ResetRound();
  DrawTitleScreen(BackBuffer, w, kSceneTitle, 0);
  StopStream();
  StartStream("gion5.wav");
}

void Enter(plat::Window* w) {
  switch (SceneState) {
    case kSceneTitle:
      EnterOnTitle(w);
      break;
    case kSceneModeMenu:
      EnterOnModeMenu(w);
      break;
    case kSceneIntroFirst:
      SceneState = kSceneIntroSecond;
      ShowIntroText(BackBuffer, w, kStoryIntroSecond);
      EZS_Stop(kEffectGunshot);
      EZS_Play(kEffectGunshot, 0);
      break;
    case kSceneIntroSecond:
      StartRound(w);
      break;
    case kSceneRound:
      break;  // lines are typed into the AnswerBox
    case kSceneEndingShown:
      StopStream();
      EZS_SetDSoundVol(SavedMasterVolume);
      NameBox = EnterRanking(w, BackBuffer, MenuCursor);
      break;
    case kSceneRanking:
      EnterOnRanking(w);
      break;
    default:
      if (SceneState >= kSceneFinaleFirst && SceneState <= kSceneFinaleLast) {
        FinaleEnter(w);
      } else if (SceneState >= kSceneTimeToGo && SceneState <= kSceneNicknameShown) {
        StoryEnter(w);
      }
      break;
  }
}

void MoveCursor(plat::Window* w, int step) {
  const int items = SceneState == kSceneTitle ? kTitleItems : kMenuItems;
  MenuCursor = (MenuCursor + step + items) % items;
  DrawMenuCursor(BackBuffer, w, SceneState, MenuCursor);
}

}  // namespace

void SceneKeyDown(plat::Window* w, unsigned vk) {
  switch (vk) {
    case plat::kVkUp:
      if (SceneState == kSceneTitle || SceneState == kSceneModeMenu) MoveCursor(w, -1);
      break;
    case plat::kVkDown:
      if (SceneState == kSceneTitle || SceneState == kSceneModeMenu) MoveCursor(w, +1);
      break;
    case plat::kVkReturn:
      Enter(w);
      break;
    default:
      break;
  }
}

void SceneTimer(plat::Window* w, unsigned id) {
  if (id == kClockTimerId) ClockTick(w);
}

void SceneInputNotify(plat::Window* w, int controlId) {
  if (controlId == kAnswerBoxId) {
    SubmitAnswer(w);
  } else if (controlId == kNameBoxId) {
    plat::InputBox* box = NameBox;
    NameBox = nullptr;  // before the destruction moves the focus
    plat::DestroyInputBox(box);
    plat::SetFocusMain(w);
    ConfirmRankingName(BackBuffer, w, RankingPlace, InputText);
  }
}
