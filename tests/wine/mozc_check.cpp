// The input line of the Windows program's own window, typed into from
// outside by a real input method (Mozc through Wine's XIM, tests/wine/mozc.sh):
// the line submitted with Enter is judged against the expected text, read in
// UTF-8 from the file named on the command line (the command line itself
// comes in the system's code page). Prints what was submitted; exit 0 when
// it is judged right, 1 when not, 2 when nothing came within the time.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/window/window_internal.h"
#include "tests/wine/ime_driver.h"

namespace {

plat::InputBox* box = nullptr;
plat::Font* font = nullptr;
std::string submitted;
bool done = false;
// Each composition the input line showed, with the attributes the input
// method gave its characters (what the line can mark as being converted).
std::string seen;
std::string lastSeen;

void Filter(plat::InputBox* b, unsigned vk) {
  if (vk != plat::kVkReturn) return;
  submitted = plat::wnd::BoxTextCp932(b);
  done = true;
}

std::intptr_t Proc(plat::Window* w, unsigned msg, std::uintptr_t, std::intptr_t) {
  if (msg == plat::kWmTimer && box != nullptr) {
    const std::string now = plat::wnd::BoxCompositionUtf8(box);
    const std::string entry = now.empty() ? "" : now + " [" + imedrv::CompositionAttributes() + "]";
    if (!entry.empty() && entry != lastSeen) seen += "composition: " + entry + "\n";
    lastSeen = entry;
  }
  if (msg == plat::kWmCreate) {
    font = plat::CreateFont(18, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    const plat::Rect c = plat::GetClientRect(w);
    box = plat::CreateInputBox(w, 0, c.bottom - 30, c.right, 30, 1000, font, plat::kBoxClientEdge);
    plat::SetInputBoxFilter(box, &Filter);
    plat::SetTimer(w, 1, 50);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::puts("usage: wine_mozc_check EXPECTED-UTF8-FILE");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
    expected.pop_back();
  if (expected.empty()) {
    std::puts("FAIL: no expected line");
    return 2;
  }
  plat::WindowDesc d;
  d.className = "sorenji";
  d.caption = "Sumibara";
  d.proc = &Proc;
  plat::Window* w = plat::CreateMainWindow(d);
  if (!w) {
    std::puts("FAIL: no window");
    return 2;
  }
  plat::ShowMainWindow(w);
  plat::SetFocusBox(box);
  const std::int64_t until = plat::NowMs() + 90000;
  while (!done && plat::NowMs() < until) plat::wnd::PumpOnce();
  if (!done) {
    std::puts("FAIL: nothing was submitted");
    return 2;
  }
  // The game's own judging: byte for byte against the line in CP932.
  const std::string line = plat::Utf8ToCp932(expected);
  std::printf("%ssubmitted: %s\n", seen.c_str(), plat::Cp932ToUtf8(submitted).c_str());
  std::fflush(stdout);
  return submitted == line ? 0 : 1;
}
