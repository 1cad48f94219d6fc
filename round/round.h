// The typing round: its variables, the judging of typed lines, the command
// words, the line order, the clock, and the round screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/content.h"
#include "platform/platform.h"

struct RoundStateFields {
  std::int32_t block;  // of the current line: the mode's, or in the mixed mode the drawn line's
  std::int32_t lineIndex;
  std::int32_t partIndex;
  std::int32_t writtenCount;
  std::int32_t secondsLeft;
  bool mixedFlag;  // a game of the mixed mode, until the ranking is left
  bool quitFlag;   // a command word ended the round; not recorded
};
extern RoundStateFields RoundState;
extern std::int32_t PartStatus[kParts];
extern std::vector<std::int32_t> MixedPool;

// The words typed in place of a line that end the round at once, and what
// each does to the part statuses first.
enum class CommandEffect {
  kKeep,           // the statuses stay as typed so far
  kAllWrittenBut,  // every part written except the listed ones
  kOnlyWritten,    // only the listed parts written
};
constexpr int kNoPart = -1;
struct CommandWord {
  const char* word;
  CommandEffect effect;
  std::array<int, 2> parts;  // kNoPart where unused
};
constexpr int kCommandWordCount = 7;
extern const CommandWord CommandWords[kCommandWordCount];

void StartRound(plat::Window* w);
void SubmitAnswer(plat::Window* w);
void ClockTick(plat::Window* w);
// The mixed mode's next line, into RoundState's block and lineIndex, taken
// out of MixedPool (refilled first when refill is set); returns the
// lines left in the pool.
int PickMixedLine(bool refill);

// Round screen.
void DrawRoundBackground(plat::Surface* bb, plat::Window* w, int mode);
void DrawClock(plat::Surface* bb, plat::Window* w);
void DrawWrittenCounter(plat::Surface* bb, plat::Window* w);
void DrawScriptureLine(plat::Surface* bb, plat::Window* w, int block, int line);
void DrawPartLabel(plat::Surface* bb, plat::Window* w, int part);
