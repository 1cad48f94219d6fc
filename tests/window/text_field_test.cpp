// The input line as a text field: the caret placed by a click, selections by
// Shift+keys, drags and double clicks, the clipboard keys, one level of
// undo, typing over a selection, and how all of it meets a pending
// composition. Every case starts from a fresh answer-like box (x 0, y 345,
// 474 x 30, sunken edge, 18-pixel font: full-width characters 18 pixels,
// half-width 9, the text starting at client x 3).
#include <functional>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using headless::kCtrl;
using headless::kShift;

constexpr int kRow = 360;  // a client y inside the box
// Client x inside full-width character n (left of its middle, right of it).
constexpr int LeftOf(int n) { return 3 + 18 * n + 4; }
constexpr int RightOf(int n) { return 3 + 18 * n + 14; }

using Step = std::function<void()>;

Step Key(unsigned vk, unsigned mods = 0) {
  return [=] { headless::PressKeyWith(vk, mods); };
}
Step Type(const char* utf8) {
  return [=] { headless::CommitText(utf8); };
}
Step Compose(const char* utf8) {
  return [=] { headless::SetComposition(utf8); };
}
Step ClickAt(int x, unsigned mods = 0) {
  return [=] { headless::Click(x, kRow, mods); };
}
Step DoubleClickAt(int x) {
  return [=] { headless::DoubleClick(x, kRow); };
}
Step Drag(int from, int to, int toY = kRow) {
  return [=] {
    headless::MouseDown(from, kRow);
    headless::MouseMove((from + to) / 2, (kRow + toY) / 2);
    headless::MouseMove(to, toY);
    headless::MouseUp(to, toY);
  };
}
Step Clip(const char* utf8) {
  return [=] { headless::SetClipboardText(utf8); };
}

constexpr unsigned kLeft = 37, kRight = 39, kHome = 36, kEnd = 35, kBack = 8, kDel = 46, kIns = 45;

struct FieldCase {
  const char* what;
  const char* start;  // typed first, caret at its end
  std::vector<Step> steps;
  const char* text;
  int caret;                        // in characters
  const char* selection;            // the selected text
  const char* clipboard = nullptr;  // when given: the clipboard afterwards
};

class TextFieldTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
  }

  void Run(const FieldCase& c) {
    SCOPED_TRACE(c.what);
    plat::DestroyInputBox(box);
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
    headless::SetClipboardText("clip");
    headless::CommitText(c.start);
    for (const Step& s : c.steps) s();
    EXPECT_EQ(headless::BoxTextUtf8(box), c.text);
    EXPECT_EQ(headless::BoxCaretChars(box), c.caret);
    EXPECT_EQ(headless::BoxSelectedUtf8(box), c.selection);
    if (c.clipboard) {
      EXPECT_EQ(headless::ClipboardText(), c.clipboard);
    }
  }

  plat::InputBox* box = nullptr;
};

TEST_F(TextFieldTest, MouseAndKeysPlaceTheCaretAndSelect) {
  const FieldCase cases[] = {
      {"click in a character's left half", "あいう", {ClickAt(LeftOf(1))}, "あいう", 1, ""},
      {"click in its right half", "あいう", {ClickAt(RightOf(1))}, "あいう", 2, ""},
      {"click past the end", "あいう", {ClickAt(300)}, "あいう", 3, ""},
      {"click on the margin before the text", "あいう", {ClickAt(1)}, "あいう", 0, ""},
      {"half-width characters", "abcd", {ClickAt(3 + 9 * 2 + 2)}, "abcd", 2, ""},
      {"typing goes where the click put the caret",
       "あいう",
       {ClickAt(LeftOf(1)), Type("X")},
       "あXいう",
       2,
       ""},
      {"Shift+Left twice", "あいう", {Key(kLeft, kShift), Key(kLeft, kShift)}, "あいう", 1, "いう"},
      {"Shift+Home", "あいう", {Key(kHome, kShift)}, "あいう", 0, "あいう"},
      {"Shift+Right after Home", "あいう", {Key(kHome), Key(kRight, kShift)}, "あいう", 1, "あ"},
      {"Shift+End from a click",
       "あいう",
       {ClickAt(LeftOf(1)), Key(kEnd, kShift)},
       "あいう",
       3,
       "いう"},
      {"Shift+Left then Shift+Right shrinks back",
       "あいう",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key(kRight, kShift)},
       "あいう",
       2,
       "う"},
      {"Left collapses a selection to its start",
       "あいう",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key(kLeft)},
       "あいう",
       1,
       ""},
      {"Right collapses it to its end",
       "あいう",
       {Key(kHome, kShift), Key(kRight)},
       "あいう",
       3,
       ""},
      {"Home drops the selection", "あいう", {Key(kLeft, kShift), Key(kHome)}, "あいう", 0, ""},
      {"drag to the right", "あいうえ", {Drag(LeftOf(1), LeftOf(3))}, "あいうえ", 3, "いう"},
      {"drag to the left", "あいうえ", {Drag(RightOf(2), LeftOf(0))}, "あいうえ", 0, "あいう"},
      {"drag out of the window to the right",
       "あいうえ",
       {Drag(LeftOf(1), 900)},
       "あいうえ",
       4,
       "いうえ"},
      {"drag out to the left and above",
       "あいうえ",
       {Drag(LeftOf(2), -40, 10)},
       "あいうえ",
       0,
       "あい"},
      {"a drag ends with the button",
       "あいうえ",
       {Drag(LeftOf(1), LeftOf(2)), [] { headless::MouseMove(LeftOf(3), kRow); }},
       "あいうえ",
       2,
       "い"},
      {"Shift+click extends from the caret",
       "あいうえ",
       {ClickAt(LeftOf(1)), ClickAt(LeftOf(3), kShift)},
       "あいうえ",
       3,
       "いう"},
      {"a click elsewhere in the window changes nothing",
       "あいう",
       {Key(kLeft, kShift), [] { headless::Click(100, 100); }},
       "あいう",
       2,
       "う"},
      {"Ctrl+A", "摩訶般若", {Key(kHome), Key('A', kCtrl)}, "摩訶般若", 4, "摩訶般若"},
      {"A without Ctrl is no command", "ab", {Key('A')}, "ab", 2, ""},
  };
  for (const FieldCase& c : cases) Run(c);
}

// A double click selects the run of one script under the pointer; Ctrl+arrows
// move by the same runs.
TEST_F(TextFieldTest, RunsOfOneScript) {
  // 観自在 ぼさつ カタカナ ｶﾀ abc_1 ． 、。 ＡＢ (spaces between some)
  const char* line = "観自在ぼさつカタカナｶﾀabc_1 ＡＢ、。々木";
  // Client x of the character at a character index of `line`.
  const auto at = [&](int index) {
    std::string cp = Cp932Of(line);
    std::size_t i = 0;
    for (int n = 0; n < index; ++n) plat::NextCp932(cp, i);
    return 3 + plat::TextWidth(fonts.back(), cp.substr(0, i).c_str()) + 3;
  };
  struct Case {
    int index;
    const char* selected;
  };
  const Case runs[] = {
      {0, "観自在"}, {2, "観自在"}, {3, "ぼさつ"}, {7, "カタカナ"}, {10, "ｶﾀ"},
      {12, "abc_1"}, {17, " "},     {18, "ＡＢ"},  {20, "、。"},    {22, "々木"},
  };
  plat::DestroyInputBox(box);
  box = AnswerLikeBox();
  plat::SetFocusBox(box);
  headless::CommitText(line);
  ASSERT_EQ(headless::BoxTextUtf8(box), line);
  for (const Case& r : runs) {
    SCOPED_TRACE(r.index);
    headless::DoubleClick(at(r.index), kRow);
    EXPECT_EQ(headless::BoxSelectedUtf8(box), r.selected);
  }
  headless::DoubleClick(450, kRow);  // past the end: the last run
  EXPECT_EQ(headless::BoxSelectedUtf8(box), "々木");

  const FieldCase keys[] = {
      {"Ctrl+Right stops at each run",
       "観自在ぼさつ abc",
       {Key(kHome), Key(kRight, kCtrl), Key(kRight, kCtrl)},
       "観自在ぼさつ abc",
       7,
       ""},
      {"Ctrl+Left goes back over spaces to a run's start",
       "観自在ぼさつ abc",
       {Key(kLeft, kCtrl), Key(kLeft, kCtrl)},
       "観自在ぼさつ abc",
       3,
       ""},
      {"Ctrl+Shift+Left selects a run",
       "般若はらみた",
       {Key(kLeft, kCtrl | kShift)},
       "般若はらみた",
       2,
       "はらみた"},
      {"a double click on an empty line", "", {DoubleClickAt(LeftOf(0))}, "", 0, ""},
      {"typing replaces the word a double click chose",
       "観自在ぼさつ",
       {DoubleClickAt(LeftOf(4)), Type("菩薩")},
       "観自在菩薩",
       5,
       ""},
  };
  for (const FieldCase& c : keys) Run(c);
}

TEST_F(TextFieldTest, ClipboardKeysAndReplacingASelection) {
  const FieldCase cases[] = {
      {"Ctrl+C copies the selection",
       "摩訶般若",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key('C', kCtrl)},
       "摩訶般若",
       2,
       "般若",
       "般若"},
      {"Ctrl+Insert copies too",
       "摩訶般若",
       {Key(kHome, kShift), Key(kIns, kCtrl)},
       "摩訶般若",
       0,
       "摩訶般若",
       "摩訶般若"},
      {"nothing selected: the clipboard stays", "摩訶", {Key('C', kCtrl)}, "摩訶", 2, "", "clip"},
      {"Ctrl+X cuts",
       "摩訶般若",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key('X', kCtrl)},
       "摩訶",
       2,
       "",
       "般若"},
      {"Shift+Delete cuts",
       "摩訶般若",
       {Key(kHome), Key(kRight, kShift), Key(kDel, kShift)},
       "訶般若",
       0,
       "",
       "摩"},
      {"Ctrl+X with nothing selected", "摩訶", {Key('X', kCtrl)}, "摩訶", 2, "", "clip"},
      {"Ctrl+V replaces the selection",
       "摩訶般若",
       {Clip("波羅"), Key(kLeft, kShift), Key(kLeft, kShift), Key('V', kCtrl)},
       "摩訶波羅",
       4,
       ""},
      {"Shift+Insert pastes at the caret",
       "摩訶",
       {Clip("般若"), Key(kHome), Key(kIns, kShift)},
       "般若摩訶",
       2,
       ""},
      {"cut and paste moves text",
       "般若摩訶",
       {Key(kHome), Key(kRight, kShift), Key(kRight, kShift), Key('X', kCtrl), Key(kEnd),
        Key('V', kCtrl)},
       "摩訶般若",
       4,
       ""},
      {"a paste of a copy of all doubles the line",
       "ab",
       {Key('A', kCtrl), Key('C', kCtrl), Key(kEnd), Key('V', kCtrl)},
       "abab",
       4,
       ""},
      {"typed text replaces the selection",
       "あいうえ",
       {Drag(LeftOf(1), LeftOf(3)), Type("X")},
       "あXえ",
       2,
       ""},
      {"committed input-method text too",
       "観自在ぼさつ",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key(kLeft, kShift), Compose("ぼさつ"),
        Type("菩薩")},
       "観自在菩薩",
       5,
       ""},
      {"Backspace deletes the selection only",
       "あいうえ",
       {Drag(LeftOf(1), LeftOf(3)), Key(kBack)},
       "あえ",
       1,
       ""},
      {"Delete too", "あいうえ", {Drag(LeftOf(1), LeftOf(3)), Key(kDel)}, "あえ", 1, ""},
      {"a refused character leaves the selection",
       "あいう",
       {Key(kLeft, kShift), Type("😀")},
       "あいう",
       2,
       "う"},
      {"a paste with nothing usable leaves it too",
       "あいう",
       {Clip("\n"), Key(kLeft, kShift), Key('V', kCtrl)},
       "あいう",
       2,
       "う"},
      {"a paste ends at its first line break",
       "",
       {Clip("般若\n波羅"), Key('V', kCtrl)},
       "般若",
       2,
       ""},
  };
  for (const FieldCase& c : cases) Run(c);
}

TEST_F(TextFieldTest, UndoIsOneLevelAndUndoesItself) {
  const FieldCase cases[] = {
      {"nothing to undo", "", {Key('Z', kCtrl)}, "", 0, ""},
      {"a run of typing goes at once",
       "",
       {Type("a"), Type("b"), Type("c"), Key('Z', kCtrl)},
       "",
       0,
       ""},
      {"a second undo redoes",
       "",
       {Type("a"), Type("b"), Key('Z', kCtrl), Key('Z', kCtrl)},
       "ab",
       2,
       ""},
      {"a caret move ends the run",
       "abc",
       {Key(kLeft), Type("X"), Type("Y"), Key('Z', kCtrl)},
       "abc",
       2,
       ""},
      {"a click ends it too",
       "abc",
       {ClickAt(3 + 9 + 2), Type("X"), Key('Z', kCtrl)},
       "abc",
       1,
       ""},
      {"a run of Backspace",
       "abcd",
       {Key(kLeft), Key(kBack), Key(kBack), Key('Z', kCtrl)},
       "abcd",
       3,
       ""},
      {"a cut comes back selected",
       "摩訶般若",
       {Key(kLeft, kShift), Key(kLeft, kShift), Key('X', kCtrl), Key('Z', kCtrl)},
       "摩訶般若",
       2,
       "般若"},
      {"a paste", "摩訶", {Clip("般若"), Key('V', kCtrl), Key('Z', kCtrl)}, "摩訶", 2, ""},
      {"typing over a selection is its own step",
       "あいう",
       {Key(kLeft, kShift), Type("X"), Key('Z', kCtrl)},
       "あいう",
       2,
       "う"},
      {"Ctrl+Z without Ctrl is a letter key", "ab", {Key('Z')}, "ab", 2, ""},
  };
  for (const FieldCase& c : cases) Run(c);
}

// The limits hold for everything that inserts; a replaced selection's room
// counts.
TEST_F(TextFieldTest, LimitsHoldWhenASelectionIsReplaced) {
  plat::Font* font = MakeFont(16);
  // The name box: 117 pixels for text, full-width 16.
  plat::InputBox* name = plat::CreateInputBox(win, 121, 56, 119, 24, 1030, font, plat::kBoxCenter);
  plat::SetFocusBox(name);
  headless::CommitText("あいうえおかき");
  headless::CommitText("く");
  ASSERT_EQ(headless::BoxTextUtf8(name), "あいうえおかき");  // full by width
  headless::PressKeyWith(kLeft, kShift);
  headless::CommitText("く");
  EXPECT_EQ(headless::BoxTextUtf8(name), "あいうえおかく");
  headless::PressKeyWith('A', kCtrl);
  headless::SetClipboardText("abcdefghijklmnopqrstuvwxyz");
  headless::PressKeyWith('V', kCtrl);
  EXPECT_EQ(headless::BoxTextUtf8(name), "abcdefghijklmn");

  // 255 bytes in a wide box: a selected double-byte character makes room
  // for two single bytes.
  plat::InputBox* wide = plat::CreateInputBox(win, 0, 0, 4000, 20, 1, MakeFont(11), 0);
  plat::SetFocusBox(wide);
  std::string full = "あ";
  full += std::string(253, 'a');
  headless::CommitText(full);
  headless::CommitText("b");
  ASSERT_EQ(headless::BoxTextUtf8(wide), full);
  headless::PressKey(36);
  headless::PressKeyWith(kRight, kShift);
  headless::SetClipboardText("xyz");
  headless::PressKeyWith('V', kCtrl);
  EXPECT_EQ(headless::BoxTextUtf8(wide), "xy" + std::string(253, 'a'));
}

// A clipboard far larger than the line: the box takes what fits, as with a
// short paste, and the rest is measured without ever slowing the paste down
// (every character of a million would otherwise be laid out again).
TEST_F(TextFieldTest, AHugePasteTakesWhatFits) {
  struct Case {
    std::string clip;
    std::string small;  // the same text, short
  };
  std::string kana;
  for (int i = 0; i < 1000000; ++i) kana += (i % 2) ? "般" : "若";
  const Case cases[] = {
      {std::string(1000000, 'a'), std::string(100, 'a')},
      {kana, kana.substr(0, 300)},
  };
  for (const Case& c : cases) {
    headless::CommitText("");
    headless::PressKeyWith('A', kCtrl);
    headless::PressKey(kBack);
    headless::Paste(c.small);
    const std::string expected = headless::BoxTextUtf8(box);
    ASSERT_FALSE(expected.empty());
    headless::PressKeyWith('A', kCtrl);
    headless::PressKey(kBack);
    headless::SetClipboardText(c.clip);
    headless::PressKeyWith('V', kCtrl);
    EXPECT_EQ(headless::BoxTextUtf8(box), expected);
  }
}

// What a click, a drag or a selection key does to a pending composition.
TEST_F(TextFieldTest, TheMouseAndAPendingComposition) {
  // A click commits the composition as shown, then places the caret; the
  // input method is told to let it go, and its late commit of the same
  // text (ibus commits on a reset) is not taken twice.
  headless::CommitText("あいう");
  headless::SetComposition("摩訶", -1, 0, 2);
  const int cancels = headless::CompositionCancelCount();
  headless::Click(LeftOf(1), kRow);
  EXPECT_EQ(headless::BoxTextUtf8(box), "あいう摩訶");
  EXPECT_EQ(headless::BoxCompositionUtf8(box), "");
  EXPECT_EQ(headless::BoxCaretChars(box), 1);
  EXPECT_EQ(headless::CompositionCancelCount(), cancels + 1);
  headless::CommitText("摩訶");
  EXPECT_EQ(headless::BoxTextUtf8(box), "あいう摩訶");
  headless::CommitText("X");
  EXPECT_EQ(headless::BoxTextUtf8(box), "あXいう摩訶");

  // A click on the window outside the box leaves the composition alone.
  headless::SetComposition("はんにゃ");
  headless::Click(100, 100);
  EXPECT_EQ(headless::BoxCompositionUtf8(box), "はんにゃ");

  // A double click commits, then selects the run it hits.
  headless::DoubleClick(LeftOf(4), kRow);
  EXPECT_EQ(headless::BoxTextUtf8(box), "あXはんにゃいう摩訶");
  EXPECT_EQ(headless::BoxSelectedUtf8(box), "はんにゃいう");

  // While composing, selection and clipboard keys belong to the input
  // method: the text and the selection stay, and the commit lands at the
  // caret.
  headless::PressKey(35);
  headless::SetComposition("か");
  for (unsigned k : {kLeft, kHome}) headless::PressKeyWith(k, kShift);
  headless::PressKeyWith('A', kCtrl);
  headless::PressKeyWith('V', kCtrl);
  headless::PressKeyWith('Z', kCtrl);
  EXPECT_EQ(headless::BoxSelectedUtf8(box), "");
  headless::CommitText("迦");
  EXPECT_EQ(headless::BoxTextUtf8(box), "あXはんにゃいう摩訶迦");
}

// A composition started over a selection takes its place on the screen;
// committed it replaces it, cancelled the selection is back.
TEST_F(TextFieldTest, ACompositionOverASelection) {
  headless::CommitText("あいうえ");
  headless::PressKeyWith(kLeft, kShift);
  headless::PressKeyWith(kLeft, kShift);
  headless::SetComposition("か");
  // Drawn where the selection was: あ い then か, and nothing after it, as
  // a box holding あい with the same composition draws it.
  plat::Surface* expect = plat::CreateSurface(474, 375);
  {
    plat::InputBox* ref =
        plat::CreateInputBox(win, 0, 345 - 60, 474, 30, 7, fonts.back(), plat::kBoxClientEdge);
    plat::SetFocusBox(ref);
    headless::SetComposition("あい");  // a composition of its own: the box
    headless::CommitText("あい");      // left behind dropped one

    headless::SetComposition("か");
    plat::BitBlt(expect, 0, 0, 474, 375, headless::Screen(), 0, 0, plat::kSrcCopy);
    plat::SetFocusBox(box);
    plat::DestroyInputBox(ref);
  }
  // The re-focused box lost its composition with the focus change; give it
  // back and compare the two lines pixel for pixel.
  headless::SetComposition("か");
  const plat::Surface* s = headless::Screen();
  int differ = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 474; ++x) {
      differ += plat::GetPixel(s, x, 345 + y) != plat::GetPixel(expect, x, 285 + y);
    }
  }
  plat::DestroySurface(expect);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(headless::BoxSelectedUtf8(box), "うえ");
  headless::SetComposition("");  // the player cancels it
  EXPECT_EQ(headless::BoxSelectedUtf8(box), "うえ");
  headless::SetComposition("か");
  headless::CommitText("迦");
  EXPECT_EQ(headless::BoxTextUtf8(box), "あい迦");
}

// The selection as a selected field shows it: the highlight colour behind
// the selected characters, their text in the highlight's text colour; a
// field without the focus shows none.
TEST_F(TextFieldTest, TheSelectionIsDrawnHighlighted) {
  const plat::Color navy = plat::Rgb(0, 0, 128), white = plat::Rgb(255, 255, 255);
  headless::CommitText("あいうえ");
  headless::Click(LeftOf(1), kRow);
  headless::PressKeyWith(kRight, kShift);
  headless::PressKeyWith(kRight, kShift);
  // Characters 1 and 2 fill x 21..57; the text's cells run y 351..369.
  const plat::Rect inside{21, 351, 57, 369};
  const plat::Rect before{3, 351, 21, 369}, after{58, 351, 75, 369};
  const plat::Surface* s = headless::Screen();
  const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
  EXPECT_GT(CountColor(s, inside, navy), area / 2);
  EXPECT_GT(CountColor(s, inside, white), 10) << "the selected text is not drawn in white";
  EXPECT_EQ(CountColor(s, before, navy), 0);
  EXPECT_EQ(CountColor(s, after, navy), 0);
  plat::SetFocusMain(win);
  s = headless::Screen();
  EXPECT_EQ(CountColor(s, inside, navy), 0) << "a field without the focus shows its selection";
  plat::SetFocusBox(box);
  EXPECT_GT(CountColor(headless::Screen(), inside, navy), area / 2);
}

// A click on a box that does not have the focus gives it the focus (the
// other box's composition goes, as with any focus change).
TEST_F(TextFieldTest, AClickFocusesTheBoxUnderIt) {
  plat::InputBox* name =
      plat::CreateInputBox(win, 121, 56, 119, 24, 1030, MakeFont(16), plat::kBoxCenter);
  headless::SetComposition("は");
  headless::Click(180, 66);
  EXPECT_EQ(headless::FocusedBox(), name);
  EXPECT_EQ(headless::BoxCompositionUtf8(box), "");
  EXPECT_EQ(headless::BoxTextUtf8(box), "");
  headless::SetComposition("な");
  headless::CommitText("名");
  EXPECT_EQ(headless::BoxTextUtf8(name), "名");
  headless::Click(LeftOf(0), kRow);
  EXPECT_EQ(headless::FocusedBox(), box);

  // The name box centres its text: あい名 (48 pixels) starts at client x
  // 121 + 1 + (117 - 48) / 2 = 156; a click goes by where it is drawn.
  plat::SetFocusBox(name);
  headless::PressKey(36);
  headless::SetComposition("あい");
  headless::CommitText("あい");
  ASSERT_EQ(headless::BoxTextUtf8(name), "あい名");
  for (const auto& [x, caret] :
       {std::pair{150, 0}, {160, 0}, {165, 1}, {190, 2}, {200, 3}, {230, 3}}) {
    headless::Click(x, 66);
    EXPECT_EQ(headless::BoxCaretChars(name), caret) << x;
  }
}

}  // namespace

namespace {

// Over a box the pointer is the text pointer, as over a system edit field;
// elsewhere, and while a message box is open, the window's arrow.
TEST_F(TextFieldTest, ThePointerIsAnIBeamOverTheLine) {
  headless::MouseMove(100, 100);
  EXPECT_FALSE(headless::TextPointerShown());
  headless::MouseMove(200, kRow);
  EXPECT_TRUE(headless::TextPointerShown());
  static bool inBox = true;
  headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) {
    inBox = headless::TextPointerShown();
    return plat::kIdOk;
  });
  plat::MessageBox(win, "?", plat::kMbOk);
  EXPECT_FALSE(inBox);
  EXPECT_TRUE(headless::TextPointerShown());
  plat::DestroyInputBox(box);  // the box goes from under a still pointer
  EXPECT_FALSE(headless::TextPointerShown());
  box = AnswerLikeBox();
  EXPECT_TRUE(headless::TextPointerShown());
  headless::MouseMove(200, 300);
  EXPECT_FALSE(headless::TextPointerShown());
}

}  // namespace
