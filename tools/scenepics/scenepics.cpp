// scenepics OUTDIR: plays the game's scenes on the headless backend and saves
// what the window shows at each step as OUTDIR/name.png, the name made from
// what is on screen (the scene, the mode, the menu item).
#include <cstdio>
#include <filesystem>
#include <set>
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
std::set<std::string> shots;
bool failed = false;

void Shot(const std::string& name) {
  // Two pictures of one name would mean a script that lost its way.
  if (!shots.insert(name).second) {
    std::fprintf(stderr, "scenepics: a second picture named %s\n", name.c_str());
    failed = true;
    return;
  }
  const auto path = outDir / (name + ".png");
  if (!plat::SavePng(headless::Screen(), path.string().c_str())) {
    std::fprintf(stderr, "scenepics: cannot write %s\n", path.string().c_str());
    failed = true;
  }
}

std::string SceneName() { return "scene" + std::to_string(SceneNumber(CurrentScene())); }
std::string Item() { return "item" + std::to_string(MenuCursor); }
std::string RoundMode() { return "round-mode" + std::to_string(MenuCursor); }

void Key(unsigned vk, int n = 1) {
  if (n > 0) headless::PressKey(vk, n);
}
void Enter(int n = 1) { Key(plat::kVkReturn, n); }

void TypeLine(bool right) {
  if (right) {
    headless::CommitText(
        plat::Cp932ToUtf8(ScriptureTable[RoundState.block][RoundState.lineIndex].text));
  } else {
    headless::CommitText("まちがい");
  }
  Enter();
}

void NewGame() {
  if (headless::MainWindow()) headless::CloseWindow();
  headless::Reset();
  ResetProgramState();  // every game here is a fresh run of the program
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
    if (CurrentScene() != Scene::kRound) break;
    TypeLine(c == '1');
  }
}

void StoryToRanking(const std::string& prefix) {
  for (int guard = 0; guard < 40 && CurrentScene() != Scene::kRanking; ++guard) {
    Shot(prefix + "-" + SceneName());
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
  Shot("title-" + Item());
  Key(plat::kVkDown);
  Shot("title-" + Item());
  Key(plat::kVkDown);
  Enter();
  do {  // every item once, back to the first
    Shot("modemenu-" + Item());
    Key(plat::kVkDown);
  } while (MenuCursor != 0);
  Enter();  // mode 0
  Shot("intro-" + SceneName());
  Enter();
  Shot("intro-" + SceneName());
  Enter();
  Shot(RoundMode() + "-start");
  headless::SetComposition("まかはんにゃ");
  Shot(RoundMode() + "-composing");
  headless::CommitText("摩か般若波羅");
  Shot(RoundMode() + "-typed");
  Enter();
  PlayPattern("1101101001");
  Shot(RoundMode() + "-part" + std::to_string(RoundState.partIndex));
  headless::AdvanceTime(1000 * (RoundState.secondsLeft + 1));
  Shot(RoundMode() + "-clock-0-00");
  headless::AdvanceTime(1000);
  Shot("round-end-" + SceneName());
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
    Shot(RoundMode() + "-start");
  }

  // Readings where they fall on the figure's arms and face, and the parts on
  // the figure's far side while they are the current one.
  struct Turn {
    int mode, turns;
  };
  for (const Turn& t : {Turn{0, 7}, Turn{2, 0}, Turn{3, 1}, Turn{3, 44}}) {
    NewGame();
    ToRound(t.mode);
    PlayPattern(std::string(static_cast<std::size_t>(t.turns), '1'));
    Shot("round-readings-block" + std::to_string(RoundState.block) + "-line" +
         std::to_string(RoundState.lineIndex));
  }
  for (int part : {14, 38}) {  // 背中, 右尻
    NewGame();
    ToRound(0);
    PlayPattern(std::string(static_cast<std::size_t>(part), '1'));
    Shot("round-back-part" + std::to_string(part));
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
    while (CurrentScene() != Scene::kEndingShown && CurrentScene() != Scene::kRanking) Enter();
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
    while (CurrentScene() != Scene::kRanking) Enter();
    headless::CommitText(g % 2 ? "ソレンジ" : "小僧");
    Enter();
    if (g == 10) Shot("ranking-full");
    Enter();
  }
  headless::CloseWindow();
  std::printf("scenepics: %zu pictures in %s\n", shots.size(), outDir.string().c_str());
  return failed ? 1 : 0;
}
