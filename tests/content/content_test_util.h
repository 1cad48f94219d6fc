// Helpers for the content table tests: CP932 of expected UTF-8, fields,
// characters and reading entries.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"

namespace content_test {

// Expected texts are written in UTF-8 and compared as CP932 bytes.
inline std::string Cp(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, out)) << "no CP932 form: " << utf8;
  return out;
}

inline std::string Utf8(std::string_view cp932) { return plat::Cp932ToUtf8(cp932); }

// The text of a fixed field, up to its NUL (the whole field when it has none).
inline std::string_view FieldText(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return {field, n};
}

// True when the field holds a NUL and only zeros after it.
inline bool ZeroPadded(const char* field, std::size_t width) {
  std::size_t n = FieldText(field, width).size();
  if (n == width) return false;
  for (std::size_t i = n; i < width; ++i) {
    if (field[i] != '\0') return false;
  }
  return true;
}

inline unsigned Byte(char c) { return static_cast<unsigned char>(c); }

// The characters of a CP932 string, one string each (a lone lead byte at the
// end stays a one-byte character, which every double-byte check rejects).
inline std::vector<std::string> Chars(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len =
        (plat::IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    out.emplace_back(s.substr(i, len));
    i += len;
  }
  return out;
}

inline unsigned Code(std::string_view ch) {
  return ch.size() == 2 ? (Byte(ch[0]) << 8) | Byte(ch[1]) : Byte(ch[0]);
}

// A double-byte character of JIS X 0208 as CP932 encodes it: the NEC row 13
// (lead 0x87) and the IBM extensions (lead 0xED and up) are outside it.
inline bool IsJis0208(std::string_view ch) {
  if (ch.size() != 2) return false;
  const unsigned lead = Byte(ch[0]), trail = Byte(ch[1]);
  const bool leadOk = (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
                      (lead >= 0xE0 && lead <= 0xEA);
  const bool trailOk = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
  return leadOk && trailOk && plat::Cp932ToUnicode(Code(ch)) != plat::kNoCodePoint;
}

inline bool IsHiragana(std::string_view ch) { return Code(ch) >= 0x829F && Code(ch) <= 0x82F1; }
inline bool IsSmallYaYuYo(std::string_view ch) {
  const unsigned c = Code(ch);
  return c == 0x82E1 || c == 0x82E3 || c == 0x82E5;
}
inline bool IsLongMark(std::string_view ch) { return Code(ch) == 0x815B; }  // ー
// Kanji (and 々) sit from row 16 on; kana and punctuation below it.
inline bool IsKanji(std::string_view ch) { return ch.size() == 2 && Byte(ch[0]) >= 0x88; }

// Reading entries as a reader sees them: cut at ",", empty pieces dropped.
inline std::vector<std::string> Entries(std::string_view readings) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= readings.size()) {
    std::size_t end = readings.find(',', start);
    if (end == std::string_view::npos) end = readings.size();
    if (end > start) out.emplace_back(readings.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace content_test
