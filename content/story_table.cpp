// The story texts: introduction, the scenes after a round, the endings and the
// finale, addressed by entry index. Entries 8 and 11 are empty spacers: the
// missing-parts list and the nickname are drawn into the gaps they leave.
#include <string_view>

#include "content/content.h"
#include "content/content_store.h"

namespace {

// An entry written over two lines is in parentheses, so that it reads as one.
constexpr std::string_view kStorySource[kStoryEntries] = {
    "盲目の琵琶法師・ソレンジに平家の怨霊がとりついた。",  // 0
    "ソレンジの五体にお守りのお経を書かねばならない。",    // 1
    "小僧「和尚様、法事に出かける時間です。」",            // 2
    ("和尚「お、そうじゃったな。よし、ソレンジや、どんなことがあっても、返事をしたり、身"
     "体を動かしてはならんぞ。」"),                                    // 3
    "数時間後…",                                                       // 4
    "和尚「ギャー」",                                                  // 5
    "和尚「これはかわいそうに。なんとした。」",                        // 6
    "和尚「おまえの身体じゅう、隈なく経文を書いたつもりでおったが、",  // 7
    "",                                                                // 8
    ("を忘れてしもうた。\nだが、いまさらどうにもなるものではない。さあ、ソレンジや、元気"
     "を出すがいい。平家の怨霊がくることは二度とあるまい。」"),  // 9
    "あの不思議な出来事があってから、ソレンジはもっぱら",        // 10
    "",                                                          // 11
    "という名で世に知られるようになったのであります。",          // 12
    ("あの不思議な出来事があってから、ソレンジは小指をなくしたため、しばしばヤクザと間違"
     "われました。"),  // 13
    ("あの不思議な出来事があってから、ソレンジはチンコをなくしたため、ほとほと困りました"
     "。"),  // 14
    ("あの不思議な出来事があってから、ソレンジは金玉をなくしたため、ミョーに女っぽくなり"
     "ました。"),  // 15
    ("あの不思議な出来事があってから、「チンコソレンジ」という名で世に知られるようになっ"
     "たのであります。"),  // 16
    ("あの不思議な出来事があってから、「耳なしソレンジ」という名で世に知られるようになっ"
     "たのであります。"),                                        // 17
    "小僧「あっ」",                                              // 18
    "和尚「どうした？」",                                        // 19
    "小僧「お寺の様子が変です！」",                              // 20
    "和尚「そんなことはな……ん！？」",                            // 21
    "和尚「あっ、あれは！！」",                                  // 22
    "和尚「ソレンジ！！」",                                      // 23
    "ソレンジ「この寺は乗っ取らせてもらったぜ。」",              // 24
    "和尚「お、おまえ、目が見えなかったのでは…」",               // 25
    "ソレンジ「ひと芝居打ったまでよ。」",                        // 26
    "和尚「まんまと騙された！！」",                              // 27
    "小僧「こうして、寺を乗っ取ったソレンジは」",                // 28
    "小僧「寺の財宝を資金にして」",                              // 29
    "小僧「海を渡っていったのである。」",                        // 30
    "小僧「ちなみにこの後、和尚も私も」",                        // 31
    "小僧「寺に戻ることはなかった。」",                          // 32
    "小僧「和尚は、事件のショックが大きかったのか体調を崩し」",  // 33
    "小僧「あれから二週間後に山中で死んだ。」",                  // 34
    "小僧「そして私はかねてからの夢だった」",                    // 35
    "小僧「小説家になるため、町へと出た。」",                    // 36
    "小僧「ソレンジがチンギス＝ハンを名乗る」",                  // 37
    "小僧「三十年前の出来事である。」",                          // 38
};

struct StoryTexts {
  char entries[kStoryEntries][kStoryEntryBytes];
  int failures;
};

StoryTexts BuildStoryTexts() {
  StoryTexts t{};
  for (int e = 0; e < kStoryEntries; ++e) {
    content_store::Store(kStorySource[e], t.entries[e], kStoryEntryBytes, t.failures);
  }
  return t;
}

const StoryTexts kStoryTexts = BuildStoryTexts();

}  // namespace

const char (&StoryTable)[kStoryEntries][kStoryEntryBytes] = kStoryTexts.entries;

int content_store::StoryFailures() { return kStoryTexts.failures; }
