// The main window on Win32: class, frame, scaling, presentation, the
// message wait, keys, focus, the clipboard, IMM32 and the system message box.
#include <windows.h>
// imm.h and windowsx.h build on the types of windows.h.
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/win32/os.h"

namespace w32 {
namespace {

constexpr UINT_PTR kWakeTimer = 1;

struct WindowState {
  Events ev;
  HWND hwnd = nullptr;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  HIMC imeContext = nullptr;  // the window's own context, kept while the IME is off
  bool imeOn = false;
  bool composing = false;
  bool textPointer = false;
  // The last result taken from WM_IME_COMPOSITION, not yet met again as
  // WM_IME_CHAR: an input method that sends both is taken once.
  std::wstring resultEcho;
  int clientW = 0;
  int clientH = 0;
  int scale = 1;
  int modalDepth = 0;
  const std::uint32_t* frame = nullptr;  // the layer's last frame, 0x00BBGGRR
  int frameW = 0;
  int frameH = 0;
  int frameStride = 0;
  std::vector<std::uint32_t> band;  // a few rows of it, as a DIB wants them
  std::wstring className;
};

WindowState& W() {
  static WindowState s;
  return s;
}

std::wstring Wide(const char* text, UINT codePage) {
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, text, -1, w.data(), n);
  w.resize(w.size() - 1);
  return w;
}

std::string Utf8(const wchar_t* w, int len) {
  if (!w || len <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, len, s.data(), n, nullptr, nullptr);
  return s;
}

// Counts UTF-16 units as characters: everything CP932 holds is in the BMP.
int CharsIn(const std::wstring& w, std::size_t units) {
  return static_cast<int>(std::min(units, w.size()));
}

// The image of an .ico file drawn for the given size, in the most colours
// (its 32-bit one, with alpha); the first image, scaled, when none is.
HICON IconFromIco(const std::uint8_t* ico, std::size_t size, int want) {
  if (!ico || size < 22) return nullptr;
  const unsigned count = ico[4] | (ico[5] << 8);
  if (ico[2] != 1 || count == 0 || size < 6 + 16u * count) return nullptr;
  auto u32 = [](const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
  };
  const std::uint8_t* best = ico + 6;
  unsigned bestBits = 0;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t* e = ico + 6 + 16 * i;
    const int width = e[0] ? e[0] : 256;
    const unsigned bits = e[6] | (e[7] << 8);
    if (width == want && bits > bestBits) {
      best = e;
      bestBits = bits;
    }
  }
  const DWORD bytes = u32(best + 8);
  const DWORD offset = u32(best + 12);
  if (offset > size || bytes > size - offset) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(ico + offset), bytes, TRUE, 0x00030000, want,
                                  want, LR_DEFAULTCOLOR);
}

unsigned Mods() {
  unsigned m = 0;
  if (GetKeyState(VK_CONTROL) < 0) m |= kModCtrl;
  if (GetKeyState(VK_SHIFT) < 0) m |= kModShift;
  return m;
}

// Window pixels to client pixels at the whole factor, rounding down so
// that a drag left of or above the window stays outside it.
int Unscale(int v) {
  const int k = W().scale;
  return v >= 0 ? v / k : -((-v + k - 1) / k);
}

// Rows converted and sent to the device at a time: a small buffer, and few
// calls for a whole frame.
constexpr int kBandRows = 64;

// Paints the client rectangle [left, right) x [top, bottom) of the frame,
// a band of rows at a time, converted to a DIB's 0x00RRGGBB.
void PaintRect(HDC dc, int left, int top, int right, int bottom) {
  WindowState& s = W();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.frameW);
  bottom = std::min(bottom, s.frameH);
  if (right <= left || bottom <= top) return;
  const int w = right - left;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  if (s.scale != 1) SetStretchBltMode(dc, COLORONCOLOR);  // pixel for pixel, no smoothing
  for (int y0 = top; y0 < bottom; y0 += kBandRows) {
    const int rows = std::min(kBandRows, bottom - y0);
    s.band.resize(static_cast<std::size_t>(w) * rows);
    for (int j = 0; j < rows; ++j) {
      const std::uint32_t* src = s.frame + static_cast<std::size_t>(y0 + j) * s.frameStride + left;
      std::uint32_t* dst = s.band.data() + static_cast<std::size_t>(j) * w;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = src[x];
        dst[x] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
    bi.bmiHeader.biHeight = -rows;  // top-down rows
    if (s.scale == 1) {
      SetDIBitsToDevice(dc, left, y0, w, rows, 0, 0, 0, rows, s.band.data(), &bi, DIB_RGB_COLORS);
    } else {
      StretchDIBits(dc, left * s.scale, y0 * s.scale, w * s.scale, rows * s.scale, 0, 0, w, rows,
                    s.band.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    }
  }
}

void PaintFrame(HDC dc) {
  WindowState& s = W();
  if (!s.frame) {
    RECT r{0, 0, s.clientW * s.scale, s.clientH * s.scale};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  PaintRect(dc, 0, 0, s.frameW, s.frameH);
}

// The composition as the layer wants it: its text, the caret, and the clause
// being converted (the attribute marks it as the target).
void ReportComposition(HWND hwnd) {
  WindowState& s = W();
  HIMC imc = ImmGetContext(hwnd);
  if (!imc) return;
  std::wstring text;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0);
  if (bytes > 0) {
    text.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(imc, GCS_COMPSTR, text.data(), static_cast<DWORD>(bytes));
  }
  const LONG cursor = ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0);
  std::vector<BYTE> attr;
  const LONG attrBytes = ImmGetCompositionStringW(imc, GCS_COMPATTR, nullptr, 0);
  if (attrBytes > 0) {
    attr.resize(static_cast<std::size_t>(attrBytes));
    ImmGetCompositionStringW(imc, GCS_COMPATTR, attr.data(), static_cast<DWORD>(attrBytes));
  }
  ImmReleaseContext(hwnd, imc);
  int targetStart = -1, targetLength = 0;
  for (std::size_t i = 0; i < attr.size() && i < text.size(); ++i) {
    if (attr[i] == ATTR_TARGET_CONVERTED || attr[i] == ATTR_TARGET_NOTCONVERTED) {
      if (targetStart < 0) targetStart = CharsIn(text, i);
      targetLength = CharsIn(text, i + 1) - targetStart;
    } else if (targetStart >= 0) {
      break;  // one target clause
    }
  }
  s.composing = !text.empty();
  const int cur = cursor >= 0 ? CharsIn(text, static_cast<std::size_t>(cursor)) : -1;
  if (s.ev.composition) {
    s.ev.composition(Utf8(text.data(), static_cast<int>(text.size())), cur, targetStart,
                     targetLength);
  }
}

void ReportResult(HWND hwnd) {
  WindowState& s = W();
  HIMC imc = ImmGetContext(hwnd);
  if (!imc) return;
  std::wstring text;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    text.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(imc, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(hwnd, imc);
  s.resultEcho = text;
  if (!text.empty() && s.ev.text) s.ev.text(Utf8(text.data(), static_cast<int>(text.size())));
}

// The largest whole factor that leaves the window comfortably on the work
// area (in the screen's own pixels: the program is DPI-aware); 1 on small
// displays.
int ScaleFor(const RECT& work) {
  const WindowState& s = W();
  const int byW = (work.right - work.left) * 9 / 10 / s.clientW;
  const int byH = ((work.bottom - work.top) * 9 / 10 - 40) / s.clientH;
  return std::max(1, std::min(byW, byH));
}

// Moved to a screen of another density: Windows proposes a rectangle; the
// factor is chosen again for that screen and the frame kept as it draws it.
void Rescale(HWND hwnd, const RECT& proposed) {
  WindowState& s = W();
  SetWindowPos(hwnd, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
               proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return;
  s.scale = ScaleFor(mi.rcWork);
  RECT outer{};
  RECT inner{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &inner);
  const int frameW = (outer.right - outer.left) - (inner.right - inner.left);
  const int frameH = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  SetWindowPos(hwnd, nullptr, 0, 0, s.clientW * s.scale + frameW, s.clientH * s.scale + frameH,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WindowState& s = W();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintFrame(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the frame covers the whole client area
    case WM_CLOSE:
      if (s.ev.closeRequested) s.ev.closeRequested();
      return 0;
    case WM_ACTIVATE:
      if (s.ev.activated) s.ev.activated(LOWORD(wp) != WA_INACTIVE);
      break;
    case WM_TIMER:
      if (wp == kWakeTimer) {
        KillTimer(hwnd, kWakeTimer);
        if (s.modalDepth > 0 && s.ev.modalTick) s.ev.modalTick();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // Keys the input method takes arrive as VK_PROCESSKEY; and while a
      // composition is pending, Enter and the editing keys are its own.
      if (wp == VK_PROCESSKEY || s.composing || s.modalDepth > 0) return 0;
      s.resultEcho.clear();
      if (s.ev.keyDown) s.ev.keyDown(static_cast<unsigned>(wp), Mods(), (lp & (1L << 30)) != 0);
      return 0;
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wp);
      // Control keys come as key-downs; a system message box owns the keys.
      if (c < 0x20 || c == 0x7F || s.composing || s.modalDepth > 0) return 0;
      if (s.ev.text) s.ev.text(Utf8(&c, 1));
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (s.modalDepth > 0) return 0;
      // Held while the button is down, so a drag out of the window keeps
      // reporting where the pointer is.
      SetCapture(hwnd);
      if (s.ev.mouseDown) {
        s.ev.mouseDown(Unscale(GET_X_LPARAM(lp)), Unscale(GET_Y_LPARAM(lp)), Mods(),
                       msg == WM_LBUTTONDBLCLK ? 2 : 1);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s.modalDepth == 0 && s.ev.mouseMove)
        s.ev.mouseMove(Unscale(GET_X_LPARAM(lp)), Unscale(GET_Y_LPARAM(lp)));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT && s.textPointer) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM)));
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      if (s.ev.mouseUp) s.ev.mouseUp(Unscale(GET_X_LPARAM(lp)), Unscale(GET_Y_LPARAM(lp)));
      return 0;
    case WM_IME_SETCONTEXT:
      // The composition is drawn in the input line itself, not in the
      // system's window.
      lp &= ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW);
      break;
    case WM_IME_STARTCOMPOSITION:
      s.composing = true;
      s.resultEcho.clear();
      return 0;
    case WM_IME_COMPOSITION:
      if (lp & GCS_RESULTSTR) {
        ReportResult(hwnd);
        if (s.ev.composition) s.ev.composition(std::string(), -1, -1, 0);
      }
      if (lp & GCS_COMPSTR) ReportComposition(hwnd);
      if (!(lp & (GCS_RESULTSTR | GCS_COMPSTR))) break;
      return 0;
    case WM_IME_ENDCOMPOSITION:
      if (s.composing && s.ev.composition) s.ev.composition(std::string(), -1, -1, 0);
      s.composing = false;
      return 0;
    case WM_IME_CHAR: {
      // Some input tools send their text only this way. A character that
      // repeats the result WM_IME_COMPOSITION brought is that result again.
      const auto c = static_cast<wchar_t>(wp);
      if (s.modalDepth > 0) return 0;
      if (!s.resultEcho.empty() && s.resultEcho.front() == c) {
        s.resultEcho.erase(0, 1);
        return 0;
      }
      s.resultEcho.clear();
      if (c >= 0x20 && c != 0x7F && s.ev.text) s.ev.text(Utf8(&c, 1));
      return 0;
    }
    case WM_DPICHANGED:  // 8.1 and later only; the lParam is the proposed rectangle
      Rescale(hwnd, *reinterpret_cast<const RECT*>(lp));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

bool OpenMainWindow(const Events& ev, const char* className, const char* captionUtf8, int clientW,
                    int clientH, const std::uint8_t* icoBytes, std::size_t icoSize) {
  WindowState& s = W();
  if (s.hwnd) return true;
  s.ev = ev;
  s.clientW = clientW;
  s.clientH = clientH;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  s.className = Wide(className && *className ? className : "sorenji", CP_UTF8);
  s.iconBig = IconFromIco(icoBytes, icoSize, GetSystemMetrics(SM_CXICON));
  s.iconSmall = IconFromIco(icoBytes, icoSize, GetSystemMetrics(SM_CXSMICON));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;  // the second press of a double click as its own message
  wc.lpfnWndProc = &WndProc;
  wc.hInstance = inst;
  wc.hIcon = s.iconBig;
  wc.hIconSm = s.iconSmall;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = s.className.c_str();
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  RECT work{0, 0, 0, 0};
  s.scale = 1;
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) s.scale = ScaleFor(work);
  // The frame is whatever this system draws around the client area.
  RECT r{0, 0, clientW * s.scale, clientH * s.scale};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  s.hwnd = CreateWindowExW(0, s.className.c_str(), Wide(captionUtf8, CP_UTF8).c_str(), kStyle,
                           CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, inst, nullptr);
  if (!s.hwnd) return false;
  // The input method belongs to the input line only: off until one has the
  // focus.
  s.imeContext = ImmAssociateContext(s.hwnd, nullptr);
  s.imeOn = false;
  return true;
}

void SetCaption(const char* captionUtf8) {
  if (W().hwnd) SetWindowTextW(W().hwnd, Wide(captionUtf8, CP_UTF8).c_str());
}

void SetIcon(const std::uint8_t* icoBytes, std::size_t icoSize) {
  WindowState& s = W();
  if (!s.hwnd) return;
  if (HICON big = IconFromIco(icoBytes, icoSize, GetSystemMetrics(SM_CXICON))) {
    SendMessageW(s.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  }
  if (HICON small = IconFromIco(icoBytes, icoSize, GetSystemMetrics(SM_CXSMICON))) {
    SendMessageW(s.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
}

bool HaveWindow() { return W().hwnd != nullptr; }

void ShowMainWindow() {
  WindowState& s = W();
  if (!s.hwnd) return;
  ShowWindow(s.hwnd, SW_SHOWNORMAL);
  UpdateWindow(s.hwnd);
  SetForegroundWindow(s.hwnd);
}

void CloseMainWindow() {
  WindowState& s = W();
  if (!s.hwnd) return;
  HWND h = s.hwnd;
  if (s.imeContext) ImmAssociateContext(h, s.imeContext);
  s.hwnd = nullptr;
  s.imeContext = nullptr;
  s.composing = false;
  s.frame = nullptr;
  DestroyWindow(h);
}

int Scale() { return W().scale; }

void Present(const std::uint32_t* pixels, int width, int height, int stride, const int* rects,
             int rectCount) {
  WindowState& s = W();
  const bool first = !s.frame;
  s.frame = pixels;
  s.frameW = std::min(width, s.clientW);
  s.frameH = std::min(height, s.clientH);
  s.frameStride = stride;
  if (!s.hwnd) return;
  HDC dc = GetDC(s.hwnd);
  if (first) {
    PaintFrame(dc);
    ValidateRect(s.hwnd, nullptr);
  } else {
    for (int i = 0; i < rectCount; ++i) {
      const int* r = rects + static_cast<std::ptrdiff_t>(i) * 4;
      PaintRect(dc, r[0], r[1], r[2], r[3]);
      const RECT shown{r[0] * s.scale, r[1] * s.scale, r[2] * s.scale, r[3] * s.scale};
      ValidateRect(s.hwnd, &shown);
    }
  }
  ReleaseDC(s.hwnd, dc);
}

void ArmModalTimer(std::int64_t deadlineMs) {
  WindowState& s = W();
  if (!s.hwnd) return;
  if (deadlineMs == INT64_MAX) {
    KillTimer(s.hwnd, kWakeTimer);
    return;
  }
  const std::int64_t wait =
      std::clamp<std::int64_t>(deadlineMs - NowMs(), USER_TIMER_MINIMUM, 0x7FFFFFFF);
  SetTimer(s.hwnd, kWakeTimer, static_cast<UINT>(wait), nullptr);
}

void WaitMessages(std::int64_t deadlineMs) {
  WindowState& s = W();
  MSG m;
  const bool due = deadlineMs != INT64_MAX && deadlineMs <= NowMs();
  if (!due) {
    if (s.hwnd) ArmModalTimer(deadlineMs);
    // Sleeps until a message comes; the wake timer is one.
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0) {
      if (s.ev.closeRequested) s.ev.closeRequested();
      return;
    }
    if (got > 0) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      if (s.ev.closeRequested) s.ev.closeRequested();
      return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (s.hwnd) KillTimer(s.hwnd, kWakeTimer);
}

std::string ClipboardUtf8() {
  std::string out;
  if (!OpenClipboard(W().hwnd)) return out;
  // Any program may put any bytes there: the text ends at its zero or at
  // the end of the memory it came in, whichever is first.
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* w = static_cast<const wchar_t*>(GlobalLock(h))) {
      const std::size_t cap = GlobalSize(h) / sizeof(wchar_t);
      const std::size_t len = static_cast<std::size_t>(std::find(w, w + cap, L'\0') - w);
      out = Utf8(w, static_cast<int>(std::min<std::size_t>(len, INT_MAX)));
      GlobalUnlock(h);
    }
  } else if (HANDLE a = GetClipboardData(CF_TEXT)) {
    if (const auto* t = static_cast<const char*>(GlobalLock(a))) {
      const std::size_t cap = GlobalSize(a);
      const std::string text(t, static_cast<std::size_t>(std::find(t, t + cap, '\0') - t));
      const std::wstring w = Wide(text.c_str(), CP_ACP);
      out = Utf8(w.data(), static_cast<int>(w.size()));
      GlobalUnlock(a);
    }
  }
  CloseClipboard();
  return out;
}

void SetClipboardUtf8(const std::string& utf8) {
  const std::wstring w = Wide(utf8.c_str(), CP_UTF8);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!mem) return;
  auto* dst = static_cast<wchar_t*>(GlobalLock(mem));
  if (!dst) {  // never hand the clipboard memory that holds no text
    GlobalFree(mem);
    return;
  }
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = L'\0';
  GlobalUnlock(mem);
  if (!OpenClipboard(W().hwnd)) {
    GlobalFree(mem);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the memory once it has taken it.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

void StartTextInput(int left, int top, int right, int bottom) {
  WindowState& s = W();
  if (!s.hwnd) return;
  if (!s.imeOn && s.imeContext) {
    ImmAssociateContext(s.hwnd, s.imeContext);
    s.imeOn = true;
  }
  PlaceCandidateWindow(left, top, right, bottom);
}

void StopTextInput() {
  WindowState& s = W();
  if (!s.hwnd || !s.imeOn) return;
  CancelComposition();
  ImmAssociateContext(s.hwnd, nullptr);
  s.imeOn = false;
}

void PlaceCandidateWindow(int left, int top, int right, int bottom) {
  WindowState& s = W();
  if (!s.hwnd) return;
  HIMC imc = ImmGetContext(s.hwnd);
  if (!imc) return;
  const int k = s.scale;
  COMPOSITIONFORM cf{};
  cf.dwStyle = CFS_POINT;
  cf.ptCurrentPos = POINT{left * k, top * k};
  ImmSetCompositionWindow(imc, &cf);
  // Below the clause, out of the way of the line the player types.
  CANDIDATEFORM cand{};
  cand.dwIndex = 0;
  cand.dwStyle = CFS_EXCLUDE;
  cand.ptCurrentPos = POINT{left * k, bottom * k};
  cand.rcArea = RECT{left * k, top * k, std::max(right, left + 1) * k, bottom * k};
  ImmSetCandidateWindow(imc, &cand);
  ImmReleaseContext(s.hwnd, imc);
}

void CancelComposition() {
  WindowState& s = W();
  if (!s.hwnd) return;
  if (HIMC imc = ImmGetContext(s.hwnd)) {
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(s.hwnd, imc);
  }
  s.composing = false;
}

void SetTextPointer(bool overText) {
  WindowState& s = W();
  s.textPointer = overText;
  // At once, not at the pointer's next move (a box came or went under it).
  POINT p{};
  if (s.hwnd && GetCursorPos(&p) && WindowFromPoint(p) == s.hwnd) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(overText ? IDC_IBEAM : IDC_ARROW)));
  }
}

int SystemMessageBox(const std::string& textUtf8, unsigned type, bool owned) {
  WindowState& s = W();
  // XP draws the boxes with the Common Controls 6 the manifest names only
  // once the program has started that library; later Windows do it
  // themselves. Loaded by name at run time: the manifest's side-by-side
  // copy, and no import XP's older copy would have to match.
  static const bool controls = [] {
    HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    auto* init = comctl ? reinterpret_cast<void(WINAPI*)()>(
                              reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControls")))
                        : nullptr;
    if (init) init();
    return init != nullptr;
  }();
  static_cast<void>(controls);
  // Its own loop dispatches the window's messages: the wake timer keeps the
  // layer's timers and painting going meanwhile. The wide call, so that the
  // text reads the same whatever the system's ANSI code page.
  ++s.modalDepth;
  const std::wstring text = Wide(textUtf8.c_str(), CP_UTF8);
  const int r = MessageBoxW(owned ? s.hwnd : nullptr, text.c_str(), nullptr, type);
  --s.modalDepth;
  if (s.hwnd) KillTimer(s.hwnd, kWakeTimer);
  return r;
}

}  // namespace w32
