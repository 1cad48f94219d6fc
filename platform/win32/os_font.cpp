// GDI fonts: the system's own faces, glyphs read with GetGlyphOutline.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/font_choice.h"
#include "platform/win32/os.h"

namespace w32 {
namespace {

// One memory DC for every glyph; GDI fonts are selected into it in turn.
HDC GlyphDc() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

struct GdiFont {
  HFONT font = nullptr;
  int ascent = 0;
};

std::string Utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<std::size_t>(n - 1));
  return s;
}

std::wstring Wide(const char* s, UINT codePage) {
  const int n = MultiByteToWideChar(codePage, 0, s, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, s, -1, w.data(), n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

int CALLBACK CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM out) {
  // "@" names are the same faces turned for vertical text.
  if (lf->lfFaceName[0] != L'@') {
    reinterpret_cast<std::vector<std::string>*>(out)->push_back(Utf8(lf->lfFaceName));
  }
  return 1;
}

// The families installed with Japanese glyphs, asked once.
const std::vector<std::string>& JapaneseFamilies() {
  static const std::vector<std::string> families = [] {
    std::vector<std::string> out;
    LOGFONTW lf{};
    lf.lfCharSet = SHIFTJIS_CHARSET;
    EnumFontFamiliesExW(GlyphDc(), &lf, &CollectFamily, reinterpret_cast<LPARAM>(&out), 0);
    return out;
  }();
  return families;
}

// The installed face that stands for the one asked for (see ChooseFace).
std::wstring FaceFor(const char* faceCp932) {
  static std::map<std::string, std::wstring> chosen;
  const std::string key = faceCp932 ? faceCp932 : "";
  auto it = chosen.find(key);
  if (it == chosen.end()) {
    const std::string wanted = Utf8(Wide(key.c_str(), 932).c_str());
    const std::string face = ChooseFace(wanted, JapaneseFamilies());
    it = chosen.emplace(key, Wide(face.c_str(), CP_UTF8)).first;
  }
  return it->second;
}

HFONT MakeFont(int height, int weight, const char* faceCp932) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(lf.lfFaceName, FaceFor(faceCp932).c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

}  // namespace

void* CreateGdiFont(int emPixels, int weight, const char* faceCp932) {
  // A negative height asks for the em itself: the cell of the system Mincho
  // is its em, and so the layout stays the same on any face (a positive
  // height would fit ascent + descent into it and shrink the glyphs).
  HFONT font = MakeFont(-emPixels, weight, faceCp932);
  if (!font) return nullptr;
  auto* f = new GdiFont;
  f->font = font;
  HDC dc = GlyphDc();
  HGDIOBJ old = SelectObject(dc, font);
  // The cell is the em box: the baseline sits where the face's own design
  // ascender and descender (its typographic ones) divide the em.
  OUTLINETEXTMETRICW otm{};
  otm.otmSize = sizeof otm;
  TEXTMETRICW tm{};
  if (GetOutlineTextMetricsW(dc, sizeof otm, &otm) != 0 && otm.otmAscent - otm.otmDescent > 0) {
    const int design = otm.otmAscent - otm.otmDescent;
    f->ascent = (emPixels * otm.otmAscent * 2 + design) / (2 * design);
  } else if (GetTextMetricsW(dc, &tm) && tm.tmAscent + tm.tmDescent > 0) {
    const int cell = tm.tmAscent + tm.tmDescent;
    f->ascent = (emPixels * tm.tmAscent * 2 + cell) / (2 * cell);
  } else {
    f->ascent = emPixels * 7 / 8;
  }
  SelectObject(dc, old);
  return f;
}

void DeleteGdiFont(void* font) {
  auto* f = static_cast<GdiFont*>(font);
  if (!f) return;
  DeleteObject(f->font);
  delete f;
}

int FontAscent(void* font) { return font ? static_cast<GdiFont*>(font)->ascent : 0; }

bool FontHasGlyphs(void* font, const char32_t* cps, int count) {
  auto* f = static_cast<GdiFont*>(font);
  if (!f) return false;
  std::vector<WCHAR> text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<WCHAR>(cps[i]));
  std::vector<WORD> idx(text.size(), 0);
  HDC dc = GlyphDc();
  HGDIOBJ old = SelectObject(dc, f->font);
  const DWORD n = GetGlyphIndicesW(dc, text.data(), count, idx.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  if (n == GDI_ERROR) return false;
  return std::none_of(idx.begin(), idx.end(), [](WORD g) { return g == 0xFFFF; });
}

bool RenderGlyph(void* font, char32_t cp, bool biLevel, GlyphBits* out,
                 std::vector<std::uint8_t>* coverage) {
  auto* f = static_cast<GdiFont*>(font);
  if (!f || cp > 0xFFFF) return false;
  HDC dc = GlyphDc();
  HGDIOBJ old = SelectObject(dc, f->font);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  const UINT format = biLevel ? GGO_BITMAP : GGO_GRAY8_BITMAP;
  const UINT ch = static_cast<UINT>(cp);
  const DWORD size = GetGlyphOutlineW(dc, ch, format, &gm, 0, nullptr, &identity);
  bool ok = size != GDI_ERROR && size > 0;
  std::vector<std::uint8_t> bits;
  if (ok) {
    bits.resize(size);
    ok = GetGlyphOutlineW(dc, ch, format, &gm, size, bits.data(), &identity) != GDI_ERROR;
  }
  SelectObject(dc, old);
  if (!ok || gm.gmBlackBoxX == 0 || gm.gmBlackBoxY == 0) return false;
  out->originX = gm.gmptGlyphOrigin.x;
  out->originY = gm.gmptGlyphOrigin.y;
  out->width = static_cast<int>(gm.gmBlackBoxX);
  out->rows = static_cast<int>(gm.gmBlackBoxY);
  out->advance = gm.gmCellIncX;
  // Both formats pad their rows to four bytes.
  const int pitch = biLevel ? ((out->width + 31) / 32) * 4 : ((out->width + 3) / 4) * 4;
  if (static_cast<std::size_t>(pitch) * out->rows > bits.size()) return false;
  coverage->assign(static_cast<std::size_t>(out->width) * out->rows, 0);
  bool ink = false;
  for (int y = 0; y < out->rows; ++y) {
    const std::uint8_t* row = bits.data() + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < out->width; ++x) {
      int v = 0;
      if (biLevel) {
        v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      } else {
        v = std::min(64, static_cast<int>(row[x])) * 255 / 64;  // 65 levels
      }
      (*coverage)[static_cast<std::size_t>(y) * out->width + x] = static_cast<std::uint8_t>(v);
      ink = ink || v != 0;
    }
  }
  return ink;
}

}  // namespace w32
