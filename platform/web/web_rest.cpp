// The wait for the pictures the title does not draw (web_rest.h): the first
// of them to be drawn waits for the page to have written them all.
#include "platform/web/web_rest.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>

#include "platform/resource_pages.h"

namespace {

// clang-format off
EM_ASYNC_JS(int, sbAwaitLatePictures, (), {
  return await Module.sumibaraRest.pictures();
});
// clang-format on

bool gLateHere = false;

}  // namespace

namespace plat {

void AwaitResourceBytes(const unsigned char* data, std::size_t size) {
  if (gLateHere || size == 0) return;
  std::size_t n = 0;
  const auto late = reinterpret_cast<std::uintptr_t>(LatePictureBytes(&n));
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  if (at < late || at >= late + n) return;
  gLateHere = sbAwaitLatePictures() != 0;
}

}  // namespace plat

// For web_rest.js: where the late pictures go, and how many bytes they are.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* sumibara_late_pictures() {
  std::size_t n = 0;
  return plat::LatePictureBytes(&n);
}
extern "C" EMSCRIPTEN_KEEPALIVE int sumibara_late_pictures_size() {
  std::size_t n = 0;
  plat::LatePictureBytes(&n);
  return static_cast<int>(n);
}
