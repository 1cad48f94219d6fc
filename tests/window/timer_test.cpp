// Timers: order of firing, restart, kill, and delivery over long advances.
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace {

class TimerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    onMessage = [this](plat::Window* w, unsigned msg, std::uintptr_t id) {
      if (msg != plat::kWmTimer) return;
      fired.emplace_back(static_cast<unsigned>(id), plat::NowMs());
      if (onTimer) onTimer(w, static_cast<unsigned>(id));
    };
    OpenWindow();
  }

  std::vector<unsigned> Ids() const {
    std::vector<unsigned> v;
    for (const auto& f : fired) v.push_back(f.first);
    return v;
  }

  std::vector<std::pair<unsigned, std::int64_t>> fired;
  std::function<void(plat::Window*, unsigned)> onTimer;
};

TEST_F(TimerTest, FireInDueOrderAndSetOrderBreaksTies) {
  plat::SetTimer(win, 5, 300);
  plat::SetTimer(win, 3, 200);
  plat::SetTimer(win, 9, 200);
  headless::AdvanceTime(600);
  const std::vector<std::pair<unsigned, std::int64_t>> expected = {
      {3, 200}, {9, 200}, {5, 300}, {3, 400}, {9, 400}, {5, 600}, {3, 600}, {9, 600}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(plat::NowMs(), 600);
}

TEST_F(TimerTest, LongAdvanceDeliversEveryPeriod) {
  plat::SetTimer(win, 1010, 1000);
  headless::AdvanceTime(5500);
  EXPECT_EQ(fired.size(), 5u);
  headless::AdvanceTime(499);
  EXPECT_EQ(fired.size(), 5u);
  headless::AdvanceTime(1);
  EXPECT_EQ(fired.size(), 6u);
  EXPECT_EQ(fired.back().second, 6000);
}

TEST_F(TimerTest, SettingAnExistingIdRestartsIt) {
  plat::SetTimer(win, 7, 100);
  headless::AdvanceTime(60);
  plat::SetTimer(win, 7, 100);
  headless::AdvanceTime(60);
  EXPECT_TRUE(fired.empty());
  headless::AdvanceTime(40);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].second, 160);
  // A new period replaces the old one.
  plat::SetTimer(win, 7, 500);
  headless::AdvanceTime(499);
  EXPECT_EQ(fired.size(), 1u);
  headless::AdvanceTime(1);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimerTest, KilledTimersNeverFireAgain) {
  struct Case {
    const char* what;
    unsigned firstId, firstPeriod, secondId, secondPeriod;  // set in this order
    unsigned killer, victim;                                // the killer's handler kills the victim
    std::vector<unsigned> expected;
  };
  const Case cases[] = {
      {"itself, as the title music timer does", 1020, 100, 0, 0, 1020, 1020, {1020}},
      {"one due in the same round, after it", 1, 100, 2, 100, 1, 2, {1, 1, 1}},
      {"one due in the same round, before it", 2, 100, 1, 100, 1, 2, {2, 1, 1, 1}},
      {"one due later", 1, 100, 3, 150, 1, 3, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::Reset();
    fired.clear();
    OpenWindow();
    onTimer = [&c](plat::Window* w, unsigned id) {
      if (id == c.killer) plat::KillTimer(w, c.victim);
    };
    plat::SetTimer(win, c.firstId, c.firstPeriod);
    if (c.secondId) plat::SetTimer(win, c.secondId, c.secondPeriod);
    headless::AdvanceTime(300);
    EXPECT_EQ(Ids(), c.expected);
    EXPECT_FALSE(headless::TimerActive(c.victim));
  }
}

TEST_F(TimerTest, KillingAnUnknownIdOrAZeroPeriodIsHarmless) {
  plat::KillTimer(win, 42);
  plat::SetTimer(win, 1, 0);  // the system's shortest period instead of a spin
  headless::AdvanceTime(100);
  EXPECT_EQ(fired.size(), 10u);
}

TEST_F(TimerTest, TimerSetByAHandlerFiresWithinTheSameAdvance) {
  onTimer = [](plat::Window* w, unsigned id) {
    if (id == 1) {
      plat::KillTimer(w, 1);
      plat::SetTimer(w, 2, 50);
    }
  };
  plat::SetTimer(win, 1, 100);
  headless::AdvanceTime(200);
  const std::vector<std::pair<unsigned, std::int64_t>> expected = {{1, 100}, {2, 150}, {2, 200}};
  EXPECT_EQ(fired, expected);
}

TEST_F(TimerTest, TimersEndWithTheWindow) {
  onMessage = [](plat::Window*, unsigned msg, std::uintptr_t) {
    if (msg == plat::kWmDestroy) plat::PostQuitMessage(0);
  };
  plat::SetTimer(win, 1010, 1000);
  headless::CloseWindow();
  EXPECT_FALSE(headless::TimerActive(1010));
  headless::AdvanceTime(5000);
  EXPECT_TRUE(fired.empty());
}

}  // namespace
