// Program entry of the Windows build (a GUI program: no console).
#include "platform/platform.h"
#include "platform/win32/os.h"
#include "shell/shell.h"

int main() {
  // A shortcut, a launcher or a command prompt may start the program in any
  // folder: its sounds are beside it, and so is its ranking where it may
  // write there.
  w32::EnterProgramFolder();
  plat::SetPlayerFolder(w32::PlayerDataFolder());
  return SumibaraMain();
}
