// What the tests need from the system, the same on Linux and Windows:
// temporary folders, the environment, and the sound kit's file name.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testos {

#ifdef _WIN32
constexpr const char kKitFile[] = "EZSOUND.DLL";
constexpr bool kWindows = true;
#else
constexpr const char kKitFile[] = "libezsound.so";
constexpr bool kWindows = false;
#endif

// A new empty folder in the system's temporary folder; empty on failure.
inline std::string MakeTempDir(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::filesystem::path dir = base / (prefix + std::to_string(seed % 1000000007ULL));
    std::error_code ec;
    // Creating it is the test of uniqueness: false when it already exists.
    if (std::filesystem::create_directory(dir, ec) && !ec) return dir.string();
  }
  return {};
}

inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

}  // namespace testos

#ifdef _WIN32
// Whether a library is loaded, without loading it (windows.h stays out of
// files that include the platform header).
extern "C" __declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
#endif
