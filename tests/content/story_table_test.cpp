// The story table, entry by entry, and how its entries join on screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "content/content.h"
#include "content_test_util.h"

namespace {

using content_test::Cp;
using content_test::FieldText;

std::string_view Entry(int e) { return FieldText(StoryTable[e], kStoryEntryBytes); }

// Every entry as written ("\n" is the one line feed of the table); an entry
// over two lines is in parentheses.
const std::string_view kEntries[kStoryEntries] = {
    "盲目の琵琶法師・ソレンジに平家の怨霊がとりついた。",
    "ソレンジの五体にお守りのお経を書かねばならない。",
    "小僧「和尚様、法事に出かける時間です。」",
    ("和尚「お、そうじゃったな。よし、ソレンジや、どんなことがあっても、返事をしたり、身体を動かし"
     "て"
     "はならんぞ。」"),
    "数時間後…",
    "和尚「ギャー」",
    "和尚「これはかわいそうに。なんとした。」",
    "和尚「おまえの身体じゅう、隈なく経文を書いたつもりでおったが、",
    "",
    ("を忘れてしもうた。\nだが、いまさらどうにもなるものではない。さあ、ソレンジや、元気を出すがい"
     "い"
     "。平家の怨霊がくることは二度とあるまい。」"),
    "あの不思議な出来事があってから、ソレンジはもっぱら",
    "",
    "という名で世に知られるようになったのであります。",
    ("あの不思議な出来事があってから、ソレンジは小指をなくしたため、しばしばヤクザと間違われました"
     "。"),
    "あの不思議な出来事があってから、ソレンジはチンコをなくしたため、ほとほと困りました。",
    "あの不思議な出来事があってから、ソレンジは金玉をなくしたため、ミョーに女っぽくなりました。",
    ("あの不思議な出来事があってから、「チンコソレンジ」という名で世に知られるようになったのであり"
     "ま"
     "す。"),
    ("あの不思議な出来事があってから、「耳なしソレンジ」という名で世に知られるようになったのであり"
     "ま"
     "す。"),
    "小僧「あっ」",
    "和尚「どうした？」",
    "小僧「お寺の様子が変です！」",
    "和尚「そんなことはな……ん！？」",
    "和尚「あっ、あれは！！」",
    "和尚「ソレンジ！！」",
    "ソレンジ「この寺は乗っ取らせてもらったぜ。」",
    "和尚「お、おまえ、目が見えなかったのでは…」",
    "ソレンジ「ひと芝居打ったまでよ。」",
    "和尚「まんまと騙された！！」",
    "小僧「こうして、寺を乗っ取ったソレンジは」",
    "小僧「寺の財宝を資金にして」",
    "小僧「海を渡っていったのである。」",
    "小僧「ちなみにこの後、和尚も私も」",
    "小僧「寺に戻ることはなかった。」",
    "小僧「和尚は、事件のショックが大きかったのか体調を崩し」",
    "小僧「あれから二週間後に山中で死んだ。」",
    "小僧「そして私はかねてからの夢だった」",
    "小僧「小説家になるため、町へと出た。」",
    "小僧「ソレンジがチンギス＝ハンを名乗る」",
    "小僧「三十年前の出来事である。」",
};

TEST(StoryTable, EveryEntryVerbatimInAZeroPaddedField) {
  EXPECT_EQ(sizeof StoryTable, 39u * 300u);
  for (int e = 0; e < kStoryEntries; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(Entry(e), Cp(kEntries[e]));
    EXPECT_TRUE(content_test::ZeroPadded(StoryTable[e], kStoryEntryBytes));
    EXPECT_LT(Entry(e).size(), kStoryEntryBytes / 2u);
  }
}

TEST(StoryTable, SpacersAreEmptyAndEveryOtherEntryIsNot) {
  for (int e = 0; e < kStoryEntries; ++e) {
    EXPECT_EQ(Entry(e).empty(), e == kStoryListGap || e == kStoryNicknameGap) << e;
  }
}

TEST(StoryTable, AllDoubleByteSaveOneLineFeedInEntryNine) {
  int lineFeeds = 0;
  for (int e = 0; e < kStoryEntries; ++e) {
    for (const auto& ch : content_test::Chars(Entry(e))) {
      if (ch == "\n") {
        ++lineFeeds;
        EXPECT_EQ(e, kStoryLamentClosing);
      } else {
        EXPECT_TRUE(content_test::IsJis0208(ch)) << e << ": " << content_test::Utf8(ch);
      }
    }
  }
  EXPECT_EQ(lineFeeds, 1);
  const std::string head = Cp("を忘れてしもうた。");
  EXPECT_EQ(Entry(kStoryLamentClosing).substr(0, head.size() + 1), head + "\n");
}

// Scenes join several entries with a blank line between them.
std::string Join(std::initializer_list<int> entries) {
  std::string out;
  for (int e : entries) {
    if (!out.empty() || e != *entries.begin()) out += "\n\n";
    out += Entry(e);
  }
  return out;
}

TEST(StoryTable, SpacersLeaveOnlyTheirBlankLines) {
  EXPECT_EQ(Join({kStoryLament, kStoryListGap, kStoryListGap, kStoryListGap, kStoryLamentClosing}),
            std::string(Entry(kStoryLament)) + std::string(8, '\n') +
                std::string(Entry(kStoryLamentClosing)));
  EXPECT_EQ(Join({kStoryNickname, kStoryNicknameGap, kStoryNicknameGap, kStoryNicknameGap,
                  kStoryNicknameGap, kStoryNicknameClosing}),
            std::string(Entry(kStoryNickname)) + std::string(10, '\n') +
                std::string(Entry(kStoryNicknameClosing)));
}

TEST(StoryTable, TheFiveEndingsOpenAsEntryTenDoes) {
  const std::string opening = Cp("あの不思議な出来事があってから、");
  ASSERT_EQ(Entry(kStoryNickname).substr(0, opening.size()), opening);
  for (int e = kStoryEndingLittleFingers; e <= kStoryEndingEars; ++e)
    EXPECT_EQ(Entry(e).substr(0, opening.size()), opening) << e;
}

}  // namespace
