// The platform layer: everything the game needs from the machine, in the shape
// the game was designed against (device contexts, GDI blits and text, one main
// window with a message procedure, edit boxes, timers, message boxes, a
// run-time loaded library). The game includes this header and the few beside
// it that it needs (cp932.h, the text codec; mozc.h, the dictionary's
// installer); a backend (sdl/, headless/, win32/, web/) supplies the window
// half, the portable files beside this header supply the drawing half.
//
// Conventions of the Win32 API, kept so that game code reads naturally:
//  - colours are 0x00BBGGRR (red in the low byte), built with Rgb();
//  - rectangles are left, top, right, bottom with right/bottom exclusive;
//  - text is CP932 bytes with an explicit length (-1: up to the NUL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// ---------------------------------------------------------------- colours
using Color = std::uint32_t;
constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 255); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 255); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 255); }
constexpr Color kInvalidColor = 0xFFFFFFFFu;  // GetPixel outside the surface

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// ---------------------------------------------------------------- surfaces
// A Surface is a W x H array of colour values plus the drawing state a device
// context keeps: selected font, text colour, background colour and mode, and
// the current pen position. The pen is always solid, one pixel, black.
struct Surface;
struct Font;

Surface* CreateSurface(int width, int height);  // filled black
void DestroySurface(Surface* s);                // null is fine
int SurfaceWidth(const Surface* s);
int SurfaceHeight(const Surface* s);
// Row-major pixels, width * height colour values (for tests, PNG export and
// backends that present the surface).
const Color* SurfacePixels(const Surface* s);
Color* SurfacePixelsMutable(Surface* s);

enum Rop : std::uint32_t {
  kSrcCopy = 0x00CC0020,    // SRCCOPY
  kSrcPaint = 0x00EE0086,   // SRCPAINT: dst | src
  kSrcAnd = 0x008800C6,     // SRCAND: dst & src
  kBlackness = 0x00000042,  // BLACKNESS (PatBlt)
  kWhiteness = 0x00FF0062,  // WHITENESS (PatBlt)
};

// Block transfer, clipped to both surfaces: pixels whose source lies outside
// src or whose destination lies outside dst are not touched.
void BitBlt(Surface* dst, int x, int y, int w, int h, const Surface* src, int sx, int sy, Rop rop);
// kBlackness / kWhiteness fill, clipped to dst.
void PatBlt(Surface* dst, int x, int y, int w, int h, Rop rop);
Color GetPixel(const Surface* s, int x, int y);    // kInvalidColor outside
void SetPixel(Surface* s, int x, int y, Color c);  // ignored outside
Color GetNearestColor(const Surface* s, Color c);
// Pen: MoveTo sets the position; LineTo draws to (x, y) excluding that end
// point, as GDI does, and moves the position there.
void MoveTo(Surface* s, int x, int y);
void LineTo(Surface* s, int x, int y);

// ---------------------------------------------------------------- text
// A font of the given cell height (GDI's positive height) and weight; 700 and
// above is emboldened. faceCp932 names the face asked for ("ＭＳ 明朝" in CP932);
// when it is not installed a Japanese Mincho is used.
Font* CreateFont(int height, int weight, const char* faceCp932);
void DeleteFont(Font* f);
int FontHeight(const Font* f);
// True when the face chosen for fonts can draw Japanese text. False means
// the game should tell the player which package to install.
bool HaveJapaneseFont();
// Starts reading the system's font configuration on a helper thread (on
// Linux, fontconfig's some sixty files: about 6 ms), so that it is done by
// the time the first font is made, which waits for it. Nothing else
// changes; a no-op where there is nothing to read.
void PrepareFonts();

Font* SelectFont(Surface* s, Font* f);  // returns the previously selected font
Font* SelectedFont(const Surface* s);
Color SetTextColor(Surface* s, Color c);  // each returns the previous value
Color SetBkColor(Surface* s, Color c);
enum BkMode : int { kTransparent = 1, kOpaque = 2 };
int SetBkMode(Surface* s, int mode);

// Width in pixels of the text in the font (advance sum).
int TextWidth(const Font* f, const char* text, int len = -1);
// Text with its cell top-left at (x, y), in the surface's font and colours;
// in opaque mode the cells' background is filled with the background colour.
void TextOut(Surface* s, int x, int y, const char* text, int len = -1);

enum DrawTextFlags : unsigned {
  kDtLeft = 0x0,
  kDtTop = 0x0,
  kDtCenter = 0x1,
  kDtVCenter = 0x4,
  kDtWordBreak = 0x10,
  kDtSingleLine = 0x20,
};
// Text in a rectangle, clipped to it. A line feed breaks the line (unless
// kDtSingleLine); kDtWordBreak wraps Japanese between characters and ASCII at
// spaces. kDtVCenter applies with kDtSingleLine. Returns the text height.
int DrawText(Surface* s, const char* text, int len, const Rect& r, unsigned flags);

// ---------------------------------------------------------------- CP932
// Declared in cp932.h: Utf8ToCp932, Cp932ToUtf8, IsCp932LeadByte, NextCp932 and
// the code-by-code conversions.

// ---------------------------------------------------------------- resources
// Bitmaps and icons are embedded from resources/sumibara.rc at build time.
// Every bitmap is loaded into a fresh 32-bit Surface (1-bit masks hold pure
// black and pure white). Null when no resource has that name or its bytes
// are not a bitmap. Its pixels are decoded when something first reads them.
Surface* LoadBitmapResource(const char* name);
// Gives back the decoded pixels of a surface from LoadBitmapResource, until
// something reads it again; no other surface is touched, nor one that has
// been drawn into.
void DiscardPixels(Surface* s);
// Raw bytes of a resource by name ("LOGO") or icon group number ("261").
struct ResourceBytes {
  const unsigned char* data = nullptr;
  std::uint32_t size = 0;
};
ResourceBytes FindResource(const char* name);
// Writes the surface to a PNG file; false on failure.
bool SavePng(const Surface* s, const char* path);

// ---------------------------------------------------------------- window
struct Window;
struct InputBox;

enum Message : unsigned {
  kWmCreate = 1,
  kWmDestroy = 2,
  kWmSetFocus = 7,
  kWmPaint = 15,
  // Fonts changed: in the browser, the part of the font fetched behind the
  // title has come, and text drawn before it may lack some glyphs.
  kWmFontChange = 29,
  kWmKeyDown = 256,
  kWmTimer = 275,
  kWmUser = 1024,
};
// Virtual-key codes, as Windows numbers them: the game looks at Return, Up
// and Down; the layer itself edits the input line and answers message boxes
// with the others.
enum VirtualKey : unsigned {
  kVkBack = 8,
  kVkTab = 9,
  kVkReturn = 13,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkEnd = 35,
  kVkHome = 36,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkInsert = 45,
  kVkDelete = 46,
};

using WindowProc = std::intptr_t (*)(Window* w, unsigned msg, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// The outer size of the one window the layer makes, frame included.
constexpr int kClassicWindowWidth = 480;
constexpr int kClassicWindowHeight = 400;

struct WindowDesc {
  const char* className = "";              // X11 class
  const char* caption = "";                // UTF-8 is fine here: plain ASCII
  int iconGroup = 0;                       // icon resource group, 0 none
  int outerWidth = kClassicWindowWidth;    // outer size; the client area is what a
  int outerHeight = kClassicWindowHeight;  // classic frame leaves of it (474 x 375)
  WindowProc proc = nullptr;
};

// Creates the main window; WM_CREATE reaches the procedure before this
// returns. Null when the window class cannot be set up (no display).
Window* CreateMainWindow(const WindowDesc& d);
void ShowMainWindow(Window* w);
// Runs until PostQuitMessage; returns its exit code.
int RunMessageLoop();
void PostQuitMessage(int code);
// Synchronous: calls the window procedure now and returns its result.
std::intptr_t SendMessage(Window* w, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
Rect GetClientRect(const Window* w);  // (0, 0, 474, 375)

// Painting: after InvalidateRect the backend sends WM_PAINT; its handler
// calls BeginPaint, draws into the returned client-sized surface (normally a
// copy of the BackBuffer) and calls EndPaint. Input boxes and an open
// message box are drawn over it by the layer.
void InvalidateRect(Window* w, const Rect* r);  // null: whole client area
Surface* BeginPaint(Window* w);
void EndPaint(Window* w);

// Timers by id on the loop's thread, from a monotonic clock. Setting an id
// that exists restarts it with the new period.
void SetTimer(Window* w, unsigned id, unsigned periodMs);
void KillTimer(Window* w, unsigned id);

// Keyboard focus: the main window or one input box. Giving the focus to the
// main window from elsewhere sends it WM_SETFOCUS.
void SetFocusMain(Window* w);
void SetFocusBox(InputBox* b);
bool MainWindowHasFocus(const Window* w);

// ---------------------------------------------------------------- input line
// A one-line edit box, child of the main window. It keeps its text as CP932,
// at most 255 bytes and only as much as fits its width in its font; a
// character without a CP932 form is refused. The input method's composition
// is drawn in the box, underlined, and Enter while composing belongs to the
// input method. Every key-down the box receives (auto-repeat included) first
// goes to its key filter, if one is set; the filter may destroy the box.
enum InputBoxStyle : unsigned {
  kBoxClientEdge = 1,  // sunken 2-pixel border
  kBoxCenter = 2,      // text centred
};
using InputBoxFilter = void (*)(InputBox* b, unsigned vk);

InputBox* CreateInputBox(Window* parent, int x, int y, int w, int h, int controlId, Font* font,
                         unsigned style);
void DestroyInputBox(InputBox* b);  // null is fine
void SetInputBoxFilter(InputBox* b, InputBoxFilter f);
int GetInputBoxId(const InputBox* b);
Window* GetInputBoxParent(const InputBox* b);
// Copies the text (CP932) with a terminating zero, at most cap - 1 bytes;
// returns the length copied.
int GetInputBoxText(const InputBox* b, char* buf, int cap);
// True while b is a live box (a filter can check whether it was destroyed).
bool IsInputBox(const InputBox* b);

// ---------------------------------------------------------------- message box
enum MessageBoxType : unsigned {
  kMbOk = 0x0,
  kMbRetryCancel = 0x5,
  kMbIconStop = 0x10,
  kMbIconInformation = 0x40,
};
enum MessageBoxResult : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4 };
// Modal box drawn in the window; text is CP932. While it is open the loop
// keeps running timers and paints. Works before the window exists too.
int MessageBox(Window* owner, const char* textCp932, unsigned type);

// ---------------------------------------------------------------- libraries
// Loads a shared library by file name from the program's own folder.
void* LoadProgramLibrary(const char* fileName);
// Starts mapping that library on a helper thread, so that a later
// LoadProgramLibrary of the same file finds the work done. Only a head
// start: LoadProgramLibrary loads, and fails, exactly as without it. One
// file at a time; a no-op on Windows and in the browser, where the library
// loads when it is asked for.
void PrefetchProgramLibrary(const char* fileName);
void* GetLibrarySymbol(void* lib, const char* name);
void FreeProgramLibrary(void* lib);
// The sound kit's file name on this system, as LoadProgramLibrary takes it.
const char* SoundKitFileName();

// ---------------------------------------------------------------- files
// Small files that must survive crashes, full disks, other users and other
// copies of the program. Only regular files are ever read or written: a
// folder, a pipe or a device under the name is refused, never waited on.
enum class FileRead {
  kOk,       // bytes holds at most maxBytes of the file
  kMissing,  // nothing under that name
  kRefused,  // there is something, but not a regular file this user may read
};
// Reads at most maxBytes; *fileSize (when given) is the whole file's size.
FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize);

// Where a file of the player's own (the ranking) lives: the bare name, in
// the working folder, unless the program chose a folder for such files at
// start (the Windows program does: the player's application data, whatever
// folder the program is in). Paths are UTF-8 on Windows.
std::string PlayerFilePath(const char* name);
void SetPlayerFolder(const std::string& folder);
// Where earlier copies of the program may have kept such a file (the Windows
// program: its own folder): read and merged in, never written. Empty when
// there is no such folder.
std::string EarlierPlayerFilePath(const char* name);
void SetEarlierPlayerFolder(const std::string& folder);
// What this system puts between a folder and the name of a file in it.
char PathSeparator();

// On POSIX systems a symbolic link at a name these functions read or write
// is followed only when the link and the file it leads to are the user's
// own; another user's link (or one that leads to another user's file) is
// neither read nor written through. Writing beside a followed link's target
// updates the target and keeps the link.
//
// A lock that keeps a file's readers and writers of every copy of the
// program apart. It is taken on the file itself (on Windows on a hidden
// path + ".lock" beside it, or on the file itself where that cannot be
// had), so no lock file is left behind and every copy, whatever its rights
// in the folder, meets the others at the same lock. Waited for at most
// waitMs without ever blocking for longer: a copy stopped inside its save
// costs the others that wait, not their window. An exclusive lock makes a
// missing file, empty, to hold it; UnlockFile takes that file away again
// when nothing was written to it.
enum class LockKind { kShared, kExclusive };
enum class LockFailure {
  kMissing,      // shared only: no file
  kRefused,      // no regular file there that this user may open and lock
  kBusy,         // held by another for longer than the wait
  kForeignLink,  // a link of another user's, or one to another user's file
};
struct FileLock;
FileLock* LockFile(const char* path, LockKind kind, int waitMs, LockFailure* why);
void UnlockFile(FileLock* lock);  // null is fine
// The locked file's bytes (at most maxBytes) and its whole size.
FileRead ReadLockedFile(FileLock* lock, std::size_t maxBytes, std::string* bytes,
                        std::uint64_t* fileSize);
// Keeps a copy of the whole locked file (at most maxBytes) under the first
// of base, base.2, base.3 ... that is free or already holds exactly these
// bytes: no copy is ever overwritten. *kept is the name used. False, with
// nothing new left behind, when no copy could be made.
bool CopyLockedFileAside(FileLock* lock, const std::string& base, std::uint64_t maxBytes,
                         std::string* kept);
// Replaces the locked file's contents by bytes, flushed to the disk before
// it returns true. First through a temporary of its own renamed over the
// file (the folder flushed too), with the old file's owner, group and mode,
// so that a crash leaves the old or the new file; where the folder refuses a
// new file or the rename, or that owner cannot be given, by rewriting the
// file in place, in steps each of which leaves the old or the new contents
// readable: filler is a byte the file's reader skips, which stands for the
// rest of the file between the steps (the file is cut to the new length at
// the end). The file must be one this user may open for writing, and, in
// place, have no second name. False, with the file as it was, when neither
// can be done (no room, no right).
// Temporaries left by a save that never finished (a crash, a kill) are
// removed first: under the lock no other save is under way.
bool ReplaceLockedFile(FileLock* lock, const std::string& bytes, char filler);

// The path as the player can find it again: absolute, in CP932 for a
// message box. The bare name where it has no CP932 form.
std::string PathForPlayer(const std::string& path);

// Tests only: called between the steps of a write (after the new bytes are
// written and before they are put in place, and between the steps of a
// rewrite in place), to widen the windows in which two saves can meet or a
// save can be stopped.
extern void (*FileWriteTestHook)();

// ---------------------------------------------------------------- clock
// Milliseconds of the loop's monotonic clock (virtual in the headless
// backend).
std::int64_t NowMs();

}  // namespace plat
