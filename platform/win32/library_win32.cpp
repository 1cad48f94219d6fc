// Run-time loaded libraries, by full path from the program's own folder:
// a library of the same name elsewhere on the search path never loads.
#include <string>

#include "platform/win32/os.h"
#include "platform/window/window_internal.h"

namespace plat::wnd {
namespace {

std::string& DirOverride() {
  static std::string dir;
  return dir;
}

}  // namespace

void SetProgramDirOverride(const std::string& dir) { DirOverride() = dir; }

}  // namespace plat::wnd

namespace plat {

const char* SoundKitFileName() { return "EZSOUND.DLL"; }

void* LoadProgramLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  const std::string& over = wnd::DirOverride();
  return w32::LoadLibraryAt((over.empty() ? w32::ProgramDir() : over) + "\\" + fileName);
}

void PrefetchProgramLibrary(const char*) {}  // loaded when it is asked for

void* GetLibrarySymbol(void* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return w32::LibrarySymbol(lib, name);
}

void FreeProgramLibrary(void* lib) {
  if (lib) w32::FreeLibraryHandle(lib);
}

}  // namespace plat
