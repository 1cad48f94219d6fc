// Replacing a file in one step.
#include <cstdio>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile  // windows.h's macro would rename ours
#endif

namespace plat {

bool ReplaceFile(const char* src, const char* dst) {
#ifdef _WIN32
  return MoveFileExA(src, dst, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  // rename(2) replaces dst atomically on POSIX file systems.
  return std::rename(src, dst) == 0;
#endif
}

}  // namespace plat
