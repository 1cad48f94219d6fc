// Inside of a Surface, shared by the portable drawing files of the layer
// (blits, text, bitmaps). Not for the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat {

// Pixels start black, which is zero: a vector of them takes its memory
// already zeroed (calloc, which for a whole screen is fresh pages of the
// system) and does not write the zeros again, so that a surface costs no
// memory until it is drawn into.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>& /*other*/) {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t /*n*/) { std::free(p); }
  // Grown elements are left as calloc gave them (zero) only when the memory
  // is fresh: resize a vector up only from empty.
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// Larger requests are refused rather than risking an overflowing allocation.
constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 28;

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<Color, ZeroedAllocator<Color>>
      pixels;  // row-major, 0x00BBGGRR; empty while a picture is not decoded
  // A picture loaded from a bitmap resource: these bytes, checked when it was
  // loaded, are decoded when it is first read, and again after its pixels
  // were given back (DiscardPixels). Null for every other surface, and for a
  // picture once something draws into it: its pixels are then its own.
  const unsigned char* bitmap = nullptr;
  std::size_t bitmapSize = 0;
  // Drawing state of a device context.
  Font* font = nullptr;
  Color textColor = Rgb(0, 0, 0);
  Color bkColor = Rgb(255, 255, 255);
  int bkMode = kOpaque;
  int penX = 0;
  int penY = 0;
};

// A picture of the BMP at bmp, which must outlive it; decoded when first
// read. Null when the bytes are not a BMP that DecodeBmp takes.
Surface* CreatePictureSurface(const unsigned char* bmp, std::size_t size);
// False for a picture whose pixels are not decoded (or were given back).
inline bool HoldsPixels(const Surface* s) { return s && !s->pixels.empty(); }
// The pixels of s, a picture decoded first if it is not.
const Color* ReadPixels(const Surface* s);
// The same, for drawing into s: a picture keeps these pixels from then on.
Color* WritePixels(Surface* s);

}  // namespace plat
