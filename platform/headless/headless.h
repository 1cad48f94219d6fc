// Control of the headless backend, for tests and the scene-picture tool: no
// window; keys, committed input-method text, message-box answers and a virtual
// clock are scripted. The game runs exactly as over the SDL backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace headless {

// Forget everything (window, timers, boxes, clock at 0, quit state, message
// box handler and count). No message reaches the procedure: close the window
// first when the game should release what it holds. Call before each
// scripted game.
void Reset();

// Folder LoadProgramLibrary looks in (default: the test program's folder).
void SetProgramDir(const std::string& dir);

// Keys go to the focused target: the main window (WM_KEYDOWN) or the focused
// input box (editing keys, and its key filter). repeat > 1 sends that many
// auto-repeated key-downs.
void PressKey(unsigned vk, int repeat = 1);
// Editing keys of an input box, by the names the tests use.
constexpr unsigned kKeyBackspace = plat::kVkBack;
constexpr unsigned kKeyLeft = plat::kVkLeft;
constexpr unsigned kKeyRight = plat::kVkRight;
constexpr unsigned kKeyDelete = plat::kVkDelete;
constexpr unsigned kKeyHome = plat::kVkHome;
constexpr unsigned kKeyEnd = plat::kVkEnd;
// A key with modifiers held (an input box's Shift+arrows, Ctrl+C ...).
enum KeyMods : unsigned { kCtrl = 1, kShift = 2 };
void PressKeyWith(unsigned vk, unsigned mods);
// The left mouse button at client coordinates (unscaled), as the window
// reports it. clicks: 2 for the second press of a double click.
void MouseDown(int x, int y, unsigned mods = 0, int clicks = 1);
void MouseMove(int x, int y);
void MouseUp(int x, int y);
void Click(int x, int y, unsigned mods = 0);  // down and up in one place
void DoubleClick(int x, int y);               // two presses, the second counted 2
// The clipboard (UTF-8): what a copy put there; what a paste key takes.
std::string ClipboardText();
void SetClipboardText(const std::string& utf8);

// Input method: a pending composition (shown underlined, Enter belongs to
// it), then the committed text. CommitText ends any composition. The caret
// and the clause being converted are counted in characters (caret -1: at
// the end; clause start -1: none selected).
void SetComposition(const std::string& utf8, int caretChars = -1, int clauseStart = -1,
                    int clauseLength = 0);
void CommitText(const std::string& utf8);
// Pastes UTF-8 text into the focused box as the clipboard would.
void Paste(const std::string& utf8);
// Sends the main window a focus gain, as when the window is activated.
void ActivateWindow();

// Advances the virtual clock, firing every due timer in time order (and
// painting after invalidations).
void AdvanceTime(std::int64_t ms);

// Called when a message box opens; returns the button (plat::kIdOk, ...).
// It may call AdvanceTime to show that timers run while the box is open, and
// PressKey, whose keys then operate the box (an answer given by keys wins;
// a returned id the box has no button for gives its first button).
// Without a handler every box is answered with its first button.
struct MessageBoxInfo {
  std::string textUtf8;
  unsigned type = 0;
  bool hasOwner = false;
};
void SetMessageBoxHandler(std::function<int(const MessageBoxInfo&)> handler);
int MessageBoxCount();
const MessageBoxInfo& LastMessageBox();

// The main window created by the game, null before or after it.
plat::Window* MainWindow();
// Closes the window: WM_DESTROY reaches the procedure (from inside a message
// box handler: the box is answered with Cancel, or its only button, and the
// window goes when the scripted call that opened it returns).
void CloseWindow();
bool QuitPosted();
int ExitCode();

// The last frame shown (client size, 474 x 375): the painted BackBuffer with
// input boxes and message boxes over it. Paints pending invalidations first.
const plat::Surface* Screen();
int PresentCount();  // frames shown so far
// What a display holds that copies only each present's changed rectangles
// from the frame (black where none came yet; null before the first present).
// Paints pending invalidations first.
const plat::Surface* ShownByRects();

// The input box that has the focus, or null; and its text as UTF-8.
plat::InputBox* FocusedBox();
std::string BoxTextUtf8(const plat::InputBox* b);
int LiveBoxCount();
// A box's caret (the moving end of its selection) and anchor, counted in
// characters from the start; and its selected text, UTF-8.
int BoxCaretChars(const plat::InputBox* b);
int BoxAnchorChars(const plat::InputBox* b);
std::string BoxSelectedUtf8(const plat::InputBox* b);
// The pending composition of a box, UTF-8 (empty when none).
std::string BoxCompositionUtf8(const plat::InputBox* b);
// Whether the input method is on (an input box has the focus and no message
// box is open), and where its candidate window is placed.
bool TextInputActive();
plat::Rect TextInputRect();
// Where the layer last asked for the candidate window (client coordinates),
// and how often it told the input method to drop a pending composition.
plat::Rect CandidateWindowRect();
int CompositionCancelCount();
// Whether the window shows the text pointer (the I-beam over an input box).
bool TextPointerShown();
bool TimerActive(unsigned id);

}  // namespace headless
