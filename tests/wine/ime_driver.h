// Drives the input method of the program's own window from inside the
// process, through IMM32, as a Japanese input method would.
#pragma once

namespace imedrv {

// Sets the pending composition (UTF-16 text) of the main window's context.
bool SetComposition(const wchar_t* text);
// Commits the pending composition.
bool Complete();
// A key-down as the keyboard would send it (through the message queue).
void PostKeyDown(unsigned vk);
// Where the composition window was placed (client pixels); false if nowhere.
bool CompositionWindowAt(int* x, int* y);
// Length in UTF-16 units of what the input method still holds uncommitted.
int PendingLength();
// Answers the open system message box with OK; false when none is open.
bool AnswerMessageBox();
// Puts UTF-16 text on the system clipboard.
bool SetClipboardText(const wchar_t* text);
// Tells the main window it now stands on a screen of another density, with
// a proposed rectangle of another size, as Windows 8.1 and later do; gives
// the client area's size after.
bool ClientAfterDpiChange(int* width, int* height);
// Dispatches every message waiting for this thread.
void Pump();

}  // namespace imedrv
