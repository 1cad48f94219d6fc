// The input method's composition in the input line: its clauses as drawn,
// the caret, scrolling of a long composition, where the candidate window is
// placed, and a composition that must not outlive its box.
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

constexpr plat::Color kInk = plat::Rgb(0, 0, 0);
// The answer-like box: inside from (2, 347), text from inner x 1 and row 4,
// 18-pixel cells, underline rows 22 and 23 of the inside.
constexpr int kTextLeft = 3;
constexpr int kTextTop = 347 + 4;
constexpr int kThinRow = 347 + 22;
constexpr int kThickRow = 347 + 23;

class CompositionTest : public WindowTest {
 public:
  using WindowTest::AnswerLikeBox;
  using WindowTest::onMessage;
  using WindowTest::win;

 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
  }

  int W(const std::string& utf8) {
    const std::string s = Cp932Of(utf8);
    return s.empty() ? 0 : plat::TextWidth(fonts.back(), s.c_str());
  }

  // Ink on the given row of the screen between x from and to.
  int InkOnRow(int row, int from, int to) {
    return CountColor(headless::Screen(), plat::Rect{from, row, to, row + 1}, kInk);
  }

  bool CaretColumnAt(int x) {
    return CountColor(headless::Screen(), plat::Rect{x, kTextTop, x + 1, kTextTop + 18}, kInk) ==
           18;
  }

 public:
  plat::InputBox* box = nullptr;
};

// Each clause of まかはんにゃ as the input method marks it: the selected one
// with a 2-pixel line, the others with a 1-pixel line, each a pixel short.
TEST_F(CompositionTest, TheClauseBeingConvertedIsUnderlinedThickTheOthersThin) {
  struct Case {
    const char* name;
    int start, length;
    // Character ranges of the composition: thin, thick, thin.
    int thickFrom, thickTo;
  };
  const Case cases[] = {
      {"no clause selected", -1, 0, 0, 0},   {"first clause", 0, 2, 0, 2},
      {"middle clause", 2, 2, 2, 4},         {"last clause", 4, 2, 4, 6},
      {"the whole composition", 0, 6, 0, 6},
  };
  const std::vector<std::string> chars = {"ま", "か", "は", "ん", "に", "ゃ"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::SetComposition("まかはんにゃ", 0, c.start, c.length);
    int x = kTextLeft;
    for (int i = 0; i < 6; ++i) {
      const int w = W(chars[static_cast<std::size_t>(i)]);
      // Inside a character's cell, away from the clause ends.
      const int from = x + 2, to = x + w - 2;
      const bool thick = i >= c.thickFrom && i < c.thickTo;
      EXPECT_EQ(InkOnRow(kThinRow, from, to), to - from) << "char " << i;
      EXPECT_EQ(InkOnRow(kThickRow, from, to), thick ? to - from : 0) << "char " << i;
      x += w;
    }
    // The clauses read apart: a gap of one pixel before each clause end.
    if (c.length > 0 && c.start > 0) {
      const int end = kTextLeft + W(std::string("まかはんにゃ").substr(0, 3 * c.start));
      EXPECT_EQ(InkOnRow(kThinRow, end - 1, end), 0);
      EXPECT_EQ(InkOnRow(kThinRow, end, end + 1), 1);
    }
  }
}

TEST_F(CompositionTest, TheCaretStandsWhereTheInputMethodPutsIt) {
  headless::CommitText("摩");
  for (int caret : {0, 2, 3, -1}) {
    SCOPED_TRACE(caret);
    headless::SetComposition("かはん", caret);
    const std::string before = caret < 0 ? "かはん" : std::string("かはん").substr(0, 3 * caret);
    EXPECT_TRUE(CaretColumnAt(kTextLeft + W("摩") + W(before)));
  }
}

// A composition wider than the box scrolls so that the caret stays in view;
// with the caret at its start the beginning shows.
TEST_F(CompositionTest, ALongCompositionScrollsToKeepTheCaretInView) {
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "あ";
  ASSERT_GT(W(longText), 470);
  const plat::Rect inner{2, 347, 472, 373};

  headless::SetComposition(longText, -1);
  plat::Rect r = headless::CandidateWindowRect();
  EXPECT_GE(r.left, inner.left);
  EXPECT_LT(r.left, inner.right);
  EXPECT_TRUE(CaretColumnAt(r.left));
  EXPECT_GT(r.left, inner.right - 20) << "the caret at the end shows at the right end";

  headless::SetComposition(longText, 0);
  r = headless::CandidateWindowRect();
  EXPECT_EQ(r.left, kTextLeft);
  EXPECT_TRUE(CaretColumnAt(kTextLeft));

  // A selected clause far to the right comes into view with the caret.
  headless::SetComposition(longText, 38, 36, 2);
  r = headless::CandidateWindowRect();
  EXPECT_GT(r.left, inner.left);
  EXPECT_LE(r.right, inner.right);
  EXPECT_EQ(r.right - r.left, W("ああ"));
  EXPECT_EQ(InkOnRow(kThickRow, r.left + 2, r.right - 2), r.right - r.left - 4);
}

// The candidate window goes to the clause being converted, or the caret,
// and follows it; text committed in front moves it along.
TEST_F(CompositionTest, TheCandidateWindowIsPlacedAtTheClause) {
  const auto expect = [](const plat::Rect& r, int left, int right, const char* what) {
    SCOPED_TRACE(what);
    const plat::Rect got = headless::CandidateWindowRect();
    EXPECT_EQ(got.left, left);
    EXPECT_EQ(got.right, right);
    EXPECT_EQ(got.top, kTextTop);
    EXPECT_EQ(got.bottom, kTextTop + 18);
    (void)r;
  };
  expect({}, kTextLeft, kTextLeft + 1, "an empty box: at the caret");
  headless::CommitText("摩か");
  const int head = kTextLeft + W("摩か");
  expect({}, head, head + 1, "after committed text");
  headless::SetComposition("はんにゃ", -1);
  expect({}, head + W("はんにゃ"), head + W("はんにゃ") + 1, "composing: at its caret");
  headless::SetComposition("般若", 2, 0, 2);
  expect({}, head, head + W("般若"), "converting the first clause");
  headless::SetComposition("般若波羅", 4, 2, 2);
  expect({}, head + W("般若"), head + W("般若波羅"), "the next clause");
  headless::CommitText("般若波羅");
  const int end = head + W("般若波羅");
  expect({}, end, end + 1, "committed: back at the caret");
}

// A box that goes away, or loses the focus, with a composition pending: the
// input method is told to drop it, and a commit of it that still arrives
// does not land in the box that has the focus next. Typing there goes on.
TEST_F(CompositionTest, ACompositionNeverLandsInTheNextBox) {
  struct Case {
    const char* name;
    void (*leave)(CompositionTest&);
  };
  const Case cases[] = {
      {"box destroyed",
       [](CompositionTest& t) {
         plat::DestroyInputBox(t.box);
         t.box = t.AnswerLikeBox();
         plat::SetFocusBox(t.box);
       }},
      {"focus to another box",
       [](CompositionTest& t) {
         t.box = t.AnswerLikeBox(2);
         plat::SetFocusBox(t.box);
       }},
      {"focus to the main window and back",
       [](CompositionTest& t) {
         plat::SetFocusMain(t.win);
         plat::SetFocusBox(t.box);
       }},
      {"window deactivated and activated",
       [](CompositionTest& t) {
         t.onMessage = [&t](plat::Window*, unsigned msg, std::uintptr_t) {
           if (msg == plat::kWmSetFocus) plat::SetFocusBox(t.box);
         };
         headless::ActivateWindow();
         t.onMessage = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int cancels = headless::CompositionCancelCount();
    headless::SetComposition("らま化般若", 5, 2, 3);
    c.leave(*this);
    EXPECT_EQ(headless::CompositionCancelCount(), cancels + 1);
    EXPECT_EQ(headless::BoxCompositionUtf8(box), "");
    headless::SetComposition("");        // the input method clears its preedit
    headless::CommitText("らま化般若");  // and commits it late
    EXPECT_EQ(headless::BoxTextUtf8(box), "");
    headless::SetComposition("ま");  // the player's own typing lands
    headless::CommitText("摩");
    EXPECT_EQ(headless::BoxTextUtf8(box), "摩");
    headless::PressKey(headless::kKeyBackspace);
  }
  // Without a pending composition nothing is dropped: text typed straight
  // after a new box is kept.
  const int cancels = headless::CompositionCancelCount();
  plat::DestroyInputBox(box);
  box = AnswerLikeBox();
  plat::SetFocusBox(box);
  headless::CommitText("摩か");
  EXPECT_EQ(headless::BoxTextUtf8(box), "摩か");
  EXPECT_EQ(headless::CompositionCancelCount(), cancels);
}

// After a dropped composition a key pressed in the new box ends the
// dropping: what the input method commits then is the player's.
TEST_F(CompositionTest, AKeyInTheNewBoxEndsTheDropping) {
  headless::SetComposition("らま");
  plat::DestroyInputBox(box);
  box = AnswerLikeBox();
  plat::SetFocusBox(box);
  headless::PressKey('A');
  headless::CommitText("a");
  EXPECT_EQ(headless::BoxTextUtf8(box), "a");
}

}  // namespace
