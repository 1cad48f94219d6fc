// Program entry of the desktop build.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/shell.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int status = PrintCommandLineAnswer(RunCommandLine(args, out, err), out, err);
  if (status == kStartGame) return SumibaraMain();
  // Started from the desktop's menu there is no terminal: the answer in a
  // box of the desktop's (printed all the same, for where there is no display).
  if (std::find(args.begin(), args.end(), kInWindowOption) != args.end()) {
    SDL_ShowSimpleMessageBox(status == 0 ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR,
                             "Sumibara", (out + err).c_str(), nullptr);
  }
  return status;
}
