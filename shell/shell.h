// Application shell: the main window, its fonts and BackBuffer, the input
// line, and the scene controller that routes keys, timer ticks and input
// notifications to the scene on screen.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int kBackBufferWidth = 480;
constexpr int kBackBufferHeight = 400;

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

// Scene controller branches of the window procedure.
void SceneKeyDown(plat::Window* w, unsigned vk);
void SceneTimer(plat::Window* w, unsigned id);
void SceneInputNotify(plat::Window* w, int controlId);
