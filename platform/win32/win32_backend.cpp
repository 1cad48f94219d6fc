// Win32 backend: the native window, its messages and the clock, over the
// plain-typed Win32 seam (os.h). Everything else lives in platform/window/.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/cp932.h"
#include "platform/win32/os.h"
#include "platform/window/message_box.h"
#include "platform/window/window_internal.h"

namespace {

using plat::wnd::Backend;
using plat::wnd::MessageBoxModel;

void KeyDown(unsigned vk, unsigned mods, bool repeat) {
  unsigned m = plat::wnd::kModNone;
  if (mods & w32::kModCtrl) m |= plat::wnd::kModCtrl;
  if (mods & w32::kModShift) m |= plat::wnd::kModShift;
  plat::wnd::OnKeyDown(vk, m, repeat);
}

void Text(const std::string& utf8) { plat::wnd::OnTextInput(utf8); }

void Composition(const std::string& utf8, int cursor, int targetStart, int targetLength) {
  plat::wnd::OnComposition(utf8, cursor, targetStart, targetLength);
}

void Activated(bool active) {
  if (active) {
    plat::wnd::OnWindowActivated();
  } else {
    plat::wnd::OnWindowDeactivated();
  }
}

void CloseRequested() { plat::wnd::OnCloseRequested(); }

void MouseDown(int x, int y, unsigned mods, int clicks) {
  unsigned m = plat::wnd::kModNone;
  if (mods & w32::kModCtrl) m |= plat::wnd::kModCtrl;
  if (mods & w32::kModShift) m |= plat::wnd::kModShift;
  plat::wnd::OnMouseDown(x, y, m, clicks);
}

void MouseMove(int x, int y) { plat::wnd::OnMouseMove(x, y); }
void MouseUp(int x, int y) { plat::wnd::OnMouseUp(x, y); }

// A system message box runs its own loop: the layer's timers fire and the
// window repaints from here until it is answered.
void ModalTick() {
  Backend& be = plat::wnd::GetBackend();
  const std::int64_t now = be.NowMs();
  while (plat::wnd::FireNextDueTimer(now, false)) {
  }
  plat::wnd::PaintPending();
  w32::ArmModalTimer(plat::wnd::NextDeadline());
}

w32::Events TheEvents() {
  w32::Events ev;
  ev.keyDown = &KeyDown;
  ev.text = &Text;
  ev.composition = &Composition;
  ev.activated = &Activated;
  ev.closeRequested = &CloseRequested;
  ev.modalTick = &ModalTick;
  ev.mouseDown = &MouseDown;
  ev.mouseMove = &MouseMove;
  ev.mouseUp = &MouseUp;
  return ev;
}

class Win32Backend final : public Backend {
 public:
  bool OpenWindow(const plat::WindowDesc& d, int clientWidth, int clientHeight) override {
    const plat::ResourceBytes icon = IconBytes(d.iconGroup);
    if (w32::HaveWindow()) {
      // A message box came first; its window becomes the main one.
      w32::SetCaption(Utf8Caption(d).c_str());
      w32::SetIcon(icon.data, icon.size);
      return true;
    }
    return w32::OpenMainWindow(TheEvents(), d.className, Utf8Caption(d).c_str(), clientWidth,
                               clientHeight, icon.data, icon.size);
  }
  void ShowWindow() override { w32::ShowMainWindow(); }
  void CloseWindow() override { w32::CloseMainWindow(); }
  void Present(const plat::Surface& frame, const std::vector<plat::Rect>& changed) override {
    rects_.clear();
    for (const plat::Rect& r : changed)
      rects_.insert(rects_.end(), {r.left, r.top, r.right, r.bottom});
    w32::Present(plat::SurfacePixels(&frame), plat::SurfaceWidth(&frame),
                 plat::SurfaceHeight(&frame), plat::SurfaceWidth(&frame), rects_.data(),
                 static_cast<int>(changed.size()));
  }
  std::int64_t NowMs() override { return w32::NowMs(); }
  bool CanWait() const override { return true; }
  void WaitEvents(std::int64_t deadlineMs) override { w32::WaitMessages(deadlineMs); }
  std::string ClipboardUtf8() override { return w32::ClipboardUtf8(); }
  void SetClipboardUtf8(const std::string& utf8) override { w32::SetClipboardUtf8(utf8); }
  void StartTextInput(const plat::Rect& box) override {
    w32::StartTextInput(box.left, box.top, box.right, box.bottom);
  }
  void StopTextInput() override { w32::StopTextInput(); }
  void PlaceCandidateWindow(const plat::Rect& clause) override {
    w32::PlaceCandidateWindow(clause.left, clause.top, clause.right, clause.bottom);
  }
  void CancelComposition() override { w32::CancelComposition(); }
  void SetTextPointer(bool overText) override { w32::SetTextPointer(overText); }
  bool CaretBlinks() const override { return true; }
  bool SystemMessageBoxes() const override { return true; }
  void RunMessageBox(MessageBoxModel& box) override {
    plat::wnd::PaintPending();
    w32::ArmModalTimer(plat::wnd::NextDeadline());
    // The game's text is CP932 whatever the system's code page: converted
    // by the game's own codec, which every system has.
    box.Answer(w32::SystemMessageBox(plat::Cp932ToUtf8(box.text()), box.type(), box.hasOwner()));
  }

 private:
  std::vector<int> rects_;  // the changed rectangles, four ints each
  // The caption is UTF-8 on every backend (the layer's contract).
  static std::string Utf8Caption(const plat::WindowDesc& d) { return d.caption ? d.caption : ""; }
  static plat::ResourceBytes IconBytes(int group) {
    if (group <= 0) return {};
    return plat::FindResource(std::to_string(group).c_str());
  }
};

}  // namespace

namespace plat::wnd {
Backend& GetBackend() {
  static Win32Backend backend;
  return backend;
}
}  // namespace plat::wnd
