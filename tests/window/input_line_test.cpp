// The input line: composition, Enter and the key filter, the byte and width
// limits, refused characters, caret editing and paste.
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using headless::kKeyBackspace;
using headless::kKeyDelete;
using headless::kKeyEnd;
using headless::kKeyHome;
using headless::kKeyLeft;
using headless::kKeyRight;

class InputLineTest : public WindowTest {
 protected:
  static inline std::vector<unsigned> filtered;

  void SetUp() override {
    WindowTest::SetUp();
    filtered.clear();
    OpenWindow();
    box = AnswerLikeBox();
    plat::SetInputBoxFilter(box, [](plat::InputBox*, unsigned vk) { filtered.push_back(vk); });
    plat::SetFocusBox(box);
  }

  std::string Text() const { return headless::BoxTextUtf8(box); }

  plat::InputBox* box = nullptr;
};

TEST_F(InputLineTest, CompositionIsShownUnderlinedAndEnterDoesNotSubmit) {
  headless::SetComposition("まか");
  headless::PressKey(plat::kVkReturn);
  headless::PressKey(plat::kVkReturn, 3);
  EXPECT_TRUE(filtered.empty()) << "Enter while composing reached the filter";
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(headless::BoxCompositionUtf8(box), "まか");

  // Inside of the box: x 2.., y 347..; text at inner x 1, 18-px cells centred
  // in 26 rows (top 4), underline on the row below the cells, a pixel short
  // of the composition's end.
  const std::string comp = Cp932Of("まか");
  const int width = plat::TextWidth(fonts.back(), comp.c_str());
  ASSERT_GT(width, 0);
  const plat::Rect underline{3, 347 + 22, 3 + width, 347 + 23};
  EXPECT_EQ(CountColor(headless::Screen(), underline, plat::Rgb(0, 0, 0)), width - 1);

  headless::CommitText("摩訶");
  EXPECT_EQ(Text(), "摩訶");
  EXPECT_EQ(headless::BoxCompositionUtf8(box), "");
  EXPECT_LT(CountColor(headless::Screen(), underline, plat::Rgb(0, 0, 0)), width - 1)
      << "committed text still underlined";
  headless::PressKey(plat::kVkReturn);
  EXPECT_EQ(filtered, std::vector<unsigned>{plat::kVkReturn});
}

// Keys that would edit the text belong to the input method while a
// composition is pending: with "ab" and the caret between a and b, pressing
// the key and then committing X must give aXb whatever the key is.
TEST_F(InputLineTest, EditingKeysDuringCompositionAreIgnored) {
  const unsigned keys[] = {plat::kVkReturn, kKeyBackspace, kKeyDelete, kKeyLeft,
                           kKeyRight,       kKeyHome,      kKeyEnd,    plat::kVkUp};
  for (unsigned key : keys) {
    SCOPED_TRACE(key);
    plat::DestroyInputBox(box);
    box = AnswerLikeBox();
    plat::SetInputBoxFilter(box, [](plat::InputBox*, unsigned vk) { filtered.push_back(vk); });
    plat::SetFocusBox(box);
    headless::CommitText("ab");
    headless::PressKey(kKeyLeft);
    filtered.clear();
    headless::SetComposition("か");
    headless::PressKey(key);
    EXPECT_TRUE(filtered.empty());
    headless::CommitText("X");
    EXPECT_EQ(Text(), "aXb");
  }
}

TEST_F(InputLineTest, EveryKeyDownReachesTheFilterBeforeEditing) {
  static std::string seen;
  seen.clear();
  plat::SetInputBoxFilter(box, [](plat::InputBox* b, unsigned) {
    char buf[256];
    plat::GetInputBoxText(b, buf, sizeof buf);
    seen += buf;
    seen += '|';
  });
  headless::CommitText("abc");
  headless::PressKey(kKeyBackspace, 2);
  // Each Backspace is seen by the filter before it deletes.
  EXPECT_EQ(seen, "abc|ab|");
  EXPECT_EQ(Text(), "a");
}

struct WidthCase {
  const char* typed;
  const char* kept;
};

// A 119-pixel box without border in a 16-pixel font: 117 pixels for text,
// full-width characters advance 16, half-width 8.
TEST_F(InputLineTest, RefusesEachCharacterThatWouldNotFitTheWidth) {
  const WidthCase cases[] = {
      {"あいうえおかきく", "あいうえおかき"},  // 112 fits, 128 not
      {"あいうえおかきab", "あいうえおかき"},  // 120 not
      {"あいうえおかaきb", "あいうえおかab"},  // き refused, the narrower b still fits
      {"abcdefghijklmnopq", "abcdefghijklmn"},
  };
  plat::Font* font = MakeFont(16);
  ASSERT_EQ(plat::TextWidth(font, Cp932Of("あ").c_str()), 16);
  ASSERT_EQ(plat::TextWidth(font, "a"), 8);
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::InputBox* name =
        plat::CreateInputBox(win, 121, 56, 119, 24, 1030, font, plat::kBoxCenter);
    plat::SetFocusBox(name);
    headless::CommitText(c.typed);
    EXPECT_EQ(headless::BoxTextUtf8(name), c.kept);
    plat::DestroyInputBox(name);
  }
}

TEST_F(InputLineTest, TextIsCappedAt255Bytes) {
  struct Case {
    std::string typed;
    std::size_t bytes;
    char last;
  };
  std::string fullWidth;
  for (int i = 0; i < 130; ++i) fullWidth += "あ";
  std::string almost;
  for (int i = 0; i < 127; ++i) almost += "あ";
  const Case cases[] = {
      {std::string(300, 'a'), 255, 'a'},
      {fullWidth, 254, '\xa0'},    // a 128th would make 256
      {almost + "あb", 255, 'b'},  // the last byte still takes a half-width one
  };
  plat::Font* small = MakeFont(11);
  for (const Case& c : cases) {
    plat::InputBox* wide = plat::CreateInputBox(win, 0, 0, 4000, 20, 1, small, 0);
    plat::SetFocusBox(wide);
    headless::CommitText(c.typed);
    char buf[300];
    EXPECT_EQ(plat::GetInputBoxText(wide, buf, sizeof buf), static_cast<int>(c.bytes));
    EXPECT_EQ(buf[c.bytes - 1], c.last);
    EXPECT_EQ(buf[c.bytes], '\0');
    plat::DestroyInputBox(wide);
  }
}

TEST_F(InputLineTest, GetTextNeverSplitsADoubleByteCharacter) {
  headless::CommitText("あい");
  char buf[8];
  EXPECT_EQ(plat::GetInputBoxText(box, buf, 4), 2);  // room for 3 bytes: only あ
  EXPECT_EQ(std::string(buf), Cp932Of("あ"));
  EXPECT_EQ(plat::GetInputBoxText(box, buf, 5), 4);
  EXPECT_EQ(std::string(buf), Cp932Of("あい"));
}

TEST_F(InputLineTest, CharactersWithoutCp932FormAreRefused) {
  const WidthCase cases[] = {
      {"a😀b", "ab"},          {"한글", ""},
      {"摩\u0301訶", "摩訶"},  // a combining accent has no CP932 form either
      {"～①", "～①"},          // CP932's own characters are kept
      {"a\tb", "ab"},          // control characters are not text
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::DestroyInputBox(box);
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
    headless::CommitText(c.typed);
    EXPECT_EQ(Text(), c.kept);
  }
}

// The game's pattern: the filter sends the notification; its handler
// destroys the box and puts a fresh one in its place.
class ReplacingBoxTest : public WindowTest {
 protected:
  static inline int nextId = 1;
  static inline std::vector<int> notified;
  static inline bool aliveAfterNotify = true;

  static void Filter(plat::InputBox* b, unsigned vk) {
    if (vk != plat::kVkReturn) return;
    plat::SendMessage(plat::GetInputBoxParent(b), plat::kWmUser,
                      static_cast<std::uintptr_t>(plat::GetInputBoxId(b)), 0);
    aliveAfterNotify = plat::IsInputBox(b);
  }

  void SetUp() override {
    WindowTest::SetUp();
    nextId = 1;
    notified.clear();
    aliveAfterNotify = true;
    onMessage = [this](plat::Window*, unsigned msg, std::uintptr_t wParam) {
      if (msg != plat::kWmUser) return;
      notified.push_back(static_cast<int>(wParam));
      plat::DestroyInputBox(current_);
      NewBox();
    };
    OpenWindow();
    NewBox();
  }

  void NewBox() {
    current_ = AnswerLikeBox(nextId++);
    plat::SetInputBoxFilter(current_, &Filter);
    plat::SetFocusBox(current_);
  }

  plat::InputBox* current_ = nullptr;
};

TEST_F(ReplacingBoxTest, AutoRepeatedEnterNotifiesOncePerKeyDownFromEachFreshBox) {
  headless::CommitText("line");
  headless::PressKey(plat::kVkReturn, 5);
  EXPECT_EQ(notified, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(aliveAfterNotify);
  EXPECT_EQ(headless::LiveBoxCount(), 1);
  EXPECT_EQ(headless::FocusedBox(), current_);
  EXPECT_EQ(headless::BoxTextUtf8(current_), "");
}

TEST_F(ReplacingBoxTest, ABoxDestroyedByItsFilterGetsNoFurtherHandling) {
  // Destroy on every key: editing keys must not touch the freed box.
  plat::SetInputBoxFilter(current_, [](plat::InputBox* b, unsigned) { plat::DestroyInputBox(b); });
  plat::InputBox* old = current_;
  headless::CommitText("abc");
  headless::PressKey(kKeyBackspace);
  EXPECT_FALSE(plat::IsInputBox(old));
  EXPECT_EQ(headless::LiveBoxCount(), 0);
  EXPECT_EQ(plat::GetInputBoxId(old), 0);
  EXPECT_EQ(headless::BoxTextUtf8(old), "");
}

struct CaretCase {
  const char* start;
  std::vector<unsigned> keys;
  const char* result;  // after typing X
};

TEST_F(InputLineTest, CaretEditingKeys) {
  const CaretCase cases[] = {
      {"abc", {}, "abcX"},
      {"abc", {kKeyLeft}, "abXc"},
      {"abc", {kKeyHome}, "Xabc"},
      {"abc", {kKeyHome, kKeyRight}, "aXbc"},
      {"abc", {kKeyHome, kKeyEnd}, "abcX"},
      {"abc", {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft}, "Xabc"},
      {"abc", {kKeyRight}, "abcX"},
      {"abc", {kKeyBackspace}, "abX"},
      {"abc", {kKeyHome, kKeyBackspace}, "Xabc"},
      {"abc", {kKeyHome, kKeyDelete}, "Xbc"},
      {"abc", {kKeyDelete}, "abcX"},
      {"あいう", {kKeyLeft}, "あいXう"},
      {"あいう", {kKeyBackspace}, "あいX"},
      {"あいう", {kKeyHome, kKeyDelete}, "Xいう"},
      {"aあb", {kKeyLeft, kKeyLeft, kKeyBackspace}, "Xあb"},
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.start);
    plat::DestroyInputBox(box);
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
    headless::CommitText(c.start);
    for (unsigned k : c.keys) headless::PressKey(k);
    headless::CommitText("X");
    EXPECT_EQ(Text(), c.result);
  }
}

TEST_F(InputLineTest, PasteInsertsAtTheCaretUpToTheFirstLineBreak) {
  const WidthCase cases[] = {
      {"abc\ndef", "abc"},
      {"\r\nabc", ""},
      {"般若😀波羅", "般若波羅"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::DestroyInputBox(box);
    box = AnswerLikeBox();
    plat::SetFocusBox(box);
    headless::Paste(c.typed);
    EXPECT_EQ(Text(), c.kept);
  }
  plat::DestroyInputBox(box);
  box = AnswerLikeBox();
  plat::SetFocusBox(box);
  headless::CommitText("摩羅");
  headless::PressKey(kKeyLeft);
  headless::Paste("訶般若波");
  EXPECT_EQ(Text(), "摩訶般若波羅");
}

TEST_F(InputLineTest, TextGoesOnlyToTheFocusedBox) {
  plat::InputBox* other = AnswerLikeBox(2);
  headless::CommitText("a");
  plat::SetFocusBox(other);
  headless::CommitText("b");
  headless::PressKey(kKeyBackspace);
  headless::CommitText("c");
  EXPECT_EQ(Text(), "a");
  EXPECT_EQ(headless::BoxTextUtf8(other), "c");
  // Leaving a box drops its pending composition.
  headless::SetComposition("は");
  plat::SetFocusBox(box);
  EXPECT_EQ(headless::BoxCompositionUtf8(other), "");
}

}  // namespace
