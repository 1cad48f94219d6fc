// Input line: editing of the CP932 text and drawing of the box.
#include "platform/window/input_box.h"

#include <algorithm>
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

void InsertUtf8(InputBox& b, std::string_view utf8, bool isPaste) {
  if (!b.font) return;
  const int inner = BoxInnerWidth(b);
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = NextUtf8(utf8, i);
    if (cp == U'\r' || cp == U'\n') {
      if (isPaste) break;
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) continue;
    int code = UnicodeToCp932(cp);
    if (code < 0) continue;
    std::string bytes = EncodeCp932(code);
    if (b.text.size() + bytes.size() > kMaxBoxBytes) continue;
    std::string candidate = b.text;
    candidate.insert(b.caret, bytes);
    if (Width(b.font, candidate) > inner) continue;
    b.text = std::move(candidate);
    b.caret += bytes.size();
  }
}

bool EditKey(InputBox& b, unsigned vk, unsigned mods, const std::string* clipboard) {
  const std::size_t before = b.caret;
  const std::string old = b.text;
  switch (vk) {
    case kVkLeft:
      b.caret = PrevCharStart(b.text, b.caret);
      break;
    case kVkRight:
      b.caret = NextCharStart(b.text, b.caret);
      break;
    case kVkHome:
      b.caret = 0;
      break;
    case kVkEnd:
      b.caret = b.text.size();
      break;
    case kVkBack:
      if (b.caret > 0) {
        std::size_t start = PrevCharStart(b.text, b.caret);
        b.text.erase(start, b.caret - start);
        b.caret = start;
      }
      break;
    case kVkDelete:
      if (mods & kModShift) break;  // cut: nothing to copy to
      if (b.caret < b.text.size()) {
        b.text.erase(b.caret, NextCharStart(b.text, b.caret) - b.caret);
      }
      break;
    case 'V':
      if ((mods & kModCtrl) && clipboard) InsertUtf8(b, *clipboard, true);
      break;
    case kVkInsert:
      if ((mods & kModShift) && clipboard) InsertUtf8(b, *clipboard, true);
      break;
    default:
      break;
  }
  return b.caret != before || b.text != old;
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
  l.headWidth = Width(b.font, b.text.substr(0, b.caret));
  l.tailWidth = Width(b.font, b.text.substr(b.caret));
  const bool composing = !b.composition.empty();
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

void DrawInputBox(Surface* frame, const InputBox& b, bool showCaret) {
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
    const std::string head = b.text.substr(0, b.caret);
    const std::string tail = b.text.substr(b.caret);
    const std::string comp = Utf8ToCp932(b.composition);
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
    if (showCaret) FillRect(in, Rect{l.caretX, y, l.caretX + 1, y + fh}, Rgb(0, 0, 0));
  }
  BitBlt(frame, b.x + edge, b.y + edge, innerW, innerH, in, 0, 0, kSrcCopy);
  DestroySurface(in);
}

}  // namespace plat::wnd
