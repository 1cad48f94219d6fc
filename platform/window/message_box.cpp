// Message box: buttons, keys, layout and drawing in a classic look.
#include "platform/window/message_box.h"

#include <algorithm>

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
};

const BoxFonts& Fonts() {
  static BoxFonts fonts = [] {
    const std::string face = Utf8ToCp932("ＭＳ ゴシック");
    BoxFonts f;
    f.text = CreateFont(kTextFontHeight, 400, face.c_str());
    f.caption = CreateFont(kSmallFontHeight, 700, face.c_str());
    f.button = CreateFont(kSmallFontHeight, 400, face.c_str());
    return f;
  }();
  return fonts;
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
  if (f) {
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
  if (cf) {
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
  if (tf && !box.text().empty()) {
    Font* old = SelectFont(frame, tf);
    Color oldText = SetTextColor(frame, kBlack);
    int oldMode = SetBkMode(frame, kTransparent);
    DrawText(frame, box.text().data(), static_cast<int>(box.text().size()), l.text, kDtWordBreak);
    SetBkMode(frame, oldMode);
    SetTextColor(frame, oldText);
    SelectFont(frame, old);
  }
  for (std::size_t i = 0; i < l.buttons.size(); ++i) {
    DrawButton(frame, l.buttons[i], ButtonLabel(box.buttons()[i]),
               static_cast<int>(i) == box.focusIndex());
  }
}

}  // namespace plat::wnd
