// Message box: buttons, keys, layout and drawing in a classic look.
#include "platform/window/message_box.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp932.h"
#include "platform/window/draw_util.h"
#include "platform/window/window_internal.h"

namespace plat::wnd {
namespace {

constexpr int kTextFontHeight = 16;
constexpr int kSmallFontHeight = 12;
constexpr int kMaxTextWidth = 300;
constexpr int kCaptionHeight = 18;
constexpr int kPad = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// Fonts live for the whole program once a box has been shown.
struct BoxFonts {
  Font* text = nullptr;
  Font* caption = nullptr;
  Font* button = nullptr;
  bool inked = false;  // false: no font on the machine draws anything
};

bool LeavesInk(Font* f) {
  Surface* s = CreateSurface(40, 24);
  PatBlt(s, 0, 0, 40, 24, kWhiteness);
  SelectFont(s, f);
  TextOut(s, 0, 0, "Mg");
  bool ink = false;
  for (int i = 0; i < 40 * 24 && !ink; ++i) ink = SurfacePixels(s)[i] != kWhite;
  DestroySurface(s);
  return ink;
}

const BoxFonts& Fonts() {
  static BoxFonts fonts = [] {
    const std::string face = Utf8ToCp932("ＭＳ ゴシック");
    BoxFonts f;
    f.text = CreateFont(kTextFontHeight, 400, face.c_str());
    f.caption = CreateFont(kSmallFontHeight, 700, face.c_str());
    f.button = CreateFont(kSmallFontHeight, 400, face.c_str());
    f.inked = f.text != nullptr && LeavesInk(f.text);
    return f;
  }();
  return fonts;
}

// ------------------------------------------------ the built-in font
// Without any font the box still has to be read: its text, caption and
// labels are drawn in glyphs of its own, ASCII only (a message meant for a
// machine without fonts is written in ASCII).
constexpr unsigned char kGlyphs[95][7] = {
#include "platform/window/builtin_glyphs.inc"
};
constexpr int kGlyphAdvance = 6;
constexpr int kGlyphLine = 10;

bool UseBuiltinFont() { return !Fonts().inked; }

// One glyph per character; a double-byte character shows as one "?".
std::string AsciiOf(const std::string& cp932) {
  std::string out;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else if (b == '\n') {
      out += '\n';
    } else if (b != '\r') {
      out += '?';
      if (IsCp932LeadByte(b) && i + 1 < cp932.size()) ++i;
    }
  }
  return out;
}

// Lines of at most maxWidth pixels, broken at line feeds and spaces.
std::vector<std::string> WrapBuiltin(const std::string& ascii, int maxWidth) {
  const std::size_t perLine = static_cast<std::size_t>(std::max(1, maxWidth / kGlyphAdvance));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= ascii.size()) {
    std::size_t end = ascii.find('\n', start);
    if (end == std::string::npos) end = ascii.size();
    std::string para = ascii.substr(start, end - start);
    while (para.size() > perLine) {
      std::size_t cut = para.rfind(' ', perLine);
      if (cut == std::string::npos || cut == 0) cut = perLine;
      lines.push_back(para.substr(0, cut));
      para.erase(0, cut < para.size() && para[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(para);
    start = end + 1;
  }
  return lines;
}

void DrawBuiltinLine(Surface* s, int x, int y, const std::string& ascii, Color c) {
  for (char ch : ascii) {
    const auto b = static_cast<unsigned char>(ch);
    const unsigned char* rows = kGlyphs[(b >= 0x20 && b < 0x7F ? b : '?') - 0x20];
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col)
        if ((rows[r] >> (4 - col)) & 1) SetPixel(s, x + col, y + r, c);
    x += kGlyphAdvance;
  }
}

int BuiltinWidth(const std::string& ascii) {
  return static_cast<int>(ascii.size()) * kGlyphAdvance - 1;
}

// A single line centred in r, or left-aligned and centred vertically.
void DrawBuiltinIn(Surface* s, const Rect& r, const std::string& ascii, Color c, bool centre) {
  const int x = centre ? r.left + (r.right - r.left - BuiltinWidth(ascii)) / 2 : r.left;
  DrawBuiltinLine(s, x, r.top + (r.bottom - r.top - 7) / 2, ascii, c);
}

std::string BuiltinLabel(int id) {
  switch (id) {
    case kIdRetry:
      return "Retry";
    case kIdCancel:
      return "Cancel";
    default:
      return "OK";
  }
}

std::string ButtonLabel(int id) {
  switch (id) {
    case kIdRetry:
      return Utf8ToCp932("再試行(R)");
    case kIdCancel:
      return Utf8ToCp932("キャンセル");
    default:
      return "OK";
  }
}

int TextW(const Font* f, const std::string& s) {
  if (!f || s.empty()) return 0;
  return TextWidth(f, s.data(), static_cast<int>(s.size()));
}

// Width of the widest line and height of the wrapped text.
void MeasureText(const std::string& text, int* w, int* h) {
  if (UseBuiltinFont()) {
    int widest = 0;
    const std::vector<std::string> lines = WrapBuiltin(AsciiOf(text), kMaxTextWidth);
    for (const std::string& line : lines) widest = std::max(widest, BuiltinWidth(line));
    *w = widest;
    *h = std::max(kTextFontHeight, static_cast<int>(lines.size()) * kGlyphLine);
    return;
  }
  const Font* f = Fonts().text;
  int widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    widest = std::max(widest, TextW(f, line));
    start = end + 1;
  }
  *w = std::min(widest, kMaxTextWidth);
  *h = kTextFontHeight;
  if (!f || text.empty()) return;
  Surface* scratch = CreateSurface(std::max(1, *w), 1);
  SelectFont(scratch, const_cast<Font*>(f));
  *h = std::max(kTextFontHeight, DrawText(scratch, text.data(), static_cast<int>(text.size()),
                                          Rect{0, 0, std::max(1, *w), 1}, kDtWordBreak));
  DestroySurface(scratch);
}

unsigned IconOf(unsigned type) { return type & 0xF0; }

void DrawStopIcon(Surface* s, const Rect& r) {
  const double cx = r.left + kIconSize / 2.0, cy = r.top + kIconSize / 2.0;
  FillDisc(s, cx, cy, 15.5, Rgb(128, 0, 0));
  FillDisc(s, cx, cy, 14.5, kStopRed);
  const double d = 6.5;
  ThickLine(s, cx - d, cy - d, cx + d, cy + d, 3.2, kWhite);
  ThickLine(s, cx - d, cy + d, cx + d, cy - d, 3.2, kWhite);
}

void DrawInfoIcon(Surface* s, const Rect& r) {
  const double cx = r.left + kIconSize / 2.0, cy = r.top + kIconSize / 2.0;
  FillDisc(s, cx, cy, 15.5, Rgb(0, 0, 128));
  FillDisc(s, cx, cy, 14.5, kInfoBlue);
  FillDisc(s, cx, cy - 8, 2.5, kWhite);
  FillRect(s,
           Rect{static_cast<int>(cx) - 2, static_cast<int>(cy) - 3, static_cast<int>(cx) + 2,
                static_cast<int>(cy) + 10},
           kWhite);
}

void DrawButton(Surface* s, const Rect& r, const std::string& label, bool focused) {
  FillRect(s, r, kFaceGrey);
  Rect e = r;
  if (focused) {
    FrameRect(s, e, kBlack);  // the default button's dark outline
    e = Inset(e, 1);
  }
  DrawEdgePair(s, e, kWhite, kBlack);
  DrawEdgePair(s, Inset(e, 1), kLightGrey, kShadowGrey);
  Font* f = Fonts().button;
  if (UseBuiltinFont()) {
    DrawBuiltinIn(s, Inset(e, 2), label, kBlack, true);
  } else if (f) {
    Font* old = SelectFont(s, f);
    SetTextColor(s, kBlack);
    SetBkMode(s, kTransparent);
    DrawText(s, label.data(), static_cast<int>(label.size()), Inset(e, 2),
             kDtCenter | kDtVCenter | kDtSingleLine);
    SelectFont(s, old);
  }
  if (focused) {
    // Dotted focus rectangle inside the face.
    const Rect d = Inset(e, 3);
    for (int x = d.left; x < d.right; x += 2) {
      SetPixel(s, x, d.top, kBlack);
      SetPixel(s, x, d.bottom - 1, kBlack);
    }
    for (int y = d.top; y < d.bottom; y += 2) {
      SetPixel(s, d.left, y, kBlack);
      SetPixel(s, d.right - 1, y, kBlack);
    }
  }
}

}  // namespace

MessageBoxModel::MessageBoxModel(std::string textCp932, unsigned type, bool hasOwner)
    : text_(std::move(textCp932)), type_(type), hasOwner_(hasOwner) {
  // Without fonts the box is hard to read at best: the message goes to the
  // terminal too.
  if (UseBuiltinFont()) std::fprintf(stderr, "%s\n", Cp932ToUtf8(text_).c_str());
  switch (type & 0xF) {
    case kMbRetryCancel:
      buttons_ = {kIdRetry, kIdCancel};
      break;
    case 0x1:  // OK and Cancel
      buttons_ = {kIdOk, kIdCancel};
      break;
    default:
      buttons_ = {kIdOk};
      break;
  }
}

bool MessageBoxModel::HasButton(int id) const {
  return std::find(buttons_.begin(), buttons_.end(), id) != buttons_.end();
}

void MessageBoxModel::Answer(int id) {
  if (answered()) return;
  result_ = HasButton(id) ? id : buttons_.front();
}

int MessageBoxModel::CloseAnswer() const {
  return HasButton(kIdCancel) ? kIdCancel : buttons_.front();
}

void MessageBoxModel::OnKey(unsigned vk, unsigned mods) {
  if (answered()) return;
  const int n = static_cast<int>(buttons_.size());
  switch (vk) {
    case kVkLeft:
      focus_ = (focus_ + n - 1) % n;
      break;
    case kVkRight:
      focus_ = (focus_ + 1) % n;
      break;
    case kVkTab:
      focus_ = (mods & kModShift) ? (focus_ + n - 1) % n : (focus_ + 1) % n;
      break;
    case kVkReturn:
    case kVkSpace:
      result_ = buttons_[focus_];
      break;
    case kVkEscape:
      // As the system's box: Esc cancels, and closes a box that only has OK.
      if (HasButton(kIdCancel))
        result_ = kIdCancel;
      else if (n == 1 && buttons_.front() == kIdOk)
        result_ = kIdOk;
      break;
    case 'R':
      if (HasButton(kIdRetry)) result_ = kIdRetry;
      break;
    case 'C':
      if (HasButton(kIdCancel)) result_ = kIdCancel;
      break;
    default:
      break;
  }
}

MessageBoxLayout LayoutMessageBox(const MessageBoxModel& box, int frameWidth, int frameHeight) {
  MessageBoxLayout l;
  int textW = 0, textH = 0;
  MeasureText(box.text(), &textW, &textH);
  const bool hasIcon =
      IconOf(box.type()) == kMbIconStop || IconOf(box.type()) == kMbIconInformation;
  const int textLeft = kPad + (hasIcon ? kIconSize + kPad : 0);
  const int bodyH = std::max(hasIcon ? kIconSize : 0, textH);
  const int nButtons = static_cast<int>(box.buttons().size());
  const int buttonsW = nButtons * kButtonWidth + (nButtons - 1) * kButtonGap;
  const int captionW = TextW(Fonts().caption, Utf8ToCp932("エラー")) + 40;
  int w = std::max({textLeft + textW + kPad + 3, buttonsW + 2 * kPad + 6, captionW, 160});
  int h = 3 + kCaptionHeight + kPad + bodyH + kPad + kButtonHeight + kPad + 3;
  w = std::min(w, frameWidth);
  h = std::min(h, frameHeight);
  const int px = (frameWidth - w) / 2, py = (frameHeight - h) / 2;
  l.panel = Rect{px, py, px + w, py + h};
  l.caption = Rect{px + 3, py + 3, px + w - 3, py + 3 + kCaptionHeight};
  const int bodyTop = l.caption.bottom + kPad;
  if (hasIcon) {
    const int iy = bodyTop + (bodyH - kIconSize) / 2;
    l.icon = Rect{px + kPad + 3, iy, px + kPad + 3 + kIconSize, iy + kIconSize};
  }
  const int ty = bodyTop + (bodyH - textH) / 2;
  l.text = Rect{px + textLeft + 3, ty, px + textLeft + 3 + std::max(textW, 1), ty + textH};
  int bx = px + (w - buttonsW) / 2;
  const int by = bodyTop + bodyH + kPad;
  for (int i = 0; i < nButtons; ++i) {
    l.buttons.push_back(Rect{bx, by, bx + kButtonWidth, by + kButtonHeight});
    bx += kButtonWidth + kButtonGap;
  }
  return l;
}

void DrawMessageBox(Surface* frame, const MessageBoxModel& box) {
  const MessageBoxLayout l = LayoutMessageBox(box, SurfaceWidth(frame), SurfaceHeight(frame));
  FillRect(frame, l.panel, kFaceGrey);
  // Raised window frame.
  DrawEdgePair(frame, l.panel, kFaceGrey, kBlack);
  DrawEdgePair(frame, Inset(l.panel, 1), kWhite, kShadowGrey);
  // Caption bar, dark blue fading to light blue as in the classic look.
  const int cw = std::max(1, l.caption.right - l.caption.left);
  for (int x = l.caption.left; x < l.caption.right; ++x) {
    const int t = (x - l.caption.left) * 255 / cw;
    FillRect(frame, Rect{x, l.caption.top, x + 1, l.caption.bottom},
             Rgb(16 * t / 255, 132 * t / 255, 128 + 80 * t / 255));
  }
  Font* cf = Fonts().caption;
  if (UseBuiltinFont()) {
    DrawBuiltinIn(frame, Rect{l.caption.left + 4, l.caption.top, l.caption.right, l.caption.bottom},
                  "Error", kWhite, false);
  } else if (cf) {
    Font* old = SelectFont(frame, cf);
    Color oldText = SetTextColor(frame, kWhite);
    int oldMode = SetBkMode(frame, kTransparent);
    const std::string caption = Utf8ToCp932("エラー");
    DrawText(frame, caption.data(), static_cast<int>(caption.size()),
             Rect{l.caption.left + 4, l.caption.top, l.caption.right, l.caption.bottom},
             kDtVCenter | kDtSingleLine);
    SetBkMode(frame, oldMode);
    SetTextColor(frame, oldText);
    SelectFont(frame, old);
  }
  if (IconOf(box.type()) == kMbIconStop) DrawStopIcon(frame, l.icon);
  if (IconOf(box.type()) == kMbIconInformation) DrawInfoIcon(frame, l.icon);
  Font* tf = Fonts().text;
  if (UseBuiltinFont()) {
    int y = l.text.top;
    for (const std::string& line : WrapBuiltin(AsciiOf(box.text()), kMaxTextWidth)) {
      DrawBuiltinLine(frame, l.text.left, y, line, kBlack);
      y += kGlyphLine;
    }
  } else if (tf && !box.text().empty()) {
    Font* old = SelectFont(frame, tf);
    Color oldText = SetTextColor(frame, kBlack);
    int oldMode = SetBkMode(frame, kTransparent);
    DrawText(frame, box.text().data(), static_cast<int>(box.text().size()), l.text, kDtWordBreak);
    SetBkMode(frame, oldMode);
    SetTextColor(frame, oldText);
    SelectFont(frame, old);
  }
  for (std::size_t i = 0; i < l.buttons.size(); ++i) {
    DrawButton(frame, l.buttons[i],
               UseBuiltinFont() ? BuiltinLabel(box.buttons()[i]) : ButtonLabel(box.buttons()[i]),
               static_cast<int>(i) == box.focusIndex());
  }
}

}  // namespace plat::wnd
