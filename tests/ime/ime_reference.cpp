// Draws, on the headless backend, what the real window must show while the
// real-input-method test types the first line of mode 0, as binary PPM:
//   ime_reference box TEXT OUT.ppm  the round's first screen with TEXT
//                                   committed in the AnswerBox
//   ime_reference first OUT.ppm     the screen after the first line, right
#include <cstdio>
#include <cstring>
#include <string>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"

namespace {

bool WritePpm(const plat::Surface* s, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const int w = plat::SurfaceWidth(s), h = plat::SurfaceHeight(s);
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  const plat::Color* px = plat::SurfacePixels(s);
  for (int i = 0; i < w * h; ++i) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(plat::RedOf(px[i])),
                                  static_cast<unsigned char>(plat::GreenOf(px[i])),
                                  static_cast<unsigned char>(plat::BlueOf(px[i]))};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

void Enter() { headless::PressKey(plat::kVkReturn); }

}  // namespace

int main(int argc, char** argv) {
  const bool box = argc == 4 && std::strcmp(argv[1], "box") == 0;
  const bool first = argc == 3 && std::strcmp(argv[1], "first") == 0;
  if (!box && !first) {
    std::fputs("usage: ime_reference box TEXT OUT.ppm | first OUT.ppm\n", stderr);
    return 2;
  }
  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return 1;
  headless::AdvanceTime(150);
  Enter();  // game start
  Enter();  // mode 0
  Enter();
  Enter();  // the round
  if (box) {
    headless::CommitText(argv[2]);
  } else {
    headless::CommitText(plat::Cp932ToUtf8(ScriptureTable[0][0].text));
    Enter();
  }
  const bool ok = WritePpm(headless::Screen(), argv[argc - 1]);
  headless::CloseWindow();
  return ok ? 0 : 1;
}
