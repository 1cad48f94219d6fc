// The program's folder, the player's folder and libraries, straight from
// Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/os.h"

namespace w32 {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  }
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
  }
  return s;
}

// The running program's folder, empty when Windows cannot say.
std::wstring ProgramDirWide() {
  // Long paths: grow the buffer until the whole name fits.
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      std::wstring path(buf.data(), n);
      const std::size_t sep = path.find_last_of(L"\\/");
      return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string ProgramDir() {
  const std::wstring dir = ProgramDirWide();
  return dir.empty() ? "." : Utf8(dir);
}

bool EnterProgramFolder() {
  const std::wstring dir = ProgramDirWide();
  return !dir.empty() && SetCurrentDirectoryW(dir.c_str()) != 0;
}

std::string PlayerDataFolder() {
  // The player's own application data, as every Windows since 2000 keeps
  // it: the same folder whatever folder the program is installed in.
  std::vector<wchar_t> buf(MAX_PATH);
  DWORD n = GetEnvironmentVariableW(L"APPDATA", buf.data(), static_cast<DWORD>(buf.size()));
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetEnvironmentVariableW(L"APPDATA", buf.data(), static_cast<DWORD>(buf.size()));
  }
  if (n == 0 || n >= buf.size()) return ProgramDir();
  const std::wstring mine = std::wstring(buf.data(), n) + L"\\Sumibara";
  if (CreateDirectoryW(mine.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS)
    return ProgramDir();
  return Utf8(mine);
}

void* LoadLibraryAt(const std::string& fullPath) {
  const std::wstring path = Wide(fullPath);
  // A full path is loaded as it stands; the altered search order makes the
  // library's own dependencies come from its folder or the system, never
  // from the current directory.
  return reinterpret_cast<void*>(
      LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* LibrarySymbol(void* lib, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}

void FreeLibraryHandle(void* lib) { FreeLibrary(static_cast<HMODULE>(lib)); }

}  // namespace w32
