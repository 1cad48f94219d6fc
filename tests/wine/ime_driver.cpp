// windows.h lives here only (the platform header must not meet its macros).
#include <windows.h>
// imm.h builds on the types of windows.h.
#include <imm.h>

#include <string>

#include "tests/wine/ime_driver.h"

namespace imedrv {
namespace {

HWND Main() { return FindWindowW(L"sorenji", nullptr); }

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring TextOf(HWND h) {
  std::wstring w(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  w.resize(static_cast<std::size_t>(GetWindowTextW(h, w.data(), static_cast<int>(w.size()))));
  return w;
}

// The box's text is its static control that holds text (the other one
// holds the icon).
BOOL CALLBACK FindText(HWND child, LPARAM out) {
  wchar_t cls[16] = {};
  GetClassNameW(child, cls, 16);
  if (lstrcmpiW(cls, L"Static") != 0) return TRUE;
  const std::wstring text = TextOf(child);
  if (text.empty()) return TRUE;
  *reinterpret_cast<std::wstring*>(out) = text;
  return FALSE;
}

}  // namespace

bool SetComposition(const wchar_t* text) {
  HWND h = Main();
  HIMC imc = h ? ImmGetContext(h) : nullptr;
  if (!imc) return false;
  const DWORD bytes = static_cast<DWORD>(lstrlenW(text) * sizeof(wchar_t));
  const BOOL ok =
      ImmSetCompositionStringW(imc, SCS_SETSTR, const_cast<wchar_t*>(text), bytes, nullptr, 0);
  ImmReleaseContext(h, imc);
  return ok != FALSE;
}

bool Complete() {
  HWND h = Main();
  HIMC imc = h ? ImmGetContext(h) : nullptr;
  if (!imc) return false;
  const BOOL ok = ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ImmReleaseContext(h, imc);
  return ok != FALSE;
}

bool CompositionWindowAt(int* x, int* y) {
  HWND h = Main();
  HIMC imc = h ? ImmGetContext(h) : nullptr;
  if (!imc) return false;
  COMPOSITIONFORM cf{};
  const BOOL ok = ImmGetCompositionWindow(imc, &cf);
  ImmReleaseContext(h, imc);
  *x = cf.ptCurrentPos.x;
  *y = cf.ptCurrentPos.y;
  return ok != FALSE && cf.dwStyle != CFS_DEFAULT;
}

int PendingLength() {
  HWND h = Main();
  HIMC imc = h ? ImmGetContext(h) : nullptr;
  if (!imc) return 0;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0);
  ImmReleaseContext(h, imc);
  return bytes > 0 ? static_cast<int>(bytes / sizeof(wchar_t)) : 0;
}

bool AnswerMessageBox() {
  // The system's dialog class.
  HWND box = FindWindowW(L"#32770", nullptr);
  if (!box) return false;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return true;
}

bool MessageBoxText(std::string* text, std::string* caption) {
  HWND box = FindWindowW(L"#32770", nullptr);
  if (!box) return false;
  std::wstring w;
  EnumChildWindows(box, &FindText, reinterpret_cast<LPARAM>(&w));
  *text = Utf8(w);
  *caption = Utf8(TextOf(box));
  return true;
}

bool AnswerMessageBoxWith(int button) {
  HWND box = FindWindowW(L"#32770", nullptr);
  if (!box) return false;
  PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  return true;
}

std::string MainCaption() { return Main() ? Utf8(TextOf(Main())) : std::string(); }

void SendImeChar(wchar_t c) {
  if (HWND h = Main()) SendMessageW(h, WM_IME_CHAR, c, 1);
}

std::string CompositionAttributes() {
  HWND h = Main();
  HIMC imc = h ? ImmGetContext(h) : nullptr;
  if (!imc) return {};
  std::string out;
  const LONG n = ImmGetCompositionStringW(imc, GCS_COMPATTR, nullptr, 0);
  if (n > 0) {
    std::string attr(static_cast<std::size_t>(n), '\0');
    ImmGetCompositionStringW(imc, GCS_COMPATTR, attr.data(), static_cast<DWORD>(n));
    for (char a : attr) out += static_cast<char>('0' + (a & 7));
  }
  ImmReleaseContext(h, imc);
  return out;
}

void SetEnvironmentUtf8(const wchar_t* name, const std::string& value) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, w.data(), n);
  SetEnvironmentVariableW(name, w.c_str());
}

bool SetClipboardText(const wchar_t* text) {
  const SIZE_T bytes = (lstrlenW(text) + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!mem) return false;
  void* p = GlobalLock(mem);
  CopyMemory(p, text, bytes);
  GlobalUnlock(mem);
  if (!OpenClipboard(Main())) {
    GlobalFree(mem);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(mem);
  return ok;
}

void PostKeyDown(unsigned vk) {
  if (HWND h = Main()) PostMessageW(h, WM_KEYDOWN, vk, 1);
}

std::string ClipboardUnicodeUtf8() {
  std::string out;
  if (!OpenClipboard(Main())) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* w = static_cast<const wchar_t*>(GlobalLock(h))) {
      const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
      if (n > 1) {
        out.resize(static_cast<std::size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(n - 1));
      }
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

std::string ClipboardAnsi() {
  std::string out;
  if (!OpenClipboard(Main())) return out;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const auto* t = static_cast<const char*>(GlobalLock(h))) {
      out = t;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

bool SetClipboardAnsi(const std::string& bytes) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (!mem) return false;
  char* p = static_cast<char*>(GlobalLock(mem));
  CopyMemory(p, bytes.c_str(), bytes.size() + 1);
  GlobalUnlock(mem);
  if (!OpenClipboard(Main())) {
    GlobalFree(mem);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(mem);
  return ok;
}

void PostMouseDown(int x, int y, bool dbl) {
  if (HWND h = Main())
    PostMessageW(h, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void PostMouseMove(int x, int y) {
  if (HWND h = Main()) PostMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
}

void PostMouseUp(int x, int y) {
  if (HWND h = Main()) PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool SystemDoubleClick(int x, int y) {
  HWND h = Main();
  if (!h) return false;
  POINT p{x, y};
  ClientToScreen(h, &p);
  if (!SetCursorPos(p.x, p.y)) return false;
  INPUT in[4] = {};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_MOUSE;
    in[i].mi.dwFlags = (i % 2) ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
  }
  return SendInput(4, in, sizeof(INPUT)) == 4;
}

void HoldKey(unsigned vk, bool down) {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return;
  keys[vk & 0xFF] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

bool ClientAfterDpiChange(int* width, int* height) {
  HWND h = Main();
  if (!h) return false;
  RECT proposed{10, 10, 10 + 600, 10 + 500};
  SendMessageW(h, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&proposed));
  RECT c{};
  if (!GetClientRect(h, &c)) return false;
  *width = c.right - c.left;
  *height = c.bottom - c.top;
  return true;
}

}  // namespace imedrv
