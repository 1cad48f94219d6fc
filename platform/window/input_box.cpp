// Input line: editing of the CP932 text and drawing of the box.
#include "platform/window/input_box.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/window/draw_util.h"
#include "platform/window/window_internal.h"

namespace plat::wnd {
namespace {

std::vector<std::size_t> CharStarts(const std::string& s) {
  std::vector<std::size_t> starts;
  std::size_t i = 0;
  while (i < s.size()) {
    starts.push_back(i);
    i += (IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return starts;
}

std::size_t PrevCharStart(const std::string& s, std::size_t pos) {
  std::size_t prev = 0;
  for (std::size_t start : CharStarts(s)) {
    if (start >= pos) break;
    prev = start;
  }
  return prev;
}

std::size_t NextCharStart(const std::string& s, std::size_t pos) {
  for (std::size_t start : CharStarts(s)) {
    if (start > pos) return start;
  }
  return s.size();
}

std::string EncodeCp932(int code) {
  std::string out;
  if (code > 0xFF) out.push_back(static_cast<char>((code >> 8) & 0xFF));
  out.push_back(static_cast<char>(code & 0xFF));
  return out;
}

int Width(const Font* f, const std::string& s) {
  if (s.empty()) return 0;
  return TextWidth(f, s.data(), static_cast<int>(s.size()));
}

// The first `chars` characters of a UTF-8 string.
std::string Utf8Prefix(std::string_view s, int chars) {
  std::size_t i = 0;
  for (int n = 0; n < chars && i < s.size(); ++n) NextUtf8(s, i);
  return std::string(s.substr(0, i));
}

}  // namespace

int BoxInnerWidth(const InputBox& b) {
  int edge = (b.style & kBoxClientEdge) ? kBoxEdge : 0;
  return std::max(0, b.w - 2 * edge - 2 * kBoxMargin);
}

std::size_t SelectionStart(const InputBox& b) { return std::min(b.anchor, b.caret); }
std::size_t SelectionEnd(const InputBox& b) { return std::max(b.anchor, b.caret); }

namespace {

// Kinds of edit for the undo: a run of typing or of deleting is undone as
// one; a paste, a cut or a replaced selection always on its own.
enum EditRun : int { kRunNone = 0, kRunTyping, kRunDeleting, kRunOnce };

void SaveUndo(InputBox& b, EditRun run) {
  if ((run == kRunTyping || run == kRunDeleting) && b.editRun == run) return;
  b.undoText = b.text;
  b.undoCaret = b.caret;
  b.undoAnchor = b.anchor;
  b.canUndo = true;
  b.editRun = run;
}

void Undo(InputBox& b) {
  if (!b.canUndo) return;
  std::swap(b.text, b.undoText);
  std::swap(b.caret, b.undoCaret);
  std::swap(b.anchor, b.undoAnchor);
  b.editRun = kRunNone;
}

void DeleteSelection(InputBox& b, EditRun run) {
  const std::size_t from = SelectionStart(b), to = SelectionEnd(b);
  if (from == to) return;
  SaveUndo(b, run);
  b.text.erase(from, to - from);
  b.caret = b.anchor = from;
  b.editRun = kRunOnce;
}

std::string SelectedUtf8(const InputBox& b) {
  const std::size_t from = SelectionStart(b), to = SelectionEnd(b);
  return Cp932ToUtf8(b.text.substr(from, to - from));
}

// Classes of characters for a double click and for Ctrl+arrows: a run of
// one class is one "word" of Japanese text.
enum class Script { kSpace, kKanji, kHiragana, kKatakana, kHalfKana, kWord, kFullWord, kPunct };

Script ScriptOf(char32_t c) {
  if (c == U' ' || c == U'\u3000') return Script::kSpace;
  if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_')
    return Script::kWord;
  if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
    return Script::kFullWord;
  if (c >= 0x3041 && c <= 0x309F) return Script::kHiragana;
  if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF))
    return Script::kKatakana;
  if (c >= 0xFF66 && c <= 0xFF9F) return Script::kHalfKana;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x3005 && c <= 0x3007))  // 々 〆 〇 belong with the kanji
    return Script::kKanji;
  return Script::kPunct;
}

Script ScriptAt(const std::string& s, std::size_t pos) {
  std::size_t i = pos;
  return ScriptOf(NextCp932(s, i));
}

// The run of one script holding the character that starts at pos.
std::pair<std::size_t, std::size_t> RunAround(const std::string& s, std::size_t pos) {
  const std::vector<std::size_t> starts = CharStarts(s);
  const auto it = std::find(starts.begin(), starts.end(), pos);
  if (it == starts.end()) return {pos, pos};
  const Script k = ScriptAt(s, pos);
  auto first = it;
  while (first != starts.begin() && ScriptAt(s, *(first - 1)) == k) --first;
  auto last = it + 1;
  while (last != starts.end() && ScriptAt(s, *last) == k) ++last;
  return {*first, last == starts.end() ? s.size() : *last};
}

// Ctrl+Right: past the run at pos and the spaces after it.
std::size_t NextRunStart(const std::string& s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  pos = RunAround(s, pos).second;
  while (pos < s.size() && ScriptAt(s, pos) == Script::kSpace) pos = NextCharStart(s, pos);
  return pos;
}

// Ctrl+Left: back over spaces, then to the start of the run before.
std::size_t PrevRunStart(const std::string& s, std::size_t pos) {
  while (pos > 0 && ScriptAt(s, PrevCharStart(s, pos)) == Script::kSpace)
    pos = PrevCharStart(s, pos);
  if (pos == 0) return 0;
  return RunAround(s, PrevCharStart(s, pos)).first;
}

}  // namespace

void InsertUtf8(InputBox& b, std::string_view utf8, bool isPaste) {
  if (!b.font) return;
  const int inner = BoxInnerWidth(b);
  // Worked out on a copy with the selection taken out, so that what it
  // frees counts, and so that a wholly refused entry changes nothing.
  const std::size_t from = SelectionStart(b), to = SelectionEnd(b);
  std::string text = b.text;
  text.erase(from, to - from);
  std::size_t caret = from;
  bool inserted = false;
  // The text only grows here: a character once too wide stays too wide, so
  // a long paste measures each distinct character once after the box fills.
  std::unordered_set<int> tooWide;
  std::size_t i = 0;
  while (i < utf8.size() && text.size() < kMaxBoxBytes) {
    char32_t cp = NextUtf8(utf8, i);
    if (cp == U'\r' || cp == U'\n') {
      if (isPaste) break;
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) continue;
    int code = UnicodeToCp932(cp);
    if (code < 0 || tooWide.contains(code)) continue;
    std::string bytes = EncodeCp932(code);
    if (text.size() + bytes.size() > kMaxBoxBytes) continue;
    std::string candidate = text;
    candidate.insert(caret, bytes);
    if (Width(b.font, candidate) > inner) {
      tooWide.insert(code);
      continue;
    }
    text = std::move(candidate);
    caret += bytes.size();
    inserted = true;
  }
  if (!inserted) return;
  if (from != to) b.editRun = kRunNone;  // a replaced selection is its own step
  SaveUndo(b, isPaste ? kRunOnce : kRunTyping);
  b.text = std::move(text);
  b.caret = b.anchor = caret;
}

bool IsPasteKey(unsigned vk, unsigned mods) {
  const bool ctrl = (mods & kModCtrl) != 0, shift = (mods & kModShift) != 0;
  return (ctrl && !shift && vk == 'V') || (shift && !ctrl && vk == kVkInsert);
}

EditOutcome EditKey(InputBox& b, unsigned vk, unsigned mods, const std::string* clipboard) {
  EditOutcome out;
  const std::size_t caretBefore = b.caret, anchorBefore = b.anchor;
  const std::string old = b.text;
  const bool ctrl = (mods & kModCtrl) != 0, shift = (mods & kModShift) != 0;
  const bool selected = b.anchor != b.caret;
  const auto moveTo = [&](std::size_t pos) {
    b.caret = pos;
    if (!shift) b.anchor = pos;
    b.editRun = kRunNone;
  };
  const auto copy = [&] {
    if (!selected) return;
    out.copy = true;
    out.copied = SelectedUtf8(b);
  };
  switch (vk) {
    case kVkLeft:
      if (selected && !shift && !ctrl) {
        moveTo(SelectionStart(b));  // a selection collapses to its start
      } else {
        moveTo(ctrl ? PrevRunStart(b.text, b.caret) : PrevCharStart(b.text, b.caret));
      }
      break;
    case kVkRight:
      if (selected && !shift && !ctrl) {
        moveTo(SelectionEnd(b));
      } else {
        moveTo(ctrl ? NextRunStart(b.text, b.caret) : NextCharStart(b.text, b.caret));
      }
      break;
    case kVkHome:
      moveTo(0);
      break;
    case kVkEnd:
      moveTo(b.text.size());
      break;
    case kVkBack:
      if (selected) {
        DeleteSelection(b, kRunOnce);
      } else if (b.caret > 0) {
        SaveUndo(b, kRunDeleting);
        std::size_t start = PrevCharStart(b.text, b.caret);
        b.text.erase(start, b.caret - start);
        b.caret = b.anchor = start;
      }
      break;
    case kVkDelete:
      if (shift && !ctrl) {  // cut
        copy();
        DeleteSelection(b, kRunOnce);
      } else if (selected) {
        DeleteSelection(b, kRunOnce);
      } else if (b.caret < b.text.size()) {
        SaveUndo(b, kRunDeleting);
        b.text.erase(b.caret, NextCharStart(b.text, b.caret) - b.caret);
      }
      break;
    case 'A':
      if (ctrl && !shift) {
        b.anchor = 0;
        b.caret = b.text.size();
        b.editRun = kRunNone;
      }
      break;
    case 'C':
      if (ctrl && !shift) copy();
      break;
    case 'X':
      if (ctrl && !shift) {
        copy();
        DeleteSelection(b, kRunOnce);
      }
      break;
    case kVkInsert:
      if (ctrl && !shift) copy();
      if (IsPasteKey(vk, mods) && clipboard) InsertUtf8(b, *clipboard, true);
      break;
    case 'V':
      if (IsPasteKey(vk, mods) && clipboard) InsertUtf8(b, *clipboard, true);
      break;
    case 'Z':
      if (ctrl && !shift) Undo(b);
      break;
    default:
      break;
  }
  out.changed = b.caret != caretBefore || b.anchor != anchorBefore || b.text != old;
  return out;
}

namespace {

int Edge(const InputBox& b) { return (b.style & kBoxClientEdge) ? kBoxEdge : 0; }

// Width of the first `chars` characters of the composition (all of it for -1).
int CompositionPrefixWidth(const InputBox& b, int chars) {
  if (chars < 0) return Width(b.font, Utf8ToCp932(b.composition));
  return Width(b.font, Utf8ToCp932(Utf8Prefix(b.composition, chars)));
}

}  // namespace

InputLineLayout LayOutInputLine(const InputBox& b) {
  InputLineLayout l;
  if (!b.font) return l;
  const int innerH = std::max(0, b.h - 2 * Edge(b));
  l.fontHeight = FontHeight(b.font);
  l.textY = (innerH - l.fontHeight) / 2;
  const bool composing = !b.composition.empty();
  // A composition stands in the selection's place until it is committed
  // over it.
  const std::size_t headEnd = composing ? SelectionStart(b) : b.caret;
  const std::size_t tailStart = composing ? SelectionEnd(b) : b.caret;
  l.headWidth = Width(b.font, b.text.substr(0, headEnd));
  l.tailWidth = Width(b.font, b.text.substr(tailStart));
  int caret = l.headWidth;  // from the text's start
  int clauseL = 0, clauseR = 0;
  if (composing) {
    l.compWidth = CompositionPrefixWidth(b, -1);
    caret += b.compositionCursor < 0 ? l.compWidth : CompositionPrefixWidth(b, b.compositionCursor);
    if (b.compositionTargetStart >= 0 && b.compositionTargetLength > 0) {
      clauseL = l.headWidth + CompositionPrefixWidth(b, b.compositionTargetStart);
      clauseR = l.headWidth +
                CompositionPrefixWidth(b, b.compositionTargetStart + b.compositionTargetLength);
    }
  }
  const int total = l.headWidth + l.compWidth + l.tailWidth;
  const int avail = BoxInnerWidth(b);
  int scroll = 0;
  if (total + 1 > avail) {
    // Too wide (only a composition can make it so): show the clause being
    // converted and, above all, the caret.
    scroll = std::max(0, std::max(caret + 1, clauseR) - avail);
    if (clauseR > clauseL) scroll = std::min(scroll, clauseL);
    scroll = std::max(scroll, caret + 1 - avail);
    scroll = std::min(scroll, caret);
  }
  l.textX = kBoxMargin - scroll;
  if ((b.style & kBoxCenter) && scroll == 0) l.textX += std::max(0, (avail - total) / 2);
  l.caretX = l.textX + caret;
  l.clauseLeft = l.textX + clauseL;
  l.clauseRight = l.textX + clauseR;
  return l;
}

Rect CandidateAnchor(const InputBox& b) {
  const InputLineLayout l = LayOutInputLine(b);
  const int edge = Edge(b);
  const int innerW = std::max(0, b.w - 2 * edge);
  int left = l.caretX, right = l.caretX + 1;
  if (l.clauseRight > l.clauseLeft) {
    left = l.clauseLeft;
    right = l.clauseRight;
  }
  left = std::clamp(left, 0, innerW);
  right = std::clamp(right, left, innerW);
  const int top = b.y + edge + l.textY;
  return Rect{b.x + edge + left, top, b.x + edge + right, top + l.fontHeight};
}

bool ContainsPoint(const InputBox& b, int x, int y) {
  return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

namespace {

// Client x of the text's start (no composition is pending when the mouse
// edits).
int TextOriginX(const InputBox& b) { return b.x + Edge(b) + LayOutInputLine(b).textX; }

}  // namespace

std::size_t CaretAtX(const InputBox& b, int clientX) {
  if (!b.font) return 0;
  const int x = clientX - TextOriginX(b);
  int left = 0;
  for (std::size_t start : CharStarts(b.text)) {
    const std::size_t next = NextCharStart(b.text, start);
    const int right = Width(b.font, b.text.substr(0, next));
    // The nearer boundary: before the character in its left half.
    if (x * 2 < left + right) return start;
    left = right;
  }
  return b.text.size();
}

void MousePress(InputBox& b, int clientX, bool extend) {
  b.caret = CaretAtX(b, clientX);
  if (!extend) b.anchor = b.caret;
  b.editRun = kRunNone;
  b.dragging = true;
}

void MouseDrag(InputBox& b, int clientX) {
  if (b.dragging) b.caret = CaretAtX(b, clientX);
}

void SelectRunAt(InputBox& b, int clientX) {
  b.editRun = kRunNone;
  if (b.text.empty() || !b.font) return;
  // The character under the pointer; past either end, the one at that end.
  const int x = clientX - TextOriginX(b);
  std::size_t hit = PrevCharStart(b.text, b.text.size());
  for (std::size_t start : CharStarts(b.text)) {
    if (Width(b.font, b.text.substr(0, NextCharStart(b.text, start))) > x) {
      hit = start;
      break;
    }
  }
  const auto [from, to] = RunAround(b.text, hit);
  b.anchor = from;
  b.caret = to;
}

void DrawInputBox(Surface* frame, const InputBox& b, bool focused, bool caretOn) {
  if (b.w <= 0 || b.h <= 0) return;
  const int edge = Edge(b);
  const int innerW = std::max(0, b.w - 2 * edge);
  const int innerH = std::max(0, b.h - 2 * edge);
  if (edge) {
    // A sunken field: shadow above and left, light below and right.
    const Rect r{b.x, b.y, b.x + b.w, b.y + b.h};
    DrawEdgePair(frame, r, kShadowGrey, kWhite);
    DrawEdgePair(frame, Inset(r, 1), kDarkShadow, kLightGrey);
  }
  if (innerW == 0 || innerH == 0) return;
  // Text is drawn into the inside only, so a long composition is clipped.
  Surface* in = CreateSurface(innerW, innerH);
  FillRect(in, Rect{0, 0, innerW, innerH}, kWhite);
  if (b.font) {
    SelectFont(in, b.font);
    SetTextColor(in, Rgb(0, 0, 0));
    SetBkMode(in, kTransparent);
    const InputLineLayout l = LayOutInputLine(b);
    const std::string comp = Utf8ToCp932(b.composition);
    const std::size_t headEnd = comp.empty() ? b.caret : SelectionStart(b);
    const std::size_t tailStart = comp.empty() ? b.caret : SelectionEnd(b);
    const std::string head = b.text.substr(0, headEnd);
    const std::string tail = b.text.substr(tailStart);
    const int x = l.textX, y = l.textY, fh = l.fontHeight;
    if (!head.empty()) TextOut(in, x, y, head.data(), static_cast<int>(head.size()));
    if (!comp.empty()) {
      const int cx = x + l.headWidth;
      TextOut(in, cx, y, comp.data(), static_cast<int>(comp.size()));
      // As Japanese input methods mark it: a thin line under the clauses
      // around, a thick one under the clause being converted, each clause's
      // line a pixel short of the next so that they read apart.
      const int uy = std::min(y + fh, innerH - 2);
      const Color ink = Rgb(0, 0, 0);
      const auto underline = [&](int from, int to, int thickness) {
        if (to - from > 1) FillRect(in, Rect{from, uy, to - 1, uy + thickness}, ink);
      };
      if (l.clauseRight > l.clauseLeft) {
        underline(cx, l.clauseLeft, 1);
        underline(l.clauseLeft, l.clauseRight, 2);
        underline(l.clauseRight, cx + l.compWidth, 1);
      } else {
        underline(cx, cx + l.compWidth, 1);
      }
    }
    if (!tail.empty())
      TextOut(in, x + l.headWidth + l.compWidth, y, tail.data(), static_cast<int>(tail.size()));
    if (focused && comp.empty() && b.anchor != b.caret) {
      // A selected field's text: the highlight colour behind, its own
      // colour for the text; a field without the focus shows none.
      const std::size_t from = SelectionStart(b), to = SelectionEnd(b);
      const int left = x + Width(b.font, b.text.substr(0, from));
      const int right = x + Width(b.font, b.text.substr(0, to));
      FillRect(in, Rect{left, y, right, y + fh}, kHighlight);
      SetTextColor(in, kHighlightText);
      const std::string sel = b.text.substr(from, to - from);
      TextOut(in, left, y, sel.data(), static_cast<int>(sel.size()));
      SetTextColor(in, Rgb(0, 0, 0));
    }
    if (focused && caretOn) {
      // The system caret inverts what it covers: black on the text's white,
      // light on the highlight.
      for (int cy = std::max(0, y); cy < std::min(innerH, y + fh); ++cy) {
        const Color c = GetPixel(in, l.caretX, cy);
        if (c != kInvalidColor) SetPixel(in, l.caretX, cy, c ^ 0x00FFFFFFu);
      }
    }
  }
  BitBlt(frame, b.x + edge, b.y + edge, innerW, innerH, in, 0, 0, kSrcCopy);
  DestroySurface(in);
}

}  // namespace plat::wnd
