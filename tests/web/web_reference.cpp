// Draws, on the headless backend, the frames the browser build must show
// while the browser test plays its game, as binary PPM files in OUTDIR:
//   title.ppm      the title screen
//   composing.ppm  mode 0's first screen, its first line still composing
//   round.ppm      mode 0 after its first line, typed right
//   aftermath.ppm  the first picture after the sixtieth line
//   ranking.ppm    the ranking with the result under NAME
//   namebox.ppm    a second game with no ranking yet, nothing typed until
//                  the clock runs out: the empty name box after the story
//   savebox.ppm    its name 小僧 entered and the save failing: the box
//   modemenu-repeat.ppm  the mode menu after Down and two auto-repeats
// and game-ranking.dat, the ranking.dat the first game saved, and
// lines.txt, the sixty lines of mode 0 (UTF-8, one a line).
//   web_reference OUTDIR NAME      (run in an empty folder of its own)
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/reference_ppm.h"

namespace {

void Enter(int times = 1) {
  for (int i = 0; i < times; ++i) headless::PressKey(plat::kVkReturn);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_reference OUTDIR NAME\n");
    return 2;
  }
  const std::string out = argv[1];
  std::FILE* lines = std::fopen((out + "/lines.txt").c_str(), "w");
  if (!lines) return 1;
  for (const ScriptureLine& l : ScriptureTable[0])
    std::fprintf(lines, "%s\n", plat::Cp932ToUtf8(l.text).c_str());
  std::fclose(lines);

  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return 1;
  headless::AdvanceTime(150);
  bool ok = WritePpm(headless::Screen(), out + "/title.ppm");
  Enter(4);  // game start, mode 0, its two introductions
  bool first = true;
  for (const ScriptureLine& l : ScriptureTable[0]) {
    if (first) {
      headless::SetComposition(plat::Cp932ToUtf8(l.text));
      ok = ok && WritePpm(headless::Screen(), out + "/composing.ppm");
    }
    headless::CommitText(plat::Cp932ToUtf8(l.text));
    Enter();
    if (first) ok = ok && WritePpm(headless::Screen(), out + "/round.ppm");
    first = false;
  }
  ok = ok && WritePpm(headless::Screen(), out + "/aftermath.ppm");
  // The story to the name box, the name, and the ranking.
  Enter(25);
  headless::CommitText(argv[2]);
  Enter();
  ok = ok && WritePpm(headless::Screen(), out + "/ranking.ppm");
  headless::CloseWindow();
  // The first game's file is kept for the test; the second starts without.
  std::error_code error;
  std::filesystem::copy_file("ranking.dat", out + "/game-ranking.dat",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error || !std::filesystem::remove("ranking.dat", error)) return 1;

  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return 1;
  headless::AdvanceTime(150);
  Enter(4);
  headless::AdvanceTime(10 * 60 * 1000);
  for (int i = 0; i < 100 && !headless::FocusedBox(); ++i) Enter();
  ok = ok && headless::FocusedBox() && WritePpm(headless::Screen(), out + "/namebox.ppm");
  // The name, and a save that fails: the Retry/Cancel box over the ranking
  // (a folder in the file's place, made after the ranking was loaded).
  headless::CommitText("小僧");
  if (!std::filesystem::create_directory("ranking.dat", error)) return 1;
  bool boxShown = false;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    boxShown = WritePpm(headless::Screen(), out + "/savebox.ppm");
    return plat::kIdCancel;
  });
  Enter();
  std::filesystem::remove("ranking.dat", error);
  ok = ok && boxShown;
  headless::CloseWindow();

  // The mode menu, Down held for two auto-repeats.
  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  if (!CreateGameWindow()) return 1;
  headless::AdvanceTime(150);
  Enter();
  headless::PressKey(plat::kVkDown, 3);
  ok = ok && WritePpm(headless::Screen(), out + "/modemenu-repeat.ppm");
  headless::CloseWindow();
  return ok ? 0 : 1;
}
