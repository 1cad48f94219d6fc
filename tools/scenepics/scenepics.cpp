// scenepics OUTDIR: plays the game's scenes on the headless backend and saves
// what the window shows at each step as OUTDIR/NN-name.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/content.h"
#include "menus/menus.h"
#include "pictures/pictures.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "round/round.h"
#include "shell/shell.h"

namespace {

std::filesystem::path outDir;
int shot = 0;

void Shot(const std::string& name) {
  char file[64];
  std::snprintf(file, sizeof file, "%02d-%s.png", shot++, name.c_str());
  const auto path = outDir / file;
  if (!plat::SavePng(headless::Screen(), path.string().c_str())) {
    std::fprintf(stderr, "scenepics: cannot write %s\n", path.string().c_str());
  }
}

void Key(unsigned vk, int n = 1) {
  if (n > 0) headless::PressKey(vk, n);
}
void Enter(int n = 1) { Key(plat::kVkReturn, n); }

void TypeLine(bool right) {
  if (right) {
    headless::CommitText(
        plat::Cp932ToUtf8(ScriptureTable[RoundState.mode][RoundState.lineIndex].text));
  } else {
    headless::CommitText("まちがい");
  }
  Enter();
}

void NewGame() {
  if (headless::MainWindow()) headless::CloseWindow();
  headless::Reset();
  // Every game here is a fresh run of the program.
  RoundState = {};
  for (auto& st : PartStatus) st = 0;
  MixedPool.clear();
  LastCursorItem = 0;
  HighlightIndex = 0;
  SceneState = kSceneTitle;
  MenuCursor = 0;
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  CreateGameWindow();
  headless::AdvanceTime(150);
}

// Title to the first round screen of mode m.
void ToRound(int m) {
  Enter();
  Key(plat::kVkDown, m);
  Enter();
  Enter();
  Enter();
}

// Plays a round to its end by the pattern (true: right line) or a command word.
void PlayPattern(const std::string& pattern) {
  for (char c : pattern) {
    if (SceneState != kSceneRound) break;
    TypeLine(c == '1');
  }
}

void StoryToRanking(const std::string& prefix) {
  for (int guard = 0; guard < 40 && SceneState != kSceneRanking; ++guard) {
    Shot(prefix + "-scene" + std::to_string(SceneState));
    Enter();
  }
  Shot(prefix + "-ranking");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scenepics OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  std::filesystem::create_directories(outDir);
  // The ranking file of these games lives in the output folder's own sandbox.
  const auto work = outDir / "work";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);

  NewGame();
  Shot("title-item0");
  Key(plat::kVkDown);
  Shot("title-item1");
  Key(plat::kVkDown);
  Enter();
  do {  // every item once, back to the first
    Shot("modemenu-item" + std::to_string(MenuCursor));
    Key(plat::kVkDown);
  } while (MenuCursor != 0);
  Enter();  // mode 0
  Shot("intro1");
  Enter();
  Shot("intro2");
  Enter();
  Shot("round-mode0-start");
  headless::SetComposition("まかはんにゃ");
  Shot("round-mode0-composing");
  headless::CommitText("摩か般若波羅");
  Shot("round-mode0-typed");
  Enter();
  PlayPattern("1101101001");
  Shot("round-mode0-after-eleven");
  headless::AdvanceTime(302000 - 1000);
  Shot("round-mode0-clock-0-00");
  headless::AdvanceTime(1000);
  Shot("round-end-black");
  StoryToRanking("nickname");
  // Name entry on the ranking screen.
  headless::CommitText("住職");
  Shot("ranking-namebox");
  Enter();
  Shot("ranking-named");
  Enter();
  Shot("title-again");

  for (int m = 1; m < kModes; ++m) {
    NewGame();
    ToRound(m);
    Shot("round-mode" + std::to_string(m) + "-start");
  }

  struct Ending {
    const char* name;
    const char* word;
  };
  for (const Ending& e : {Ending{"littlefinger", "fundax"}, Ending{"member", "brevil"},
                          Ending{"testicles", "poxwerd"}, Ending{"memberonly", "glimra sevu"},
                          Ending{"earless", "tordekaph"}}) {
    NewGame();
    ToRound(0);
    PlayPattern("111");
    headless::CommitText(e.word);
    Enter();
    // Straight to the ending text.
    while (SceneState != kSceneEndingShown && SceneState != kSceneRanking) Enter();
    Shot(std::string("ending-") + e.name);
  }

  NewGame();
  ToRound(0);
  PlayPattern(std::string(60, '1'));
  StoryToRanking("finale");
  Enter();

  // A full ranking table.
  NewGame();
  for (int g = 0; g < 11; ++g) {
    ToRound(g % 5);
    PlayPattern(std::string(static_cast<std::size_t>(g * 5 % 61), '1') + std::string(60, '0'));
    while (SceneState != kSceneRanking) Enter();
    headless::CommitText(g % 2 ? "ソレンジ" : "小僧");
    Enter();
    if (g == 10) Shot("ranking-full");
    Enter();
  }
  headless::CloseWindow();
  std::printf("scenepics: %d pictures in %s\n", shot, outDir.string().c_str());
  return 0;
}
