// Feeds arbitrary bytes to the picture decoders. A decoded picture must have
// a sane size, and every pixel of it is read so that a bad write shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bmp.h"
#include "platform/platform.h"

namespace {

void Check(plat::Surface* s, const std::vector<std::uint8_t>* opacity) {
  if (!s) return;
  const int w = plat::SurfaceWidth(s), h = plat::SurfaceHeight(s);
  if (w <= 0 || h <= 0) std::abort();
  if (opacity && opacity->size() != static_cast<std::size_t>(w) * h) std::abort();
  const plat::Color* p = plat::SurfacePixels(s);
  plat::Color all = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) all |= p[i];
  if (all >> 24) std::abort();  // colour values keep their top byte clear
  plat::DestroySurface(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(plat::DecodeBmp(data, size), nullptr);
  std::vector<std::uint8_t> opacity;
  Check(plat::DecodeIcoFirstImage(data, size, &opacity), &opacity);
  return 0;
}
