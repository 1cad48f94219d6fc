// A tiny window procedure and fixture for the window layer's tests: it logs
// every message, paints a BackBuffer of its own, and lets a test add what the
// procedure does on a message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

struct LoggedMessage {
  unsigned msg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

class WindowTest : public ::testing::Test {
 protected:
  static inline WindowTest* current = nullptr;

  void SetUp() override {
    headless::Reset();
    current = this;
    back = plat::CreateSurface(480, 400);
    plat::PatBlt(back, 0, 0, 480, 400, plat::kWhiteness);
    face = plat::Utf8ToCp932("ＭＳ 明朝");
  }

  void TearDown() override {
    headless::Reset();
    for (plat::Font* f : fonts) plat::DeleteFont(f);
    plat::DestroySurface(back);
    current = nullptr;
  }

  // Creates and shows the main window over Proc.
  plat::Window* OpenWindow() {
    plat::WindowDesc d;
    d.className = "test";
    d.caption = "test";
    d.proc = &Proc;
    win = plat::CreateMainWindow(d);
    plat::ShowMainWindow(win);
    return win;
  }

  plat::Font* MakeFont(int height) {
    fonts.push_back(plat::CreateFont(height, 400, face.c_str()));
    return fonts.back();
  }

  // The game's answer line: bottom 30 pixels, full width, sunken edge.
  plat::InputBox* AnswerLikeBox(int id = 1000) {
    plat::Rect c = plat::GetClientRect(win);
    return plat::CreateInputBox(win, 0, c.bottom - 30, c.right, 30, id, MakeFont(18),
                                plat::kBoxClientEdge);
  }

  int Count(unsigned msg) const {
    int n = 0;
    for (const LoggedMessage& m : log) n += m.msg == msg;
    return n;
  }

  std::vector<std::uintptr_t> WParams(unsigned msg) const {
    std::vector<std::uintptr_t> v;
    for (const LoggedMessage& m : log) {
      if (m.msg == msg) v.push_back(m.wParam);
    }
    return v;
  }

  static std::intptr_t Proc(plat::Window* w, unsigned msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    WindowTest* t = current;
    t->log.push_back(LoggedMessage{msg, wParam, lParam});
    if (msg == plat::kWmPaint) {
      plat::Surface* s = plat::BeginPaint(w);
      plat::BitBlt(s, 0, 0, 480, 400, t->back, 0, 0, plat::kSrcCopy);
      plat::EndPaint(w);
    }
    if (t->onMessage) t->onMessage(w, msg, wParam);
    return 0;
  }

  std::string face;
  plat::Surface* back = nullptr;
  plat::Window* win = nullptr;
  std::vector<plat::Font*> fonts;
  std::vector<LoggedMessage> log;
  std::function<void(plat::Window*, unsigned, std::uintptr_t)> onMessage;
};

inline std::string Cp932Of(const std::string& utf8) { return plat::Utf8ToCp932(utf8); }

inline int CountColor(const plat::Surface* s, const plat::Rect& r, plat::Color c) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += plat::GetPixel(s, x, y) == c;
  }
  return n;
}
