// SDL2 backend: the native window (caption, X11 class, icon, whole-number
// scaling, pixel for pixel), its events (keys as virtual-key codes, the input
// method's composition and committed text, focus, close), the clock and the
// clipboard. Everything else lives in platform/window/.
//
// On X11, where the session names ibus or fcitx and has a session bus, the
// input method is the game's own client of it (ime_bus.h): SDL's text events
// stay off, the keys go through that client, and the keys it lets pass give
// their text here.
//
// Frames go straight into the window's own surface (shared memory on X11):
// no SDL_Renderer, so no OpenGL driver is ever loaded for a picture that
// only needs copying at a whole factor.
#include <SDL.h>
#ifdef SUMIBARA_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/cp932.h"
#include "platform/sdl/ime_bus.h"
#include "platform/sdl/x11_clipboard.h"
#include "platform/window/message_box.h"
#include "platform/window/window_internal.h"

namespace {

using plat::wnd::Backend;
using plat::wnd::MessageBoxModel;

unsigned VirtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<unsigned>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<unsigned>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<unsigned>(112 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return plat::kVkReturn;
    case SDLK_UP:
      return plat::kVkUp;
    case SDLK_DOWN:
      return plat::kVkDown;
    case SDLK_LEFT:
      return plat::kVkLeft;
    case SDLK_RIGHT:
      return plat::kVkRight;
    case SDLK_HOME:
      return plat::kVkHome;
    case SDLK_END:
      return plat::kVkEnd;
    case SDLK_BACKSPACE:
      return plat::kVkBack;
    case SDLK_DELETE:
      return plat::kVkDelete;
    case SDLK_INSERT:
      return plat::kVkInsert;
    case SDLK_TAB:
      return plat::kVkTab;
    case SDLK_ESCAPE:
      return plat::kVkEscape;
    case SDLK_SPACE:
      return plat::kVkSpace;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    default:
      return 0;
  }
}

// A closed terminal or a logout ends the game as TERM does: SDL turns TERM
// into a close of the window once the loop is back, so a save under way
// finishes first. A hangup that was ignored (nohup) stays ignored.
extern "C" void HangUpAsTerm(int) { std::raise(SIGTERM); }

void TreatHangUpAsTerm() {
  struct sigaction now {};
  if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
  struct sigaction hup {};
  hup.sa_handler = HangUpAsTerm;
  sigemptyset(&hup.sa_mask);
  ::sigaction(SIGHUP, &hup, nullptr);
}

class SdlBackend final : public Backend {
 public:
  bool OpenWindow(const plat::WindowDesc& d, int clientWidth, int clientHeight) override;
  void ShowWindow() override;
  void CloseWindow() override;
  void Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) override;
  std::int64_t NowMs() override;
  bool CanWait() const override { return true; }
  void WaitEvents(std::int64_t deadlineMs) override;
  std::string ClipboardUtf8() override;
  void SetClipboardUtf8(const std::string& utf8) override;
  void StartTextInput(const plat::Rect& box) override;
  void StopTextInput() override;
  void PlaceCandidateWindow(const plat::Rect& clauseInClient) override;
  void CancelComposition() override;
  void SetTextPointer(bool overText) override;
  bool CaretBlinks() const override { return true; }
  void RunMessageBox(MessageBoxModel& box) override;

 private:
  bool InitVideo(const char* className);
  bool MakeNativeWindow(const char* caption, int iconGroup, int cw, int ch);
  void SetIcon(int iconGroup);
  void Redraw();
  void Handle(const SDL_Event& ev);
  void Composition(const char* text, int start, int length);
  // The game's own input method client (X11, a session that names ibus or
  // fcitx, a session bus).
  void OpenImeBus();
  void OwnImeKey(const SDL_SysWMmsg& msg);
  void PlaceImeCursor();
  void FlushKeyText();
  // Window pixels to client pixels at the whole factor (floor, so that a
  // drag left of the window stays left of it).
  int Unscale(int v) const { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); }
  SDL_Surface* WindowSurface();
  // Copies a rectangle of the client-sized frame into the window surface
  // at the whole factor.
  void Blit(const plat::Surface& frame, const plat::Rect& r);

  bool triedVideo_ = false;
  bool videoOk_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  int clientW_ = plat::wnd::kClientWidth;
  int clientH_ = plat::wnd::kClientHeight;
  int scale_ = 1;
  bool shown_ = false;
  bool painted_ = false;
  bool composing_ = false;
  sdlime::ImeBus ime_;
  bool ownIme_ = false;           // keys go through ime_, not SDL's front end
  bool textOn_ = false;           // an input box takes text
  Uint32 wakeEvent_ = 0;          // ime_ has something to read
  bool swallowKey_ = false;       // the input method took the key SDL reports next
  std::string keyText_;           // the text of a key it let pass, after the key
  SDL_Rect imeRect_{0, 0, 0, 0};  // the clause, in window pixels
  SDL_Cursor* ibeam_ = nullptr;
};

bool SdlBackend::InitVideo(const char* className) {
  if (triedVideo_) return videoOk_;
  triedVideo_ = true;
  // SDL names the X11 class after this variable; it must be set before the
  // video subsystem starts.
  if (className && *className) setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // Without a display SDL would fall back to its off-screen driver and the
  // player would see nothing; and a missing server would make the Wayland
  // library print its own complaints. Ask only for the display there is.
  const bool forced = std::getenv("SDL_VIDEODRIVER") != nullptr;
  const bool x11 = std::getenv("DISPLAY") != nullptr;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  bool ok = forced || x11 || wayland;
  if (ok && !forced && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  if (ok) ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (ok) TreatHangUpAsTerm();  // SDL's own handler of TERM stands by now
  if (ok && !forced) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      ok = false;
    }
  }
  if (!ok) {
    std::fputs("Sumibara needs a graphical display (no X11/Wayland display found).\n", stderr);
    return false;
  }
  // On X11 the window surface is shared memory of the server; SDL would
  // rather put a GL texture behind it, which loads Mesa for nothing. Other
  // drivers (Wayland) have no surface of their own and keep SDL's choice.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Text input starts switched on; it belongs to the input boxes only.
  SDL_StopTextInput();
  videoOk_ = true;
  if (driver == "x11") OpenImeBus();
  return true;
}

void SdlBackend::OpenImeBus() {
#ifdef SUMIBARA_HAVE_X11
  // Only where SDL would use its own bus front ends (and turns XIM off):
  // the session names ibus or fcitx. Any other input method stays SDL's,
  // through XIM.
  const char* modifiers = std::getenv("XMODIFIERS");
  if (!modifiers || (!std::strstr(modifiers, "@im=ibus") && !std::strstr(modifiers, "@im=fcitx"))) {
    return;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ == static_cast<Uint32>(-1)) return;
  sdlime::Sink sink;
  sink.preedit = [this](const std::string& text, int caret, int selStart, int selLength) {
    if (!textOn_) return;
    if (selLength > 0) {
      Composition(text.c_str(), selStart, selLength);
    } else {
      Composition(text.c_str(), caret, -1);
    }
  };
  sink.commit = [this](const std::string& text) {
    if (!textOn_) return;
    composing_ = false;
    plat::wnd::OnTextInput(text.c_str());
  };
  sink.lost = [this] {
    // Whatever was being composed went with the input method: nothing of it
    // is committed, the line shows what was typed before it.
    if (composing_) Composition("", 0, -1);
  };
  const Uint32 wake = wakeEvent_;
  sink.wake = [wake] {
    SDL_Event ev{};
    ev.type = wake;
    SDL_PushEvent(&ev);
  };
  if (!ime_.Open(std::move(sink))) return;
  ownIme_ = true;
  // The key events as X sent them: keysym, keycode and state for the input
  // method, before SDL reports the key.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

// A key press or release of the window while an input box takes text: to
// the input method first; SDL's report of it follows (SDL_KEYDOWN/UP).
void SdlBackend::OwnImeKey(const SDL_SysWMmsg& msg) {
#ifdef SUMIBARA_HAVE_X11
  if (msg.subsystem != SDL_SYSWM_X11) return;
  const XEvent& xe = msg.msg.x11.event;
  if (xe.type != KeyPress && xe.type != KeyRelease) return;
  FlushKeyText();
  swallowKey_ = false;
  if (!textOn_) return;
  XKeyEvent key = xe.xkey;
  char buf[32] = {};
  KeySym sym = NoSymbol;
  const int n = XLookupString(&key, buf, sizeof buf - 1, &sym, nullptr);
  const bool release = xe.type == KeyRelease;
  switch (ime_.ProcessKey(static_cast<unsigned>(sym), key.keycode, key.state, release)) {
    case sdlime::KeyResult::kTaken:
    case sdlime::KeyResult::kDropped:
      swallowKey_ = true;
      return;
    case sdlime::KeyResult::kPassed:
      break;
  }
  if (release) return;
  // The character the key stands for: a Unicode keysym's (none with Ctrl),
  // or the Latin-1 one XLookupString gives (Ctrl applied: a control
  // character). Control characters are keys, not text.
  char32_t cp = 0;
  if (sym >= 0x01000100 && sym <= 0x0110FFFF) {
    if ((key.state & ControlMask) == 0) cp = static_cast<char32_t>(sym - 0x01000000);
  } else if (n == 1) {
    cp = static_cast<unsigned char>(buf[0]);
  }
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return;
  std::string utf8;
  plat::AppendUtf8(utf8, cp);
  keyText_ = utf8;
#else
  (void)msg;
#endif
}

void SdlBackend::FlushKeyText() {
  if (keyText_.empty()) return;
  const std::string text = std::move(keyText_);
  keyText_.clear();
  if (textOn_) plat::wnd::OnTextInput(text.c_str());
}

// The clause's place on the screen, for the input method's list.
void SdlBackend::PlaceImeCursor() {
#ifdef SUMIBARA_HAVE_X11
  if (!ownIme_ || !window_) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  int x = 0, y = 0;
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    Window child = None;
    Display* dpy = info.info.x11.display;
    XTranslateCoordinates(dpy, info.info.x11.window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  } else {
    SDL_GetWindowPosition(window_, &x, &y);
  }
  ime_.SetCursor(x + imeRect_.x, y + imeRect_.y, imeRect_.w, imeRect_.h);
#endif
}

bool SdlBackend::MakeNativeWindow(const char* caption, int iconGroup, int cw, int ch) {
  clientW_ = cw;
  clientH_ = ch;
  // The largest whole factor that leaves the window comfortably on the
  // display; 1 on small displays.
  SDL_Rect usable{0, 0, 0, 0};
  scale_ = 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const int byW = usable.w * 9 / 10 / cw;
    const int byH = (usable.h * 9 / 10 - 40) / ch;
    scale_ = std::max(1, std::min(byW, byH));
  }
  window_ = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, cw * scale_, ch * scale_, SDL_WINDOW_HIDDEN);
  if (!window_) return false;
  SetIcon(iconGroup);
  return true;
}

void SdlBackend::SetIcon(int iconGroup) {
  if (iconGroup <= 0) return;
  const plat::ResourceBytes bytes = plat::FindResource(std::to_string(iconGroup).c_str());
  if (!bytes.data || bytes.size == 0) return;
  std::vector<std::uint8_t> opacity;
  plat::Surface* icon = plat::DecodeIcoFirstImage(bytes.data, bytes.size, &opacity);
  if (!icon) return;
  const int w = plat::SurfaceWidth(icon), h = plat::SurfaceHeight(icon);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (s) {
    const plat::Color* px = plat::SurfacePixels(icon);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        const Uint32 a = i < opacity.size() ? opacity[i] : 255;
        row[x] = (px[i] & 0x00FFFFFFu) | (a << 24);
      }
    }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }
  plat::DestroySurface(icon);
}

bool SdlBackend::OpenWindow(const plat::WindowDesc& d, int clientWidth, int clientHeight) {
  if (!InitVideo(d.className)) return false;
  if (window_) {
    // A message box came first and made the window; it becomes the main one.
    SDL_SetWindowTitle(window_, d.caption ? d.caption : "");
    SetIcon(d.iconGroup);
    return true;
  }
  return MakeNativeWindow(d.caption, d.iconGroup, clientWidth, clientHeight);
}

void SdlBackend::ShowWindow() {
  if (!window_ || shown_) return;
  shown_ = true;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlBackend::CloseWindow() {
  if (ibeam_) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(ibeam_);
    ibeam_ = nullptr;
  }
  if (ownIme_) {
    ime_.Close();
    ownIme_ = false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  }
  textOn_ = false;
  keyText_.clear();
  if (window_) SDL_DestroyWindow(window_);
  surface_ = nullptr;
  window_ = nullptr;
  shown_ = false;
  painted_ = false;
  composing_ = false;
}

SDL_Surface* SdlBackend::WindowSurface() {
  if (!surface_ && window_) surface_ = SDL_GetWindowSurface(window_);
  return surface_;
}

namespace {

// One client row's pixels [left, right) into the window surface's row, each
// `scale` times; map takes a client colour (red in the low byte) to the
// window's pixel.
template <typename Map>
void ConvertRow(const plat::Color* src, int left, int right, int scale, Uint32* out, Map map) {
  if (scale == 1) {
    for (int x = left; x < right; ++x) *out++ = map(src[x]);
  } else if (scale == 2) {
    for (int x = left; x < right; ++x, out += 2) out[0] = out[1] = map(src[x]);
  } else {
    for (int x = left; x < right; ++x) out = std::fill_n(out, scale, map(src[x]));
  }
}

}  // namespace

void SdlBackend::Blit(const plat::Surface& frame, const plat::Rect& r) {
  SDL_Surface* dst = WindowSurface();
  if (!dst) return;
  if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) != 0) return;
  const int fw = plat::SurfaceWidth(&frame);
  const int right = std::min({r.right, clientW_, fw, dst->w / scale_});
  const int bottom = std::min({r.bottom, clientH_, plat::SurfaceHeight(&frame), dst->h / scale_});
  const int left = std::max(0, r.left);
  const SDL_PixelFormat* f = dst->format;
  const int bpp = f->BytesPerPixel;
  const bool xrgb = f->format == SDL_PIXELFORMAT_RGB888 || f->format == SDL_PIXELFORMAT_ARGB8888;
  const bool xbgr = f->format == SDL_PIXELFORMAT_BGR888 || f->format == SDL_PIXELFORMAT_ABGR8888;
  const auto other = [f](plat::Color c) {
    return SDL_MapRGB(f, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  };
  const std::size_t rowBytes = static_cast<std::size_t>(right - left) * scale_ * bpp;
  std::vector<Uint32> packed;
  for (int y = std::max(0, r.top); y < bottom && left < right; ++y) {
    const plat::Color* src = plat::SurfacePixels(&frame) + static_cast<std::size_t>(y) * fw;
    auto* first = static_cast<Uint8*>(dst->pixels) +
                  static_cast<std::ptrdiff_t>(y * scale_) * dst->pitch +
                  static_cast<std::ptrdiff_t>(left) * scale_ * bpp;
    if (bpp == 4) {
      auto* out = reinterpret_cast<Uint32*>(first);
      if (xrgb) {
        ConvertRow(src, left, right, scale_, out, [](plat::Color c) {
          return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu) | 0xFF000000u;
        });
      } else if (xbgr) {
        ConvertRow(src, left, right, scale_, out,
                   [](plat::Color c) { return (c & 0x00FFFFFFu) | 0xFF000000u; });
      } else {
        ConvertRow(src, left, right, scale_, out, other);
      }
    } else {
      packed.resize(static_cast<std::size_t>(right - left) * scale_);
      ConvertRow(src, left, right, scale_, packed.data(), other);
      for (std::size_t i = 0; i < packed.size(); ++i) SDL_memcpy(first + i * bpp, &packed[i], bpp);
    }
    // The other rows of a scaled pixel are copies of the first.
    for (int k = 1; k < scale_; ++k) SDL_memcpy(first + k * dst->pitch, first, rowBytes);
  }
  if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
}

void SdlBackend::Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) {
  if (!window_ || !WindowSurface()) return;
  if (!painted_) {
    // The first frame fills the whole window.
    painted_ = true;
    Redraw();
    return;
  }
  std::vector<SDL_Rect> rects;
  for (const plat::Rect& r : changed) {
    Blit(frame, r);
    rects.push_back(SDL_Rect{r.left * scale_, r.top * scale_, (r.right - r.left) * scale_,
                             (r.bottom - r.top) * scale_});
  }
  if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

void SdlBackend::Redraw() {
  if (!WindowSurface()) return;
  Blit(plat::wnd::Frame(), plat::Rect{0, 0, clientW_, clientH_});
  SDL_UpdateWindowSurface(window_);
}

std::int64_t SdlBackend::NowMs() { return static_cast<std::int64_t>(SDL_GetTicks64()); }

void SdlBackend::WaitEvents(std::int64_t deadlineMs) {
  if (!videoOk_) return;
  SDL_Event ev;
  int got = 0;
  if (deadlineMs == plat::wnd::kNoDeadline) {
    got = SDL_WaitEvent(&ev);
  } else {
    const std::int64_t wait = std::clamp<std::int64_t>(deadlineMs - NowMs(), 0, 1 << 30);
    got = SDL_WaitEventTimeout(&ev, static_cast<int>(wait));
  }
  if (!got) return;
  Handle(ev);
  while (SDL_PollEvent(&ev)) Handle(ev);
}

void SdlBackend::Handle(const SDL_Event& ev) {
  if (ownIme_) {
    if (ev.type == wakeEvent_) {
      ime_.Dispatch();
      return;
    }
    if (ev.type == SDL_SYSWMEVENT) {
      if (ev.syswm.msg) OwnImeKey(*ev.syswm.msg);
      return;
    }
    if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && swallowKey_) {
      swallowKey_ = false;
      return;
    }
  }
  switch (ev.type) {
    case SDL_QUIT:
      plat::wnd::OnCloseRequested();
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          plat::wnd::OnCloseRequested();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // After SDL's own front end has taken the focus for its context.
          if (ownIme_) ime_.Focus(true);
          plat::wnd::OnWindowActivated();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (ownIme_) ime_.Focus(false);
          plat::wnd::OnWindowDeactivated();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_ = nullptr;  // SDL makes a new one at the new size
          Redraw();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          Redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const unsigned vk = VirtualKeyOf(ev.key.keysym.sym);
      // SDL still reports the key that the input method used to convert or
      // confirm its composition; it must not reach the box as Enter.
      if (vk && !(composing_ && vk == plat::kVkReturn)) {
        unsigned mods = plat::wnd::kModNone;
        if (ev.key.keysym.mod & KMOD_CTRL) mods |= plat::wnd::kModCtrl;
        if (ev.key.keysym.mod & KMOD_SHIFT) mods |= plat::wnd::kModShift;
        plat::wnd::OnKeyDown(vk, mods, ev.key.repeat != 0);
      }
      // The key's text (the game's own input method client), as SDL sends
      // it: after the key.
      FlushKeyText();
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) {
        unsigned mods = plat::wnd::kModNone;
        const SDL_Keymod km = SDL_GetModState();
        if (km & KMOD_CTRL) mods |= plat::wnd::kModCtrl;
        if (km & KMOD_SHIFT) mods |= plat::wnd::kModShift;
        plat::wnd::OnMouseDown(Unscale(ev.button.x), Unscale(ev.button.y), mods, ev.button.clicks);
      }
      break;
    case SDL_MOUSEMOTION:
      // While the button is held the pointer is grabbed (X11's implicit
      // grab), so a drag out of the window keeps reporting.
      plat::wnd::OnMouseMove(Unscale(ev.motion.x), Unscale(ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT)
        plat::wnd::OnMouseUp(Unscale(ev.button.x), Unscale(ev.button.y));
      break;
    case SDL_TEXTEDITING:
      Composition(ev.edit.text, ev.edit.start, ev.edit.length);
      break;
    case SDL_TEXTEDITING_EXT:
      Composition(ev.editExt.text, ev.editExt.start, ev.editExt.length);
      SDL_free(ev.editExt.text);
      break;
    case SDL_TEXTINPUT:
      composing_ = false;
      plat::wnd::OnTextInput(ev.text.text);
      break;
    default:
      break;
  }
}

// SDL reports the caret as start with length 0, and a selected clause (the
// one being converted) as its start and length.
void SdlBackend::Composition(const char* text, int start, int length) {
  const char* t = text ? text : "";
  composing_ = t[0] != '\0';
  if (length > 0) {
    plat::wnd::OnComposition(t, start + length, start, length);
  } else {
    plat::wnd::OnComposition(t, start, -1, 0);
  }
}

std::string SdlBackend::ClipboardUtf8() {
  if (!videoOk_) return {};
  // The line takes 255 bytes at most; the first megabytes of a clipboard
  // decide what it takes.
  constexpr std::size_t kKeepBytes = std::size_t{4} << 20;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11") {
    std::string out;
    if (sdlx11::ReadClipboard(&out, kKeepBytes, [] { SDL_PumpEvents(); })) return out;
  }
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlBackend::SetClipboardUtf8(const std::string& utf8) {
  if (videoOk_) SDL_SetClipboardText(utf8.c_str());
}

void SdlBackend::StartTextInput(const plat::Rect& box) {
  if (!videoOk_) return;
  SDL_Rect r{box.left * scale_, box.top * scale_, (box.right - box.left) * scale_,
             (box.bottom - box.top) * scale_};
  if (ownIme_) {
    textOn_ = true;
    imeRect_ = r;
    PlaceImeCursor();
    return;
  }
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}

void SdlBackend::StopTextInput() {
  composing_ = false;
  if (ownIme_) {
    // As SDL does: the input method forgets what it was composing.
    if (textOn_) ime_.Reset();
    textOn_ = false;
    keyText_.clear();
    return;
  }
  if (videoOk_) SDL_StopTextInput();
}

void SdlBackend::PlaceCandidateWindow(const plat::Rect& clause) {
  if (!videoOk_) return;
  SDL_Rect r{clause.left * scale_, clause.top * scale_,
             std::max(1, clause.right - clause.left) * scale_,
             std::max(1, clause.bottom - clause.top) * scale_};
  if (ownIme_) {
    imeRect_ = r;
    PlaceImeCursor();
    return;
  }
  SDL_SetTextInputRect(&r);
}

void SdlBackend::CancelComposition() {
  composing_ = false;
  // Resets the input context while it still has the focus: the input method
  // forgets the composition (fcitx5), or commits it at once (ibus), which the
  // window layer then keeps out of the next box.
  if (ownIme_) {
    ime_.Reset();
  } else if (videoOk_) {
    SDL_ClearComposition();
  }
}

void SdlBackend::SetTextPointer(bool overText) {
  if (!videoOk_) return;
  if (overText && !ibeam_) ibeam_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
  SDL_SetCursor(overText && ibeam_ ? ibeam_ : SDL_GetDefaultCursor());
}

void SdlBackend::RunMessageBox(MessageBoxModel& box) {
  // A box may come before the main window is shown, or before it exists:
  // show a window for it, or the player could never answer it.
  if (!window_ && InitVideo(nullptr)) {
    MakeNativeWindow("", 0, plat::wnd::kClientWidth, plat::wnd::kClientHeight);
  }
  if (!window_) {
    std::fprintf(stderr, "%s\n", plat::Cp932ToUtf8(box.text()).c_str());
    box.Answer(box.CloseAnswer());
    return;
  }
  if (!shown_) {
    shown_ = true;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  plat::wnd::PaintPending();
  Backend::RunMessageBox(box);
}

}  // namespace

namespace plat::wnd {
Backend& GetBackend() {
  static SdlBackend backend;
  return backend;
}
}  // namespace plat::wnd
