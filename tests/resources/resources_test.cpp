// The committed pictures meet what the game's drawing code relies on: every
// resource named in the script exists with its size and depth; the part masks
// sit on the figure where the part tables put them, inside its silhouette and
// covering it; the grounds that the AND-blits depend on are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "content/content.h"
#include "game/layout.h"

namespace restest {
namespace {

const std::string kDir = SUMIBARA_SOURCE_DIR "/resources/";
constexpr int kFigW = 200;
constexpr int kFigH = 261;

struct PartEntry {
  std::string name;
  int w, h, x, y;      // mask on the round figure
  int ow, oh, ox, oy;  // outline mask on the aftermath figure
  bool back;           // on the back or underside: the aftermath does not tint it
};

// The game's own part tables: names, mask sizes and places.
const std::vector<PartEntry>& Parts() {
  static const std::vector<PartEntry> parts = [] {
    std::vector<PartEntry> out;
    for (int k = 0; k < kParts; ++k) {
      const BodyPart& p = BodyPartTable[k];
      const BodyPart& o = OutlinePartTable[k];
      out.push_back({p.bitmapName, PartMaskSizes[k].w, PartMaskSizes[k].h, p.x, p.y,
                     OutlineMaskSizes[k].w, OutlineMaskSizes[k].h, o.x, o.y, o.present != 1});
    }
    return out;
  }();
  return parts;
}

bool IsBackPart(int k) { return Parts()[k].back; }

struct PictureEntry {
  const char* name;
  int w, h, bits;
};

const PictureEntry kPictures[] = {
    {"BUNKATSU", 200, 261, 8},  {"BUNMASK", 200, 261, 1},   {"BUNKATSUX", 200, 261, 8},
    {"BACHI", 25, 25, 8},       {"BACHIMASK", 25, 25, 1},   {"BIWA", 195, 150, 8},
    {"LOGO", 319, 150, 8},      {"KANZEN", 270, 354, 8},    {"SAISYUU", 270, 352, 8},
    {"HAIKEI", 480, 400, 8},    {"PERFECT1", 450, 298, 24}, {"PERFECT2", 450, 297, 24},
    {"PERFECT3", 450, 293, 24}, {"PERFECT4", 450, 296, 24}, {"PERFECT5", 450, 294, 24},
    {"PERFECT6", 480, 400, 8},  {"PERFECT6A", 480, 400, 8},
};

// Every mode's round background: the line area over it, the input line below.
constexpr PictureEntry kRoundBackground{"", 480, 390, 8};

std::vector<std::string> RoundBackgroundNames() {
  std::vector<std::string> names;
  names.reserve(kModes);
  for (int m = 0; m < kModes; ++m) names.emplace_back(ModeTable[m].background);
  return names;
}

const BmpFile& Load(const std::string& name) {
  static std::map<std::string, BmpFile> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto bmp = ReadBmp(kDir + name + ".bmp");
    it = cache.emplace(name, bmp ? *bmp : BmpFile{}).first;
  }
  return it->second;
}

bool IsWhite(const Rgb& c) { return c == Rgb{255, 255, 255}; }
bool IsBlack(const Rgb& c) { return c == Rgb{0, 0, 0}; }

// A figure-sized boolean picture.
using Plane = std::vector<unsigned char>;  // 1 where the mask covers the figure

Plane MaskOnFigure(const BmpFile& m, int x0, int y0) {
  Plane p(kFigW * kFigH, 0);
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      if (!IsWhite(m.at(x, y))) p[(y0 + y) * kFigW + x0 + x] = 1;
    }
  }
  return p;
}

Plane PartPlane(int k) { return MaskOnFigure(Load(Parts()[k].name), Parts()[k].x, Parts()[k].y); }

Plane Silhouette() {
  const BmpFile& b = Load("BUNMASK");
  Plane p(kFigW * kFigH, 0);
  for (int i = 0; i < kFigW * kFigH; ++i) p[i] = IsWhite(b.pixels[i]);
  return p;
}

bool OnBorder(const Plane& p, int x, int y) {
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  for (int i = 0; i < 4; ++i) {
    const int nx = x + dx[i], ny = y + dy[i];
    if (nx < 0 || ny < 0 || nx >= kFigW || ny >= kFigH || !p[ny * kFigW + nx]) return true;
  }
  return false;
}

// --- the resource script ----------------------------------------------------

struct ScriptLine {
  std::string id, kind, file;
};

std::vector<ScriptLine> ReadScript() {
  std::ifstream f(kDir + "sumibara.rc");
  std::vector<ScriptLine> out;
  std::string line;
  const std::regex re(R"(^\s*(\w+)\s+(BITMAP|ICON)\s+"([^"]+)\"\s*\r?$)");
  while (std::getline(f, line)) {
    std::smatch m;
    if (std::regex_match(line, m, re)) out.push_back({m[1], m[2], m[3]});
  }
  return out;
}

TEST(ResourceScript, ListsEveryBitmapAndIconOnceUnderItsFileName) {
  const auto lines = ReadScript();
  std::set<std::string> bitmaps, icons;
  for (const auto& l : lines) {
    if (l.kind == "BITMAP") {
      EXPECT_TRUE(bitmaps.insert(l.id).second) << "listed twice: " << l.id;
      EXPECT_EQ(l.file, l.id + ".bmp");
      EXPECT_TRUE(ReadFile(kDir + l.file).has_value()) << l.file;
    } else {
      EXPECT_TRUE(icons.insert(l.id).second) << "listed twice: " << l.id;
      EXPECT_EQ(l.file, "icon" + l.id + ".ico");
      EXPECT_TRUE(ReadFile(kDir + l.file).has_value()) << l.file;
    }
  }
  std::set<std::string> expected;
  for (const auto& p : kPictures) expected.insert(p.name);
  for (const auto& name : RoundBackgroundNames()) expected.insert(name);
  for (const auto& p : Parts()) {
    expected.insert(p.name);
    expected.insert("L_" + p.name);
  }
  EXPECT_EQ(bitmaps, expected);
  EXPECT_EQ(icons, (std::set<std::string>{"261", "262", "263", "291", "292"}));
}

// --- sizes and depths -------------------------------------------------------

TEST(Pictures, EachHasItsSizeAndDepth) {
  std::vector<PictureEntry> all(std::begin(kPictures), std::end(kPictures));
  const std::vector<std::string> backgrounds = RoundBackgroundNames();
  for (const auto& name : backgrounds) {
    PictureEntry e = kRoundBackground;
    e.name = name.c_str();
    all.push_back(e);
  }
  for (const auto& p : all) {
    const BmpFile& b = Load(p.name);
    EXPECT_EQ(b.width, p.w) << p.name;
    EXPECT_EQ(b.height, p.h) << p.name;
    EXPECT_EQ(b.bits, p.bits) << p.name;
    if (p.bits <= 8) {
      EXPECT_LE(b.palette.size(), 1u << p.bits) << p.name;
    }
  }
}

TEST(PartMasks, PlainAndOutlineMasksHaveTheirSizesPalettesAndPixels) {
  for (const auto& p : Parts()) {
    for (bool outline : {false, true}) {
      const std::string name = (outline ? "L_" : "") + p.name;
      const BmpFile& m = Load(name);
      EXPECT_EQ(m.width, outline ? p.ow : p.w) << name;
      EXPECT_EQ(m.height, outline ? p.oh : p.h) << name;
      ASSERT_EQ(m.bits, 1) << name;
      ASSERT_EQ(m.palette.size(), 2u) << name;
      EXPECT_TRUE(IsWhite(m.palette[0])) << name;
      EXPECT_TRUE(IsBlack(m.palette[1])) << name;
      EXPECT_GT(std::count(m.pixels.begin(), m.pixels.end(), Rgb{0, 0, 0}), 0) << name;
      // the mask lies wholly inside the figure
      EXPECT_LE((outline ? p.ox : p.x) + m.width, kFigW) << name;
      EXPECT_LE((outline ? p.oy : p.y) + m.height, kFigH) << name;
    }
  }
}

// A front part's rectangle is its bounding box: a mask drawn at the wrong
// place or scale leaves edges of its bitmap empty.
TEST(PartMasks, FrontPartsReachTheEdgesOfTheirBitmaps) {
  for (int k = 0; k < 60; ++k) {
    if (IsBackPart(k)) continue;
    const BmpFile& m = Load(Parts()[k].name);
    int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (IsBlack(m.at(x, y))) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      }
    }
    EXPECT_LE(x0, 1) << Parts()[k].name;
    EXPECT_LE(y0, 1) << Parts()[k].name;
    EXPECT_GE(x1, m.width - 2) << Parts()[k].name;
    EXPECT_GE(y1, m.height - 2) << Parts()[k].name;
  }
}

// --- the figure, its silhouette and the parts agree ------------------------------

TEST(Figure, FrontPartsLieInsideTheSilhouette) {
  const Plane sil = Silhouette();
  for (int k = 0; k < 60; ++k) {
    if (IsBackPart(k)) continue;
    const Plane part = PartPlane(k);
    int outside = 0;
    for (int i = 0; i < kFigW * kFigH; ++i) outside += part[i] && !sil[i];
    EXPECT_LE(outside, 2) << Parts()[k].name;
  }
}

// Restoring a part copies the plain figure back under its whole mask before
// its result colour goes on, so a pixel that lies inside one part's mask and
// under another's would lose the other's colour. Parts may meet only on their
// edges: every shared pixel is on the border of both masks, and no more than
// four parts meet on one pixel. This holds for the parts on the back too.
TEST(Figure, PartsShareOnlyBorderPixels) {
  std::vector<Plane> planes(kParts);
  for (int k = 0; k < kParts; ++k) planes[k] = PartPlane(k);
  std::vector<int> count(kFigW * kFigH, 0);
  for (const Plane& p : planes) {
    for (int i = 0; i < kFigW * kFigH; ++i) count[i] += p[i];
  }
  EXPECT_LE(*std::max_element(count.begin(), count.end()), 4);
  for (int a = 0; a < kParts; ++a) {
    for (int b = a + 1; b < kParts; ++b) {
      int shared = 0, inside = 0;
      for (int y = 0; y < kFigH; ++y) {
        for (int x = 0; x < kFigW; ++x) {
          const int i = y * kFigW + x;
          if (!planes[a][i] || !planes[b][i]) continue;
          ++shared;
          inside += !OnBorder(planes[a], x, y) || !OnBorder(planes[b], x, y);
        }
      }
      EXPECT_EQ(inside, 0) << Parts()[a].name << " and " << Parts()[b].name << " share " << shared
                           << " pixels";
    }
  }
}

// Every pixel of the figure belongs to a part, so none stays plain through a
// whole round; the front parts hold all of it but the rims that the parts on
// the back show.
TEST(Figure, PartsCoverTheSilhouette) {
  const Plane sil = Silhouette();
  Plane front(kFigW * kFigH, 0), all(kFigW * kFigH, 0);
  for (int k = 0; k < kParts; ++k) {
    const Plane p = PartPlane(k);
    for (int i = 0; i < kFigW * kFigH; ++i) {
      all[i] |= p[i];
      if (!IsBackPart(k)) front[i] |= p[i];
    }
  }
  int area = 0, byFront = 0, byAll = 0;
  for (int i = 0; i < kFigW * kFigH; ++i) {
    area += sil[i];
    byFront += sil[i] && front[i];
    byAll += sil[i] && all[i];
  }
  ASSERT_GT(area, 5000);  // a figure, not a few stray pixels
  const double share = static_cast<double>(byFront) / area;
  RecordProperty("silhouette_share_covered", std::to_string(share));
  std::printf("front parts cover %.2f%% of the silhouette (%d of %d pixels), all parts %d\n",
              share * 100, byFront, area, byAll);
  EXPECT_GE(share, 0.95);
  EXPECT_EQ(byAll, area);
}

// The back parts lie behind the figure: their pixels are figure pixels too.
TEST(Figure, BackPartsLieBehindTheFigure) {
  const Plane sil = Silhouette();
  for (int k = 0; k < 60; ++k) {
    if (!IsBackPart(k)) continue;
    const Plane part = PartPlane(k);
    int in = 0, out = 0;
    for (int i = 0; i < kFigW * kFigH; ++i) {
      in += part[i] && sil[i];
      out += part[i] && !sil[i];
    }
    EXPECT_GT(in, 0) << Parts()[k].name;
    EXPECT_LE(out, 2) << Parts()[k].name;
  }
}

// The aftermath copies BUNKATSUX through the outline masks onto a dark
// background: every copied pixel should be drawn figure, not the ground.
TEST(Figure, OutlineMasksFitTheAftermathFigure) {
  const BmpFile& x = Load("BUNKATSUX");
  const Rgb ground = x.at(0, 0);
  for (const PartEntry& part : Parts()) {
    const Plane p = MaskOnFigure(Load("L_" + part.name), part.ox, part.oy);
    int total = 0, on_ground = 0;
    for (int i = 0; i < kFigW * kFigH; ++i) {
      if (!p[i]) continue;
      ++total;
      on_ground += x.pixels[i] == ground;
    }
    EXPECT_LE(on_ground, total / 50) << "L_" << part.name;
  }
}

// --- grounds the blits depend on ---------------------------------------------

TEST(Grounds, DividedFigureIsExactly252OutsideTheSilhouette) {
  const BmpFile& b = Load("BUNKATSU");
  const Plane sil = Silhouette();
  int wrong = 0;
  for (int i = 0; i < kFigW * kFigH; ++i) wrong += !sil[i] && !(b.pixels[i] == Rgb{252, 252, 252});
  EXPECT_EQ(wrong, 0);
  // and the figure itself is drawn: dark lines inside the silhouette
  int dark = 0;
  for (int i = 0; i < kFigW * kFigH; ++i) dark += sil[i] && b.pixels[i].r < 100;
  EXPECT_GT(dark, 500);
}

TEST(Grounds, PlectrumIsPureWhiteAroundItsShape) {
  const BmpFile& bachi = Load("BACHI");
  const BmpFile& mask = Load("BACHIMASK");
  ASSERT_EQ(bachi.pixels.size(), mask.pixels.size());
  int shape = 0, coloured = 0;
  for (std::size_t i = 0; i < bachi.pixels.size(); ++i) {
    if (IsWhite(mask.pixels[i])) {
      ++shape;
      coloured += !IsWhite(bachi.pixels[i]);
    } else {
      EXPECT_TRUE(IsBlack(mask.pixels[i]));
      EXPECT_TRUE(IsWhite(bachi.pixels[i])) << "pixel " << i;
    }
  }
  EXPECT_GT(shape, 100);
  EXPECT_EQ(coloured, shape);
}

// --- legibility of the texts drawn over the pictures ------------------------------

double Luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

struct ZoneCase {
  const char* picture = nullptr;
  plat::Rect zone;     // where the game writes over it
  bool light = false;  // black text over it (else white or red text)
  double limit = 0;    // darkest allowed (light) or brightest allowed (dark), 95th percentile
};

const ZoneCase kZones[] = {
    {"HAIKEI", kStoryTextRect, false, 110},       // white story text
    {"HAIKEI", kAftermathCountRect, false, 110},  // white count
    {"BIWA", {40, 83, 152, 99}, false, 70},       // title menu, white and red
    {"BIWA", {40, 113, 120, 129}, false, 70},
    {"HAIKEI2", kLineArea, true, 170},  // black scripture line
    {"HAIKEI3", kLineArea, true, 170},
    {"HAIKEI4", kLineArea, true, 170},
    {"HAIKEI5", kLineArea, true, 170},
    {"HAIKEI6", kLineArea, true, 170},
    {"HAIKEI7", kLineArea, true, 170},
    // the figure stands at (150, 60) of the round screen: the readings over a
    // line's fourth character (x 230 to 290, y 95 to 112) fall on its face
    {"BUNKATSU", {80, 35, 140, 52}, true, 170},
};

TEST(Legibility, TextZonesKeepTheirContrast) {
  for (const auto& z : kZones) {
    const BmpFile& b = Load(z.picture);
    ASSERT_GE(b.width, z.zone.right) << z.picture;
    std::vector<double> l;
    for (int y = z.zone.top; y < z.zone.bottom && y < b.height; ++y) {
      for (int x = z.zone.left; x < z.zone.right; ++x) l.push_back(Luma(b.at(x, y)));
    }
    std::sort(l.begin(), l.end());
    if (z.light) {
      EXPECT_GE(l[l.size() / 20], z.limit) << z.picture;  // 95% at least this light
    } else {
      EXPECT_LE(l[l.size() * 19 / 20], z.limit) << z.picture;  // 95% at most this bright
    }
  }
}

// --- icons ------------------------------------------------------------------

// First the 32 x 32 16-colour image (what the window and the old systems
// take), then the same art at every size Windows asks for, in 32-bit colour
// with alpha.
TEST(Icons, EachGroupStartsWithThe32By32SixteenColourIconWithItsMask) {
  for (const char* id : {"261", "262", "263", "291", "292"}) {
    auto ico = ReadIco(kDir + "icon" + id + ".ico");
    ASSERT_TRUE(ico.has_value()) << id;
    EXPECT_EQ(ico->images, 6) << id;
    EXPECT_EQ(ico->width, 32) << id;
    EXPECT_EQ(ico->height, 32) << id;
    EXPECT_EQ(ico->bits, 4) << id;
    EXPECT_EQ(ico->colours, 16) << id;
    EXPECT_TRUE(ico->has_and_mask) << id;
    EXPECT_GT(ico->opaque_pixels, 200) << id;
  }
}

TEST(Icons, EachGroupHoldsEverySizeInColourWithAlpha) {
  struct Want {
    int size;
    bool png;
    bool softEdges;  // drawn finer and averaged: alpha between 0 and 255
  };
  const Want wanted[] = {{16, false, false},
                         {24, false, false},
                         {32, false, false},
                         {48, false, true},
                         {256, true, false}};
  for (const char* id : {"261", "262", "263", "291", "292"}) {
    auto images = ReadIcoImages(kDir + "icon" + id + ".ico");
    ASSERT_TRUE(images.has_value()) << id;
    ASSERT_EQ(images->size(), 1 + std::size(wanted)) << id;
    for (std::size_t i = 0; i < images->size(); ++i) {
      EXPECT_TRUE((*images)[i].entryAgrees) << id << " image " << i;
    }
    for (std::size_t i = 0; i < std::size(wanted); ++i) {
      const IcoImage& img = (*images)[i + 1];
      const Want& w = wanted[i];
      EXPECT_EQ(img.width, w.size) << id;
      EXPECT_EQ(img.height, w.size) << id;
      EXPECT_EQ(img.bits, 32) << id << " at " << w.size;
      EXPECT_EQ(img.png, w.png) << id << " at " << w.size;
      if (w.png) continue;
      // Drawn, not empty: a fair part of the square is ink.
      EXPECT_GT(img.opaque, w.size * w.size / 4) << id << " at " << w.size;
      if (w.softEdges) {
        EXPECT_GT(img.partlyOpaque, w.size) << id << " at " << w.size;
      } else {
        EXPECT_EQ(img.partlyOpaque, 0) << id << " at " << w.size;
      }
    }
  }
}

}  // namespace
}  // namespace restest
