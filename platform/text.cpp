// Text at a point and in a rectangle, on the fixed-pitch grid of the game's
// fonts: glyphs are blended by their grey levels onto the surface, clipped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp932.h"
#include "platform/surface_impl.h"
#include "platform/text_font.h"
#include "platform/text_layout.h"

namespace plat {
namespace {

struct Char {
  int offset = 0;
  int bytes = 1;
  char32_t cp = 0;
  int advance = 0;
};

int Length(const char* text, int len) {
  if (text == nullptr) return 0;
  return len < 0 ? static_cast<int>(std::strlen(text)) : len;
}

// One character at text[i]: a lead byte takes the next byte with it, as the
// system's DBCS routines do.
Char CharAt(const Font* f, const char* text, int len, int i) {
  Char c;
  c.offset = i;
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (IsCp932LeadByte(b0) && i + 1 < len) {
    c.bytes = 2;
    const char32_t cp = Cp932ToUnicode((b0 << 8) | static_cast<unsigned char>(text[i + 1]));
    c.cp = cp == kNoCodePoint ? 0xFFFD : cp;
  } else {
    const char32_t cp = Cp932ToUnicode(b0);
    c.cp = cp == kNoCodePoint ? 0xFFFD : cp;
  }
  c.advance = CharAdvance(f, c.bytes == 2);
  return c;
}

std::vector<Char> Chars(const Font* f, const char* text, int begin, int end) {
  std::vector<Char> out;
  for (int i = begin; i < end;) {
    out.push_back(CharAt(f, text, end, i));
    i += out.back().bytes;
  }
  return out;
}

bool IsSpace(const Char& c) { return c.cp == U' ' || c.cp == U'\t'; }

// Japanese text may break between any two characters; half-width katakana too.
bool IsWide(const Char& c) { return c.bytes == 2 || (c.cp >= 0xFF61 && c.cp <= 0xFF9F); }

// Kinsoku: closing brackets, stops and commas (full-width, half-width and
// ASCII), the long-vowel mark and small kana never begin a line.
bool MustNotStartLine(const Char& c) {
  static constexpr std::u32string_view kNoStart =
      U"。、，．・：；！？」』）］｝〕〉》】〙〗〟’”ーぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮ"
      U"ヵヶ"
      U"｡､｣･ｰｧｨｩｪｫｯｬｭｮ,.:;!?)]}";
  return kNoStart.find(c.cp) != std::u32string_view::npos;
}

bool CanBreakBefore(const std::vector<Char>& cs, std::size_t j) {
  const Char& prev = cs[j - 1];
  const Char& cur = cs[j];
  if (IsSpace(cur) || MustNotStartLine(cur)) return false;
  return IsSpace(prev) || IsWide(prev) || IsWide(cur);
}

int WidthOf(const std::vector<Char>& cs, std::size_t from, std::size_t to) {
  int w = 0;
  for (std::size_t k = from; k < to; ++k) w += cs[k].advance;
  return w;
}

void WrapParagraph(const Font* f, const char* text, int begin, int end, int maxWidth,
                   std::vector<TextLine>& out) {
  const std::vector<Char> cs = Chars(f, text, begin, end);
  const std::size_t n = cs.size();
  std::size_t i = 0;
  do {
    const std::size_t start = i;
    std::size_t lineEnd = n, next = n, lastBreak = 0;
    int w = 0;
    for (std::size_t j = start; j < n; ++j) {
      if (j > start && CanBreakBefore(cs, j)) lastBreak = j;
      if (w + cs[j].advance > maxWidth && j > start) {
        if (MustNotStartLine(cs[j])) {  // hangs past the edge
          w += cs[j].advance;
          continue;
        }
        // A space or a word wider than the whole line breaks right here.
        const bool backToBreak = !IsSpace(cs[j]) && lastBreak > start;
        lineEnd = next = backToBreak ? lastBreak : j;
        break;
      }
      w += cs[j].advance;
    }
    const bool wrapped = next < n;
    if (wrapped) {
      while (next < n && IsSpace(cs[next])) ++next;  // the spaces of a wrap vanish
      while (lineEnd > start && IsSpace(cs[lineEnd - 1])) --lineEnd;
    }
    TextLine line;
    line.begin = start < n ? cs[start].offset : begin;
    line.end = lineEnd < n ? cs[lineEnd].offset : end;
    line.width = WidthOf(cs, start, std::max(start, lineEnd));
    out.push_back(line);
    i = next;
  } while (i < n);
}

void FillRect(Surface* s, int left, int top, int right, int bottom, Color c, const Rect& clip) {
  left = std::max({left, clip.left, 0});
  top = std::max({top, clip.top, 0});
  right = std::min({right, clip.right, s->width});
  bottom = std::min({bottom, clip.bottom, s->height});
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) {
    Color* row = &s->pixels[static_cast<std::size_t>(y) * s->width];
    std::fill(row + left, row + right, c);
  }
}

Color Blend(Color dst, Color src, unsigned a) {
  const unsigned inv = 255 - a;
  const auto mix = [&](int shift) {
    const unsigned d = (dst >> shift) & 255, s = (src >> shift) & 255;
    return ((s * a + d * inv + 127) / 255) << shift;
  };
  return mix(0) | mix(8) | mix(16);
}

void DrawGlyph(Surface* s, const Glyph& g, int cellX, int cellY, Color color, const Rect& clip) {
  const int x0 = cellX + g.left, y0 = cellY + g.top;
  const int left = std::max({x0, clip.left, 0});
  const int top = std::max({y0, clip.top, 0});
  const int right = std::min({x0 + g.width, clip.right, s->width});
  const int bottom = std::min({y0 + g.rows, clip.bottom, s->height});
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* cov = g.coverage.data() + static_cast<std::ptrdiff_t>(y - y0) * g.width;
    Color* row = &s->pixels[static_cast<std::size_t>(y) * s->width];
    for (int x = left; x < right; ++x) {
      const unsigned a = cov[x - x0];
      if (a == 255) {
        row[x] = color;
      } else if (a != 0) {
        row[x] = Blend(row[x], color, a);
      }
    }
  }
}

Font* FontOf(Surface* s) { return s->font != nullptr ? s->font : DefaultFont(); }

// Draws text[begin, end) with its first cell's top-left at (x, y); returns the width.
int DrawRun(Surface* s, Font* f, int x, int y, const char* text, int begin, int end,
            const Rect& clip) {
  int pen = x;
  for (int i = begin; i < end;) {
    const Char c = CharAt(f, text, end, i);
    if (const Glyph* g = FindGlyph(f, c.cp, c.bytes == 2))
      DrawGlyph(s, *g, pen, y, s->textColor, clip);
    pen += c.advance;
    i += c.bytes;
  }
  return pen - x;
}

// At bi-level sizes a Mincho "1" and "l" can hint to the same pixels (a stem
// with a one-pixel flag), so the clock's 0:01 reads 0:0l. The "1" then gets
// its flag drawn one pixel further down and to the left, as the hand-made
// bitmaps of Japanese system fonts have it.
void LengthenFlag(Glyph& g) {
  int fx = g.width, fy = -1, top = -1;
  for (int y = 0; y < g.rows && (top < 0 || y < top + 3); ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.coverage[static_cast<std::size_t>(y) * g.width + x] == 0) continue;
      if (top < 0) top = y;
      if (x <= fx) fx = x, fy = y;
      break;
    }
  }
  if (fy < 0 || fy + 1 >= g.rows) return;
  if (fx == 0) {  // no room on the left: widen the bitmap by one column
    std::vector<std::uint8_t> wider(static_cast<std::size_t>(g.width + 1) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
      std::memcpy(&wider[static_cast<std::size_t>(y) * (g.width + 1) + 1],
                  &g.coverage[static_cast<std::size_t>(y) * g.width], g.width);
    }
    g.coverage = std::move(wider);
    ++g.width;
    --g.left;
    ++fx;
  }
  g.coverage[static_cast<std::size_t>(fy + 1) * g.width + fx - 1] = 255;
}

// For a bi-level glyph just rendered: a "1" that came out as the same pixels
// as "l" gets a longer flag, so that digits read as digits.
void KeepOneApartFromEll(Font* f, char32_t cp, bool doubleByte, Glyph& g) {
  if (cp != U'1' || doubleByte) return;
  // Element references of the cache stay valid while it grows.
  const Glyph* ell = FindGlyph(f, U'l', false);
  if (ell != nullptr && ell->left == g.left && ell->top == g.top && ell->width == g.width &&
      ell->coverage == g.coverage) {
    LengthenFlag(g);
  }
}

}  // namespace

const Glyph* FindGlyph(Font* f, char32_t cp, bool doubleByte) {
  if (f->face == nullptr || cp < 0x20 || cp == 0x7F || cp == 0xFFFD) return nullptr;
  const std::uint32_t key = static_cast<std::uint32_t>(cp) | (doubleByte ? 0x80000000u : 0u);
  auto it = f->glyphs.find(key);
  if (it != f->glyphs.end()) return it->second.coverage.empty() ? nullptr : &it->second;

  Glyph& g = f->glyphs[key];  // an empty entry also remembers "no ink"
  if (!RenderGlyph(f, cp, doubleByte, g)) {
    g = Glyph{};
    return nullptr;
  }
  if (f->height <= kBiLevelMaxHeight) KeepOneApartFromEll(f, cp, doubleByte, g);
  return &g;
}

std::vector<TextLine> LayoutText(const Font* f, const char* text, int len, int maxWidth,
                                 unsigned flags) {
  std::vector<TextLine> lines;
  len = Length(text, len);
  if (len == 0) return lines;
  const bool single = (flags & kDtSingleLine) != 0;
  const bool wrap = (flags & kDtWordBreak) != 0 && !single;
  const auto addParagraph = [&](int begin, int end) {
    if (wrap) {
      WrapParagraph(f, text, begin, end, maxWidth, lines);
    } else {
      int w = 0;
      for (int i = begin; i < end;) {
        const Char c = CharAt(f, text, end, i);
        w += c.advance;
        i += c.bytes;
      }
      lines.push_back(TextLine{begin, end, w});
    }
  };
  if (single) {
    addParagraph(0, len);
    return lines;
  }
  int begin = 0;
  for (int i = 0; i < len;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') {
      addParagraph(begin, i);
      i += (b == '\r' && i + 1 < len && text[i + 1] == '\n') ? 2 : 1;
      begin = i;
    } else {
      i += (IsCp932LeadByte(b) && i + 1 < len) ? 2 : 1;
    }
  }
  if (begin < len) addParagraph(begin, len);  // a final break opens no empty line
  return lines;
}

int TextWidth(const Font* f, const char* text, int len) {
  if (f == nullptr) f = DefaultFont();
  len = Length(text, len);
  int w = 0;
  for (int i = 0; i < len;) {
    const Char c = CharAt(f, text, len, i);
    w += c.advance;
    i += c.bytes;
  }
  return w;
}

void TextOut(Surface* s, int x, int y, const char* text, int len) {
  if (s == nullptr) return;
  WritePixels(s);
  len = Length(text, len);
  Font* f = FontOf(s);
  const Rect all{0, 0, s->width, s->height};
  if (s->bkMode == kOpaque) {
    FillRect(s, x, y, x + TextWidth(f, text, len), y + f->height, s->bkColor, all);
  }
  DrawRun(s, f, x, y, text, 0, len, all);
}

int DrawText(Surface* s, const char* text, int len, const Rect& r, unsigned flags) {
  if (s == nullptr) return 0;
  WritePixels(s);
  Font* f = FontOf(s);
  const std::vector<TextLine> lines = LayoutText(f, text, len, r.right - r.left, flags);
  const int total = static_cast<int>(lines.size()) * f->height;
  int y = r.top;
  if ((flags & kDtSingleLine) != 0 && (flags & kDtVCenter) != 0) {
    y = r.top + (r.bottom - r.top - f->height) / 2;
  }
  for (const TextLine& line : lines) {
    if (y >= r.bottom) break;
    if (y + f->height > r.top) {
      int x = r.left;
      if ((flags & kDtCenter) != 0) x = r.left + (r.right - r.left - line.width) / 2;
      // A mark that hangs past the right edge stays visible.
      Rect clip = r;
      if ((flags & kDtWordBreak) != 0) clip.right = std::max(r.right, x + line.width);
      if (s->bkMode == kOpaque) FillRect(s, x, y, x + line.width, y + f->height, s->bkColor, clip);
      DrawRun(s, f, x, y, text, line.begin, line.end, clip);
    }
    y += f->height;
  }
  return total;
}

}  // namespace plat
