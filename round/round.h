// The typing round: the judging of typed lines, the command words, the line
// order and the clock (round_rules.cpp, free of the window), and the round
// screen (round_screen.cpp).
#pragma once

#include "content/content.h"
#include "game/state.h"
#include "platform/platform.h"

// The word typed in place of a line that ends the round at once, the part
// statuses as they stand. The other command words are the endings' own
// (EndingTable).
constexpr const char* kQuitWord = "zatlemp";

// True when the typed text is the line: byte for byte, up to and including
// the terminating zero of both. Either may be null, which matches nothing.
bool Judge(const char* typed, const char* line);

// ------------------------------------------------------------ the rules
// What one typed line did.
enum class Answer { kRight, kWrong, kCommandWord };
struct AnswerResult {
  Answer answer;
  bool roundOver;  // a command word, or the last part's turn
};
// Sets up RoundState for a round of the mode, every part unwritten.
void PrepareRound(int mode);
// The line whose turn it is, CP932.
const char* CurrentLineText();
// The round as the player sees it: the part whose turn it is (kParts once
// the last has had its turn), the parts written, the seconds left.
int PartOnTurn();
int WrittenCount();
int SecondsLeft();
// The line of the same block that follows a block's line (after the last,
// the first again): the next turn's line outside the mixed mode.
int FollowingLine(int line);
// Judges typed against the current line and moves the round on: the part's
// status, the written count, the next part and, unless the round is over,
// the next line.
AnswerResult ApplyAnswer(const char* typed);
// Applies a command word: true when typed is one; the round is then over.
bool ApplyCommandWord(const char* typed);
// The mixed mode's next line, into RoundState's block and lineIndex, taken
// out of MixedPool (refilled first when refill is set); returns the
// lines left in the pool.
int PickMixedLine(bool refill);

// ------------------------------------------------------------ the screen
enum class RoundOutcome { kGoesOn, kOver };
// The round screen of the mode chosen (MenuCursor), its clock running.
void StartRound(plat::Window* w);
// The line typed into InputText: judged, answered with a sound and, unless
// the round is over, the screen for the next line.
RoundOutcome SubmitAnswer(plat::Window* w);
// Each second of a round: the clock drawn and counted down, kOver once it has
// run out.
RoundOutcome ClockTick(plat::Window* w);

void DrawRoundBackground(plat::Surface* bb, plat::Window* w, int mode);
void DrawClock(plat::Surface* bb, plat::Window* w);
void DrawWrittenCounter(plat::Surface* bb, plat::Window* w);
void DrawScriptureLine(plat::Surface* bb, plat::Window* w, int block, int line);
void DrawPartLabel(plat::Surface* bb, plat::Window* w, int part);
