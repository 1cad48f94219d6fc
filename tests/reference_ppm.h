// The reference programs' pictures: a surface as a binary PPM file, which
// the real-window drivers compare with what the window shows.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

inline bool WritePpm(const plat::Surface* s, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int w = plat::SurfaceWidth(s), h = plat::SurfaceHeight(s);
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  const plat::Color* px = plat::SurfacePixels(s);
  for (int i = 0; i < w * h; ++i) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(plat::RedOf(px[i])),
                                  static_cast<unsigned char>(plat::GreenOf(px[i])),
                                  static_cast<unsigned char>(plat::BlueOf(px[i]))};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}
