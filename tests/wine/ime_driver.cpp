// windows.h lives here only (the platform header must not meet its macros).
#include <windows.h>
// imm.h builds on the types of windows.h.
#include <imm.h>

#include "tests/wine/ime_driver.h"

namespace imedrv {
namespace {

HWND Main() { return FindWindowW(L"sorenji", nullptr); }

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
