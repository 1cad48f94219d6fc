// The story after a round: its scenes, the aftermath picture, the choice of
// ending, and the long finale that follows a fully written body.
#pragma once

#include <initializer_list>

#include "platform/platform.h"

void EndRound(plat::Window* w, plat::InputBox* answerBox, plat::Surface* bb);
void ShowIntroText(plat::Surface* bb, plat::Window* w, int entry);
void ShowSceneText(plat::Surface* bb, plat::Window* w, plat::Font* font, const plat::Rect& rect,
                   std::initializer_list<int> entries);
void ShowMissingPartsList(plat::Surface* bb, plat::Window* w, bool framed);
void DrawAftermathPicture(plat::Surface* bb, plat::Window* w);
bool PartsExactlyHave(int status, std::initializer_list<int> parts);

// Enter in scene states 40 to 72, and in 150 to 170.
void StoryEnter(plat::Window* w);
void FinaleEnter(plat::Window* w);
