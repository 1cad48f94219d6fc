// Program entry of the Windows build (a GUI program: no console).
#include <string>

#include "platform/platform.h"
#include "platform/win32/os.h"
#include "shell/shell.h"

int main() {
  // A shortcut, a launcher or a command prompt may start the program in any
  // folder: its sounds are beside it. The ranking is the player's, in one
  // place whatever folder the program is in; one that earlier versions
  // kept beside the program is merged in.
  w32::EnterProgramFolder();
  const std::string mine = w32::PlayerDataFolder();
  plat::SetPlayerFolder(mine);
  if (mine != w32::ProgramDir()) plat::SetEarlierPlayerFolder(w32::ProgramDir());
  return SumibaraMain();
}
