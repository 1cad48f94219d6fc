// The sound kit in the browser is linked into the program (a page loads one
// module): the kit's file name stands for it, and its one entry point is
// found by name as on the desktop.
#include <cstring>
#include <string>

#include "ezsound/ezsound.h"
#include "platform/window/window_internal.h"

namespace plat::wnd {
void SetProgramDirOverride(const std::string&) {}
}  // namespace plat::wnd

namespace plat {
namespace {
char kitHandle;
}  // namespace

const char* SoundKitFileName() { return "libezsound.so"; }

void* LoadProgramLibrary(const char* fileName) {
  if (!fileName || std::strcmp(fileName, "libezsound.so") != 0) return nullptr;
  return &kitHandle;
}

void PrefetchProgramLibrary(const char*) {}  // the kit is linked in

void* GetLibrarySymbol(void* lib, const char* name) {
  if (lib != &kitHandle || !name || std::strcmp(name, "EZS_GetFunction") != 0) return nullptr;
  return reinterpret_cast<void*>(&EZS_GetFunction);
}

void FreeProgramLibrary(void*) {}

}  // namespace plat
