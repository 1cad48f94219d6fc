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
  std::string path;          // the dictionary file
  std::string backup;        // where the file as it was is kept ("" when there was none)
  std::string problem;       // what went wrong, for kFailed
  int leftoversRemoved = 0;  // temporaries of an earlier run that was cut short
};

// Reads user_dictionary.db in MozcProfileFolder() (a missing file reads as
// empty; create makes the missing folders, 0700) and gives its bytes to edit.
// Every folder from the home (or XDG_CONFIG_HOME) down, and the file, must be
// this user's: a home of another user's (root with the player's HOME) is
// refused before anything is made. A symbolic link is followed only when it
// and what it leads to are this user's; it stays a link and its target is
// replaced.
//
// Nothing is changed while Mozc's dictionary tool or word register dialog of
// this user is open, nor while another run of this is under way. When edit
// says kWrite, the file as it was is kept beside it as user_dictionary.db.bak
// and the new bytes replace it; both are written to temporaries first, and
// Mozc's lock is held only to see that the file is still as it was read and
// to rename them (edit runs again when it changed). The file keeps its mode.
// Temporaries a run cut short left behind are removed under Mozc's lock.
// A file that cannot be read, or that edit refuses, is left as it is.
MozcUpdate UpdateMozcUserDictionary(bool create,
                                    const std::function<MozcEdit(std::string& bytes)>& edit);

enum class MozcReload {
  kReloaded,
  kNotRunning,  // no server of this user: Mozc reads the file when it next starts
  kForeign,     // what listens where this user's Mozc should is another user's
  kNoAnswer,    // a server took the request but did not answer
};
// Asks this user's running Mozc server to load its dictionaries again (its
// RELOAD command, through its session socket).
MozcReload ReloadMozc();

}  // namespace plat
