// The main window and everything around it that both backends share:
// messages, painting and the frame, timers, focus, the input boxes' key
// routing, message boxes and the loop.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cp932.h"
#include "platform/window/changed_rects.h"
#include "platform/window/draw_util.h"
#include "platform/window/input_box.h"
#include "platform/window/message_box.h"
#include "platform/window/timer_queue.h"
#include "platform/window/window_internal.h"

namespace plat {

struct Window {
  WindowProc proc = nullptr;
  int clientWidth = wnd::kClientWidth;
  int clientHeight = wnd::kClientHeight;
  // What the window shows under the layer's own parts, as painted so far.
  // WM_PAINT draws into the composed frame; at its end only the pixels of
  // the update region (the union of the invalidated rectangles since the
  // last paint) reach `paint`, as a device context from BeginPaint clips to
  // that region, and the rest of the frame is put back from `paint`.
  Surface* paint = nullptr;
  std::vector<unsigned char> update;  // one byte a client pixel, 1 = invalid
  Rect updateBox;                     // bounds the invalid pixels; empty when none
  bool shown = false;
  bool invalid = false;
  bool destroying = false;
};

}  // namespace plat

namespace plat::wnd {
namespace {

constexpr std::int64_t kCaretBlinkMs = 530;

struct SurfaceDeleter {
  void operator()(Surface* s) const { DestroySurface(s); }
};

struct State {
  Window* window = nullptr;
  std::vector<InputBox*> boxes;  // live boxes, in creation (drawing) order
  InputBox* focusBox = nullptr;
  bool focusMain = false;
  bool active = false;  // the native window has the keyboard
  TimerQueue timers;
  std::vector<MessageBoxModel*> modal;  // open message boxes, innermost last
  bool overlayDirty = false;
  bool inPaint = false;
  bool endPaintCalled = false;
  // BeginPaint handed out the frame and EndPaint has not taken it back yet.
  bool paintOpen = false;
  // Where the layer's own parts (boxes, message boxes) were drawn over the
  // window's picture in the frame, as last presented.
  std::vector<Rect> partRects;
  // What changed in the frame since the last present.
  ChangedRects changed;
  bool quit = false;
  int exitCode = 0;
  bool closeRequested = false;
  int presents = 0;
  bool caretOn = true;
  std::int64_t nextBlink = kNoDeadline;
  // Input method as last told to the backend.
  bool imeOn = false;
  Rect imeRect;
  Rect candidateRect;
  // A composition was dropped with its box: a commit of it that the input
  // method still sends is not for the box that has the focus now. Dropped
  // until the player presses a key or starts a composition there.
  bool dropStaleCommit = false;
  // Where the pointer was last seen (client coordinates), and whether the
  // backend was told it is over an input box.
  bool pointerSeen = false;
  int pointerX = 0, pointerY = 0;
  bool textPointer = false;
  // A message box button the left button went down on (-1: none): it is
  // pressed when the button comes up over it, as a push button is.
  int pressedButton = -1;
};

State& S() {
  static State s;
  return s;
}

std::unique_ptr<Surface, SurfaceDeleter>& FrameSurface() {
  static std::unique_ptr<Surface, SurfaceDeleter> frame;
  return frame;
}

Surface* EnsureFrame(int w, int h) {
  auto& f = FrameSurface();
  if (!f || SurfaceWidth(f.get()) != w || SurfaceHeight(f.get()) != h) {
    f.reset(CreateSurface(w, h));
    FillRect(f.get(), Rect{0, 0, w, h}, kWhite);
    S().partRects.clear();
    S().changed.AddRect(Rect{0, 0, w, h});
  }
  return f.get();
}

// Puts the window's picture back into r of the frame (white where there is
// no window yet).
void RestoreFromPaint(Surface* frame, const Rect& r) {
  const Window* w = S().window;
  const int fw = SurfaceWidth(frame);
  const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, fw),
               std::min(r.bottom, SurfaceHeight(frame))};
  if (c.right <= c.left || c.bottom <= c.top) return;
  if (!w || !w->paint || SurfaceWidth(w->paint) != fw ||
      SurfaceHeight(w->paint) != SurfaceHeight(frame)) {
    FillRect(frame, c, kWhite);
    return;
  }
  BitBlt(frame, c.left, c.top, c.right - c.left, c.bottom - c.top, w->paint, c.left, c.top,
         kSrcCopy);
}

// The layer's own parts leave the frame: the window's picture comes back
// under them, and their places are shown again.
void RemoveParts(Surface* frame) {
  State& s = S();
  for (const Rect& r : s.partRects) {
    RestoreFromPaint(frame, r);
    s.changed.AddRect(r);
  }
  s.partRects.clear();
}

bool IsLive(const InputBox* b) {
  if (!b) return false;
  const auto& v = S().boxes;
  return std::find(v.begin(), v.end(), b) != v.end();
}

void RestartCaret() {
  State& s = S();
  s.caretOn = true;
  s.nextBlink = GetBackend().CaretBlinks() ? GetBackend().NowMs() + kCaretBlinkMs : kNoDeadline;
  s.overlayDirty = true;
}

// Keeps the backend's input method in step with the focus: on while a box
// has the focus and no message box is open.
// Keeps the candidate window at the clause being converted, or the caret.
void PlaceCandidates(bool force) {
  State& s = S();
  if (!s.imeOn || !s.focusBox) return;
  const Rect r = CandidateAnchor(*s.focusBox);
  const Rect& o = s.candidateRect;
  if (!force && r.left == o.left && r.top == o.top && r.right == o.right && r.bottom == o.bottom)
    return;
  s.candidateRect = r;
  GetBackend().PlaceCandidateWindow(r);
}

void SyncTextInput() {
  State& s = S();
  const bool want = s.focusBox && s.modal.empty();
  Rect r;
  if (want)
    r = Rect{s.focusBox->x, s.focusBox->y, s.focusBox->x + s.focusBox->w,
             s.focusBox->y + s.focusBox->h};
  const bool same =
      want == s.imeOn && (!want || (r.left == s.imeRect.left && r.top == s.imeRect.top &&
                                    r.right == s.imeRect.right && r.bottom == s.imeRect.bottom));
  if (same) return;
  if (want) {
    GetBackend().StartTextInput(r);
  } else {
    GetBackend().StopTextInput();
  }
  s.imeOn = want;
  s.imeRect = r;
  PlaceCandidates(true);
}

void ClearComposition(InputBox& b) {
  b.composition.clear();
  b.compositionCursor = -1;
  b.compositionTargetStart = -1;
  b.compositionTargetLength = 0;
}

// The focused box loses the focus or goes away: its composition goes with
// it, and the input method is told to drop it rather than commit it into
// whatever box comes next.
void DropComposition() {
  State& s = S();
  if (!s.focusBox || s.focusBox->composition.empty()) return;
  ClearComposition(*s.focusBox);
  s.dropStaleCommit = true;
  GetBackend().CancelComposition();
}

void LeaveBox() {
  State& s = S();
  DropComposition();
  if (s.focusBox) s.focusBox->dragging = false;
  s.focusBox = nullptr;
}

// A click in the box while a composition is pending: the composition is
// taken as it is shown (committed, as a system edit field has the input
// method complete it), and the input method is told to let it go, so that
// the click then edits plain text.
void CommitShownComposition(InputBox& b) {
  State& s = S();
  if (b.composition.empty()) return;
  const std::string shown = b.composition;
  ClearComposition(b);
  InsertUtf8(b, shown, false);
  s.dropStaleCommit = true;
  GetBackend().CancelComposition();
}

// The box under a client point; the one drawn last is on top.
InputBox* BoxAt(int x, int y) {
  const auto& v = S().boxes;
  const auto top = std::find_if(v.rbegin(), v.rend(),
                                [&](const InputBox* b) { return ContainsPoint(*b, x, y); });
  return top == v.rend() ? nullptr : *top;
}

void FreeBox(InputBox* b) { delete b; }

// The pointer's shape follows the boxes under it: checked when it moves and
// when a box or a message box comes or goes under it.
void UpdatePointer() {
  State& s = S();
  const bool over =
      s.pointerSeen && s.window && s.modal.empty() && BoxAt(s.pointerX, s.pointerY) != nullptr;
  if (over == s.textPointer) return;
  s.textPointer = over;
  GetBackend().SetTextPointer(over);
}

// Draws the layer's own parts again over the window's picture in the frame
// and shows what changed.
void ComposeAndPresent() {
  State& s = S();
  if (s.paintOpen) return;  // the paint's end presents
  const int w = s.window ? s.window->clientWidth : kClientWidth;
  const int h = s.window ? s.window->clientHeight : kClientHeight;
  Surface* frame = EnsureFrame(w, h);
  RemoveParts(frame);
  for (InputBox* b : s.boxes) {
    const bool focused = b == s.focusBox && s.modal.empty();
    DrawInputBox(frame, *b, focused, focused && s.caretOn);
    s.partRects.push_back(Rect{b->x, b->y, b->x + b->w, b->y + b->h});
  }
  if (!GetBackend().SystemMessageBoxes() && !s.modal.empty()) {
    for (MessageBoxModel* m : s.modal) DrawMessageBox(frame, *m);
    // A box's text may reach past its panel: the whole client is its place.
    s.partRects.push_back(Rect{0, 0, w, h});
  }
  for (const Rect& r : s.partRects) s.changed.AddRect(r);
  s.overlayDirty = false;
  ++s.presents;
  const std::vector<Rect> changed = s.changed.Take();
  GetBackend().Present(*frame, changed);
}

void DestroyMainWindowNow() {
  State& s = S();
  Window* w = s.window;
  if (!w || w->destroying) return;
  w->destroying = true;
  if (w->proc) w->proc(w, kWmDestroy, 0, 0);
  // Children go after the parent has seen WM_DESTROY, as the system does.
  std::vector<InputBox*> boxes = s.boxes;
  for (InputBox* b : boxes) DestroyInputBox(b);
  s.timers.Clear();
  LeaveBox();
  s.focusMain = false;
  s.active = false;
  SyncTextInput();
  GetBackend().CloseWindow();
  DestroySurface(w->paint);
  delete w;
  s.window = nullptr;
  s.closeRequested = false;
}

void BoxKeyDown(InputBox* b, unsigned vk, unsigned mods) {
  // While a composition is pending the input method owns every key: Enter
  // converts, arrows move within the composition. The box sees none of it.
  if (!b->composition.empty()) return;
  ++b->busy;
  if (b->filter) b->filter(b, vk);
  if (!b->dead) {
    std::string clip;
    const bool pasteKey = IsPasteKey(vk, mods);
    if (pasteKey) clip = GetBackend().ClipboardUtf8();
    const EditOutcome o = EditKey(*b, vk, mods, pasteKey ? &clip : nullptr);
    if (o.copy) GetBackend().SetClipboardUtf8(o.copied);
    if (o.changed) RestartCaret();
  }
  --b->busy;
  if (b->dead && b->busy == 0) FreeBox(b);
}

}  // namespace

// ------------------------------------------------------------ backend default

void Backend::RunMessageBox(MessageBoxModel& box) {
  State& s = S();
  while (!box.answered()) {
    if (s.quit) {
      box.Answer(box.CloseAnswer());
      break;
    }
    PumpOnce();
  }
}

// ------------------------------------------------------------ native events

void OnKeyDown(unsigned vk, unsigned mods, bool repeat) {
  State& s = S();
  if (!s.modal.empty()) {
    s.modal.back()->OnKey(vk, mods);
    s.overlayDirty = true;
    return;
  }
  if (s.focusBox) {
    s.dropStaleCommit = false;
    BoxKeyDown(s.focusBox, vk, mods);
    PlaceCandidates(false);
    return;
  }
  if (s.focusMain && s.window) {
    // lParam as the system builds it: repeat count 1, bit 30 for auto-repeat.
    const std::intptr_t lParam = 1 | (repeat ? (std::intptr_t{1} << 30) : 0);
    s.window->proc(s.window, kWmKeyDown, vk, lParam);
  }
}

void OnTextInput(std::string_view utf8) {
  State& s = S();
  if (!s.modal.empty() || !s.focusBox) return;
  InputBox* b = s.focusBox;
  if (s.dropStaleCommit && b->composition.empty()) {
    s.dropStaleCommit = false;
    return;
  }
  s.dropStaleCommit = false;
  ClearComposition(*b);
  InsertUtf8(*b, utf8, false);
  RestartCaret();
  PlaceCandidates(false);
}

void OnComposition(std::string_view utf8, int cursorChars, int targetStart, int targetLength) {
  State& s = S();
  if (!s.modal.empty() || !s.focusBox) return;
  InputBox* b = s.focusBox;
  if (s.dropStaleCommit && b->composition.empty() && utf8.empty()) return;
  s.dropStaleCommit = false;
  b->composition = std::string(utf8);
  b->compositionCursor = utf8.empty() ? -1 : cursorChars;
  b->compositionTargetStart = utf8.empty() || targetLength <= 0 ? -1 : targetStart;
  b->compositionTargetLength = b->compositionTargetStart < 0 ? 0 : targetLength;
  RestartCaret();
  PlaceCandidates(false);
}

void OnPaste(std::string_view utf8) {
  State& s = S();
  if (!s.modal.empty() || !s.focusBox || !s.focusBox->composition.empty()) return;
  InsertUtf8(*s.focusBox, utf8, true);
  RestartCaret();
  PlaceCandidates(false);
}

// The index of the button of the innermost message box drawn at (x, y), or -1.
int MessageBoxButtonAt(int x, int y) {
  State& s = S();
  if (s.modal.empty() || GetBackend().SystemMessageBoxes()) return -1;
  const Surface& f = Frame();
  const MessageBoxLayout l = LayoutMessageBox(*s.modal.back(), SurfaceWidth(&f), SurfaceHeight(&f));
  for (std::size_t i = 0; i < l.buttons.size(); ++i) {
    const Rect& r = l.buttons[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void OnMouseDown(int x, int y, unsigned mods, int clicks) {
  State& s = S();
  if (!s.modal.empty()) {
    s.pressedButton = MessageBoxButtonAt(x, y);
    return;
  }
  if (!s.window || s.window->destroying) return;
  InputBox* hit = BoxAt(x, y);
  // A click elsewhere in the window leaves the box and its focus alone.
  if (!hit) return;
  if (hit != s.focusBox) SetFocusBox(hit);  // a field takes the focus on a click
  if (s.focusBox != hit) return;
  CommitShownComposition(*hit);
  if (clicks >= 2 && !(mods & kModShift)) {
    SelectRunAt(*hit, x);
    hit->dragging = false;
  } else {
    MousePress(*hit, x, (mods & kModShift) != 0);
  }
  RestartCaret();
  PlaceCandidates(false);
}

void OnMouseMove(int x, int y) {
  State& s = S();
  s.pointerSeen = true;
  s.pointerX = x;
  s.pointerY = y;
  UpdatePointer();
  InputBox* b = s.focusBox;
  if (!b || !b->dragging || !s.modal.empty()) return;
  const std::size_t before = b->caret;
  MouseDrag(*b, x);
  if (b->caret != before) RestartCaret();
}

void OnMouseUp(int x, int y) {
  State& s = S();
  if (!s.modal.empty()) {
    const int pressed = s.pressedButton;
    s.pressedButton = -1;
    MessageBoxModel* m = s.modal.back();
    if (pressed >= 0 && MessageBoxButtonAt(x, y) == pressed && !m->answered()) {
      m->Answer(m->buttons()[static_cast<std::size_t>(pressed)]);
      s.overlayDirty = true;
    }
    return;
  }
  s.pressedButton = -1;
  InputBox* b = s.focusBox;
  if (!b || !b->dragging) return;
  OnMouseMove(x, y);
  b->dragging = false;
  PlaceCandidates(false);
}

void OnWindowActivated() {
  State& s = S();
  if (!s.window || s.active) return;
  s.active = true;
  // Activation gives the keyboard to the main window itself; its WM_SETFOCUS
  // handler passes it on to a box when it wants to.
  if (!s.focusMain) {
    LeaveBox();
    s.focusMain = true;
    SyncTextInput();
    s.window->proc(s.window, kWmSetFocus, 0, 0);
  }
}

void OnWindowDeactivated() {
  State& s = S();
  if (!s.active) return;
  s.active = false;
  LeaveBox();
  s.focusMain = false;
  SyncTextInput();
  s.overlayDirty = true;
}

void OnCloseRequested() {
  State& s = S();
  if (!s.window) return;
  s.closeRequested = true;
  // The open boxes give way; the window goes once they have returned.
  for (MessageBoxModel* m : s.modal) m->Answer(m->CloseAnswer());
}

// ------------------------------------------------------------ loop pieces

bool FireNextDueTimer(std::int64_t nowMs, bool catchUp) {
  State& s = S();
  unsigned id = 0;
  std::int64_t due = 0;
  if (!s.window || !s.timers.PopDue(nowMs, catchUp, &id, &due)) return false;
  s.window->proc(s.window, kWmTimer, id, 0);
  return true;
}

void ProcessPendingClose() {
  State& s = S();
  if (s.closeRequested && s.modal.empty()) DestroyMainWindowNow();
}

std::int64_t NextTimerDue() { return S().timers.NextDue(); }
bool TimerActive(unsigned id) { return S().timers.Active(id); }

void PaintPending() {
  State& s = S();
  if (s.inPaint) return;
  Window* w = s.window;
  if (w && w->shown && w->invalid && !w->destroying) {
    w->invalid = false;
    s.inPaint = true;
    s.endPaintCalled = false;
    w->proc(w, kWmPaint, 0, 0);
    s.inPaint = false;
    if (s.paintOpen && s.window == w) {
      EndPaint(w);  // a handler that forgot it: the frame is taken back all the same
    } else if (!s.endPaintCalled && s.window == w) {
      ComposeAndPresent();
    }
    return;
  }
  const bool visible = (w && w->shown) || !s.modal.empty();
  if (s.overlayDirty && visible) ComposeAndPresent();
}

std::int64_t NextDeadline() {
  State& s = S();
  std::int64_t d = s.timers.NextDue();
  if (s.focusBox && s.modal.empty()) d = std::min(d, s.nextBlink);
  return d;
}

void PumpOnce() {
  State& s = S();
  Backend& be = GetBackend();
  ProcessPendingClose();
  const std::int64_t now = be.NowMs();
  // Each timer fires at most once per round; one killed by an earlier
  // handler of the round is gone from the queue and does not fire.
  while (FireNextDueTimer(now, false)) {
    if (s.quit) break;
  }
  if (s.focusBox && be.CaretBlinks() && now >= s.nextBlink) {
    s.caretOn = !s.caretOn;
    s.nextBlink = now + kCaretBlinkMs;
    s.overlayDirty = true;
  }
  PaintPending();
  if (s.quit || !be.CanWait()) return;
  if (s.closeRequested && s.modal.empty()) return;  // handled at the top
  be.WaitEvents(NextDeadline());
}

Window* MainWindow() { return S().window; }
InputBox* FocusedBox() { return S().focusBox; }
int LiveBoxCount() { return static_cast<int>(S().boxes.size()); }

std::string BoxTextCp932(const InputBox* b) { return IsLive(b) ? b->text : std::string(); }
std::string BoxCompositionUtf8(const InputBox* b) {
  return IsLive(b) ? b->composition : std::string();
}

std::size_t BoxCaret(const InputBox* b) { return IsLive(b) ? b->caret : 0; }
std::size_t BoxAnchor(const InputBox* b) { return IsLive(b) ? b->anchor : 0; }

bool QuitPosted() { return S().quit; }
int ExitCode() { return S().exitCode; }

const Surface& Frame() {
  State& s = S();
  const int w = s.window ? s.window->clientWidth : kClientWidth;
  const int h = s.window ? s.window->clientHeight : kClientHeight;
  return *EnsureFrame(w, h);
}

int PresentCount() { return S().presents; }
int OpenMessageBoxCount() { return static_cast<int>(S().modal.size()); }

bool FocusedBoxRect(Rect* r) {
  InputBox* b = S().focusBox;
  if (!b) return false;
  *r = Rect{b->x, b->y, b->x + b->w, b->y + b->h};
  return true;
}

void ResetState() {
  State& s = S();
  for (InputBox* b : s.boxes) {
    if (b->busy == 0) FreeBox(b);
  }
  s.boxes.clear();
  if (s.window) {
    DestroySurface(s.window->paint);
    delete s.window;
  }
  s = State{};
  FrameSurface().reset();
}

}  // namespace plat::wnd

// ================================================================ plat API
namespace plat {

using namespace wnd;

Window* CreateMainWindow(const WindowDesc& d) {
  State& s = S();
  if (s.window || !d.proc) return nullptr;
  const int cw = std::max(1, d.outerWidth - kFrameExtraWidth);
  const int ch = std::max(1, d.outerHeight - kFrameExtraHeight);
  if (!GetBackend().OpenWindow(d, cw, ch)) return nullptr;
  auto* w = new Window;
  w->proc = d.proc;
  w->clientWidth = cw;
  w->clientHeight = ch;
  w->paint = CreateSurface(cw, ch);
  FillRect(w->paint, Rect{0, 0, cw, ch}, kWhite);  // the class's white brush
  w->update.assign(static_cast<std::size_t>(cw) * ch, 1);
  w->updateBox = Rect{0, 0, cw, ch};
  s.window = w;
  s.changed.AddRect(Rect{0, 0, cw, ch});  // a new window shows all of its first frame
  if (w->proc(w, kWmCreate, 0, 0) == -1) {
    DestroyMainWindowNow();
    return nullptr;
  }
  return s.window == w ? w : nullptr;
}

void ShowMainWindow(Window* w) {
  State& s = S();
  if (!w || w != s.window || w->shown) return;
  w->shown = true;
  w->invalid = true;
  GetBackend().ShowWindow();
  OnWindowActivated();
}

int RunMessageLoop() {
  State& s = S();
  if (!GetBackend().CanWait()) {
    // Headless: the caller drives every event; only report the outcome.
    PaintPending();
    return s.quit ? s.exitCode : 0;
  }
  while (!s.quit) {
    if (!s.window && !s.closeRequested) break;  // nothing left to wait for
    PumpOnce();
  }
  return s.quit ? s.exitCode : 0;
}

void PostQuitMessage(int code) {
  State& s = S();
  if (s.quit) return;
  s.quit = true;
  s.exitCode = code;
}

std::intptr_t SendMessage(Window* w, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  State& s = S();
  if (!w || w != s.window || !w->proc) return 0;
  return w->proc(w, msg, wParam, lParam);
}

Rect GetClientRect(const Window* w) {
  State& s = S();
  if (w && w == s.window) return Rect{0, 0, w->clientWidth, w->clientHeight};
  return Rect{0, 0, kClientWidth, kClientHeight};
}

void InvalidateRect(Window* w, const Rect* r) {
  State& s = S();
  if (!w || w != s.window) return;
  const Rect all{0, 0, w->clientWidth, w->clientHeight};
  const Rect c = r ? *r : all;
  const int left = std::max(c.left, 0), top = std::max(c.top, 0);
  const int right = std::min(c.right, all.right), bottom = std::min(c.bottom, all.bottom);
  for (int y = top; y < bottom; ++y) {
    std::fill_n(w->update.begin() + static_cast<std::ptrdiff_t>(y) * all.right + left,
                std::max(0, right - left), 1);
  }
  if (left < right && top < bottom) {
    w->invalid = true;
    Rect& b = w->updateBox;
    b = b.right <= b.left ? Rect{left, top, right, bottom}
                          : Rect{std::min(b.left, left), std::min(b.top, top),
                                 std::max(b.right, right), std::max(b.bottom, bottom)};
  }
}

Surface* BeginPaint(Window* w) {
  State& s = S();
  if (!w || w != s.window) return nullptr;
  w->invalid = false;
  // The handler draws into the frame itself, which then holds the window's
  // picture everywhere.
  Surface* frame = EnsureFrame(w->clientWidth, w->clientHeight);
  RemoveParts(frame);
  s.paintOpen = true;
  return frame;
}

namespace wnd {
namespace {

// Eight pixels of the frame as the window's picture has them.
bool SameBlock(const Color* a, const Color* b) {
  Color diff = 0;
  for (int k = 0; k < 8; ++k) diff |= a[k] ^ b[k];
  return diff == 0;
}

// Within one row of the update region's bounds: the invalid pixels that the
// handler changed go to the window's picture and are noted as changed; the
// handler's pixels outside the region give way to the picture. The row is
// taken in runs of invalid and valid pixels, and a run of invalid ones eight
// pixels at a time, a changed block being noted whole.
void TakeRow(Color* frame, Color* paint, unsigned char* update, int y, int left, int right,
             ChangedRects& changed) {
  int spanLeft = -1, spanRight = -1;  // the open span of changed pixels
  const auto note = [&](int from, int to) {
    if (spanLeft >= 0 && from - spanRight >= ChangedRects::kJoinGap) {
      changed.AddSpan(y, spanLeft, spanRight);
      spanLeft = -1;
    }
    if (spanLeft < 0) spanLeft = from;
    spanRight = to;
  };
  // Where the run of pixels from x whose update byte is not `invalid` ends.
  const auto runEnd = [&](int x, unsigned char invalid) {
    const void* next =
        std::memchr(update + x, invalid ? 0 : 1, static_cast<std::size_t>(right - x));
    return next ? static_cast<int>(static_cast<const unsigned char*>(next) - update) : right;
  };
  int x = left;
  while (x < right) {
    if (!update[x]) {
      const int end = runEnd(x, 0);
      std::copy(paint + x, paint + end, frame + x);
      x = end;
      continue;
    }
    const int end = runEnd(x, 1);
    std::memset(update + x, 0, static_cast<std::size_t>(end - x));
    for (; x + 8 <= end; x += 8) {
      if (SameBlock(frame + x, paint + x)) continue;
      std::copy(frame + x, frame + x + 8, paint + x);
      note(x, x + 8);
    }
    for (; x < end; ++x) {
      if (frame[x] == paint[x]) continue;
      paint[x] = frame[x];
      note(x, x + 1);
    }
  }
  if (spanLeft >= 0) changed.AddSpan(y, spanLeft, spanRight);
}

}  // namespace
}  // namespace wnd

void EndPaint(Window* w) {
  State& s = S();
  if (!w || w != s.window || !s.paintOpen) return;
  s.paintOpen = false;
  Surface* frameSurface = EnsureFrame(w->clientWidth, w->clientHeight);
  Color* frame = SurfacePixelsMutable(frameSurface);
  Color* paint = SurfacePixelsMutable(w->paint);
  const int cw = w->clientWidth;
  const Rect& b = w->updateBox;
  const auto rowAt = [cw](int y) { return static_cast<std::size_t>(y) * cw; };
  const auto restore = [&](int y, int left, int right) {
    if (right > left)
      std::copy(paint + rowAt(y) + left, paint + rowAt(y) + right, frame + rowAt(y) + left);
  };
  for (int y = 0; y < w->clientHeight; ++y) {
    if (y < b.top || y >= b.bottom) {
      restore(y, 0, cw);
      continue;
    }
    restore(y, 0, b.left);
    TakeRow(frame + rowAt(y), paint + rowAt(y), w->update.data() + rowAt(y), y, b.left, b.right,
            s.changed);
    restore(y, b.right, cw);
  }
  w->updateBox = Rect{};
  s.endPaintCalled = true;
  ComposeAndPresent();
}

void SetTimer(Window* w, unsigned id, unsigned periodMs) {
  State& s = S();
  if (w != s.window || !w || w->destroying) return;
  s.timers.Set(id, periodMs, GetBackend().NowMs());
}

void KillTimer(Window* w, unsigned id) {
  State& s = S();
  if (w != s.window) return;
  s.timers.Kill(id);
}

void SetFocusMain(Window* w) {
  State& s = S();
  if (!w || w != s.window || w->destroying || s.focusMain) return;
  LeaveBox();
  s.focusMain = true;
  s.overlayDirty = true;
  SyncTextInput();
  w->proc(w, kWmSetFocus, 0, 0);
}

void SetFocusBox(InputBox* b) {
  State& s = S();
  if (!IsLive(b) || s.focusBox == b) return;
  LeaveBox();
  s.focusMain = false;
  s.focusBox = b;
  RestartCaret();
  SyncTextInput();
}

bool MainWindowHasFocus(const Window* w) {
  State& s = S();
  return w && w == s.window && s.focusMain;
}

// ------------------------------------------------------------ input line

InputBox* CreateInputBox(Window* parent, int x, int y, int w, int h, int controlId, Font* font,
                         unsigned style) {
  State& s = S();
  if (!parent || parent != s.window || parent->destroying) return nullptr;
  auto* b = new InputBox;
  b->parent = parent;
  b->x = x;
  b->y = y;
  b->w = w;
  b->h = h;
  b->id = controlId;
  b->font = font;
  b->style = style;
  s.boxes.push_back(b);
  s.overlayDirty = true;
  UpdatePointer();
  return b;
}

void DestroyInputBox(InputBox* b) {
  State& s = S();
  if (!IsLive(b)) return;
  const bool hadFocus = s.focusBox == b;
  if (hadFocus) DropComposition();
  std::erase(s.boxes, b);
  b->dead = true;
  s.overlayDirty = true;
  if (b->busy == 0) FreeBox(b);
  UpdatePointer();
  if (hadFocus) {
    // A focused child that goes away hands the focus to its parent.
    s.focusBox = nullptr;
    SyncTextInput();
    Window* w = s.window;
    if (w && !w->destroying) {
      s.focusMain = true;
      w->proc(w, kWmSetFocus, 0, 0);
    }
  }
}

void SetInputBoxFilter(InputBox* b, InputBoxFilter f) {
  if (IsLive(b)) b->filter = f;
}

int GetInputBoxId(const InputBox* b) { return IsLive(b) ? b->id : 0; }

Window* GetInputBoxParent(const InputBox* b) { return IsLive(b) ? b->parent : nullptr; }

int GetInputBoxText(const InputBox* b, char* buf, int cap) {
  if (!buf || cap <= 0) return 0;
  if (!IsLive(b)) {
    buf[0] = '\0';
    return 0;
  }
  int n = std::min(static_cast<int>(b->text.size()), cap - 1);
  // Never split a double-byte character at the end.
  int i = 0;
  while (i < n) {
    int len = IsCp932LeadByte(static_cast<unsigned char>(b->text[i])) ? 2 : 1;
    if (i + len > n) break;
    i += len;
  }
  n = i;
  std::copy(b->text.begin(), b->text.begin() + n, buf);
  buf[n] = '\0';
  return n;
}

bool IsInputBox(const InputBox* b) { return IsLive(b); }

// ------------------------------------------------------------ message box

int MessageBox(Window* owner, const char* textCp932, unsigned type) {
  State& s = S();
  MessageBoxModel box(textCp932 ? textCp932 : "", type, owner != nullptr);
  s.modal.push_back(&box);
  s.overlayDirty = true;
  UpdatePointer();
  SyncTextInput();
  GetBackend().RunMessageBox(box);
  if (!box.answered()) box.Answer(box.CloseAnswer());
  std::erase(s.modal, &box);
  s.overlayDirty = true;
  UpdatePointer();
  SyncTextInput();
  if (s.focusBox) RestartCaret();
  return box.result();
}

// ------------------------------------------------------------ clock

std::int64_t NowMs() { return GetBackend().NowMs(); }

}  // namespace plat
