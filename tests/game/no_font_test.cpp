// Without any Japanese font the game says once which package to install, and
// goes on to its title screen.
#include <cstdlib>
#include <fstream>

#include "game_fixture.h"

namespace gametest {
namespace {

// fontconfig reads its configuration once per process, so the game runs in
// a child process that sees an empty configuration.
int RunWithoutFonts() {
  const auto conf = std::filesystem::temp_directory_path() / "sumibara-no-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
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
  if (SceneState != 10) return 13;
  headless::CloseWindow();
  return 0;
}

TEST(NoJapaneseFont, OneMessageNamesThePackage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunWithoutFonts()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gametest
