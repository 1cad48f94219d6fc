// The rules of a round: judging a typed line byte for byte, the command
// words, the order of lines and parts, free of the window and the sound.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "content/content.h"
#include "round/round.h"

namespace {

constexpr int kTurns = kParts;  // one line for each part

void ApplyEnding(const EndingRow& row) {
  const int listedStatus = row.rule == EndingRule::kWrittenExactly ? 1 : 0;
  for (auto& s : PartStatus) s = 1 - listedStatus;
  for (int part : row.parts) {
    if (part != kNoPart) PartStatus[part] = listedStatus;
  }
  RoundState.writtenCount =
      static_cast<std::int32_t>(std::count(PartStatus, PartStatus + kParts, 1));
}

}  // namespace

bool Judge(const char* typed, const char* line) {
  return typed != nullptr && line != nullptr && std::strcmp(typed, line) == 0;
}

void PrepareRound(int mode) {
  const ModeRow& row = ModeTable[mode];
  // The mixed mode draws its first line, and with it the block, as the round
  // starts.
  RoundState.block = row.block == kMixedBlocks ? mode : row.block;
  RoundState.secondsLeft = row.timeLimit;
  if (row.block == kMixedBlocks) RoundState.mixedFlag = true;
  for (auto& s : PartStatus) s = 0;
}

bool ApplyCommandWord(const char* typed) {
  if (Judge(typed, kQuitWord)) {
    RoundState.quitFlag = true;
    return true;
  }
  for (const EndingRow& row : EndingTable) {
    if (Judge(typed, row.commandWord)) {
      RoundState.quitFlag = true;
      ApplyEnding(row);
      return true;
    }
  }
  return false;
}

const char* CurrentLineText() {
  return ScriptureTable[RoundState.block][RoundState.lineIndex].text;
}

int PartOnTurn() { return RoundState.partIndex; }
int WrittenCount() { return RoundState.writtenCount; }
int SecondsLeft() { return RoundState.secondsLeft; }

AnswerResult ApplyAnswer(const char* typed) {
  AnswerResult result{Answer::kWrong, false};
  if (Judge(typed, CurrentLineText())) {
    result.answer = Answer::kRight;
    PartStatus[RoundState.partIndex] = 1;
    RoundState.writtenCount += 1;
  } else if (ApplyCommandWord(typed)) {
    result.answer = Answer::kCommandWord;
  } else {
    PartStatus[RoundState.partIndex] = 0;
  }
  RoundState.partIndex += 1;
  result.roundOver = RoundState.quitFlag || RoundState.partIndex >= kTurns;
  if (result.roundOver) return result;
  if (RoundState.mixedFlag) {
    PickMixedLine(false);
  } else {
    RoundState.lineIndex = FollowingLine(RoundState.lineIndex);
  }
  return result;
}

int FollowingLine(int line) { return line < kLinesPerBlock - 1 ? line + 1 : 0; }

int PickMixedLine(bool refill) {
  if (refill) {
    MixedRandom.seed(static_cast<std::uint32_t>(std::time(nullptr)));
    MixedPool.clear();
    // Ascending line numbers of the blocks the mode table puts in the draw.
    for (int v = 0; v < kBlocks * kLinesPerBlock; ++v) {
      if (BlockInMixedMode(v / kLinesPerBlock)) MixedPool.push_back(v);
    }
  }
  if (MixedPool.empty()) return 0;  // a round never draws more than it refilled
  std::uniform_int_distribution<std::size_t> pick(0, MixedPool.size() - 1);
  const std::size_t p = pick(MixedRandom);
  const std::int32_t v = MixedPool[p];
  RoundState.block = v / kLinesPerBlock;
  RoundState.lineIndex = v % kLinesPerBlock;
  MixedPool.erase(MixedPool.begin() + static_cast<std::ptrdiff_t>(p));
  return static_cast<int>(MixedPool.size());
}
