// The committed pictures meet what the game's drawing code relies on: every
// resource named in the script exists with its size and depth; the part masks
// sit on the figure where the part tables put them, inside its silhouette and
// covering it; the grounds that the AND-blits depend on are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace restest {
namespace {

const std::string kDir = SUMIBARA_SOURCE_DIR "/resources/";
constexpr int kFigW = 200;
constexpr int kFigH = 261;

struct PartEntry {
  const char* name;
  int w, h, x, y;      // mask on the round figure
  int ow, oh, ox, oy;  // outline mask on the aftermath figure
};

// The body part tables: names, mask sizes and places.
const PartEntry kParts[60] = {
    {"HITAI", 21, 8, 87, 27, 23, 9, 86, 26},
    {"MIGIME", 10, 10, 87, 35, 12, 13, 86, 33},
    {"HIDARIME", 12, 12, 97, 34, 12, 13, 97, 33},
    {"HANA", 6, 8, 94, 39, 6, 10, 94, 38},
    {"KUCHI", 21, 13, 87, 45, 20, 14, 87, 45},
    {"KOUTOUBU", 25, 13, 85, 25, 23, 8, 86, 26},
    {"KUBI", 21, 11, 87, 55, 22, 13, 87, 53},
    {"MIGIMUNE", 24, 42, 74, 61, 24, 43, 74, 60},
    {"HIDARIMUNE", 26, 43, 97, 60, 26, 43, 97, 60},
    {"MIGIKATA", 15, 18, 70, 56, 14, 19, 70, 55},
    {"HIDARIKATA", 15, 19, 112, 56, 15, 19, 112, 56},
    {"HARA", 30, 24, 83, 102, 31, 24, 83, 102},
    {"MIGIWAKIBARA", 14, 24, 79, 101, 15, 24, 79, 101},
    {"HIDARIWAKIBARA", 14, 24, 103, 102, 15, 24, 103, 102},
    {"SENAKA", 55, 70, 71, 55, 55, 71, 71, 55},
    {"MIGIJOUWAN", 27, 30, 47, 44, 27, 30, 47, 44},
    {"MIGIZENWAN", 29, 31, 22, 22, 29, 31, 22, 22},
    {"MIGITENOHIRA", 17, 18, 10, 12, 17, 17, 10, 13},
    {"MIGITENOKOU", 19, 20, 9, 11, 18, 18, 9, 12},
    {"MIGITEOYAYUBI", 5, 10, 21, 6, 7, 11, 20, 6},
    {"MIGITEHITOSASHIYUBI", 9, 10, 9, 4, 11, 11, 8, 3},
    {"MIGITENAKAYUBI", 11, 11, 3, 5, 12, 13, 3, 4},
    {"MIGITEKUSURIYUBI", 10, 10, 2, 10, 12, 11, 1, 10},
    {"MIGITEKOYUBI", 8, 7, 2, 16, 10, 8, 1, 16},
    {"HIDARIJOUWAN", 28, 32, 124, 42, 28, 33, 124, 42},
    {"HIDARIZENWAN", 29, 29, 148, 23, 30, 30, 147, 23},
    {"HIDARITENOHIRA", 17, 16, 170, 13, 19, 16, 169, 12},
    {"HIDARITENOKOU", 19, 18, 169, 11, 19, 17, 169, 11},
    {"HIDARITEOYAYUBI", 5, 9, 170, 7, 6, 10, 170, 6},
    {"HIDARITEHITOSASHIYUBI", 8, 11, 178, 3, 9, 11, 177, 3},
    {"HIDARITENAKAYUBI", 9, 13, 182, 3, 12, 14, 180, 3},
    {"HIDARITEKUSURIYUBI", 10, 10, 184, 7, 11, 12, 183, 7},
    {"HIDARITEKOYUBI", 9, 8, 186, 13, 10, 9, 185, 13},
    {"KAFUKUBU", 30, 18, 83, 124, 30, 18, 83, 124},
    {"MIGIASHITSUKENE", 13, 14, 77, 124, 17, 18, 77, 124},
    {"HIDARIASHITSUKENE", 12, 14, 106, 125, 15, 16, 104, 125},
    {"CHINKO", 3, 11, 97, 141, 5, 12, 96, 141},
    {"KINTAMA", 9, 8, 94, 141, 11, 9, 93, 141},
    {"MIGISHIRI", 3, 9, 76, 123, 4, 9, 76, 124},
    {"HIDARISHIRI", 4, 9, 117, 123, 4, 7, 116, 125},
    {"MIGIASHIMOMO", 42, 54, 53, 131, 43, 55, 52, 131},
    {"MIGIASHISUNE", 43, 57, 23, 174, 44, 58, 22, 173},
    {"MIGIASHINOKOU", 24, 26, 8, 226, 24, 28, 8, 224},
    {"MIGIASHINOURA", 26, 28, 7, 225, 24, 28, 8, 224},
    {"MIGIASHIOYAYUBI", 7, 7, 12, 251, 9, 7, 11, 251},
    {"MIGIASHIHITOSASHIYUBI", 6, 6, 9, 250, 8, 7, 8, 249},
    {"MIGIASHINAKAYUBI", 6, 6, 7, 247, 7, 6, 7, 247},
    {"MIGIASHIKUSURIYUBI", 5, 6, 6, 245, 6, 7, 5, 244},
    {"MIGIASHIKOYUBI", 5, 5, 5, 242, 5, 7, 5, 241},
    {"HIDARIASHIMOMO", 44, 55, 102, 130, 45, 56, 102, 130},
    {"HIDARIASHISUNE", 43, 58, 134, 173, 44, 57, 133, 173},
    {"HIDARIASHINOKOU", 23, 28, 167, 225, 24, 28, 166, 225},
    {"HIDARIASHINOURA", 25, 28, 166, 225, 24, 28, 166, 225},
    {"HIDARIASHIOYAYUBI", 6, 5, 177, 251, 7, 7, 176, 250},
    {"HIDARIASHIHITOSASHIYUBI", 6, 7, 181, 250, 7, 8, 180, 249},
    {"HIDARIASHINAKAYUBI", 4, 6, 184, 248, 6, 7, 183, 247},
    {"HIDARIASHIKUSURIYUBI", 4, 5, 186, 246, 5, 6, 185, 245},
    {"HIDARIASHIKOYUBI", 3, 4, 188, 245, 4, 5, 187, 244},
    {"MIGIMIMI", 4, 9, 83, 38, 5, 11, 82, 37},
    {"HIDARIMIMI", 5, 10, 107, 37, 5, 11, 107, 36},
};

bool IsBackPart(int k) {
  return k == 5 || k == 14 || k == 18 || k == 27 || k == 38 || k == 39 || k == 43 || k == 52;
}

struct PictureEntry {
  const char* name;
  int w, h, bits;
};

const PictureEntry kPictures[] = {
    {"BUNKATSU", 200, 261, 8},  {"BUNMASK", 200, 261, 1},   {"BUNKATSUX", 200, 261, 8},
    {"BACHI", 25, 25, 8},       {"BACHIMASK", 25, 25, 1},   {"BIWA", 195, 150, 8},
    {"LOGO", 319, 150, 8},      {"KANZEN", 270, 354, 8},    {"SAISYUU", 270, 352, 8},
    {"HAIKEI", 480, 400, 8},    {"HAIKEI2", 480, 390, 8},   {"HAIKEI3", 480, 390, 8},
    {"HAIKEI4", 480, 390, 8},   {"HAIKEI5", 480, 390, 8},   {"HAIKEI6", 480, 390, 8},
    {"HAIKEI7", 480, 390, 8},   {"PERFECT1", 450, 298, 24}, {"PERFECT2", 450, 297, 24},
    {"PERFECT3", 450, 293, 24}, {"PERFECT4", 450, 296, 24}, {"PERFECT5", 450, 294, 24},
    {"PERFECT6", 480, 400, 8},  {"PERFECT6A", 480, 400, 8},
};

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

Plane PartPlane(int k) { return MaskOnFigure(Load(kParts[k].name), kParts[k].x, kParts[k].y); }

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
  for (const auto& p : kParts) {
    expected.insert(p.name);
    expected.insert(std::string("L_") + p.name);
  }
  EXPECT_EQ(expected.size(), 143u);
  EXPECT_EQ(bitmaps, expected);
  EXPECT_EQ(icons, (std::set<std::string>{"261", "262", "263", "291", "292"}));
}

// --- sizes and depths -------------------------------------------------------

TEST(Pictures, EachHasItsSizeAndDepth) {
  for (const auto& p : kPictures) {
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
  for (const auto& p : kParts) {
    for (bool outline : {false, true}) {
      const std::string name = (outline ? "L_" : "") + std::string(p.name);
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
    const BmpFile& m = Load(kParts[k].name);
    int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (IsBlack(m.at(x, y))) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      }
    }
    EXPECT_LE(x0, 1) << kParts[k].name;
    EXPECT_LE(y0, 1) << kParts[k].name;
    EXPECT_GE(x1, m.width - 2) << kParts[k].name;
    EXPECT_GE(y1, m.height - 2) << kParts[k].name;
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
    EXPECT_LE(outside, 2) << kParts[k].name;
  }
}

TEST(Figure, NeighbouringFrontPartsShareOnlyBorderPixels) {
  std::vector<Plane> planes(60);
  for (int k = 0; k < 60; ++k) {
    if (!IsBackPart(k)) planes[k] = PartPlane(k);
  }
  for (int a = 0; a < 60; ++a) {
    for (int b = a + 1; b < 60; ++b) {
      if (IsBackPart(a) || IsBackPart(b)) continue;
      int inner = 0;
      for (int y = 0; y < kFigH; ++y) {
        for (int x = 0; x < kFigW; ++x) {
          const int i = y * kFigW + x;
          if (planes[a][i] && planes[b][i] && !OnBorder(planes[a], x, y) &&
              !OnBorder(planes[b], x, y)) {
            ++inner;
          }
        }
      }
      EXPECT_EQ(inner, 0) << kParts[a].name << " and " << kParts[b].name;
    }
  }
}

TEST(Figure, FrontPartsCoverTheSilhouette) {
  const Plane sil = Silhouette();
  Plane cover(kFigW * kFigH, 0);
  for (int k = 0; k < 60; ++k) {
    if (IsBackPart(k)) continue;
    const Plane p = PartPlane(k);
    for (int i = 0; i < kFigW * kFigH; ++i) cover[i] |= p[i];
  }
  int area = 0, covered = 0;
  for (int i = 0; i < kFigW * kFigH; ++i) {
    area += sil[i];
    covered += sil[i] && cover[i];
  }
  ASSERT_GT(area, 5000);  // a figure, not a few stray pixels
  const double share = static_cast<double>(covered) / area;
  RecordProperty("silhouette_share_covered", std::to_string(share));
  std::printf("front parts cover %.2f%% of the silhouette (%d of %d pixels)\n", share * 100,
              covered, area);
  EXPECT_GE(share, 0.97);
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
    EXPECT_GT(in, 0) << kParts[k].name;
    EXPECT_LE(out, 2) << kParts[k].name;
  }
}

// The aftermath copies BUNKATSUX through the outline masks onto a dark
// background: every copied pixel should be drawn figure, not the ground.
TEST(Figure, OutlineMasksFitTheAftermathFigure) {
  const BmpFile& x = Load("BUNKATSUX");
  const Rgb ground = x.at(0, 0);
  for (const PartEntry& part : kParts) {
    const Plane p = MaskOnFigure(Load(std::string("L_") + part.name), part.ox, part.oy);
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
  const char* picture;
  int x0, y0, x1, y1;  // where the game writes over it
  bool light;          // black text over it (else white or red text)
  double limit;        // darkest allowed (light) or brightest allowed (dark), 95th percentile
};

const ZoneCase kZones[] = {
    {"HAIKEI", 50, 100, 430, 400, false, 110},  // white story text
    {"HAIKEI", 140, 20, 340, 50, false, 110},   // white count
    {"BIWA", 40, 83, 152, 99, false, 70},       // title menu, white and red
    {"BIWA", 40, 113, 120, 129, false, 70},
    {"HAIKEI2", 50, 95, 430, 345, true, 170},  // black scripture line
    {"HAIKEI3", 50, 95, 430, 345, true, 170},
    {"HAIKEI4", 50, 95, 430, 345, true, 170},
    {"HAIKEI5", 50, 95, 430, 345, true, 170},
    {"HAIKEI6", 50, 95, 430, 345, true, 170},
    {"HAIKEI7", 50, 95, 430, 345, true, 170},
};

TEST(Legibility, TextZonesKeepTheirContrast) {
  for (const auto& z : kZones) {
    const BmpFile& b = Load(z.picture);
    ASSERT_GE(b.width, z.x1) << z.picture;
    std::vector<double> l;
    for (int y = z.y0; y < z.y1 && y < b.height; ++y) {
      for (int x = z.x0; x < z.x1; ++x) l.push_back(Luma(b.at(x, y)));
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

TEST(Icons, EachGroupIsOne32By32SixteenColourIconWithItsMask) {
  for (const char* id : {"261", "262", "263", "291", "292"}) {
    auto ico = ReadIco(kDir + "icon" + id + ".ico");
    ASSERT_TRUE(ico.has_value()) << id;
    EXPECT_EQ(ico->images, 1) << id;
    EXPECT_EQ(ico->width, 32) << id;
    EXPECT_EQ(ico->height, 32) << id;
    EXPECT_EQ(ico->bits, 4) << id;
    EXPECT_EQ(ico->colours, 16) << id;
    EXPECT_TRUE(ico->has_and_mask) << id;
    EXPECT_GT(ico->opaque_pixels, 200) << id;
  }
}

}  // namespace
}  // namespace restest
