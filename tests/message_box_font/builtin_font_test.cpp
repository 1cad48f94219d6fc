// A message box on a machine without a single font: its text, caption and
// button labels are still drawn (in the box's own glyphs), and the message
// goes to standard error too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/message_box.h"

namespace {

const char kMessage[] =
    "No Japanese font is installed, so the game's text cannot be shown.\n"
    "Install the package fonts-ipafont-mincho (sudo apt-get install fonts-ipafont-mincho).";

// Pixels of colour c inside r.
int Count(const plat::Surface* s, const plat::Rect& r, plat::Color c) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += plat::GetPixel(s, x, y) == c;
  return n;
}

// Runs in a child: fontconfig reads its configuration once per process.
int ShowBoxWithoutFonts(unsigned type) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto conf = dir / ("sumibara-nofonts-" + std::to_string(::getpid()) + ".conf");
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                      << "/sumibara-fc-cache</cachedir></fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  headless::Reset();
  plat::WindowDesc d;
  d.className = "box_test";
  d.proc = [](plat::Window*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    return 0;
  };
  plat::Window* w = plat::CreateMainWindow(d);
  if (w == nullptr) return 10;
  int failed = 0;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    const plat::Surface* screen = headless::Screen();
    plat::wnd::MessageBoxModel model(kMessage, type, false);
    const plat::wnd::MessageBoxLayout l =
        plat::wnd::LayoutMessageBox(model, plat::SurfaceWidth(screen), plat::SurfaceHeight(screen));
    if (const char* png = std::getenv("SUMIBARA_BOX_PNG")) plat::SavePng(screen, png);
    // The text leaves ink in every line of it, the caption bears its word,
    // every button its label.
    if (Count(screen, l.text, plat::Rgb(0, 0, 0)) < 400) failed = 11;
    if (l.text.bottom - l.text.top < 4 * 10) failed = 12;  // wrapped over four lines at least
    if (Count(screen, l.caption, plat::Rgb(255, 255, 255)) < 20) failed = 13;
    for (const plat::Rect& b : l.buttons) {
      const plat::Rect face{b.left + 4, b.top + 4, b.right - 4, b.bottom - 4};
      if (Count(screen, face, plat::Rgb(0, 0, 0)) < 15) failed = 14;
    }
    return plat::kIdCancel;
  });
  plat::MessageBox(w, kMessage, type);
  return failed;
}

TEST(MessageBoxWithoutFonts, TextCaptionAndLabelsAreDrawnAndTheMessageGoesToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned type :
       {plat::kMbOk | plat::kMbIconInformation, plat::kMbRetryCancel | plat::kMbIconInformation}) {
    SCOPED_TRACE(type);
    EXPECT_EXIT(std::exit(ShowBoxWithoutFonts(type)), ::testing::ExitedWithCode(0),
                "No Japanese font is installed, so the game's text cannot be shown.\n"
                "Install the package fonts-ipafont-mincho");
  }
}

}  // namespace
