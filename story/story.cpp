// The story after a round: the scenes advanced with Enter, the aftermath
// picture with the written parts, the master's list of the forgotten parts,
// and the choice of ending by exactly which parts stayed unwritten.
#include "story/story.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/content.h"
#include "game/drawing_state.h"
#include "game/layout.h"
#include "game/sjis.h"
#include "game/state.h"
#include "pictures/pictures.h"
#include "sound/sound.h"

namespace {

constexpr plat::Rect kSceneTextRect = kStoryTextRect;
constexpr plat::Rect kListRect{50, 150, 430, 400};
constexpr plat::Rect kCountRect = kAftermathCountRect;
constexpr plat::Color kWhite = plat::Rgb(255, 255, 255);
constexpr plat::Color kTextRim = plat::Rgb(24, 16, 8);  // sumi ink
constexpr std::size_t kMaxJoined = 999;

// Draws white text on a transparent background in the font, restoring the
// surface's state afterwards. Over the aftermath picture the text gets a
// one-pixel dark rim first: the figure there is pale, and white strokes on it
// vanish.
void DrawWhiteText(plat::Surface* bb, plat::Font* font, const std::string& text,
                   const plat::Rect& r, unsigned flags, bool overPicture = false) {
  const SavedDrawingState saved(bb);
  plat::SetBkMode(bb, plat::kTransparent);
  plat::SelectFont(bb, font);
  const int len = static_cast<int>(text.size());
  if (overPicture) {
    plat::SetTextColor(bb, kTextRim);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const plat::Rect moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        plat::DrawText(bb, text.c_str(), len, moved, flags);
      }
    }
  }
  plat::SetTextColor(bb, kWhite);
  plat::DrawText(bb, text.c_str(), len, r, flags);
}

void AppendLimited(std::string& s, const char* more) {
  const std::size_t room = kMaxJoined - std::min(kMaxJoined, s.size());
  s.append(more, std::min(room, std::strlen(more)));
}

void StoryText(plat::Window* w, std::initializer_list<int> entries) {
  ShowSceneText(BackBuffer, w, StoryFont, kSceneTextRect, entries);
}

}  // namespace

void EndRound(plat::Window* w, plat::InputBox* answerBox) {
  plat::DestroyInputBox(answerBox);
  plat::SetFocusMain(w);
  plat::PatBlt(BackBuffer, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
  ShowSceneText(BackBuffer, w, StoryFont, kSceneTextRect, {kStoryTimeToGo});
  StopStream();
  plat::KillTimer(w, kClockTimerId);
}

void ShowIntroText(plat::Surface* bb, plat::Window* w, int entry) {
  plat::PatBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
  DrawWhiteText(bb, StoryFont, StoryTable[entry], kSceneTextRect,
                plat::kDtCenter | plat::kDtWordBreak);
  plat::InvalidateRect(w, nullptr);
}

void ShowSceneText(plat::Surface* bb, plat::Window* w, plat::Font* font, const plat::Rect& rect,
                   std::initializer_list<int> entries) {
  std::string joined;
  bool first = true;
  for (int e : entries) {
    if (!first) AppendLimited(joined, "\n\n");
    AppendLimited(joined, StoryTable[e]);
    first = false;
  }
  const int e1 = entries.size() ? *entries.begin() : -1;
  if (OverAftermath(e1)) {
    plat::BitBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, SavedScreen, 0, 0, plat::kSrcCopy);
  } else {
    plat::PatBlt(bb, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 plat::kBlackness);
  }
  DrawWhiteText(bb, font, joined, rect, plat::kDtWordBreak, OverAftermath(e1));
  plat::InvalidateRect(w, nullptr);
}

std::string MissingPartsText(bool framed) {
  std::string text = framed ? Sjis("「") : "";
  bool first = true;
  for (int k = 0; k < kParts; ++k) {
    if (PartStatus[k] != 0) continue;
    if (!first) AppendLimited(text, ", ");
    AppendLimited(text, BodyPartTable[k].label);
    first = false;
  }
  if (framed) AppendLimited(text, Sjis("なしソレンジ」"));
  return text;
}

void ShowMissingPartsList(plat::Surface* bb, plat::Window* w, bool framed) {
  const std::string text = MissingPartsText(framed);
  plat::Font* font = RoundState.writtenCount > 40 ? StoryFont : ListSmallFont;
  // The list is only ever shown over the aftermath picture.
  DrawWhiteText(bb, font, text, kListRect, plat::kDtWordBreak, true);
  plat::InvalidateRect(w, nullptr);
}

void DrawAftermathPicture(plat::Surface* bb, plat::Window* w) {
  const int W = AftermathFigure.width;
  const int H = AftermathFigure.height;
  const int figureLeft = (kBackBufferWidth - W) / 2;
  for (int i = 0; i < FigureWidth * FigureHeight; ++i) CoverageMask[i] = 0;
  plat::BitBlt(bb, 0, 0, kBackBufferWidth, kBackBufferHeight, AftermathBackground.context, 0, 0,
               plat::kSrcCopy);
  plat::BitBlt(FigureCanvas, 0, 0, W, H, AftermathBackground.context, figureLeft, kFigureTop,
               plat::kSrcCopy);
  for (int k = 0; k < kParts; ++k) {
    if (PartStatus[k] != 1) continue;
    const PictureSurface& mask = OutlineMasks[k];
    if (mask.context) {
      const plat::Color white = plat::GetNearestColor(mask.context, plat::Rgb(255, 255, 255));
      for (int i = 0; i < mask.width; ++i) {
        for (int j = 0; j < mask.height; ++j) {
          if (plat::GetPixel(mask.context, i, j) == white) continue;
          const int x = OutlinePartTable[k].x + i;
          const int y = OutlinePartTable[k].y + j;
          if (x < 0 || x >= FigureWidth || y < 0 || y >= FigureHeight) continue;
          if (CoverageMask[x * FigureHeight + y] == 1) continue;
          plat::BitBlt(FigureCanvas, x, y, 1, 1, AftermathFigure.context, x, y, plat::kSrcCopy);
        }
      }
    }
    if (OutlinePartTable[k].present == 1) TintPart(k, 253, 202, 138);
  }
  plat::BitBlt(bb, figureLeft, kFigureTop, W, H, FigureCanvas, 0, 0, plat::kSrcCopy);
  char count[16];
  std::snprintf(count, sizeof count, "%d/%d", RoundState.writtenCount, kParts);
  DrawWhiteText(bb, CountFont, count, kCountRect,
                plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
  plat::BitBlt(SavedScreen, 0, 0, kBackBufferWidth, kBackBufferHeight, bb, 0, 0, plat::kSrcCopy);
  plat::InvalidateRect(w, nullptr);
}

// ------------------------------------------------------------------ finale

namespace {

constexpr plat::Rect kFinaleRect{50, 320, 430, 400};
static_assert(kStoryFinaleFirst +
                  (SceneNumber(Scene::kFinaleLast) - SceneNumber(Scene::kFinaleFirst)) <
              kStoryEntries);
// The finale states where a picture or the music changes.
constexpr int kFinaleDrumRoll = 154;  // the first picture, under a drum roll
constexpr int kFinaleMusic = 155;     // the second picture, with the finale music
constexpr int kFinaleThirdPicture = 158;
constexpr int kFinaleMusicEnds = 160;  // the picture goes, the master volume comes back
constexpr int kFinaleFourthPicture = 163;
constexpr int kFinaleClosingMusic = 169;  // the fifth picture, with the closing music
constexpr int kPictureX = 12;
constexpr int kPictureY = 15;
constexpr int kDrumRollVolume = -1500;  // 15 dB down, under the text

void FinaleText(plat::Window* w, int entry) {
  ShowSceneText(BackBuffer, w, FinaleFont, kFinaleRect, {entry});
}

void ClearPicture(int n) {
  const PictureSurface& p = FinalePictures[n - 1];
  plat::PatBlt(BackBuffer, kPictureX, kPictureY, p.width, p.height, plat::kBlackness);
}

void ShowPicture(int n) {
  const PictureSurface& p = FinalePictures[n - 1];
  plat::BitBlt(BackBuffer, kPictureX, kPictureY, p.width, p.height, p.context, 0, 0,
               plat::kSrcCopy);
}

void ShowFinaleScene(plat::Window* w, Scene scene) {
  if (scene == Scene::kEndingShown) {
    const PictureSurface& p = FinalePictures[kFinalePictures - 1];
    plat::BitBlt(BackBuffer, 0, 0, p.width, p.height, p.context, 0, 0, plat::kSrcCopy);
    plat::InvalidateRect(w, nullptr);
    return;
  }
  switch (SceneNumber(scene)) {
    case SceneNumber(Scene::kFinaleFirst):
      plat::PatBlt(BackBuffer, 0, 0, kBackBufferWidth, kBackBufferHeight, plat::kBlackness);
      break;
    case kFinaleDrumRoll:
      EZS_SetVolume(kEffectDrumRoll, kDrumRollVolume);
      EZS_Play(kEffectDrumRoll, 1);
      ShowPicture(1);
      break;
    case kFinaleMusic:
      EZS_Stop(kEffectDrumRoll);
      EZS_SetDSoundVol(0);
      StartStream("tchaikovsky.WAV");
      ClearPicture(1);
      ShowPicture(2);
      break;
    case kFinaleThirdPicture:
      ClearPicture(2);
      ShowPicture(3);
      break;
    case kFinaleMusicEnds:
      StopStream();
      EZS_SetDSoundVol(SavedMasterVolume);
      ClearPicture(3);
      break;
    case kFinaleFourthPicture:
      ShowPicture(4);
      break;
    case kFinaleClosingMusic:
      EZS_SetDSoundVol(0);
      StartStream("end.WAV");
      ClearPicture(4);
      ShowPicture(5);
      break;
    default:
      break;
  }
  FinaleText(w, kStoryFinaleFirst + (SceneNumber(scene) - SceneNumber(Scene::kFinaleFirst)));
}

}  // namespace

// ------------------------------------------------------------------ the scenes

bool PartsExactlyHave(int status, std::initializer_list<int> parts) {
  return StatusesExactly(PartStatus, status, parts);
}

Scene NextStoryScene(Scene scene) {
  switch (scene) {
    case Scene::kTimeToGo:
      return Scene::kWarning;
    case Scene::kWarning:
      return Scene::kHoursLater;
    case Scene::kHoursLater:
      return RoundState.writtenCount >= kParts ? Scene::kFinaleFirst : Scene::kScream;
    case Scene::kScream:
      return Scene::kPity;
    case Scene::kPity:
      return Scene::kAftermath;
    case Scene::kAftermath:
      return Scene::kLament;
    case Scene::kLament:
      return Scene::kLamentList;
    case Scene::kLamentList:
      return Scene::kLamentEnd;
    case Scene::kLamentEnd:
      return ChooseEnding(PartStatus).nicknameFollows ? Scene::kNickname : Scene::kEndingShown;
    case Scene::kNickname:
      return Scene::kNicknameShown;
    case Scene::kNicknameShown:
    case Scene::kFinaleLast:
      return Scene::kEndingShown;
    default:
      if (scene >= Scene::kFinaleFirst && scene < Scene::kFinaleLast) {
        return static_cast<Scene>(SceneNumber(scene) + 1);
      }
      return scene;
  }
}

void ShowStoryScene(plat::Window* w, Scene scene, Scene from) {
  switch (scene) {
    case Scene::kWarning:
      StoryText(w, {kStoryTimeToGo, kStoryWarning});
      break;
    case Scene::kHoursLater:
      StoryText(w, {kStoryHoursLater});
      EZS_Play(kEffectHours, 0);
      break;
    case Scene::kScream:
      StoryText(w, {kStoryScream});
      break;
    case Scene::kPity:
      StoryText(w, {kStoryScream, kStoryPity});
      break;
    case Scene::kAftermath:
      DrawAftermathPicture(BackBuffer, w);
      EZS_Play(kEffectFate, 0);
      StartStream("nam.wav");
      break;
    case Scene::kLament:
      StoryText(w, {kStoryLament});
      break;
    case Scene::kLamentList:
      ShowMissingPartsList(BackBuffer, w, false);
      break;
    case Scene::kLamentEnd:
      StoryText(w,
                {kStoryLament, kStoryListGap, kStoryListGap, kStoryListGap, kStoryLamentClosing});
      ShowMissingPartsList(BackBuffer, w, false);
      break;
    case Scene::kNickname:
      StoryText(w, {ChooseEnding(PartStatus).entry});
      break;
    case Scene::kNicknameShown:
      ShowMissingPartsList(BackBuffer, w, true);
      break;
    case Scene::kEndingShown:
      if (from == Scene::kFinaleLast) {
        ShowFinaleScene(w, scene);
      } else if (from == Scene::kNicknameShown) {
        StoryText(w, {kStoryNickname, kStoryNicknameGap, kStoryNicknameGap, kStoryNicknameGap,
                      kStoryNicknameGap, kStoryNicknameClosing});
        ShowMissingPartsList(BackBuffer, w, true);
      } else {
        StoryText(w, {ChooseEnding(PartStatus).entry});
      }
      break;
    default:
      if (scene >= Scene::kFinaleFirst && scene <= Scene::kFinaleLast) ShowFinaleScene(w, scene);
      break;
  }
}
