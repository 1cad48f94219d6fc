// A small reader for the BMP and ICO files under resources/: just enough to
// check sizes, depths, palettes and pixels of the files we commit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace restest {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct BmpFile {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<Rgb> palette;
  std::vector<Rgb> pixels;  // row-major, top row first
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct IcoFile {
  int images = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  int colours = 0;
  bool has_and_mask = false;
  int opaque_pixels = 0;
};

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
std::optional<BmpFile> ReadBmp(const std::string& path);
std::optional<IcoFile> ReadIco(const std::string& path);

}  // namespace restest
