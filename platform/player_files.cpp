// The folder of the player's own files, chosen once by the program's entry.
#include <string>

#include "platform/platform.h"

namespace plat {
namespace {

// Built on first call, so even another file's static initialiser gets a valid string; empty until
// SetPlayerFolder runs.
std::string& PlayerFolder() {
  static std::string folder;
  return folder;
}

std::string& EarlierFolder() {
  static std::string folder;
  return folder;
}

std::string InFolder(const std::string& folder, const char* name) {
  return folder + PathSeparator() + name;
}

}  // namespace

void SetPlayerFolder(const std::string& folder) { PlayerFolder() = folder; }

std::string PlayerFilePath(const char* name) {
  const std::string& folder = PlayerFolder();
  // With no folder set, the bare name is left relative to the working directory.
  return folder.empty() ? std::string(name) : InFolder(folder, name);
}

void SetEarlierPlayerFolder(const std::string& folder) { EarlierFolder() = folder; }

std::string EarlierPlayerFilePath(const char* name) {
  const std::string& folder = EarlierFolder();
  // Unlike PlayerFilePath, an unset folder gives an empty path, so a file in the working directory
  // is not taken for an earlier one.
  return folder.empty() ? std::string() : InFolder(folder, name);
}

}  // namespace plat
