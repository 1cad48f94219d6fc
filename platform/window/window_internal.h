// Window half of the platform layer, shared by the backends: the main window
// and its procedure, painting, timers, focus, input boxes and message boxes.
// A backend implements the small Backend interface below (native window,
// events, clock, clipboard, input method) and feeds native events in through
// the On... functions.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat::wnd {

// A classic Windows frame around the client area: 3-pixel borders and a
// 19-pixel caption, so a 480 x 400 outer window leaves 474 x 375.
constexpr int kFrameExtraWidth = 6;
constexpr int kFrameExtraHeight = 25;
constexpr int kClientWidth = kClassicWindowWidth - kFrameExtraWidth;
constexpr int kClientHeight = kClassicWindowHeight - kFrameExtraHeight;

constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

enum KeyMods : unsigned { kModNone = 0, kModCtrl = 1, kModShift = 2 };

class MessageBoxModel;

// What each backend supplies; exactly one instance exists (GetBackend).
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the native window for the main window, not yet shown. False when
  // no window can be made (no display).
  virtual bool OpenWindow(const WindowDesc& d, int clientWidth, int clientHeight) = 0;
  virtual void ShowWindow() = 0;
  virtual void CloseWindow() = 0;
  // Shows a finished client-sized frame. Only the changed rectangles (client
  // coordinates, within the frame) differ from the frame presented before;
  // a new window's first frame has the whole client as its one rectangle.
  // The frame stays valid until the next present (a backend may repaint
  // from it, through Frame(), when the system asks).
  virtual void Present(const Surface& frame, const std::vector<Rect>& changed) = 0;
  virtual std::int64_t NowMs() = 0;
  // False when the backend cannot wait for events at all (headless: the
  // test drives every event itself).
  virtual bool CanWait() const = 0;
  // Blocks until native events arrive or NowMs() reaches deadlineMs, and
  // feeds what arrived to the On... functions.
  virtual void WaitEvents(std::int64_t deadlineMs) = 0;
  virtual std::string ClipboardUtf8() = 0;
  // Puts text on the clipboard (Ctrl+C, Ctrl+X in an input box). A
  // backend without a clipboard keeps the default, which drops it.
  virtual void SetClipboardUtf8(const std::string& utf8) { (void)utf8; }
  // The input method is on while an input box has the focus; its candidate
  // window goes next to the box (client coordinates).
  virtual void StartTextInput(const Rect& boxInClient) = 0;
  virtual void StopTextInput() = 0;
  // The candidate window belongs at the clause being converted (or at the
  // caret when no clause is selected); client coordinates, unscaled. Called
  // whenever the composition or its selected clause moves.
  virtual void PlaceCandidateWindow(const Rect& clauseInClient) { (void)clauseInClient; }
  // The box that owned the pending composition goes away (destroyed, or the
  // focus left it): the input method must drop the composition, not commit
  // it into whatever box comes next.
  virtual void CancelComposition() {}
  // The pointer is over an input box (true) or not: the backend shows the
  // text pointer (an I-beam) there, as over a system edit field, and its
  // usual arrow elsewhere.
  virtual void SetTextPointer(bool overText) { (void)overText; }
  virtual bool CaretBlinks() const = 0;
  // True when message boxes are the system's own windows: the layer then
  // draws none over the frame.
  virtual bool SystemMessageBoxes() const { return false; }
  // Runs an open message box until it is answered. The default runs a
  // nested loop that keeps firing timers and painting.
  virtual void RunMessageBox(MessageBoxModel& box);
};
Backend& GetBackend();

// ---- native events, from the backend
void OnKeyDown(unsigned vk, unsigned mods, bool repeat);
void OnTextInput(std::string_view utf8);  // committed input-method text
// The pending composition: its text, the caret within it, and the clause
// being converted (start and length); all counted in characters of utf8.
// targetStart -1: no clause is selected.
void OnComposition(std::string_view utf8, int cursorChars = -1, int targetStart = -1,
                   int targetLength = 0);
void OnPaste(std::string_view utf8);  // into the focused box
// The left mouse button, in client coordinates (unscaled). clicks is 1 for
// a single press and 2 (or more) for the second press of a double click, as
// the system counts them; mods as for keys (Shift extends the selection).
// Moves are sent whether the button is down or not (the pointer's shape
// follows them); during a drag the backend keeps sending them, with
// coordinates outside the client area, when the pointer leaves the window.
// While a message box drawn by the layer is open, a press and a release on
// the same one of its buttons answer it.
void OnMouseDown(int x, int y, unsigned mods, int clicks);
void OnMouseMove(int x, int y);
void OnMouseUp(int x, int y);
void OnWindowActivated();
void OnWindowDeactivated();
void OnCloseRequested();

// ---- loop pieces
// One round of the loop: pending close, due timers, painting, then waiting
// for events until the next timer (when the backend can wait).
void PumpOnce();
// Destroys the main window once a close was asked for and no message box
// is open any more.
void ProcessPendingClose();
// Paints an invalidated window (WM_PAINT) or a changed overlay.
void PaintPending();
// Next moment the loop must wake up by itself.
std::int64_t NextDeadline();
// Fires the earliest timer due at or before nowMs, if any. With catchUp a
// timer that is several periods behind fires once per period (the virtual
// clock of the headless backend); without, once. False when none was due.
bool FireNextDueTimer(std::int64_t nowMs, bool catchUp);
std::int64_t NextTimerDue();
bool TimerActive(unsigned id);

// ---- state for the backends and the test control
Window* MainWindow();
InputBox* FocusedBox();
int LiveBoxCount();
std::string BoxTextCp932(const InputBox* b);
std::string BoxCompositionUtf8(const InputBox* b);
// The caret (moving end of the selection) and the anchor, in bytes.
std::size_t BoxCaret(const InputBox* b);
std::size_t BoxAnchor(const InputBox* b);
bool QuitPosted();
int ExitCode();
const Surface& Frame();  // the last composed frame
int PresentCount();
int OpenMessageBoxCount();
// Rectangle of the focused box in client coordinates (for the candidate
// window), false when no box has the focus.
bool FocusedBoxRect(Rect* r);
// Forgets all state without sending any message (headless Reset).
void ResetState();

// ---- library folder (headless sets it; default: the program's folder)
void SetProgramDirOverride(const std::string& dir);

}  // namespace plat::wnd
