// Application shell: the main window, its fonts and BackBuffer, the input
// line, and the scene controller that routes keys, timer ticks and input
// notifications to the scene on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/layout.h"

constexpr unsigned kClockTimerId = 1010;
constexpr unsigned kTitleMusicTimerId = 1020;
constexpr int kAnswerBoxId = 1000;
constexpr int kNameBoxId = 1030;

// Owned by the main window (window creation to destruction).
extern plat::Window* MainWindow;
extern plat::Surface* BackBuffer;
extern plat::Font* AnswerFont;
extern plat::Font* LineFont;
extern plat::Font* BaseFont;
extern plat::Font* ReadingFont;
extern plat::Font* CountFont;
extern plat::Font* StoryFont;
extern plat::Font* ListSmallFont;
extern plat::Font* FinaleFont;
extern char InputText[256];
extern int SavedMasterVolume;

// The values of SceneState. The numbers are the scene numbers the game has
// always used; the names say what is on screen in that state.
constexpr int kSceneTitle = 10;
constexpr int kSceneModeMenu = 15;
constexpr int kSceneIntroFirst = 20;   // story entry 0
constexpr int kSceneIntroSecond = 21;  // story entry 1
constexpr int kSceneRound = 30;
// The story after a round (story/): who speaks, the aftermath picture, the
// ending.
constexpr int kSceneTimeToGo = 40;       // the acolyte calls the master away
constexpr int kSceneWarning = 41;        // the master's warning
constexpr int kSceneHoursLater = 42;     // "数時間後…"
constexpr int kSceneScream = 43;         // the master comes back and screams
constexpr int kScenePity = 50;           // the master pities the priest
constexpr int kSceneAftermath = 60;      // the aftermath picture
constexpr int kSceneLament = 61;         // the master's lament over the picture
constexpr int kSceneLamentList = 62;     // with the list of the forgotten parts
constexpr int kSceneLamentEnd = 70;      // the whole lament; Enter chooses the ending
constexpr int kSceneNickname = 71;       // the nickname ending begins
constexpr int kSceneNicknameShown = 72;  // with the nickname
// The long finale after a fully written body: every state from first to last,
// one story entry each.
constexpr int kSceneFinaleFirst = 150;
constexpr int kSceneFinaleLast = 170;
constexpr int kSceneEndingShown = 90;  // the last text of an ending is on screen
constexpr int kSceneRanking = 100;

// Owned by the scene controller.
extern int SceneState;
extern int MenuCursor;
extern plat::InputBox* AnswerBox;
extern plat::InputBox* NameBox;

plat::Font* MakeFont(int height, const char* faceCp932, int weight);
plat::InputBox* CreateAnswerBox(plat::Window* w);
plat::InputBox* CreateNameBox(plat::Window* w, int row);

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
// Puts every program-wide variable that a run changes back as the program
// starts with it, for another fresh run in the same process (the tests, the
// scene pictures). Only while no window exists: what lives with the window
// (fonts, pictures, sound) is released by its destruction.
void ResetProgramState();
// Puts back what one game leaves in RoundState (the line, the part, the
// written count and both flags), as the title screen returns after the
// ranking and at window creation. The mode, the clock and the part statuses
// stay: choosing a mode sets them again.
void ResetRound();

// Scene controller branches of the window procedure.
void SceneKeyDown(plat::Window* w, unsigned vk);
void SceneTimer(plat::Window* w, unsigned id);
void SceneInputNotify(plat::Window* w, int controlId);
