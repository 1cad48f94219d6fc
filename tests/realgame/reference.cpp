// Draws, on the headless backend, what the real window must show at the
// moments the real-window game test photographs, as binary PPM files.
//   realgame_reference round OUT.ppm    mode 0, one right line, one wrong line
//   realgame_reference first OUT.ppm    mode 0, one right line
//   realgame_reference box TEXT OUT.ppm the round's first screen with TEXT
//                                       committed in the AnswerBox
//   realgame_reference title OUT.ppm    the first frame: the title screen
//   realgame_reference menu OUT.ppm     the mode menu, after Enter on the title
//   realgame_reference ranking OUT.ppm  the ranking screen from the title, for
//                                       the ranking.dat in the working folder
//   realgame_reference lines            the 60 lines of mode 0, UTF-8, one a line
#include <cstdio>
#include <cstring>
#include <string>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "round/round.h"
#include "shell/shell.h"
#include "tests/reference_ppm.h"

namespace {

void Enter() { headless::PressKey(plat::kVkReturn); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "lines") == 0) {
    for (const ScriptureLine& l : ScriptureTable[0])
      std::printf("%s\n", plat::Cp932ToUtf8(l.text).c_str());
    return 0;
  }
  const bool box = argc == 4 && std::strcmp(argv[1], "box") == 0;
  if (argc != 3 && !box) {
    std::fprintf(
        stderr,
        "usage: realgame_reference title|menu|round|first|ranking OUT.ppm | box TEXT OUT.ppm\n");
    return 2;
  }
  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return 1;
  headless::AdvanceTime(150);
  const bool first = std::strcmp(argv[1], "first") == 0;
  const bool round = std::strcmp(argv[1], "round") == 0;
  if (box || first || round) {
    Enter();  // game start
    Enter();  // mode 0
    Enter();
    Enter();  // the round
  }
  if (box) {
    headless::CommitText(argv[2]);
  } else if (first || round) {
    headless::CommitText(plat::Cp932ToUtf8(ScriptureTable[0][0].text));
    Enter();
    if (round) {
      headless::CommitText("あ");
      Enter();
    }
  } else if (std::strcmp(argv[1], "menu") == 0) {
    Enter();
  } else if (std::strcmp(argv[1], "title") != 0) {
    headless::PressKey(plat::kVkDown);
    Enter();
  }
  const bool ok = WritePpm(headless::Screen(), argv[argc - 1]);
  headless::CloseWindow();
  return ok ? 0 : 1;
}
