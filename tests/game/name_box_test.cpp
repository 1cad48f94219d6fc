// The ranking's name box as the game makes it, at its limits: it takes what
// fits its row's name cell and no more, and the name it confirms is what the
// ranking stores and shows.
#include <cstring>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "shell/shell.h"

namespace gametest {
namespace {

class NameBoxLimits : public GameTest {
 protected:
  // A round of one written line that runs out of time, on to its ranking row.
  void ToTheNameBox() {
    StartRoundInMode(0);
    TypeRight();
    for (int s = 0; s < 400 && CurrentScene() == Scene::kRound; ++s) headless::AdvanceTime(1000);
    ASSERT_EQ(CurrentScene(), Scene::kTimeToGo);
    for (int n = 0; n < 30 && CurrentScene() != Scene::kRanking; ++n) Enter();
    ASSERT_EQ(CurrentScene(), Scene::kRanking);
    ASSERT_EQ(RankingPlace, 1);
    ASSERT_NE(NameBox, nullptr);
    ASSERT_EQ(headless::FocusedBox(), NameBox);
  }
};

std::vector<std::string> Utf8Characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

int Width(const std::string& utf8) {
  const std::string cp932 = plat::Utf8ToCp932(utf8);
  return plat::TextWidth(BaseFont, cp932.c_str(), static_cast<int>(cp932.size()));
}

TEST_F(NameBoxLimits, ItTakesWhatFitsItsCellAndTheRankingKeepsIt) {
  struct Case {
    const char* name;
    const char* unit;  // typed over and over, far more than fits
  };
  const Case cases[] = {
      {"full-width", "名"},
      {"wide ASCII", "W"},
      {"narrow ASCII", "i"},
      {"mixed", "前a"},
  };
  const plat::Rect cell = NameCell(1);
  const int cellWidth = cell.right - cell.left;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    ToTheNameBox();
    std::string typed;
    while (typed.size() < 300) typed += c.unit;
    headless::CommitText(typed);
    const std::string held = headless::BoxTextUtf8(NameBox);
    ASSERT_FALSE(held.empty());
    ASSERT_EQ(typed.compare(0, held.size(), held), 0) << "not the start of what was typed";
    const std::string next = Utf8Characters(typed.substr(held.size())).front();
    // All of it fits the cell, and one character more would not (within the
    // box's own margin).
    EXPECT_LE(Width(held), cellWidth) << held;
    EXPECT_GT(Width(held + next), cellWidth - 4) << held;
    Enter();
    EXPECT_EQ(NameBox, nullptr);
    // The ranking keeps the name up to its 39 bytes, whole characters only.
    const char* name = RankingTable.rows[0].name;
    const std::string stored(name, ::strnlen(name, sizeof RankingTable.rows[0].name));
    const std::string heldCp932 = plat::Utf8ToCp932(held);
    EXPECT_LE(stored.size(), 39u);
    EXPECT_EQ(heldCp932.compare(0, stored.size(), stored), 0);
    EXPECT_GT(stored.size() + 2, std::min<std::size_t>(heldCp932.size(), 39)) << stored;
  }
}

}  // namespace
}  // namespace gametest
