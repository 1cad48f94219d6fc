// CP932 (Windows Shift-JIS) codec: the game's text is CP932 bytes; the input
// method and the font renderer speak Unicode.
#pragma once

#include <string>
#include <string_view>

namespace plat {

constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// CP932 code of a code point: 0x00-0xFF for a single byte (ASCII, half-width
// katakana), 0x8140-0xFCFC for a double byte; -1 when the code page has none.
int UnicodeToCp932(char32_t cp);
// Code point of a CP932 code (as above); kNoCodePoint when undefined.
char32_t Cp932ToUnicode(unsigned code);
// True when the byte starts a double-byte character.
bool IsCp932LeadByte(unsigned char b);

// Whole strings. Utf8ToCp932 returns false (and leaves out) a character that
// has no CP932 form; Cp932ToUtf8 turns an undefined code into U+FFFD.
bool Utf8ToCp932(std::string_view utf8, std::string& out);
std::string Utf8ToCp932(std::string_view utf8);  // unmappable characters dropped
std::string Cp932ToUtf8(std::string_view cp932);

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid bytes give U+FFFD.
char32_t NextUtf8(std::string_view s, std::size_t& i);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one CP932 character at s[i]; advances i.
char32_t NextCp932(std::string_view s, std::size_t& i);

}  // namespace plat
