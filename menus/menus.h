// The title screen and the mode menu with their plectrum cursor.
#pragma once

#include "game/state.h"
#include "platform/platform.h"

constexpr int kTitleItems = 2;  // game start, ranking

void DrawTitleScreen(plat::Surface* bb, plat::Window* w, int item);
void DrawModeMenuScreen(plat::Surface* bb, plat::Window* w);
void DrawMenuCursor(plat::Surface* bb, plat::Window* w, Scene menu, int item);
void DrawLogo(plat::Surface* bb, plat::Window* w);
void DrawLute(plat::Surface* bb, plat::Window* w);
