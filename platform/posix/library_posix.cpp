// Run-time loaded libraries, found by file name in the program's own folder.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/window/window_internal.h"

namespace plat::wnd {
namespace {

std::string& DirOverride() {
  static std::string dir;
  return dir;
}

std::string ExeDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

void SetProgramDirOverride(const std::string& dir) { DirOverride() = dir; }

}  // namespace plat::wnd

namespace plat {

void* LoadProgramLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  const std::string& over = wnd::DirOverride();
  const std::string path = (over.empty() ? wnd::ExeDir() : over) + "/" + fileName;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetLibrarySymbol(void* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib, name);
}

void FreeProgramLibrary(void* lib) {
  if (lib) dlclose(lib);
}

}  // namespace plat
