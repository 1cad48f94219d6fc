// The player's Mozc: its profile folder, a safe rewrite of its user
// dictionary file, and asking a running Mozc to read that file again.
// Linux only; elsewhere UpdateMozcUserDictionary fails and ReloadMozc does
// nothing.
#pragma once

#include <functional>
#include <string>

namespace plat {

// The folder Mozc keeps its files in, found as Mozc finds it: ~/.mozc where
// that folder exists, else $XDG_CONFIG_HOME/mozc (an absolute one only, as
// the XDG rules say), else ~/.config/mozc. "" without a home folder.
std::string MozcProfileFolder();

enum class MozcEdit {
  kWrite,   // write the changed bytes
  kKeep,    // nothing to change: the file stays as it is
  kRefuse,  // the bytes are not what we can change: leave the file alone
};

struct MozcUpdate {
  enum Outcome { kWritten, kUnchanged, kFailed } outcome = kFailed;
  std::string path;     // the dictionary file
  std::string backup;   // where the file as it was is kept ("" when there was none)
  std::string problem;  // what went wrong, for kFailed
};

// Reads user_dictionary.db in MozcProfileFolder() (a missing file reads as
// empty; create makes the folder when it is missing), under the lock Mozc's
// own tools take, and gives its bytes to edit. When edit says kWrite, the
// file as it was is kept beside it as user_dictionary.db.bak and the new bytes
// replace it through a temporary and a rename, keeping its mode and owner; a
// symbolic link stays and its target is replaced. A file that cannot be read,
// or that edit refuses, is left as it is.
MozcUpdate UpdateMozcUserDictionary(bool create,
                                    const std::function<MozcEdit(std::string& bytes)>& edit);

// Asks this user's running Mozc server to load its dictionaries again (its
// RELOAD command, through its session socket). False when no server answers:
// Mozc then reads the file when it next starts.
bool ReloadMozc();

}  // namespace plat
