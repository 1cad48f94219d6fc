// Drives the input method of the program's own window from inside the
// process, through IMM32, as a Japanese input method would.
#pragma once

#include <string>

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
// The open system message box's text, read back from its window (UTF-8),
// and its caption; false when none is open.
bool MessageBoxText(std::string* text, std::string* caption);
// Answers the open system message box with a button (IDOK, IDCANCEL...).
bool AnswerMessageBoxWith(int button);
// The main window's caption as the system holds it (UTF-8).
std::string MainCaption();
// Sends a character to the main window as WM_IME_CHAR.
void SendImeChar(wchar_t c);
// Puts UTF-16 text on the system clipboard.
bool SetClipboardText(const wchar_t* text);
// The text on the system clipboard as Unicode (CF_UNICODETEXT, as UTF-8)
// and as the ANSI code page's bytes (CF_TEXT); empty when there is none.
std::string ClipboardUnicodeUtf8();
std::string ClipboardAnsi();
// Puts ANSI-code-page bytes alone on the clipboard (CF_TEXT).
bool SetClipboardAnsi(const std::string& bytes);
// The left mouse button as the window receives it, in window pixels
// (through the message queue); a double click's second press when dbl.
void PostMouseDown(int x, int y, bool dbl);
void PostMouseMove(int x, int y);  // with the button held
void PostMouseUp(int x, int y);
// Clicks the left button twice at a window pixel through the system's input
// (SendInput), so that the system itself decides it is a double click.
bool SystemDoubleClick(int x, int y);
// Holds a key down (or lets it go) in this thread's keyboard state, as
// GetKeyState reads it.
void HoldKey(unsigned vk, bool down);
// Tells the main window it now stands on a screen of another density, with
// a proposed rectangle of another size, as Windows 8.1 and later do; gives
// the client area's size after.
bool ClientAfterDpiChange(int* width, int* height);
// The attribute of each character of the pending composition (ATTR_INPUT 0,
// ATTR_TARGET_CONVERTED 1, ATTR_CONVERTED 2...) as digits; empty when none.
std::string CompositionAttributes();
// Sets an environment variable of this process (UTF-8 value).
void SetEnvironmentUtf8(const wchar_t* name, const std::string& value);
// Dispatches every message waiting for this thread.
void Pump();

}  // namespace imedrv
