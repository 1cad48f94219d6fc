// A small program over the SDL backend for the real-window test: one window
// with an input line that has the focus. Each submitted line is written to
// the output file as the hex of its CP932 bytes; the box is then replaced by
// a fresh one, as the game does. A ready file appears once the window is up.
#include <cstdio>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"

namespace {

const char* outPath = nullptr;
const char* readyPath = nullptr;
plat::Surface* back = nullptr;
plat::Font* font = nullptr;
plat::InputBox* box = nullptr;
constexpr unsigned kGiveUpTimer = 1;

void Filter(plat::InputBox* b, unsigned vk) {
  if (vk != plat::kVkReturn) return;
  plat::SendMessage(plat::GetInputBoxParent(b), plat::kWmUser, 1000, 0);
}

void NewBox(plat::Window* w) {
  plat::Rect c = plat::GetClientRect(w);
  box = plat::CreateInputBox(w, 0, c.bottom - 30, c.right, 30, 1000, font, plat::kBoxClientEdge);
  plat::SetInputBoxFilter(box, &Filter);
  plat::SetFocusBox(box);
}

std::intptr_t Proc(plat::Window* w, unsigned msg, std::uintptr_t wParam, std::intptr_t) {
  switch (msg) {
    case plat::kWmCreate: {
      back = plat::CreateSurface(480, 400);
      plat::PatBlt(back, 0, 0, 480, 400, plat::kWhiteness);
      font = plat::CreateFont(18, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
      plat::Font* big = plat::CreateFont(30, 700, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
      plat::SelectFont(back, big);
      const std::string title = plat::Utf8ToCp932("入力の試験");
      plat::TextOut(back, 20, 20, title.c_str());
      plat::SelectFont(back, nullptr);
      plat::DeleteFont(big);
      plat::SetTimer(w, kGiveUpTimer, 30000);
      NewBox(w);
      return 0;
    }
    case plat::kWmPaint: {
      plat::Surface* s = plat::BeginPaint(w);
      plat::BitBlt(s, 0, 0, 480, 400, back, 0, 0, plat::kSrcCopy);
      plat::EndPaint(w);
      if (readyPath) {
        if (FILE* f = std::fopen(readyPath, "w")) std::fclose(f);
        readyPath = nullptr;
      }
      return 0;
    }
    case plat::kWmSetFocus:
      if (plat::IsInputBox(box)) plat::SetFocusBox(box);
      return 0;
    case plat::kWmUser: {
      char text[256];
      const int n = plat::GetInputBoxText(box, text, sizeof text);
      if (FILE* f = std::fopen(outPath, "a")) {
        for (int i = 0; i < n; ++i) std::fprintf(f, "%02x", static_cast<unsigned char>(text[i]));
        std::fputc('\n', f);
        std::fclose(f);
      }
      plat::DestroyInputBox(box);
      box = nullptr;
      NewBox(w);
      plat::InvalidateRect(w, nullptr);
      (void)wParam;
      return 0;
    }
    case plat::kWmTimer:
      plat::PostQuitMessage(3);  // nobody drove us: give up
      return 0;
    case plat::kWmDestroy:
      plat::DeleteFont(font);
      plat::DestroySurface(back);
      plat::PostQuitMessage(0);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: input_line_window OUT READY\n", stderr);
    return 2;
  }
  outPath = argv[1];
  readyPath = argv[2];
  plat::WindowDesc d;
  d.className = "sorenji";
  d.caption = "Sumibara";
  d.iconGroup = 261;
  d.proc = &Proc;
  plat::Window* w = plat::CreateMainWindow(d);
  if (!w) return 1;
  plat::ShowMainWindow(w);
  return plat::RunMessageLoop();
}
