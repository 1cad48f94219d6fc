// Fonts: the system's own lookup finds the file (text_font_system.h),
// FreeType renders the glyphs: bi-level and fully hinted up to
// kBiLevelMaxHeight, as the system Mincho's bitmaps are, grey-level above.
// A face is opened once per file and shared; each Font has its own FT_Size
// on it and its own glyph cache. Where the face comes in two files, the
// characters the first lacks are looked up in the rest once it has come.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/freetype/text_font_system.h"
#include "platform/text_font.h"

namespace plat {

struct FontFace {
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
};

namespace {

// "ＭＳ 明朝" in CP932.
constexpr char kDefaultFaceCp932[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

// Cell height (ascender + descender) in font units: what GDI's positive
// height measures.
int CellUnits(FT_Face face) {
  const int cell = face->ascender - face->descender;
  return cell > 0 ? cell : face->units_per_EM;
}

// Scales the active size so that ascender + descender spans the height.
bool SetCellHeight(FT_Face ft, int height) {
  const long em26 = static_cast<long>(height) * 64 * ft->units_per_EM / CellUnits(ft);
  return FT_Set_Char_Size(ft, 0, em26, 72, 72) == 0;
}

class FontRegistry {
 public:
  FontRegistry() = default;
  // Owns the FreeType library and faces: one registry, never copied.
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;
  ~FontRegistry() {
    DeleteFont(defaultFont_);
    for (auto& f : faces_) FT_Done_Face(f->face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // The face for a family name (UTF-8), as the system finds it; null when
  // there is no font at all. Looked up once per name.
  FontFace* FaceFor(const std::string& family) {
    auto it = byFamily_.find(family);
    if (it != byFamily_.end()) return it->second;
    FontFace* face = Resolve(family);
    byFamily_.emplace(family, face);
    return face;
  }

  FT_Library Library() {
    if (library_ == nullptr && !libraryTried_) {
      libraryTried_ = true;
      if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    return library_;
  }

  Font*& DefaultFontSlot() { return defaultFont_; }

  void Track(Font* f) { live_.push_back(f); }
  void Forget(Font* f) {
    live_.erase(std::remove(live_.begin(), live_.end(), f), live_.end());
    auto it = restSizes_.find(f);
    if (it != restSizes_.end()) {
      FT_Done_Size(it->second);
      restSizes_.erase(it);
    }
  }
  // The rest's face at this font's size, made on first use; null before the
  // rest has come.
  FT_Size RestSize(Font* f) {
    if (rest_ == nullptr) return nullptr;
    auto it = restSizes_.find(f);
    if (it != restSizes_.end()) return it->second;
    FT_Size size = nullptr;
    if (FT_New_Size(rest_->face, &size) != 0) size = nullptr;
    if (size != nullptr &&
        (FT_Activate_Size(size) != 0 || !SetCellHeight(rest_->face, f->height))) {
      FT_Done_Size(size);
      size = nullptr;
    }
    restSizes_.emplace(f, size);
    return size;
  }
  FT_Face RestFace() const { return rest_ != nullptr ? rest_->face : nullptr; }
  bool OpenRest() {
    const char* file = font_system::RestFile();
    if (rest_ == nullptr && file != nullptr && Library() != nullptr) rest_ = OpenFile(file, 0);
    return rest_ != nullptr;
  }
  const std::vector<Font*>& Live() const { return live_; }

 private:
  FontFace* Resolve(const std::string& family) {
    if (Library() == nullptr) return nullptr;
    return font_system::Resolve(
        family, [this](const std::string& file, int index) { return OpenFile(file, index); });
  }

  FontFace* OpenFile(const std::string& path, int index) {
    for (auto& f : faces_) {
      if (f->file == path && f->index == index) return f.get();
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &ft) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ft) || FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(ft);
      return nullptr;
    }
    auto entry = std::make_unique<FontFace>();
    entry->file = path;
    entry->index = index;
    entry->face = ft;
    faces_.push_back(std::move(entry));
    return faces_.back().get();
  }

  FT_Library library_ = nullptr;
  bool libraryTried_ = false;
  std::vector<std::unique_ptr<FontFace>> faces_;
  std::map<std::string, FontFace*> byFamily_;
  Font* defaultFont_ = nullptr;
  // The rest of the face, and the fonts whose glyphs it may add to.
  FontFace* rest_ = nullptr;
  std::vector<Font*> live_;
  std::map<Font*, FT_Size> restSizes_;
};

FontRegistry& Registry() {
  static FontRegistry registry;
  return registry;
}

bool Activate(Font* f) {
  return f->face != nullptr && FT_Activate_Size(static_cast<FT_Size>(f->size)) == 0;
}

}  // namespace

Font* CreateFont(int height, int weight, const char* faceCp932) {
  auto* font = new Font;
  font->height = height > 0 ? height : 16;
  font->weight = weight;
  const std::string family = Cp932ToUtf8(faceCp932 != nullptr ? faceCp932 : "");
  FontFace* face = Registry().FaceFor(family);
  FT_Size size = nullptr;
  if (face != nullptr && FT_New_Size(face->face, &size) == 0) {
    FT_Activate_Size(size);
    FT_Face ft = face->face;
    if (SetCellHeight(ft, font->height)) {
      font->face = face;
      font->size = size;
      font->ascender = (font->height * ft->ascender * 2 + CellUnits(ft)) / (2 * CellUnits(ft));
    } else {
      FT_Done_Size(size);
    }
  }
  if (font->face == nullptr) font->ascender = font->height * 7 / 8;
  if (font_system::RestFile() != nullptr) Registry().Track(font);
  return font;
}

void DeleteFont(Font* f) {
  if (f == nullptr) return;
  Registry().Forget(f);
  if (f->size != nullptr) FT_Done_Size(static_cast<FT_Size>(f->size));
  delete f;
}

int FontHeight(const Font* f) { return f != nullptr ? f->height : 0; }

void PrepareFonts() { font_system::Prepare(); }

bool HaveJapaneseFont() {
  static const bool have = [] {
    FontFace* face = Registry().FaceFor(Cp932ToUtf8(kDefaultFaceCp932));
    if (face == nullptr) return false;
    for (char32_t cp : {U'般', U'若', U'ソ', U'あ'}) {
      if (FT_Get_Char_Index(face->face, cp) == 0) return false;
    }
    return true;
  }();
  return have;
}

Font* DefaultFont() {
  Font*& slot = Registry().DefaultFontSlot();
  if (slot == nullptr) slot = CreateFont(16, 400, kDefaultFaceCp932);
  return slot;
}

bool RenderGlyph(Font* f, char32_t cp, bool doubleByte, Glyph& g) {
  FT_Face face = f->face->face;
  FT_UInt index = FT_Get_Char_Index(face, cp);
  bool active = index != 0 && Activate(f);
  if (index == 0 && Registry().RestFace() != nullptr) {
    face = Registry().RestFace();
    index = FT_Get_Char_Index(face, cp);
    FT_Size size = index != 0 ? Registry().RestSize(f) : nullptr;
    active = size != nullptr && FT_Activate_Size(size) == 0;
  }
  if (index == 0 || !active) return false;
  const bool bilevel = f->height <= kBiLevelMaxHeight;
  // An embedded bitmap of the exact size is the face's own bi-level design.
  // Without one the face's own hints fit the outline to the pixel grid for
  // monochrome (FreeType's auto-hinter where it has none): at 11 pixels they
  // keep the left parts of 親, 腕 and 額 that the auto-hinter drops.
  const FT_Int32 load = bilevel ? FT_LOAD_TARGET_MONO : (FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Glyph(face, index, load) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE && slot->format != FT_GLYPH_FORMAT_BITMAP) {
    return false;
  }
  FT_Pos faceAdvance = slot->advance.x;
  if (f->weight >= 700 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A stroke of 1/32 em: as heavy as a bold Mincho looks without spilling
    // far out of the fixed cell (FreeType's own 1/24 em does).
    const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 32;
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    faceAdvance += strength;
  }
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE &&
      FT_Render_Glyph(slot, bilevel ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
    return false;
  }
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0) return false;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;

  // Centre the face's own advance box in ours (fixed pitch whatever the face).
  const FT_Pos box = static_cast<FT_Pos>(CharAdvance(f, doubleByte)) * 64;
  const int shift = static_cast<int>((box - faceAdvance + 64) / 128);  // half, rounded
  g.left = slot->bitmap_left + shift;
  g.top = f->ascender - slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::uint8_t* dst = &g.coverage[static_cast<std::size_t>(y) * g.width];
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bilevel) {
      // A grey embedded bitmap at a bi-level size: keep what is mostly ink.
      for (int x = 0; x < g.width; ++x) dst[x] = src[x] >= 128 ? 255 : 0;
    } else {
      std::memcpy(dst, src, g.width);
    }
  }
  return true;
}

bool OpenRestOfFont() {
  FontRegistry& r = Registry();
  if (r.RestFace() != nullptr) return true;
  if (!r.OpenRest()) return false;
  // Characters looked up before the rest came were remembered as having no
  // ink; they are looked up again.
  for (Font* f : r.Live()) {
    for (auto it = f->glyphs.begin(); it != f->glyphs.end();) {
      it = it->second.coverage.empty() ? f->glyphs.erase(it) : std::next(it);
    }
  }
  return true;
}

}  // namespace plat
