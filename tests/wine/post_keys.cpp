// Types into the game's window from outside, as fast as the game takes it:
// characters as WM_CHAR, Enter and Down as keys, posted to the window of class
// "sorenji" in the order a script gives. The installer test plays a whole
// round with it in seconds (xdotool under Wine needs a key binding per
// character and a wait per line).
//   post_keys.exe SCRIPT     lines "text UTF-8", "enter", "down", "pause MS"
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: post_keys SCRIPT\n", stderr);
    return 2;
  }
  std::ifstream script(argv[1]);
  if (!script) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  HWND game = nullptr;
  for (int i = 0; i < 300 && !game; ++i) {
    game = FindWindowW(L"sorenji", nullptr);
    if (!game) Sleep(100);
  }
  if (!game) {
    std::puts("FAIL: no window of class sorenji");
    return 1;
  }
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("text ", 0) == 0) {
      for (wchar_t c : Wide(line.substr(5))) PostMessageW(game, WM_CHAR, c, 1);
    } else if (line == "enter" || line == "down") {
      const WPARAM vk = line == "enter" ? VK_RETURN : VK_DOWN;
      PostMessageW(game, WM_KEYDOWN, vk, 1);
      PostMessageW(game, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    } else if (line.rfind("pause ", 0) == 0) {
      Sleep(static_cast<DWORD>(std::stoul(line.substr(6))));
    } else if (!line.empty()) {
      std::fprintf(stderr, "unknown line: %s\n", line.c_str());
      return 2;
    }
    if (!IsWindow(game)) {
      std::puts("FAIL: the window went away");
      return 1;
    }
  }
  return 0;
}
