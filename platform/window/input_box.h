// The input line's model: one line of CP932 text with a caret and the input
// method's pending composition, and how it is drawn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace plat {

struct InputBox {
  Window* parent = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int id = 0;
  Font* font = nullptr;
  unsigned style = 0;
  InputBoxFilter filter = nullptr;
  std::string text;            // CP932, at most kMaxBytes
  std::size_t caret = 0;       // byte offset, always at a character start
  std::string composition;     // UTF-8, pending input-method text
  int compositionCursor = -1;  // in characters; -1: at its end
  // The clause being converted, in characters; start -1: none selected.
  int compositionTargetStart = -1;
  int compositionTargetLength = 0;
  // Key handling in progress on this box; a destroyed box is freed only
  // when it reaches zero, so a filter may destroy its own box.
  int busy = 0;
  bool dead = false;
};

}  // namespace plat

namespace plat::wnd {

constexpr std::size_t kMaxBoxBytes = 255;
constexpr int kBoxEdge = 2;    // sunken client edge
constexpr int kBoxMargin = 1;  // between the edge and the text

int BoxInnerWidth(const InputBox& b);
// Inserts text at the caret, character by character: a character without a
// CP932 form, one that would pass 255 bytes, or one that would not fit the
// box's width is refused (the rest is still tried). A paste ends at the
// first line break, as in a one-line field.
void InsertUtf8(InputBox& b, std::string_view utf8, bool isPaste);
// Default handling of an editing key (after the filter). True when the box
// changed.
bool EditKey(InputBox& b, unsigned vk, unsigned mods, const std::string* clipboard);
void DrawInputBox(Surface* frame, const InputBox& b, bool showCaret);

// Where the pending composition sits in the box's inside (the surface within
// the edge), after the box has scrolled so that the caret stays in view.
struct InputLineLayout {
  int textX = 0;  // where the text starts (negative when scrolled)
  int textY = 0;
  int fontHeight = 0;
  int headWidth = 0, compWidth = 0, tailWidth = 0;
  int caretX = 0;
  // The clause being converted; empty (left == right) when none is selected.
  int clauseLeft = 0, clauseRight = 0;
};
InputLineLayout LayOutInputLine(const InputBox& b);
// The rectangle, in client coordinates, that the candidate window belongs
// at: the clause being converted, else the caret; kept inside the box.
Rect CandidateAnchor(const InputBox& b);

}  // namespace plat::wnd
