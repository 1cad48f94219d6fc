// Line layout of DrawText, shared with its tests. Not for the game.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace plat {

struct TextLine {
  int begin = 0;  // byte offsets into the text, end exclusive
  int end = 0;
  int width = 0;  // advance sum of the bytes drawn (a wrap drops its spaces)
};

// Splits text into lines as DrawText does with these flags: line breaks
// (LF, CR, CR LF) unless kDtSingleLine; with kDtWordBreak lines wrap to
// maxWidth, Japanese between any two characters, ASCII at spaces, a word
// longer than the line where it must; closing brackets, stops and commas
// (full-width or ASCII), ー and small kana never start a wrapped line (they
// stay on the previous one, even past maxWidth).
std::vector<TextLine> LayoutText(const Font* f, const char* text, int len, int maxWidth,
                                 unsigned flags);

}  // namespace plat
