// Browser backend (emscripten): the client area in a <canvas>, keys and the
// input method's composition from the page (web_page.js), the clock from
// performance.now(). The loop waits on a promise that the page resolves when
// an event arrives or the next timer is due (ASYNCIFY): between them the tab
// runs nothing, and message boxes run the layer's nested loop as on the
// desktop, timers and painting included.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/web/web_rest.h"
#include "platform/window/message_box.h"
#include "platform/window/window_internal.h"

namespace {

// clang-format off
EM_ASYNC_JS(void, sbWait, (double deadlineMs), {
  await Module.sumibaraPage.wait(deadlineMs);
});
// Next queued event: its kind (0 none), up to four numbers and a text.
EM_JS(int, sbPopEvent, (int* ints, char* text, int cap), {
  return Module.sumibaraPage.popEvent(ints, text, cap);
});
// Rows [top, bottom) of the frame changed since the last one.
EM_JS(void, sbPresent, (const void* pixels, int w, int h, int top, int bottom), {
  Module.sumibaraPage.present(pixels, w, h, top, bottom);
});
EM_JS(void, sbOpenWindow, (int w, int h), { Module.sumibaraPage.openWindow(w, h); });
EM_JS(void, sbTextInput, (int on, int l, int t, int r, int b), {
  Module.sumibaraPage.textInput(on, l, t, r, b);
});
EM_JS(void, sbPlaceCandidates, (int l, int t, int r, int b), {
  Module.sumibaraPage.placeCandidates(l, t, r, b);
});
EM_JS(void, sbCancelComposition, (), { Module.sumibaraPage.cancelComposition(); });
EM_JS(void, sbSetClipboard, (const char* utf8), {
  Module.sumibaraPage.setClipboard(UTF8ToString(utf8));
});
EM_JS(void, sbTextPointer, (int on), { Module.sumibaraPage.textPointer(on); });
EM_JS(void, sbTellFrame, (int boxes, int focusBox), {
  Module.sumibaraPage.tellState(boxes, focusBox);
});
// clang-format on

// Event kinds, as web_page.js queues them.
enum EventKind : int {
  kEvNone = 0,
  kEvKey = 1,          // vk, mods, repeat
  kEvText = 2,         // committed text
  kEvComposition = 3,  // caret, clause start, clause length; text
  kEvFocus = 4,
  kEvBlur = 5,
  kEvPaste = 6,  // text
  kEvClose = 7,
  // The left button, in client pixels (the canvas's scale taken out).
  kEvMouseDown = 8,  // x, y, mods, clicks
  kEvMouseMove = 9,  // x, y
  kEvMouseUp = 10,   // x, y
  // The rest of the font has come (web_rest.js): text is drawn again.
  kEvRestOfFont = 11,
};

class WebBackend final : public plat::wnd::Backend {
 public:
  bool OpenWindow(const plat::WindowDesc&, int w, int h) override {
    sbOpenWindow(w, h);
    return true;
  }
  void ShowWindow() override {}
  void CloseWindow() override {}
  void Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) override;
  std::int64_t NowMs() override {
    return static_cast<std::int64_t>(std::floor(emscripten_get_now()));
  }
  bool CanWait() const override { return true; }
  void WaitEvents(std::int64_t deadlineMs) override;
  // The page's paste event brings the text (a page may not read the
  // clipboard unasked); copies go out through the browser's clipboard.
  std::string ClipboardUtf8() override { return clipboard_; }
  void SetClipboardUtf8(const std::string& utf8) override {
    clipboard_ = utf8;
    sbSetClipboard(utf8.c_str());
  }
  void SetTextPointer(bool overText) override { sbTextPointer(overText ? 1 : 0); }
  void StartTextInput(const plat::Rect& r) override {
    sbTextInput(1, r.left, r.top, r.right, r.bottom);
  }
  void StopTextInput() override { sbTextInput(0, 0, 0, 0, 0); }
  void PlaceCandidateWindow(const plat::Rect& r) override {
    sbPlaceCandidates(r.left, r.top, r.right, r.bottom);
  }
  void CancelComposition() override { sbCancelComposition(); }
  bool CaretBlinks() const override { return true; }
  void RunMessageBox(plat::wnd::MessageBoxModel& box) override;

 private:
  bool Dispatch();

  std::string clipboard_;
};

// Only the rows that changed go to the canvas; a frame with nothing changed
// draws nothing.
void WebBackend::Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) {
  const int w = plat::SurfaceWidth(&frame), h = plat::SurfaceHeight(&frame);
  // The canvas takes whole rows: those from the first changed one to the last.
  int top = h, bottom = 0;
  for (const plat::Rect& r : changed) {
    top = std::min(top, std::max(r.top, 0));
    bottom = std::max(bottom, std::min(r.bottom, h));
  }
  sbTellFrame(plat::wnd::LiveBoxCount(), plat::wnd::FocusedBox() != nullptr);
  if (top >= bottom) return;
  sbPresent(plat::SurfacePixels(&frame), w, h, top, bottom);
}

// Feeds one queued event to the layer; false when the queue is empty.
bool WebBackend::Dispatch() {
  int n[4] = {0, 0, 0, 0};
  static std::vector<char> text(8192);
  const int kind = sbPopEvent(n, text.data(), static_cast<int>(text.size()));
  switch (kind) {
    case kEvNone:
      return false;
    case kEvKey:
      plat::wnd::OnKeyDown(static_cast<unsigned>(n[0]), static_cast<unsigned>(n[1]), n[2] != 0);
      break;
    case kEvText:
      plat::wnd::OnTextInput(text.data());
      break;
    case kEvComposition:
      plat::wnd::OnComposition(text.data(), n[0], n[1], n[2]);
      break;
    case kEvFocus:
      plat::wnd::OnWindowActivated();
      break;
    case kEvBlur:
      plat::wnd::OnWindowDeactivated();
      break;
    case kEvPaste:
      clipboard_ = text.data();
      plat::wnd::OnPaste(clipboard_);
      break;
    case kEvClose:
      plat::wnd::OnCloseRequested();
      break;
    case kEvMouseDown:
      plat::wnd::OnMouseDown(n[0], n[1], static_cast<unsigned>(n[2]), n[3]);
      break;
    case kEvMouseMove:
      plat::wnd::OnMouseMove(n[0], n[1]);
      break;
    case kEvMouseUp:
      plat::wnd::OnMouseUp(n[0], n[1]);
      break;
    case kEvRestOfFont:
      if (plat::UseRestOfFont()) {
        plat::SendMessage(plat::wnd::MainWindow(), plat::kWmFontChange, 0, 0);
        plat::InvalidateRect(plat::wnd::MainWindow(), nullptr);
      }
      break;
    default:
      break;
  }
  return true;
}

void WebBackend::WaitEvents(std::int64_t deadlineMs) {
  // The first event may already be queued; else sleep until one comes or
  // the deadline passes. Everything queued by then is handled in one go.
  if (!Dispatch()) {
    sbWait(deadlineMs == plat::wnd::kNoDeadline ? -1.0 : static_cast<double>(deadlineMs));
  }
  while (Dispatch()) {
  }
}

void WebBackend::RunMessageBox(plat::wnd::MessageBoxModel& box) {
  std::printf("message box: %s\n", plat::Cp932ToUtf8(box.text()).c_str());
  plat::wnd::PaintPending();
  Backend::RunMessageBox(box);
}

}  // namespace

namespace plat::wnd {
Backend& GetBackend() {
  static WebBackend backend;
  return backend;
}
}  // namespace plat::wnd
