// The title screen and the mode menu with their plectrum cursor.
#pragma once

#include "platform/platform.h"

constexpr int kTitleItems = 2;  // game start, ranking

extern int LastCursorItem;

void DrawTitleScreen(plat::Surface* bb, plat::Window* w, int state, int item);
void DrawModeMenuScreen(plat::Surface* bb, plat::Window* w);
void DrawMenuCursor(plat::Surface* bb, plat::Window* w, int state, int item);
void DrawLogo(plat::Surface* bb, plat::Window* w);
void DrawBiwa(plat::Surface* bb, plat::Window* w);
