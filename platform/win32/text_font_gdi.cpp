// Fonts of the Windows build: the system's faces through GDI, behind the same
// Font as the FreeType build, so the text layout is the same on both.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_font.h"
#include "platform/win32/os.h"

namespace plat {

// The GDI font of one Font.
struct FontFace {
  void* gdi = nullptr;
};

namespace {

// "ＭＳ 明朝" in CP932.
constexpr char kDefaultFaceCp932[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

struct DefaultFontHolder {
  Font* font = nullptr;
  DefaultFontHolder() = default;
  DefaultFontHolder(const DefaultFontHolder&) = delete;
  DefaultFontHolder& operator=(const DefaultFontHolder&) = delete;
  ~DefaultFontHolder() { DeleteFont(font); }
};

DefaultFontHolder& DefaultSlot() {
  static DefaultFontHolder holder;
  return holder;
}

}  // namespace

Font* CreateFont(int height, int weight, const char* faceCp932) {
  auto* font = new Font;
  font->height = height > 0 ? height : 16;
  font->weight = weight;
  if (void* gdi = w32::CreateGdiFont(font->height, weight, faceCp932 ? faceCp932 : "")) {
    font->face = new FontFace{gdi};
    font->ascender = w32::FontAscent(gdi);
  } else {
    font->ascender = font->height * 7 / 8;
  }
  return font;
}

void DeleteFont(Font* f) {
  if (f == nullptr) return;
  if (f->face != nullptr) w32::DeleteGdiFont(f->face->gdi);
  delete f->face;
  delete f;
}

int FontHeight(const Font* f) { return f != nullptr ? f->height : 0; }

void PrepareFonts() {}  // GDI has its fonts at hand

bool HaveJapaneseFont() {
  static const bool have = [] {
    Font* f = CreateFont(16, 400, kDefaultFaceCp932);
    const char32_t probe[] = {U'般', U'若', U'ソ', U'あ'};
    const bool ok = f->face != nullptr && w32::FontHasGlyphs(f->face->gdi, probe, 4);
    DeleteFont(f);
    return ok;
  }();
  return have;
}

Font* DefaultFont() {
  Font*& slot = DefaultSlot().font;
  if (slot == nullptr) slot = CreateFont(16, 400, kDefaultFaceCp932);
  return slot;
}

bool RenderGlyph(Font* f, char32_t cp, bool doubleByte, Glyph& g) {
  w32::GlyphBits bits;
  std::vector<std::uint8_t> coverage;
  if (!w32::RenderGlyph(f->face->gdi, cp, f->height <= kBiLevelMaxHeight, &bits, &coverage)) {
    return false;
  }
  // Centre the face's own advance box in ours (fixed pitch whatever the face).
  const int box = CharAdvance(f, doubleByte);
  const int shift = (box - bits.advance + 1) / 2;
  g.left = bits.originX + shift;
  // GDI's synthetic bold widens a full-width glyph past its cell: pull it
  // back in while there is room on the left.
  const int over = g.left + bits.width - box;
  if (over > 0 && g.left > 0) g.left -= std::min(over, g.left);
  g.top = f->ascender - bits.originY;
  g.width = bits.width;
  g.rows = bits.rows;
  g.coverage = std::move(coverage);
  return true;
}

}  // namespace plat
