// Fonts: fontconfig finds the file, FreeType renders the glyphs: bi-level and
// fully hinted up to kBiLevelMaxHeight, as the system Mincho's bitmaps are,
// grey-level above.
// A face is opened once per file and shared; each Font has its own FT_Size
// on it and its own glyph cache.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#ifndef __EMSCRIPTEN__
#include "platform/posix/start_up_work.h"
#endif
#include "platform/text_font.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_rest.h"
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUMIBARA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SUMIBARA_ASAN 1
#endif

#ifdef SUMIBARA_ASAN
// fontconfig 2.14 loses a block while parsing its configuration files, once
// per process; libdbus loses its error text when SDL finds no session bus and
// none can be launched (a bare X server). Neither is ours to free, so the
// leak checker is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
#endif

namespace plat {

struct FontFace {
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
};

namespace {

#ifdef __EMSCRIPTEN__
// The browser build carries one face in two files of its own file system:
// the characters the game itself draws, there from the start, and every
// other character CP932 holds, written there once the page has fetched it
// behind the title (UseRestOfFont). A character of the rest drawn before
// then draws nothing, and is drawn once the rest has come.
constexpr char kWebFontFile[] = "/fonts/ipam.ttf";
constexpr char kWebRestFile[] = "/fonts/ipam-rest.ttf";
#endif

// "ＭＳ 明朝" in CP932.
constexpr char kDefaultFaceCp932[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
#ifndef __EMSCRIPTEN__
constexpr char kFallbackFamily[] = "IPAMincho";
#endif

#ifndef __EMSCRIPTEN__
// fontconfig's first call reads the configuration; PrepareFonts makes that
// call at start-up, and the first lookup waits for it to end.
struct ConfigReading {
  std::mutex mutex;
  std::shared_ptr<posix::StartUpJob> job;
  bool started = false;
};

ConfigReading& Config() {
  static ConfigReading reading;
  return reading;
}

void WaitForConfig() {
  ConfigReading& c = Config();
  const std::lock_guard<std::mutex> lock(c.mutex);
  posix::WaitFor(c.job);
  c.job.reset();
}
#endif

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

  // The face for a family name (UTF-8): the family itself when fontconfig
  // has it, else IPAMincho, else the first font that covers Japanese, else
  // any font. Null when there is no font at all. Looked up once per name.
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

#ifdef __EMSCRIPTEN__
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
    if (rest_ == nullptr && Library() != nullptr) rest_ = OpenFile(kWebRestFile, 0);
    return rest_ != nullptr;
  }
  const std::vector<Font*>& Live() const { return live_; }
#endif

 private:
#ifdef __EMSCRIPTEN__
  FontFace* Resolve(const std::string&) {
    if (Library() == nullptr) return nullptr;
    return OpenFile(kWebFontFile, 0);
  }
#else
  FontFace* Resolve(const std::string& family) {
    WaitForConfig();
    if (Library() == nullptr || !FcInit()) return nullptr;
    for (const std::string& wanted : {family, std::string(kFallbackFamily)}) {
      if (wanted.empty()) continue;
      if (FontFace* f = MatchFamily(wanted)) return f;
    }
    if (FontFace* f = AnyJapanese()) return f;
    // Without any Japanese font, still one that draws Latin text: the game
    // then tells the player, readably, which package to install.
    return AnyFont();
  }

  static FcPattern* JapanesePattern(const char* family) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
  }

  static bool HasFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
        return true;
      }
    }
    return false;
  }

  static bool CoversJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  }

  // fontconfig always answers with something; only a font of that family counts.
  FontFace* MatchFamily(const std::string& family) {
    FcPattern* p = JapanesePattern(family.c_str());
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    FontFace* face = nullptr;
    if (match != nullptr) {
      if (HasFamily(match, family)) face = Open(match);
      FcPatternDestroy(match);
    }
    return face;
  }

  // A serif (Mincho-like) font is preferred among those covering Japanese.
  FontFace* AnyJapanese() {
    FcPattern* p = JapanesePattern("serif");
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, p, FcTrue, nullptr, &result);
    FontFace* face = nullptr;
    if (set != nullptr) {
      for (int i = 0; i < set->nfont && face == nullptr; ++i) {
        FcPattern* font = FcFontRenderPrepare(nullptr, p, set->fonts[i]);
        if (font == nullptr) continue;
        if (CoversJapanese(font)) face = Open(font);
        FcPatternDestroy(font);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(p);
    return face;
  }

  FontFace* AnyFont() {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("serif"));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    FontFace* face = nullptr;
    if (match != nullptr) {
      face = Open(match);
      FcPatternDestroy(match);
    }
    return face;
  }

  FontFace* Open(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return OpenFile(reinterpret_cast<const char*>(file), index);
  }
#endif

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
#ifdef __EMSCRIPTEN__
  FontFace* rest_ = nullptr;
  std::vector<Font*> live_;
  std::map<Font*, FT_Size> restSizes_;
#endif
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
#ifdef __EMSCRIPTEN__
  Registry().Track(font);
#endif
  return font;
}

void DeleteFont(Font* f) {
  if (f == nullptr) return;
#ifdef __EMSCRIPTEN__
  Registry().Forget(f);
#endif
  if (f->size != nullptr) FT_Done_Size(static_cast<FT_Size>(f->size));
  delete f;
}

int FontHeight(const Font* f) { return f != nullptr ? f->height : 0; }

void PrepareFonts() {
#ifndef __EMSCRIPTEN__
  ConfigReading& c = Config();
  const std::lock_guard<std::mutex> lock(c.mutex);
  if (c.started) return;
  c.started = true;
  c.job = posix::RunAtStartUp([] { static_cast<void>(FcInit()); });
#endif
}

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
#ifdef __EMSCRIPTEN__
  if (index == 0 && Registry().RestFace() != nullptr) {
    face = Registry().RestFace();
    index = FT_Get_Char_Index(face, cp);
    FT_Size size = index != 0 ? Registry().RestSize(f) : nullptr;
    active = size != nullptr && FT_Activate_Size(size) == 0;
  }
#endif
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

#ifdef __EMSCRIPTEN__
bool UseRestOfFont() {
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
#endif

}  // namespace plat
