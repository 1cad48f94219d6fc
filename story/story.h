// The story after a round: its scenes, the aftermath picture, the choice of
// ending, and the long finale that follows a fully written body.
#pragma once

#include <initializer_list>
#include <string>

#include "game/state.h"
#include "platform/platform.h"

// The round is over: its answer box goes, the clock and the music stop, and
// the first scene of the story is drawn.
void EndRound(plat::Window* w, plat::InputBox* answerBox);
void ShowIntroText(plat::Surface* bb, plat::Window* w, int entry);
void ShowSceneText(plat::Surface* bb, plat::Window* w, plat::Font* font, const plat::Rect& rect,
                   std::initializer_list<int> entries);
// The labels of the unwritten parts in writing order, joined by ", ", in
// 「…なしソレンジ」 when framed (the nickname); CP932, at most 999 bytes.
std::string MissingPartsText(bool framed);
void ShowMissingPartsList(plat::Surface* bb, plat::Window* w, bool framed);
void DrawAftermathPicture(plat::Surface* bb, plat::Window* w);
// True when exactly the listed parts have the status in PartStatus.
bool PartsExactlyHave(int status, std::initializer_list<int> parts);

// The scene Enter leads to from a scene of the story (Scene::kTimeToGo to
// kNicknameShown, and the finale): by the written count after the hours
// pass, by the ending the part statuses choose after the lament.
Scene NextStoryScene(Scene scene);
// Draws a scene of the story, or its last (Scene::kEndingShown), as it
// begins; `from` is the scene Enter was pressed in.
void ShowStoryScene(plat::Window* w, Scene scene, Scene from);
