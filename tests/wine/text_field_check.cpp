// The input line as a text field in the Windows program's own window, under
// Wine: mouse messages place the caret and select (a double click, a drag
// out of the window), Ctrl+C and Ctrl+X put the selection on the system
// clipboard as CF_UNICODETEXT (CF_TEXT in CP932 comes from the system),
// Ctrl+V takes CF_UNICODETEXT or CF_TEXT, a click while composing commits
// the composition, and a clipboard of a million characters pastes as far as
// the line takes it. Exit 0 when all holds.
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
int failures = 0;
constexpr unsigned kVkControl = 17;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

std::intptr_t Proc(plat::Window* w, unsigned msg, std::uintptr_t, std::intptr_t) {
  if (msg == plat::kWmCreate) {
    font = plat::CreateFont(18, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    const plat::Rect c = plat::GetClientRect(w);
    box = plat::CreateInputBox(w, 0, c.bottom - 30, c.right, 30, 1000, font, plat::kBoxClientEdge);
    plat::SetTimer(w, 1, 50);  // the loop below wakes at least this often
  }
  return 0;
}

void Run() {
  for (int i = 0; i < 5; ++i) {
    imedrv::Pump();
    plat::wnd::PumpOnce();
  }
}

std::string Text() { return plat::Cp932ToUtf8(plat::wnd::BoxTextCp932(box)); }

std::string Selected() {
  const std::string t = plat::wnd::BoxTextCp932(box);
  std::size_t a = plat::wnd::BoxAnchor(box), c = plat::wnd::BoxCaret(box);
  if (a > c) std::swap(a, c);
  return plat::Cp932ToUtf8(t.substr(a, c - a));
}

// Window x of a point inside the n-th character of a line of full-width
// characters (the text starts 3 pixels in), and the line's y.
int X(int n) {
  return (3 + plat::TextWidth(font, plat::Utf8ToCp932("あ").c_str()) * n + 4) * w32::Scale();
}
int Y() { return 360 * w32::Scale(); }

void Ctrl(unsigned vk) {
  imedrv::HoldKey(kVkControl, true);
  imedrv::PostKeyDown(vk);
  Run();
  imedrv::HoldKey(kVkControl, false);
}

void Commit(const wchar_t* text) {
  imedrv::SetComposition(text);
  Run();
  imedrv::Complete();
  Run();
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
  Check(plat::TextWidth(font, plat::Utf8ToCp932("あ").c_str()) == 18, "full-width 18 pixels");
  Commit(L"観自在ぼさつ");
  Check(Text() == "観自在ぼさつ", "text typed: " + Text());

  imedrv::PostMouseDown(X(1), Y(), false);
  imedrv::PostMouseUp(X(1), Y());
  Run();
  Check(plat::wnd::BoxCaret(box) == 2 && Selected().empty(), "a click places the caret");

  // Through the system's own input: the window class must ask for double
  // clicks for the second press to come as one.
  Check(imedrv::SystemDoubleClick(X(4), Y()), "a double click sent");
  for (int i = 0; i < 4; ++i) Run();
  Check(Selected() == "ぼさつ", "a double click selects the hiragana: " + Selected());

  Ctrl('C');
  Check(imedrv::ClipboardUnicodeUtf8() == "ぼさつ",
        "Ctrl+C: CF_UNICODETEXT " + imedrv::ClipboardUnicodeUtf8());
  Check(imedrv::ClipboardAnsi() == plat::Utf8ToCp932("ぼさつ"), "and CF_TEXT in CP932");

  Commit(L"菩薩");
  Check(Text() == "観自在菩薩", "committed text replaces the selection: " + Text());

  // A drag from inside the second character out past the window's left.
  imedrv::PostMouseDown(X(1) + 10, Y(), false);
  imedrv::PostMouseMove(X(3), Y());
  imedrv::PostMouseMove(-40, Y());
  imedrv::PostMouseUp(-40, Y());
  Run();
  Check(Selected() == "観自", "a drag out of the window selects to the start: " + Selected());

  Ctrl('X');
  Check(Text() == "在菩薩" && imedrv::ClipboardUnicodeUtf8() == "観自", "Ctrl+X cuts: " + Text());
  Ctrl('V');
  Check(Text() == "観自在菩薩", "Ctrl+V pastes it back: " + Text());
  Ctrl('Z');
  Check(Text() == "在菩薩", "Ctrl+Z undoes the paste: " + Text());

  Check(imedrv::SetClipboardAnsi(plat::Utf8ToCp932("色即是空")), "CF_TEXT alone on the clipboard");
  Ctrl('A');
  Ctrl('V');
  Check(Text() == "色即是空", "Ctrl+V takes CF_TEXT too: " + Text());

  // A click while composing: the composition is committed as shown, then
  // the click places the caret; the input method holds nothing after.
  imedrv::SetComposition(L"はんにゃ");
  Run();
  imedrv::PostMouseDown(X(0), Y(), false);
  imedrv::PostMouseUp(X(0), Y());
  Run();
  Check(Text() == "色即是空はんにゃ" && plat::wnd::BoxCaret(box) == 0,
        "a click commits the composition, then places the caret: " + Text());
  Check(imedrv::PendingLength() == 0 && plat::wnd::BoxCompositionUtf8(box).empty(),
        "no composition is left");

  std::wstring big(1000000, L'\u3042');
  Check(imedrv::SetClipboardText(big.c_str()), "a million characters on the clipboard");
  Ctrl('A');
  Ctrl('V');
  std::string fits;
  for (int i = 0; i < 26; ++i) fits += "あ";
  Check(Text() == fits, "the line takes what fits: " + std::to_string(Text().size()) + " bytes");
  return failures == 0 ? 0 : 1;
}
