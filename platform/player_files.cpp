// The folder of the player's own files, chosen once by the program's entry.
#include <string>

#include "platform/platform.h"

namespace plat {
namespace {

std::string& PlayerFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetPlayerFolder(const std::string& folder) { PlayerFolder() = folder; }

std::string PlayerFilePath(const char* name) {
  const std::string& folder = PlayerFolder();
  if (folder.empty()) return name;
  return folder + PathSeparator() + name;
}

}  // namespace plat
