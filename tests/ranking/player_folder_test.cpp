// The ranking in the folder the program chose for the player's files (the
// Windows program: its own folder, or %APPDATA%\Sumibara where that one is
// not writable), whatever the working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "tests/ranking/ranking_test_util.h"

namespace {

class PlayerFolderTest : public ranking_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    headless::Reset();
    plat::WindowDesc d;
    d.className = "player_folder_test";
    d.proc = [](plat::Window*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
      return 0;
    };
    window_ = plat::CreateMainWindow(d);
    ASSERT_NE(window_, nullptr);
    std::memset(&RankingTable, 0, sizeof RankingTable);
    std::strcpy(ResultDate, "2031/04/05");
    std::filesystem::create_directory("player");
    plat::SetPlayerFolder((dir_ / "player").string());
  }
  void TearDown() override {
    plat::SetPlayerFolder("");
    headless::Reset();
    TempDirTest::TearDown();
  }
  plat::Window* window_ = nullptr;
};

TEST_F(PlayerFolderTest, ReadAndSavedThereNotInTheWorkingFolder) {
  const std::string mine = (dir_ / "player" / kRankingFileName).string();
  // A ranking of another game in the working folder is not the player's.
  ranking_test::WritePlainFile("5,0,elsewhere,2031/01/01,");
  ranking_test::WriteBytes(mine, ranking_test::Scramble("9,2,mine,2031/02/02,"));
  LoadRanking(window_);
  ASSERT_EQ(RankingTable.count, 1);
  EXPECT_STREQ(RankingTable.rows[0].name, "mine");

  ASSERT_EQ(InsertResult(12, 1), 1);
  SetEntryName(1, "new");
  SaveRanking(window_);
  const auto saved = ranking_test::ReadBytes(mine);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(ranking_test::Unscramble(*saved), "12,1,new,2031/04/05,9,2,mine,2031/02/02,");
  EXPECT_EQ(ranking_test::ReadPlainFile(), "5,0,elsewhere,2031/01/01,");
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "player" || name == kRankingFileName) << name << " in the working folder";
  }
}

}  // namespace
