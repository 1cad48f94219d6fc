// CP932 codec over the generated tables: a two-level table for decoding
// (lead byte -> row, trail byte -> code point) and a sorted array searched
// by code point for encoding, so that duplicates encode to the code Windows
// writes.
#include "platform/cp932.h"

#include <algorithm>
#include <cstdint>

namespace plat {
namespace {

#include "platform/cp932_table.inc"

constexpr char32_t kReplacement = 0xFFFD;

bool IsTrailByte(unsigned b) { return b >= kTrailFirst && b <= kTrailLast && b != 0x7F; }

void AppendCp932(std::string& out, int code) {
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int UnicodeToCp932(char32_t cp) {
  if (cp > 0xFFFF) return -1;
  const auto* end = kEncode + std::size(kEncode);
  const auto* it = std::lower_bound(
      kEncode, end, cp, [](const EncodeEntry& e, char32_t v) { return e.codePoint < v; });
  if (it == end || it->codePoint != cp) return -1;
  return it->code;
}

char32_t Cp932ToUnicode(unsigned code) {
  std::uint16_t cp = kUndefined;
  if (code <= 0xFF) {
    cp = kSingleByte[code];
  } else if (code <= 0xFFFF) {
    const unsigned lead = code >> 8, trail = code & 0xFF;
    const int row = kLeadRow[lead];
    if (row != 0 && IsTrailByte(trail)) cp = kDoubleByteRows[row - 1][trail - kTrailFirst];
  }
  return cp == kUndefined ? kNoCodePoint : cp;
}

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

char32_t NextUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0, min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;  // stray continuation byte or a lead that is never valid
    return kReplacement;
  }
  std::size_t k = i + 1;
  for (int n = 0; n < extra; ++n, ++k) {
    if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
      i = k;  // skip the truncated sequence, keep the byte that broke it
      return kReplacement;
    }
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  i = k;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

char32_t NextCp932(std::string_view s, std::size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (IsCp932LeadByte(b0)) {
    // A lead byte without a valid trail byte stands alone, as Windows decodes.
    if (i + 1 >= s.size() || !IsTrailByte(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      return kReplacement;
    }
    const unsigned code = (b0 << 8) | static_cast<unsigned char>(s[i + 1]);
    i += 2;
    const char32_t cp = Cp932ToUnicode(code);
    return cp == kNoCodePoint ? kReplacement : cp;
  }
  ++i;
  const char32_t cp = Cp932ToUnicode(b0);
  return cp == kNoCodePoint ? kReplacement : cp;
}

bool Utf8ToCp932(std::string_view utf8, std::string& out) {
  out.clear();
  bool all = true;
  for (std::size_t i = 0; i < utf8.size();) {
    // An invalid sequence decodes to U+FFFD, which has no CP932 form.
    const int code = UnicodeToCp932(NextUtf8(utf8, i));
    if (code < 0) {
      all = false;
      continue;
    }
    AppendCp932(out, code);
  }
  return all;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  Utf8ToCp932(utf8, out);
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  for (std::size_t i = 0; i < cp932.size();) AppendUtf8(out, NextCp932(cp932, i));
  return out;
}

}  // namespace plat
