// The CP932 codec against the code page as Windows defines it.
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

// Codes that decode to a character Windows writes with another code: the NEC
// selected IBM rows 89-92 (all of them), the IBM non-kanji that repeat NEC
// row 13 or JIS X 0208 (Roman numerals, ¬, ㈱, №, ℡, ∵), and the NEC row 13
// signs that repeat JIS X 0208.
bool IsNonCanonical(unsigned code) {
  if (code >= 0xED40 && code <= 0xEEFC) return true;
  if (code >= 0xFA4A && code <= 0xFA54) return true;
  if (code >= 0xFA58 && code <= 0xFA5B) return true;
  for (unsigned c :
       {0x8790u, 0x8791u, 0x8792u, 0x8795u, 0x8796u, 0x8797u, 0x879Au, 0x879Bu, 0x879Cu}) {
    if (code == c) return true;
  }
  return false;
}

TEST(Cp932RoundTrip, EveryDefinedCodeEncodesBackToItsCanonicalCode) {
  int defined = 0, duplicates = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const char32_t cp = Cp932ToUnicode(code);
    if (cp == kNoCodePoint) continue;
    ++defined;
    const int back = UnicodeToCp932(cp);
    ASSERT_GE(back, 0) << std::hex << code;
    // Whatever code is chosen must decode to the same character...
    ASSERT_EQ(static_cast<unsigned>(Cp932ToUnicode(static_cast<unsigned>(back))),
              static_cast<unsigned>(cp))
        << std::hex << code;
    if (IsNonCanonical(code)) {
      // ...and a duplicate must not win over the code Windows writes.
      ++duplicates;
      EXPECT_NE(back, static_cast<int>(code)) << std::hex << code;
      EXPECT_FALSE(IsNonCanonical(static_cast<unsigned>(back))) << std::hex << code;
    } else {
      EXPECT_EQ(back, static_cast<int>(code)) << std::hex << code;
    }
  }
  // 256 single bytes less 60 lead bytes; 7,724 double-byte characters
  // (JIS X 0208, NEC row 13, NEC selected IBM, IBM); 1,880 user-defined codes.
  EXPECT_EQ(defined, 196 + 7724 + 1880);
  EXPECT_EQ(duplicates, 374 + 15 + 9);
}

struct Mapping {
  unsigned code;
  char32_t cp;
};

TEST(Cp932RoundTrip, AreasOfTheCodePageDecodeAsWindowsDoes) {
  const std::vector<Mapping> cases = {
      {0x00, 0x0000},   {0x41, U'A'},     {0x5C, 0x005C},   {0x7E, 0x007E},   {0x7F, 0x007F},
      {0x80, 0x0080},   {0xA0, 0xF8F0},   {0xA1, 0xFF61},   {0xB1, U'ｱ'},     {0xDF, 0xFF9F},
      {0xFD, 0xF8F1},   {0xFF, 0xF8F3},   {0x8140, 0x3000}, {0x8160, 0xFF5E}, {0x8161, 0x2225},
      {0x817C, 0xFF0D}, {0x81CA, 0xFFE2}, {0x82A0, U'あ'},  {0x8340, U'ァ'},  {0x84BE, 0x2542},
      {0x8740, U'①'},   {0x8754, U'Ⅰ'},   {0x879C, U'∪'},   {0x889F, U'亜'},  {0x9872, U'腕'},
      {0x989F, U'弌'},  {0xEAA4, U'熙'},  {0xED40, U'纊'},  {0xEEEC, U'黑'},  {0xEEEF, U'ⅰ'},
      {0xEEF9, 0xFFE2}, {0xF040, 0xE000}, {0xF9FC, 0xE757}, {0xFA40, U'ⅰ'},   {0xFA54, 0xFFE2},
      {0xFA5C, U'纊'},  {0xFC4B, U'黑'},  {0x94CA, U'般'},  {0x8EE1, U'若'},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(static_cast<unsigned>(Cp932ToUnicode(m.code)), static_cast<unsigned>(m.cp))
        << std::hex << m.code;
  }
}

TEST(Cp932RoundTrip, DuplicatesEncodeToTheCodeWindowsWrites) {
  const std::vector<Mapping> cases = {
      {0x81E0, U'≒'},   {0x81DF, U'≡'},  {0x81E6, U'∵'},  {0x81CA, 0xFFE2}, {0x8754, U'Ⅰ'},
      {0x875D, U'Ⅹ'},   {0x878A, U'㈱'}, {0x8782, U'№'},  {0x8784, U'℡'},   {0xFA40, U'ⅰ'},
      {0xFA55, 0xFFE4}, {0xFA5C, U'纊'}, {0xFC4B, U'黑'},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(UnicodeToCp932(m.cp), static_cast<int>(m.code))
        << std::hex << static_cast<unsigned>(m.cp);
  }
}

TEST(Cp932RoundTrip, JisCompatibilityFormsEncodeToTheirCp932Spelling) {
  // What a JIS-minded input method may send for the same signs.
  const std::vector<Mapping> cases = {
      {0x8160, 0x301C}, {0x817C, 0x2212}, {0x8161, 0x2016},
      {0x8191, 0x00A2}, {0x8192, 0x00A3}, {0x81CA, 0x00AC},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(UnicodeToCp932(m.cp), static_cast<int>(m.code))
        << std::hex << static_cast<unsigned>(m.cp);
  }
}

TEST(Cp932Undefined, GapsOfTheCodePageDecodeToNothing) {
  for (unsigned code :
       {0x81u,   0x9Fu,   0xE0u,   0xFCu,   0x8100u, 0x813Fu, 0x817Fu, 0x81FDu, 0x81ADu,
        0x84BFu, 0x8540u, 0x86FCu, 0x875Eu, 0x879Du, 0x889Eu, 0x9873u, 0x989Eu, 0xEAA5u,
        0xEEEDu, 0xEF40u, 0xFC4Cu, 0xFCFCu, 0xFD40u, 0x4141u, 0x10000u}) {
    EXPECT_EQ(static_cast<unsigned>(Cp932ToUnicode(code)), static_cast<unsigned>(kNoCodePoint))
        << std::hex << code;
  }
}

TEST(Cp932Undefined, CharactersWithoutACp932FormAreRefused) {
  for (char32_t cp : {char32_t{0x00A5}, char32_t{0x0100}, char32_t{0x20AC}, char32_t{0xFFFD},
                      char32_t{0xD800}, char32_t{0x1F600}, char32_t{0x20B9F}, char32_t{0x110000}}) {
    EXPECT_EQ(UnicodeToCp932(cp), -1) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Cp932LeadBytes, ExactlyTheTwoLeadRanges) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(b)), lead) << b;
  }
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  bool ok;
  std::string cp932;
};

TEST(Utf8ToCp932, RefusesWhatHasNoFormAndKeepsTheRest) {
  const std::vector<Utf8Case> cases = {
      {"sutra", "摩訶般若", true, "\x96\x80\xE6\x64\x94\xCA\x8E\xE1"},
      {"ascii and half-width kana", "A\\~ｱ", true, "A\\~\xB1"},
      {"empty", "", true, ""},
      {"emoji",
       "a\xF0\x9F\x98\x80"
       "b",
       false, "ab"},
      {"outside the code page",
       "\xF0\xA0\xAE\x9F"
       "る",
       false, "\x82\xE9"},
      {"yen sign", "\xC2\xA5", false, ""},
      {"lone continuation",
       "\x80"
       "a",
       false, "a"},
      {"truncated sequence",
       "\xE3\x81"
       "a",
       false, "a"},
      {"truncated at the end", "a\xE3", false, "a"},
      {"overlong slash", "\xC0\xAF", false, ""},
      {"overlong three bytes", "\xE0\x80\xAF", false, ""},
      {"surrogate", "\xED\xA0\x80", false, ""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, ""},
      {"invalid lead F8", "\xF8\x88\x80\x80\x80", false, ""},
  };
  for (const Utf8Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(Utf8ToCp932(c.utf8, out), c.ok) << c.name;
    EXPECT_EQ(out, c.cp932) << c.name;
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.name;
  }
}

TEST(Cp932ToUtf8, DecodesTextAndMarksWhatIsUndefined) {
  struct Case {
    const char* name;
    std::string cp932;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"sutra", "\x96\x80\xE6\x64\x94\xCA\x8E\xE1", "摩訶般若"},
      {"half-width kana", "\xB1\xDF", "ｱﾟ"},
      {"undefined double byte",
       "\x85\x40"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"lead byte at the end", "a\x82", "a\xEF\xBF\xBD"},
      {"lead byte without a trail byte", "\x82 a", "\xEF\xBF\xBD a"},
      {"lead byte before DEL", "\x82\x7F", "\xEF\xBF\xBD\x7F"},
      {"user-defined area", "\xF0\x40", "\xEE\x80\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.name;
}

TEST(Cp932ToUtf8, EveryDefinedCodeSurvivesUtf8AndBack) {
  for (unsigned code = 0x20; code <= 0xFFFF; ++code) {
    if (code == 0x7F || Cp932ToUnicode(code) == kNoCodePoint) continue;
    std::string bytes;
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    std::string back;
    ASSERT_TRUE(Utf8ToCp932(Cp932ToUtf8(bytes), back)) << std::hex << code;
    const int canonical = UnicodeToCp932(Cp932ToUnicode(code));
    std::string expected;
    if (canonical > 0xFF) expected += static_cast<char>(canonical >> 8);
    expected += static_cast<char>(canonical & 0xFF);
    ASSERT_EQ(back, expected) << std::hex << code;
  }
}

TEST(NextChar, AdvancesOverOneCharacter) {
  struct Case {
    std::string text;
    bool cp932;
    char32_t cp;
    std::size_t next;
  };
  const std::vector<Case> cases = {
      {"\xE3\x81\x82x", false, U'あ', 3}, {"\xF0\x9F\x98\x80", false, 0x1F600, 4},
      {"\xC3\xA9", false, 0xE9, 2},       {"\xE3\x81x", false, 0xFFFD, 2},
      {"\xFFx", false, 0xFFFD, 1},        {"\x82\xA0x", true, U'あ', 2},
      {"\x82", true, 0xFFFD, 1},          {"\x82\x0A", true, 0xFFFD, 1},
      {"\xB1\x82\xA0", true, U'ｱ', 1},    {"\x85\x40", true, 0xFFFD, 2},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    const char32_t cp = c.cp932 ? NextCp932(c.text, i) : NextUtf8(c.text, i);
    EXPECT_EQ(static_cast<unsigned>(cp), static_cast<unsigned>(c.cp)) << c.text;
    EXPECT_EQ(i, c.next) << c.text;
  }
}

}  // namespace
}  // namespace plat
