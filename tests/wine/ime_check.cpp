// The input method in the Windows program's own window, under Wine: the
// composition reaches the input line (drawn there, not in a window of the
// system's), Enter while composing belongs to the input method, the result
// is inserted, and then Enter submits; text that comes as WM_IME_CHAR is
// typed once. Exit 0 when all holds.
#include <cstdio>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/win32/os.h"
#include "platform/window/window_internal.h"
#include "tests/wine/ime_driver.h"

namespace {

plat::InputBox* box = nullptr;
plat::Font* font = nullptr;
int submitted = 0;
int failures = 0;
int ticks = 0;
int ticksInBox = -1;  // counted from the moment the box opens
bool answered = false;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

void Filter(plat::InputBox*, unsigned vk) {
  if (vk == plat::kVkReturn) ++submitted;
}

std::intptr_t Proc(plat::Window* w, unsigned msg, std::uintptr_t, std::intptr_t) {
  if (msg == plat::kWmTimer) {
    ++ticks;
    if (ticksInBox >= 0 && ++ticksInBox >= 5 && !answered) answered = imedrv::AnswerMessageBox();
  }
  if (msg == plat::kWmCreate) {
    font = plat::CreateFont(18, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    const plat::Rect c = plat::GetClientRect(w);
    box = plat::CreateInputBox(w, 0, c.bottom - 30, c.right, 30, 1000, font, plat::kBoxClientEdge);
    plat::SetInputBoxFilter(box, &Filter);
    plat::SetTimer(w, 1, 50);  // the loop below wakes at least this often
  }
  return 0;
}

// Lets the window's messages run for a moment.
void Run() {
  for (int i = 0; i < 5; ++i) {
    imedrv::Pump();
    plat::wnd::PumpOnce();
  }
}

}  // namespace

int main() {
  plat::WindowDesc d;
  d.className = "sorenji";
  d.caption = "Sumibara";
  d.proc = &Proc;
  plat::Window* w = plat::CreateMainWindow(d);
  if (!w) {
    std::puts("FAIL: no window");
    return 1;
  }
  plat::ShowMainWindow(w);
  plat::SetFocusBox(box);
  Run();
  Check(imedrv::SetComposition(L"はんにゃ"), "the input method takes a composition");
  Run();
  Check(plat::wnd::BoxCompositionUtf8(box) == "はんにゃ", "the composition is in the input line");
  Check(plat::wnd::BoxTextCp932(box).empty(), "nothing is inserted while composing");
  imedrv::PostKeyDown(plat::kVkReturn);
  Run();
  Check(submitted == 0, "Enter while composing does not submit");
  Check(imedrv::SetComposition(L"般若"), "the composition is converted");
  Run();
  Check(imedrv::Complete(), "the input method commits");
  Run();
  Check(plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(box)) == "般若", "the result is inserted");
  Check(plat::wnd::BoxCompositionUtf8(box).empty(), "no composition is left");
  imedrv::PostKeyDown(plat::kVkReturn);
  Run();
  Check(submitted == 1, "Enter then submits");

  // An input tool that sends its text only as WM_IME_CHAR is typed; one that
  // sends a composition's result that way too is typed once.
  imedrv::SendImeChar(L'色');
  imedrv::SendImeChar(L'即');
  Run();
  Check(plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(box)) == "般若色即",
        "characters that come as WM_IME_CHAR alone are typed");
  Check(imedrv::SetComposition(L"是空"), "a composition after them");
  Run();
  Check(imedrv::Complete(), "committed");
  Run();
  imedrv::SendImeChar(L'是');
  imedrv::SendImeChar(L'空');
  Run();
  Check(plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(box)) == "般若色即是空",
        "a result that comes as WM_IME_CHAR as well is typed once");
  imedrv::SendImeChar(L'空');
  Run();
  Check(plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(box)) == "般若色即是空空",
        "a character past the result is typed");

  // The system's composition and candidate windows go to the caret in the
  // box, past the text already in it, not to the box's left edge.
  int x = -1, y = -1;
  const int k = w32::Scale();
  const int typed = plat::TextWidth(font, plat::Utf8ToCp932("般若").c_str());
  Check(imedrv::CompositionWindowAt(&x, &y) && x >= typed * k && x < 474 * k && y >= 345 * k &&
            y < 375 * k,
        "the composition window is placed at the caret in the input line");

  // A box that goes away takes its composition with it: the next box starts
  // empty and the input method holds nothing.
  Check(imedrv::SetComposition(L"かんじ"), "a new composition");
  Run();
  Check(imedrv::PendingLength() > 0, "the input method holds it");
  plat::DestroyInputBox(box);
  Run();
  const plat::Rect c = plat::GetClientRect(w);
  box = plat::CreateInputBox(w, 0, c.bottom - 30, c.right, 30, 1000, nullptr, plat::kBoxClientEdge);
  plat::SetFocusBox(box);
  Run();
  Check(imedrv::PendingLength() == 0, "the input method dropped it");
  Check(plat::wnd::BoxCompositionUtf8(box).empty() && plat::wnd::BoxTextCp932(box).empty(),
        "the next box starts empty");

  // Paste reads the system clipboard as Unicode text.
  Check(imedrv::SetClipboardText(L"色即是空"), "text on the clipboard");
  Check(plat::wnd::GetBackend().ClipboardUtf8() == "色即是空", "the clipboard reads back as UTF-8");

  // The system's message box runs its own loop: the window's timers go on
  // firing meanwhile (here they answer it after five ticks).
  ticksInBox = 0;
  const int r = plat::MessageBox(w, "OK?", plat::kMbOk);
  Check(r == plat::kIdOk && answered && ticksInBox >= 5,
        "timers keep firing while a message box is open");

  // On a screen of another density the window takes a whole-number scale
  // again, not the size Windows proposes (which it would stretch blurred).
  int cw = 0, ch = 0;
  Check(imedrv::ClientAfterDpiChange(&cw, &ch) && cw == 474 * w32::Scale() &&
            ch == 375 * w32::Scale(),
        "after a change of density the client area is 474 x 375 at a whole scale");
  return failures == 0 ? 0 : 1;
}
