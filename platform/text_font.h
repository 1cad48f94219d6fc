// Inside of a Font, shared by the font file and the text drawing file of the
// layer. Not for the game.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace plat {

// A rendered glyph, placed relative to its advance box: (left, top) is the
// offset of the coverage bitmap from the cell's top-left corner.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // rows * width grey levels, 0..255
};

struct FontFace;  // one FreeType face, shared by every font that uses its file

struct Font {
  int height = 0;
  int weight = 0;
  FontFace* face = nullptr;  // null when no font file was found: draws nothing
  void* size = nullptr;      // FT_Size of this font on the shared face
  int ascender = 0;          // baseline below the cell top, in pixels
  // Keyed by code point, with bit 31 set for a double-byte character (its
  // advance box, so its centring, differs).
  std::unordered_map<std::uint32_t, Glyph> glyphs;
};

// The game lays text out on a grid: a double-byte character advances the
// font height, a single-byte one half of it, whatever the face says.
inline int CharAdvance(const Font* f, bool doubleByte) {
  return doubleByte ? f->height : f->height / 2;
}

// Text of this height and below is drawn bi-level, as the system Mincho's
// bitmaps are: grey edges at these sizes blur the strokes ("1" reads as "l")
// and text redrawn over itself would grow heavier. Above it, grey levels.
constexpr int kBiLevelMaxHeight = 20;

// The glyph of a code point, rendered and cached on first use; null when it
// has no ink (no face, control character, space, missing glyph).
const Glyph* FindGlyph(Font* f, char32_t cp, bool doubleByte);

// The font back end's part of FindGlyph (FreeType, or GDI on Windows): fills
// g with the glyph placed in its advance box; false when it has no ink.
bool RenderGlyph(Font* f, char32_t cp, bool doubleByte, Glyph& g);

// The 16-pixel font used when a surface has none selected; created on first use.
Font* DefaultFont();

}  // namespace plat
