// The face that stands for the game's "ＭＳ 明朝" on machines that lack it.
#include "platform/win32/font_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* what;
  const char* wanted;
  std::vector<std::string> installed;
  const char* chosen;
};

TEST(FontChoice, TheFirstMinchoPresentElseAGothic) {
  const std::vector<Case> cases = {
      {"MS Mincho itself", "ＭＳ 明朝", {"IPAMincho", "ＭＳ 明朝", "ＭＳ ゴシック"}, "ＭＳ 明朝"},
      {"Yu Mincho before IPA", "ＭＳ 明朝", {"IPAMincho", "ＭＳ ゴシック", "游明朝"}, "游明朝"},
      {"Yu Mincho by its English name", "ＭＳ 明朝", {"Yu Gothic", "Yu Mincho"}, "Yu Mincho"},
      {"IPAMincho under its Japanese name", "ＭＳ 明朝", {"IPAゴシック", "IPA明朝"}, "IPA明朝"},
      {"names ignore the case of Latin letters", "ＭＳ 明朝", {"ipamincho"}, "IPAMincho"},
      {"Noto's Mincho before any Gothic",
       "ＭＳ 明朝",
       {"IPAGothic", "Noto Serif CJK JP"},
       "Noto Serif CJK JP"},
      {"a Gothic only without a Mincho", "ＭＳ 明朝", {"Tahoma", "IPAGothic"}, "IPAGothic"},
      {"nothing known: GDI chooses", "ＭＳ 明朝", {"Tahoma"}, "ＭＳ 明朝"},
      {"a Gothic asked for gets a Gothic first",
       "ＭＳ ゴシック",
       {"IPA明朝", "IPAGothic"},
       "IPAGothic"},
      {"a face of no family kept as asked", "Tahoma", {"IPA明朝"}, "Tahoma"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w32::ChooseFace(c.wanted, c.installed), c.chosen) << c.what;
  }
}

}  // namespace
