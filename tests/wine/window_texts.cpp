// Prints the caption and the static texts of every visible dialog on the
// desktop (the system's message boxes, an installer's pages), one per line
// in UTF-8, so that a test can read what a player would read there.
//   window_texts.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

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

void Print(const char* kind, const std::wstring& text) {
  std::string s = Utf8(text);
  for (char& c : s) c = c == '\r' || c == '\n' ? ' ' : c;
  std::printf("%s: %s\n", kind, s.c_str());
}

BOOL CALLBACK Child(HWND child, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Static") == 0 && IsWindowVisible(child)) {
    const std::wstring t = TextOf(child);
    if (!t.empty()) Print("text", t);
  }
  return TRUE;
}

BOOL CALLBACK TopLevel(HWND h, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(h)) return TRUE;
  Print("dialog", TextOf(h));
  EnumChildWindows(h, &Child, 0);
  return TRUE;
}

}  // namespace

int main() {
  EnumWindows(&TopLevel, 0);
  return 0;
}
