// The input line's model: one line of CP932 text with a caret, a selection,
// one level of undo and the input method's pending composition, and how it
// is drawn and edited by keys and the mouse, as a system edit field is.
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
  std::string text;       // CP932, at most kMaxBytes
  std::size_t caret = 0;  // byte offset, always at a character start
  // The selection runs from anchor to caret (either way round); anchor ==
  // caret: none. The caret is its moving end.
  std::size_t anchor = 0;
  // One level of undo: the text and selection before the last edit. Undo
  // swaps them with the present ones, so a second undo redoes.
  std::string undoText;
  std::size_t undoCaret = 0, undoAnchor = 0;
  bool canUndo = false;
  // The kind of the last edit, so that a run of typing (or of deleting)
  // is undone at once; a caret move or a click ends the run.
  int editRun = 0;
  bool dragging = false;       // the left button went down in the box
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
// Inserts text at the caret in place of the selection, character by
// character: a character without a CP932 form, one that would pass 255
// bytes, or one that would not fit the box's width is refused (the rest is
// still tried). When every character is refused nothing changes, the
// selection included. A paste ends at the first line break, as in a
// one-line field.
void InsertUtf8(InputBox& b, std::string_view utf8, bool isPaste);

// Default handling of an editing key (after the filter): caret moves
// (Shift extends the selection, Ctrl moves by runs of one script), Delete
// and Backspace, Ctrl+A select all, Ctrl+C / Ctrl+Insert copy, Ctrl+X /
// Shift+Delete cut, Ctrl+V / Shift+Insert paste, Ctrl+Z undo. `clipboard`
// is the clipboard's text for a paste key (null otherwise).
struct EditOutcome {
  bool changed = false;  // text, caret or selection
  bool copy = false;     // copied: put `copied` (UTF-8) on the clipboard
  std::string copied;
};
bool IsPasteKey(unsigned vk, unsigned mods);
EditOutcome EditKey(InputBox& b, unsigned vk, unsigned mods, const std::string* clipboard);

// The selection as byte offsets, start <= end.
std::size_t SelectionStart(const InputBox& b);
std::size_t SelectionEnd(const InputBox& b);

// The mouse, in client coordinates. A press places the caret at the
// character boundary nearest to x (with extend, Shift held: moves the
// caret and keeps the anchor); a drag moves the caret; a double click
// selects the run of one script (kanji, hiragana, katakana, a word of ASCII
// letters and digits, full-width letters, spaces, punctuation) under x.
bool ContainsPoint(const InputBox& b, int x, int y);
std::size_t CaretAtX(const InputBox& b, int clientX);
void MousePress(InputBox& b, int clientX, bool extend);
void MouseDrag(InputBox& b, int clientX);
void SelectRunAt(InputBox& b, int clientX);
// A focused box shows its selection, and its caret while caretOn.
void DrawInputBox(Surface* frame, const InputBox& b, bool focused, bool caretOn);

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
