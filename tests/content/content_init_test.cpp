// Building the tables: CP932 conversion into fixed fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "content/content_store.h"

namespace {

TEST(StoreCp932Field, ConvertsWholeTextsOrLeavesTheFieldEmpty) {
  struct Case {
    const char* name;
    std::string_view utf8;
    std::size_t width;
    bool stored;
    std::string bytes;  // the field's bytes before its zero padding
  };
  const Case cases[] = {
      {"kana", "あ", 3, true, "\x82\xA0"},
      {"text and its NUL exactly fill the field", "経文", 5, true, "\x8C\x6F\x95\xB6"},
      {"no room for the NUL", "経文", 4, false, ""},
      {"empty text", "", 4, true, ""},
      {"ASCII passes through", "HITAI", 6, true, "HITAI"},
      {"a line feed stays one byte", "\xE3\x80\x82\n", 4, true, "\x81\x42\n"},
      {"a character outside the code page", "あ\xF0\x9F\x98\x80い", 10, false, ""},
      {"a kanji outside the code page", "\xF0\xA0\xAE\xB7", 10, false, ""},
      {"a character only Unicode has", "\xE2\x88\xB0", 10, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> field(c.width + 2, '#');  // two guard bytes past the field
    EXPECT_EQ(content_store::StoreCp932Field(c.utf8, field.data(), c.width), c.stored) << c.name;
    std::string expected = c.bytes;
    expected.resize(c.width, '\0');
    EXPECT_EQ(std::string(field.data(), c.width), expected) << c.name;
    EXPECT_EQ(field[c.width], '#') << c.name << ": wrote past the field";
  }
}

TEST(ContentTables, EveryTextConverted) { EXPECT_EQ(ContentConversionFailures(), 0); }

}  // namespace
