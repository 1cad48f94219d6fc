// Headless backend: no native window. The clock is virtual, events come from
// the test control in headless.h, frames are kept for inspection, and message
// boxes are answered by a handler.
#include "platform/headless/headless.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/window/message_box.h"
#include "platform/window/window_internal.h"

namespace {

using plat::wnd::MessageBoxModel;

// One object plays both sides: the window layer calls the overrides, while the functions in
// namespace headless read and write the same public fields directly.
class HeadlessBackend final : public plat::wnd::Backend {
 public:
  bool OpenWindow(const plat::WindowDesc&, int, int) override { return true; }
  void ShowWindow() override {}
  void CloseWindow() override {}
  // Keeps what a display that copies only the changed rectangles would hold.
  void Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) override {
    const int w = plat::SurfaceWidth(&frame), h = plat::SurfaceHeight(&frame);
    // The kept copy is made on the first frame and again whenever the frame size changes. After
    // that only the listed rectangles are copied, so a changed pixel that no rectangle covers
    // keeps its old value here and differs from the full frame.
    if (!shown || plat::SurfaceWidth(shown) != w || plat::SurfaceHeight(shown) != h) {
      plat::DestroySurface(shown);
      shown = plat::CreateSurface(w, h);
    }
    for (const plat::Rect& r : changed) {
      plat::BitBlt(shown, r.left, r.top, r.right - r.left, r.bottom - r.top, &frame, r.left, r.top,
                   plat::kSrcCopy);
    }
  }
  std::int64_t NowMs() override { return clock; }
  // Real time never passes here: the clock moves only in AdvanceTime and goes back to 0 in Reset.
  bool CanWait() const override { return false; }
  void WaitEvents(std::int64_t) override {}
  std::string ClipboardUtf8() override { return clipboard; }
  void SetClipboardUtf8(const std::string& utf8) override { clipboard = utf8; }
  void StartTextInput(const plat::Rect& r) override {
    textInput = true;
    textRect = r;
  }
  void StopTextInput() override { textInput = false; }
  void PlaceCandidateWindow(const plat::Rect& r) override { candidateRect = r; }
  void CancelComposition() override { ++cancels; }
  void SetTextPointer(bool over) override { textPointer = over; }
  bool CaretBlinks() const override { return false; }
  void RunMessageBox(MessageBoxModel& box) override;

  std::int64_t clock = 0;
  std::string clipboard;
  bool textInput = false;
  plat::Rect textRect;
  plat::Rect candidateRect;
  int cancels = 0;
  bool textPointer = false;
  // When empty, a message box is answered with its first button.
  std::function<int(const headless::MessageBoxInfo&)> handler;
  int boxCount = 0;
  headless::MessageBoxInfo last;
  // Owned here: Present replaces it and Reset frees it. Null until a frame has been presented.
  plat::Surface* shown = nullptr;
};

HeadlessBackend& Be() {
  static HeadlessBackend be;
  return be;
}

// After every scripted event: a close asked for from inside a message box,
// then the painting the loop would do.
void Settle() {
  // The close goes first so that whatever it changes is painted in the same step.
  plat::wnd::ProcessPendingClose();
  plat::wnd::PaintPending();
}

void HeadlessBackend::RunMessageBox(MessageBoxModel& box) {
  headless::MessageBoxInfo info;
  info.textUtf8 = plat::Cp932ToUtf8(box.text());
  info.type = box.type();
  info.hasOwner = box.hasOwner();
  // The count and the record are updated before the handler runs, so a handler that asks for
  // MessageBoxCount or LastMessageBox already sees this box.
  ++boxCount;
  last = info;
  plat::wnd::PaintPending();  // the box is on the screen while the handler runs
  // Without a handler the box must have at least one button.
  const int answer = handler ? handler(info) : box.buttons().front();
  // The handler may itself send events that answer the box; that answer then stands and the
  // returned value is dropped.
  if (!box.answered()) box.Answer(answer);
}

}  // namespace

namespace plat::wnd {
Backend& GetBackend() { return Be(); }
}  // namespace plat::wnd

namespace headless {

void Reset() {
  // The window state is reset first, so anything this makes the backend record is wiped by the
  // lines below.
  plat::wnd::ResetState();
  HeadlessBackend& be = Be();
  be.clock = 0;
  be.clipboard.clear();
  be.textInput = false;
  be.textRect = plat::Rect{};
  be.candidateRect = plat::Rect{};
  be.cancels = 0;
  be.textPointer = false;
  be.handler = nullptr;
  be.boxCount = 0;
  be.last = MessageBoxInfo{};
  plat::DestroySurface(be.shown);
  be.shown = nullptr;
}

void SetProgramDir(const std::string& dir) { plat::wnd::SetProgramDirOverride(dir); }

// A repeat below 1 still sends one key press. With repeat 3 the key-down arrives three times, the
// last two marked as auto-repeat, with a close and paint step after each.
void PressKey(unsigned vk, int repeat) {
  for (int i = 0; i < std::max(1, repeat); ++i) {
    plat::wnd::OnKeyDown(vk, plat::wnd::kModNone, i > 0);
    Settle();
  }
}

void PressKeyWith(unsigned vk, unsigned mods) {
  // The test's own modifier bits are translated to the window layer's; bits other than kCtrl and
  // kShift are ignored.
  unsigned m = plat::wnd::kModNone;
  if (mods & kCtrl) m |= plat::wnd::kModCtrl;
  if (mods & kShift) m |= plat::wnd::kModShift;
  plat::wnd::OnKeyDown(vk, m, false);
  Settle();
}

void MouseDown(int x, int y, unsigned mods, int clicks) {
  unsigned m = plat::wnd::kModNone;
  if (mods & kCtrl) m |= plat::wnd::kModCtrl;
  if (mods & kShift) m |= plat::wnd::kModShift;
  plat::wnd::OnMouseDown(x, y, m, clicks);
  Settle();
}

void MouseMove(int x, int y) {
  plat::wnd::OnMouseMove(x, y);
  Settle();
}

void MouseUp(int x, int y) {
  plat::wnd::OnMouseUp(x, y);
  Settle();
}

void Click(int x, int y, unsigned mods) {
  MouseDown(x, y, mods, 1);
  MouseUp(x, y);
}

// Sends the full sequence of a double click: down with count 1, up, down with count 2, up.
void DoubleClick(int x, int y) {
  Click(x, y);
  MouseDown(x, y, 0, 2);
  MouseUp(x, y);
}

std::string ClipboardText() { return Be().clipboard; }
void SetClipboardText(const std::string& utf8) { Be().clipboard = utf8; }

void SetComposition(const std::string& utf8, int caretChars, int clauseStart, int clauseLength) {
  plat::wnd::OnComposition(utf8, caretChars, clauseStart, clauseLength);
  Settle();
}

void CommitText(const std::string& utf8) {
  plat::wnd::OnTextInput(utf8);
  Settle();
}

void Paste(const std::string& utf8) {
  Be().clipboard = utf8;
  plat::wnd::OnPaste(utf8);
  Settle();
}

void ActivateWindow() {
  // Deactivating first makes the activation a real change even if the window was already active.
  plat::wnd::OnWindowDeactivated();
  plat::wnd::OnWindowActivated();
  Settle();
}

// Fires the due timers one at a time, with the clock standing at each one's due time. From clock
// 100 with ms 50, a timer due at 120 that then re-arms for 140 and 160 fires twice, and the clock
// ends at 150. A negative ms counts as 0, which still fires timers already due.
void AdvanceTime(std::int64_t ms) {
  HeadlessBackend& be = Be();
  const std::int64_t target = be.clock + std::max<std::int64_t>(0, ms);
  for (;;) {
    // Asked afresh each round, since a timer's work may start or stop timers. The loop ends only
    // once the next due time lies beyond the target.
    const std::int64_t due = plat::wnd::NextTimerDue();
    if (due > target) break;
    // An overdue timer must not turn the clock back.
    be.clock = std::max(be.clock, due);
    plat::wnd::FireNextDueTimer(be.clock, true);
    Settle();
  }
  be.clock = target;
  Settle();
}

void SetMessageBoxHandler(std::function<int(const MessageBoxInfo&)> handler) {
  Be().handler = std::move(handler);
}

int MessageBoxCount() { return Be().boxCount; }
// Refers to the live record, so the next box or a Reset changes what the caller holds.
const MessageBoxInfo& LastMessageBox() { return Be().last; }

plat::Window* MainWindow() { return plat::wnd::MainWindow(); }

void CloseWindow() {
  plat::wnd::OnCloseRequested();
  Settle();
}

bool QuitPosted() { return plat::wnd::QuitPosted(); }
int ExitCode() { return plat::wnd::ExitCode(); }

const plat::Surface* Screen() {
  // Pending painting is done first, so the frame shows the effect of everything sent so far.
  Settle();
  return &plat::wnd::Frame();
}

int PresentCount() { return plat::wnd::PresentCount(); }

const plat::Surface* ShownByRects() {
  // Called for its painting, which brings the kept copy up to date before it is returned.
  Screen();
  return Be().shown;
}

plat::InputBox* FocusedBox() { return plat::wnd::FocusedBox(); }

std::string BoxTextUtf8(const plat::InputBox* b) {
  return plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(b));
}

int LiveBoxCount() { return plat::wnd::LiveBoxCount(); }

namespace {
// Turns a byte offset in the CP932 text into a count of characters. For a double-byte character
// followed by one ASCII letter, offset 2 gives 1 and offset 3 gives 2; an offset inside a
// character counts that character.
int CharsBefore(const plat::InputBox* b, std::size_t pos) {
  const std::string text = plat::wnd::BoxTextCp932(b);
  int n = 0;
  std::size_t i = 0;
  while (i < text.size() && i < pos) {
    plat::NextCp932(text, i);
    ++n;
  }
  return n;
}
}  // namespace

int BoxCaretChars(const plat::InputBox* b) { return CharsBefore(b, plat::wnd::BoxCaret(b)); }
int BoxAnchorChars(const plat::InputBox* b) { return CharsBefore(b, plat::wnd::BoxAnchor(b)); }

std::string BoxSelectedUtf8(const plat::InputBox* b) {
  const std::string text = plat::wnd::BoxTextCp932(b);
  const std::size_t c = plat::wnd::BoxCaret(b), a = plat::wnd::BoxAnchor(b);
  // The caret may stand before the anchor: anchor 4 and caret 0 select bytes 0 to 4. Equal
  // positions give an empty string.
  const std::size_t from = std::min(a, c), to = std::min(text.size(), std::max(a, c));
  return plat::Cp932ToUtf8(text.substr(from, to - from));
}

std::string BoxCompositionUtf8(const plat::InputBox* b) { return plat::wnd::BoxCompositionUtf8(b); }

bool TextInputActive() { return Be().textInput; }
plat::Rect TextInputRect() { return Be().textRect; }
plat::Rect CandidateWindowRect() { return Be().candidateRect; }
int CompositionCancelCount() { return Be().cancels; }
bool TextPointerShown() { return Be().textPointer; }

bool TimerActive(unsigned id) { return plat::wnd::TimerActive(id); }

}  // namespace headless
