// The rules of a round: judging a typed line byte for byte, the command
// words, the order of lines and parts, and the clock.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "content/content.h"
#include "pictures/pictures.h"
#include "round/round.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "story/story.h"

// Tried in this order, each against the whole typed text.
const CommandWord CommandWords[kCommandWordCount] = {
    {"zatlemp", CommandEffect::kKeep, {kNoPart, kNoPart}},
    {"fundax", CommandEffect::kAllWrittenBut, {kPartRightLittleFinger, kPartLeftLittleFinger}},
    {"brevil", CommandEffect::kAllWrittenBut, {kPartMember, kNoPart}},
    {"poxwerd", CommandEffect::kAllWrittenBut, {kPartTesticles, kNoPart}},
    {"glimra sevu", CommandEffect::kOnlyWritten, {kPartMember, kNoPart}},
    {"tordekaph", CommandEffect::kAllWrittenBut, {kPartRightEar, kPartLeftEar}},
    {"wuslane", CommandEffect::kAllWrittenBut, {kNoPart, kNoPart}},
};

namespace {

constexpr int kTurns = kParts;  // one line for each part

void ApplyCommand(const CommandWord& c) {
  RoundState.quitFlag = true;
  if (c.effect == CommandEffect::kKeep) return;
  const int listed = c.effect == CommandEffect::kAllWrittenBut ? 0 : 1;
  for (auto& s : PartStatus) s = 1 - listed;
  for (int part : c.parts) {
    if (part != kNoPart) PartStatus[part] = listed;
  }
  RoundState.writtenCount =
      static_cast<std::int32_t>(std::count(PartStatus, PartStatus + kParts, 1));
}

bool TryCommandWord(const char* typed) {
  for (const CommandWord& c : CommandWords) {
    if (std::strcmp(typed, c.word) == 0) {
      ApplyCommand(c);
      return true;
    }
  }
  return false;
}

void ReplaceAnswerBox(plat::Window* w) {
  // Forget the handle first: destroying the focused box moves the focus to
  // the main window, whose focus handler must not reach the dead box.
  plat::InputBox* old = AnswerBox;
  AnswerBox = nullptr;
  plat::DestroyInputBox(old);
  AnswerBox = CreateAnswerBox(w);
  plat::SetFocusBox(AnswerBox);
}

std::mt19937& MixedRandom() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace

int PickMixedLine(bool refill) {
  if (refill) {
    MixedRandom().seed(static_cast<std::uint32_t>(std::time(nullptr)));
    MixedPool.clear();
    // Ascending line numbers of the blocks the mode table puts in the draw.
    for (int v = 0; v < kBlocks * kLinesPerBlock; ++v) {
      if (BlockInMixedMode(v / kLinesPerBlock)) MixedPool.push_back(v);
    }
  }
  if (MixedPool.empty()) return 0;  // a round never draws more than it refilled
  std::uniform_int_distribution<std::size_t> pick(0, MixedPool.size() - 1);
  const std::size_t p = pick(MixedRandom());
  const std::int32_t v = MixedPool[p];
  RoundState.block = v / kLinesPerBlock;
  RoundState.lineIndex = v % kLinesPerBlock;
  MixedPool.erase(MixedPool.begin() + static_cast<std::ptrdiff_t>(p));
  return static_cast<int>(MixedPool.size());
}

void StartRound(plat::Window* w) {
  SceneState = kSceneRound;
  DrawRoundBackground(BackBuffer, w, MenuCursor);
  DrawClock(BackBuffer, w);
  if (RoundState.mixedFlag) PickMixedLine(true);
  DrawWrittenCounter(BackBuffer, w);
  DrawFigure(BackBuffer, w, true);
  DrawScriptureLine(BackBuffer, w, RoundState.block, RoundState.lineIndex);
  DrawPartLabel(BackBuffer, w, 0);
  AnswerBox = CreateAnswerBox(w);
  plat::SetFocusBox(AnswerBox);
  plat::SetTimer(w, kClockTimerId, 1000);
  StartStream("hannya3.wav");
  plat::InvalidateRect(w, nullptr);
}

void SubmitAnswer(plat::Window* w) {
  const ScriptureLine& line = ScriptureTable[RoundState.block][RoundState.lineIndex];
  // Both texts are zero-terminated; equal up to and including the zero.
  if (std::strcmp(InputText, line.text) == 0) {
    EZS_Stop(kEffectRight);
    EZS_Stop(kEffectWrong);
    EZS_Play(kEffectRight, 0);
    PartStatus[RoundState.partIndex] = 1;
    RoundState.writtenCount += 1;
  } else if (!TryCommandWord(InputText)) {
    EZS_Stop(kEffectRight);
    EZS_Stop(kEffectWrong);
    EZS_Play(kEffectWrong, 0);
    PartStatus[RoundState.partIndex] = 0;
  }
  RoundState.partIndex += 1;
  if (RoundState.quitFlag || RoundState.partIndex >= kTurns) {
    plat::InputBox* box = AnswerBox;
    AnswerBox = nullptr;
    EndRound(w, box, BackBuffer);
    return;
  }
  if (RoundState.mixedFlag) {
    PickMixedLine(false);
  } else {
    RoundState.lineIndex = RoundState.lineIndex < kLinesPerBlock - 1 ? RoundState.lineIndex + 1 : 0;
  }
  DrawRoundBackground(BackBuffer, w, MenuCursor);
  DrawWrittenCounter(BackBuffer, w);
  DrawFigure(BackBuffer, w, false);
  DrawScriptureLine(BackBuffer, w, RoundState.block, RoundState.lineIndex);
  DrawPartLabel(BackBuffer, w, RoundState.partIndex);
  ReplaceAnswerBox(w);
}

void ClockTick(plat::Window* w) {
  if (SceneState != kSceneRound) return;
  if (RoundState.secondsLeft >= 0) {
    DrawClock(BackBuffer, w);
    RoundState.secondsLeft -= 1;
  } else {
    plat::InputBox* box = AnswerBox;
    AnswerBox = nullptr;
    EndRound(w, box, BackBuffer);
  }
}
