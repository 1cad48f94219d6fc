// Draws on the headless backend what the real window must show while the
// dictionary tests type through Mozc, as binary PPM files:
//   ime_reference MODE OUTDIR [TEXT...]
// OUTDIR/start.ppm is the first screen of a round of MODE; OUTDIR/box-HEX.ppm
// that screen with TEXT committed in the input line (HEX: TEXT's UTF-8 bytes
// in hexadecimal), for box_shows.py.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tests/reference_ppm.h"

namespace {

std::string Hex(const std::string& s) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A round of mode, its first screen, with text in the input line.
bool Draw(int mode, const char* text, const std::string& path) {
  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return false;
  headless::AdvanceTime(150);
  headless::PressKey(plat::kVkReturn);  // the title
  for (int i = 0; i < mode; ++i) headless::PressKey(plat::kVkDown);
  for (int i = 0; i < 3; ++i) headless::PressKey(plat::kVkReturn);  // the mode, the introduction
  if (text) headless::CommitText(text);
  const bool ok = WritePpm(headless::Screen(), path);
  headless::CloseWindow();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ime_reference MODE OUTDIR [TEXT...]\n");
    return 2;
  }
  const int mode = static_cast<int>(std::strtol(argv[1], nullptr, 10));
  const std::string dir = argv[2];
  if (!Draw(mode, nullptr, dir + "/start.ppm")) return 1;
  for (int i = 3; i < argc; ++i) {
    if (!Draw(mode, argv[i], dir + "/box-" + Hex(argv[i]) + ".ppm")) return 1;
  }
  return 0;
}
