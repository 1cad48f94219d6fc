// Pictures from the bitmap resources: decoded when first read, given back by
// DiscardPixels and decoded again, the same each time; refused at loading
// when DecodeBmp would refuse them; and once drawn into, their own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/platform.h"
#include "platform/resource_table.h"
#include "platform/surface_impl.h"

namespace {

struct SurfaceDeleter {
  void operator()(plat::Surface* s) const { plat::DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<plat::Surface, SurfaceDeleter>;

std::vector<plat::Color> PixelsOf(const plat::Surface* s) {
  const plat::Color* p = plat::SurfacePixels(s);
  return {p, p + static_cast<std::ptrdiff_t>(plat::SurfaceWidth(s)) * plat::SurfaceHeight(s)};
}

TEST(PictureSurface, DecodedWhenFirstReadAndAgainAfterItsPixelsAreGivenBack) {
  const plat::ResourceTable& t = plat::kEmbeddedResources;
  int bitmaps = 0;
  for (std::size_t i = 0; i < t.count; ++i) {
    const plat::ResourceEntry& e = t.entries[i];
    if (e.kind != plat::ResourceKind::kBitmap) continue;
    SCOPED_TRACE(e.name);
    ++bitmaps;
    SurfacePtr picture(plat::LoadBitmapResource(e.name));
    SurfacePtr decoded(plat::DecodeBmp(e.data, e.size));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(plat::SurfaceWidth(picture.get()), plat::SurfaceWidth(decoded.get()));
    EXPECT_EQ(plat::SurfaceHeight(picture.get()), plat::SurfaceHeight(decoded.get()));
    EXPECT_FALSE(plat::HoldsPixels(picture.get()));
    const std::vector<plat::Color> want = PixelsOf(decoded.get());
    EXPECT_EQ(PixelsOf(picture.get()), want);
    EXPECT_TRUE(plat::HoldsPixels(picture.get()));
    plat::DiscardPixels(picture.get());
    EXPECT_FALSE(plat::HoldsPixels(picture.get()));
    // Read again through a blit, as the game reads its pictures.
    const int w = plat::SurfaceWidth(decoded.get()), h = plat::SurfaceHeight(decoded.get());
    SurfacePtr copy(plat::CreateSurface(w, h));
    plat::BitBlt(copy.get(), 0, 0, w, h, picture.get(), 0, 0, plat::kSrcCopy);
    EXPECT_EQ(PixelsOf(copy.get()), want);
    plat::DiscardPixels(picture.get());
    EXPECT_EQ(plat::GetPixel(picture.get(), w - 1, h - 1), want.back());
  }
  EXPECT_GT(bitmaps, 0);
}

// Cut short anywhere, a bitmap is refused as it is loaded, not when it is
// first drawn: the game sees a missing picture as it always has.
TEST(PictureSurface, RefusedAtLoadingWhereDecodingWouldRefuseIt) {
  const plat::ResourceEntry* e =
      plat::FindResourceEntry(plat::kEmbeddedResources, "BACHI", plat::ResourceKind::kBitmap);
  ASSERT_NE(e, nullptr);
  for (std::size_t size :
       {std::size_t{0}, std::size_t{2}, std::size_t{14}, std::size_t{54}, std::size_t{e->size / 2},
        std::size_t{e->size - 1}, std::size_t{e->size}}) {
    SCOPED_TRACE(size);
    SurfacePtr decoded(plat::DecodeBmp(e->data, size));
    SurfacePtr picture(plat::CreatePictureSurface(e->data, size));
    EXPECT_EQ(picture != nullptr, decoded != nullptr);
  }
  SurfacePtr whole(plat::CreatePictureSurface(e->data, e->size));
  EXPECT_NE(whole, nullptr);
}

// Giving back the pixels of a picture that has been drawn into would lose
// the drawing.
TEST(PictureSurface, DrawnIntoItKeepsWhatWasDrawn) {
  const plat::Color red = plat::Rgb(255, 0, 0);
  SurfacePtr dot(plat::CreateSurface(1, 1));
  plat::SetPixel(dot.get(), 0, 0, red);
  struct Case {
    const char* what;
    std::function<void(plat::Surface*)> draw;
    plat::Color atOrigin;
  };
  const Case cases[] = {
      {"SetPixel", [&](plat::Surface* s) { plat::SetPixel(s, 0, 0, red); }, red},
      {"PatBlt", [](plat::Surface* s) { plat::PatBlt(s, 0, 0, 1, 1, plat::kBlackness); },
       plat::Rgb(0, 0, 0)},
      {"BitBlt",
       [&](plat::Surface* s) { plat::BitBlt(s, 0, 0, 1, 1, dot.get(), 0, 0, plat::kSrcCopy); },
       red},
      {"LineTo",
       [](plat::Surface* s) {
         plat::MoveTo(s, 0, 0);
         plat::LineTo(s, 5, 0);
       },
       plat::Rgb(0, 0, 0)},
      {"SurfacePixelsMutable", [&](plat::Surface* s) { plat::SurfacePixelsMutable(s)[0] = red; },
       red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // BACHI is white at its corner.
    SurfacePtr s(plat::LoadBitmapResource("BACHI"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(plat::GetPixel(s.get(), 0, 0), c.atOrigin);
    plat::DiscardPixels(s.get());
    c.draw(s.get());
    plat::DiscardPixels(s.get());
    EXPECT_TRUE(plat::HoldsPixels(s.get()));
    EXPECT_EQ(plat::GetPixel(s.get(), 0, 0), c.atOrigin);
  }
}

}  // namespace
