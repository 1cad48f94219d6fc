// The shell: the main window (its creation and destruction, painting,
// focus), the command line, and the scene controller that routes keys,
// timer ticks and the input boxes' notifications to the scene on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/platform.h"

// Registers and creates the main window (WM_CREATE runs inside) and shows
// it. Null when no window can be made.
plat::Window* CreateGameWindow();
// The whole program: window, message loop, exit code.
int SumibaraMain();
// The command line (the arguments after the program's name): an option
// answers into out and err and gives the program's exit status; kStartGame
// when there is none and the game is to start.
constexpr int kStartGame = -1;
// Beside another option: its answer is for a window, not a terminal (the
// desktop menu's actions); the program entry shows it in one.
constexpr const char* kInWindowOption = "--in-window";
int RunCommandLine(const std::vector<std::string>& args, std::string& out, std::string& err);
// Writes an option's answer to standard output and standard error and gives
// the exit status: 1 in place of 0 when the answer could not be written
// (sumibara --help >/dev/full), with a line on standard error that says so.
int PrintCommandLineAnswer(int status, const std::string& out, const std::string& err);
// The scene controller. At window creation: the title screen, a new game.
void StartScenes(plat::Window* w);
// The scene on screen.
Scene CurrentScene();
// Its branches of the window procedure.
void SceneKeyDown(plat::Window* w, unsigned vk);
void SceneTimer(plat::Window* w, unsigned id);
void SceneInputNotify(plat::Window* w, int controlId);
// The fonts changed (the browser's late part of the font): a screen that
// shows what players typed, the ranking's names, is drawn again.
void SceneFontChange(plat::Window* w);
