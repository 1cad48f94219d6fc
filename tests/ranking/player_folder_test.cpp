// The ranking in the folder the program chose for the player's files (the
// Windows program: %APPDATA%\Sumibara), whatever the working folder; and a
// ranking an earlier copy kept in another folder (beside the program),
// merged in and never written.
#include <gtest/gtest.h>

#include <cctype>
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
    headless::SetMessageBoxHandler([this](const headless::MessageBoxInfo&) {
      ++boxes_;
      return plat::kIdOk;
    });
  }
  void TearDown() override {
    headless::SetMessageBoxHandler(nullptr);
    plat::SetPlayerFolder("");
    plat::SetEarlierPlayerFolder("");
    headless::Reset();
    TempDirTest::TearDown();
  }
  // The rows of the table in memory in the file's plain form.
  static std::string TablePlain() {
    std::string out;
    for (int r = 0; r < RankingTable.count; ++r) {
      const RankingEntry& e = RankingTable.rows[r];
      out += std::to_string(e.score) + "," + std::to_string(e.mode) + "," + e.name + "," + e.date +
             ",";
    }
    return out;
  }
  void UseEarlierFolder() {
    std::filesystem::create_directory("earlier");
    plat::SetEarlierPlayerFolder((dir_ / "earlier").string());
  }
  std::string Mine() const { return (dir_ / "player" / kRankingFileName).string(); }
  std::string Earlier() const { return (dir_ / "earlier" / kRankingFileName).string(); }
  plat::Window* window_ = nullptr;
  int boxes_ = 0;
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

struct MergeCase {
  const char* what;
  const char* mine;     // plain text of the player's file; null: none
  const char* earlier;  // plain text of the earlier copy's file; null: none
  const char* shown;    // the table after the load
};

class EarlierRankingTest : public PlayerFolderTest,
                           public ::testing::WithParamInterface<MergeCase> {};

TEST_P(EarlierRankingTest, MergedIntoTheTableShown) {
  const MergeCase& c = GetParam();
  UseEarlierFolder();
  if (c.mine != nullptr) ranking_test::WriteBytes(Mine(), ranking_test::Scramble(c.mine));
  if (c.earlier != nullptr) ranking_test::WriteBytes(Earlier(), ranking_test::Scramble(c.earlier));
  LoadRanking(window_);
  EXPECT_EQ(TablePlain(), c.shown);
  EXPECT_EQ(boxes_, 0);
  // Showing writes nothing anywhere.
  EXPECT_EQ(std::filesystem::exists(Mine()), c.mine != nullptr);
  if (c.earlier != nullptr) {
    EXPECT_EQ(ranking_test::Unscramble(*ranking_test::ReadBytes(Earlier())), c.earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierRankingTest,
    ::testing::Values(
        MergeCase{"only the earlier one", nullptr, "50,1,a,2030/01/01,9,0,b,2030/01/02,",
                  "50,1,a,2030/01/01,9,0,b,2030/01/02,"},
        MergeCase{"none earlier", "7,0,m,2031/01/01,", nullptr, "7,0,m,2031/01/01,"},
        MergeCase{"by score, then the later date above", "40,0,m,2031/03/03,20,0,m,2031/01/01,",
                  "30,2,e,2030/05/05,20,1,e,2031/02/02,20,1,e,2030/12/31,",
                  "40,0,m,2031/03/03,30,2,e,2030/05/05,20,1,e,2031/02/02,"
                  "20,0,m,2031/01/01,20,1,e,2030/12/31,"},
        MergeCase{"a result held in both is shown once", "60,0,s,2031/01/01,10,0,t,2031/01/02,",
                  "60,0,s,2031/01/01,5,3,u,2029/01/01,",
                  "60,0,s,2031/01/01,10,0,t,2031/01/02,5,3,u,2029/01/01,"},
        MergeCase{"two equal results earlier, one held", "8,0,x,2031/01/01,",
                  "8,0,x,2031/01/01,8,0,x,2031/01/01,", "8,0,x,2031/01/01,8,0,x,2031/01/01,"},
        MergeCase{"the best ten of both",
                  "60,0,m,2031/01/01,58,0,m,2031/01/01,56,0,m,2031/01/01,54,0,m,2031/01/01,"
                  "52,0,m,2031/01/01,50,0,m,2031/01/01,",
                  "59,0,e,2030/01/01,57,0,e,2030/01/01,55,0,e,2030/01/01,53,0,e,2030/01/01,"
                  "51,0,e,2030/01/01,1,0,e,2030/01/01,",
                  "60,0,m,2031/01/01,59,0,e,2030/01/01,58,0,m,2031/01/01,57,0,e,2030/01/01,"
                  "56,0,m,2031/01/01,55,0,e,2030/01/01,54,0,m,2031/01/01,53,0,e,2030/01/01,"
                  "52,0,m,2031/01/01,51,0,e,2030/01/01,"},
        MergeCase{"an unreadable earlier file is left alone", "7,0,m,2031/01/01,", "12,0,cut",
                  "7,0,m,2031/01/01,"}),
    [](const ::testing::TestParamInfo<MergeCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(PlayerFolderTest, SavedWithTheEarlierResultsWhichStayWhereTheyWere) {
  UseEarlierFolder();
  const std::string earlier = "50,1,old,2030/01/01,";
  ranking_test::WriteBytes(Earlier(), ranking_test::Scramble(earlier));
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(12, 0), 2);
  SetEntryName(2, "new");
  SaveRanking(window_);
  const std::string both = "50,1,old,2030/01/01,12,0,new,2031/04/05,";
  EXPECT_EQ(ranking_test::Unscramble(*ranking_test::ReadBytes(Mine())), both);
  EXPECT_EQ(ranking_test::Unscramble(*ranking_test::ReadBytes(Earlier())), earlier);
  // Read again (as at every showing), the earlier results are not added twice.
  LoadRanking(window_);
  EXPECT_EQ(TablePlain(), both);
  // A save made while the earlier file came in meanwhile takes it in too.
  ranking_test::WriteBytes(Earlier(), ranking_test::Scramble(earlier + "30,2,late,2030/06/06,"));
  ASSERT_EQ(InsertResult(1, 0), 3);
  SaveRanking(window_);
  EXPECT_EQ(ranking_test::Unscramble(*ranking_test::ReadBytes(Mine())),
            both.substr(0, 20) + "30,2,late,2030/06/06," + both.substr(20) + "1,0, ,2031/04/05,");
  EXPECT_EQ(boxes_, 0);
}

}  // namespace
