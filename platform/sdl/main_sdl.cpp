// Program entry of the desktop build.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/shell.h"

int main(int argc, char** argv) {
  std::string out;
  std::string err;
  const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  if (status != kStartGame) return status;
  return SumibaraMain();
}
