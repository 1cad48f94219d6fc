// The Win32 side of the Windows backend, in plain types. Only the os_*.cpp
// files include windows.h; they never include platform/platform.h, whose
// functions (CreateFont, TextOut, MessageBox, SendMessage, FindResource,
// ReplaceFile...) windows.h would rename through its macros. Everything the
// layer needs from Windows passes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

// ---- program folder and libraries
// The folder of the running program (UTF-8), without a trailing separator.
std::string ProgramDir();
// Makes the program's folder the working folder, where the sounds are
// opened by their bare names, whatever folder a shortcut or a command
// prompt started it in. False when Windows refuses.
bool EnterProgramFolder();
// The folder for the player's ranking (UTF-8): %APPDATA%\Sumibara, made
// when missing; the program's own folder when there is no such folder.
std::string PlayerDataFolder();
// Loads exactly the file at fullPath (UTF-8); never searches for it.
void* LoadLibraryAt(const std::string& fullPath);
void* LibrarySymbol(void* lib, const char* name);
void FreeLibraryHandle(void* lib);

// ---- clock
std::int64_t NowMs();

// ---- the main window
// What the window procedure reports; set once, before the window is made.
struct Events {
  void (*keyDown)(unsigned vk, unsigned mods, bool repeat) = nullptr;
  void (*text)(const std::string& utf8) = nullptr;
  void (*composition)(const std::string& utf8, int cursor, int targetStart,
                      int targetLength) = nullptr;
  void (*activated)(bool active) = nullptr;
  void (*closeRequested)() = nullptr;
  // The left mouse button in client pixels (unscaled; outside the client
  // area during a drag). clicks: 2 for the second press of a double click.
  void (*mouseDown)(int x, int y, unsigned mods, int clicks) = nullptr;
  void (*mouseMove)(int x, int y) = nullptr;
  void (*mouseUp)(int x, int y) = nullptr;
  // A timer message arrived while a system message box runs its own loop:
  // the layer's timers and painting must go on from here.
  void (*modalTick)() = nullptr;
};
constexpr unsigned kModCtrl = 1;
constexpr unsigned kModShift = 2;

// Opens (hidden) the window of class className with a client area of
// clientW x clientH shown at a whole-number scale that fits the work area.
// The class name and captions are UTF-8. icoBytes: an .ico file image for the window's icon (may be
// null).
bool OpenMainWindow(const Events& ev, const char* className, const char* captionUtf8, int clientW,
                    int clientH, const std::uint8_t* icoBytes, std::size_t icoSize);
void SetCaption(const char* captionUtf8);
void SetIcon(const std::uint8_t* icoBytes, std::size_t icoSize);
bool HaveWindow();
void ShowMainWindow();
void CloseMainWindow();
int Scale();
// Shows a frame of pixels 0x00BBGGRR (rows of stride pixels, top down), of
// which only the rectangles in rects (rectCount of them, four ints each:
// left, top, right, bottom) changed since the last. The pixels stay valid
// until the next call: the window repaints from them when the system asks.
void Present(const std::uint32_t* pixels, int width, int height, int stride, const int* rects,
             int rectCount);
// Sleeps in GetMessage until messages arrive or deadlineMs (NowMs time,
// INT64_MAX: none) passes; dispatches what arrived.
void WaitMessages(std::int64_t deadlineMs);
// Arms the one timer that wakes a system message box's loop at deadlineMs.
void ArmModalTimer(std::int64_t deadlineMs);

// The system clipboard's text (CF_UNICODETEXT, else CF_TEXT in the ANSI
// code page); SetClipboardUtf8 puts CF_UNICODETEXT there, from which the
// system gives CF_TEXT to programs that ask for it.
std::string ClipboardUtf8();
void SetClipboardUtf8(const std::string& utf8);

// ---- input method (client coordinates, unscaled)
void StartTextInput(int left, int top, int right, int bottom);
void StopTextInput();
void PlaceCandidateWindow(int left, int top, int right, int bottom);
void CancelComposition();
// The I-beam over the input line, the class's arrow elsewhere.
void SetTextPointer(bool overText);

// The system's message box: text in UTF-8 (shown through the wide calls, so
// on every system code page), type as MB_* flags; owned by the main window
// when owned is true and the window exists. Returns the IDOK... answer.
int SystemMessageBox(const std::string& textUtf8, unsigned type, bool owned);

// ---- GDI fonts
struct GlyphBits {
  int originX = 0;  // black box offset from the pen position, right
  int originY = 0;  // and up (to the box's top row) from the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
};
// A font whose em is emPixels whatever the face's own line spacing; face
// name in CP932, SHIFTJIS_CHARSET. Null when GDI cannot make it.
void* CreateGdiFont(int emPixels, int weight, const char* faceCp932);
void DeleteGdiFont(void* font);
// Baseline below the cell top, in pixels.
int FontAscent(void* font);
// True when the face GDI really chose has a glyph for every code point.
bool FontHasGlyphs(void* font, const char32_t* cps, int count);
// Renders one glyph: grey levels, or plain on and off when biLevel. The
// coverage vector gets width * rows bytes. False when it has no ink.
bool RenderGlyph(void* font, char32_t cp, bool biLevel, GlyphBits* out,
                 std::vector<std::uint8_t>* coverage);

}  // namespace w32
