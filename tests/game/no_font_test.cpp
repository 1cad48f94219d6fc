// Without any Japanese font the game says once which package to install, and
// goes on to its title screen.
#include <cstdlib>
#include <fstream>

#include "game_fixture.h"
#include "shell/shell.h"

namespace gametest {
namespace {

// fontconfig reads its configuration once per process, so the game runs in
// a child process that sees a configuration with only the given font folder
// (none: no fonts at all).
int RunWithFontsFrom(const std::string& dir) {
  const auto conf = std::filesystem::temp_directory_path() /
                    ("sumibara-fonts-" + std::to_string(::getpid()) + ".conf");
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>"
                      << (dir.empty() ? "" : "<dir>" + dir + "</dir>") << "<cachedir>"
                      << std::filesystem::temp_directory_path().string()
                      << "/sumibara-fc-cache</cachedir></fontconfig>\n";
  testos::SetEnv("FONTCONFIG_FILE", conf.string());
  headless::Reset();
  headless::SetProgramDir(RecorderDir());
  std::vector<std::string> texts;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo& info) {
    texts.push_back(info.textUtf8);
    return plat::kIdOk;
  });
  if (!CreateGameWindow()) return 10;
  if (texts.size() != 1) return 11;
  if (texts[0].find("fonts-ipafont-mincho") == std::string::npos) return 12;
  if (CurrentScene() != Scene::kTitle) return 13;
  if (!dir.empty()) {
    // With a Latin font the message can be read: its text leaves ink.
    plat::Surface* s = plat::CreateSurface(200, 20);
    plat::PatBlt(s, 0, 0, 200, 20, plat::kWhiteness);
    plat::SelectFont(s, BaseFont);
    plat::TextOut(s, 0, 0, "fonts-ipafont-mincho");
    int ink = 0;
    for (int i = 0; i < 200 * 20; ++i) ink += plat::SurfacePixels(s)[i] != plat::Rgb(255, 255, 255);
    plat::DestroySurface(s);
    if (ink < 50) return 14;
  }
  headless::CloseWindow();
  return 0;
}

TEST(NoJapaneseFont, OneMessageNamesThePackage) {
  if (testos::kWindows) GTEST_SKIP() << "Windows always has its system fonts; no fontconfig";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunWithFontsFrom("")), ::testing::ExitedWithCode(0), "");
}

TEST(NoJapaneseFont, TheMessageIsReadableWithALatinFont) {
  if (testos::kWindows) GTEST_SKIP() << "Windows always has its system fonts; no fontconfig";
  // fontconfig itself depends on one of these Latin families.
  std::string dir;
  for (const char* d :
       {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/opentype/urw-base35"}) {
    if (dir.empty() && std::filesystem::is_directory(d)) dir = d;
  }
  if (dir.empty()) GTEST_SKIP() << "no Latin font folder on this machine";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunWithFontsFrom(dir)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gametest
