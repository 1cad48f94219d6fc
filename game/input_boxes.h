// The game's two input boxes on the main window: the answer line of the round
// and the name entry of the ranking. Enter in either sends the window
// kWmUser with the box's id, after its text is copied into InputText.
#pragma once

#include "platform/platform.h"

plat::InputBox* CreateAnswerBox(plat::Window* w);
// On ranking row `row` (1..10), in its name cell.
plat::InputBox* CreateNameBox(plat::Window* w, int row);
