// Giving back the pages of embedded bytes once they are decoded (see
// resource_pages.h). On its own so that a program that decodes pictures
// without the embedded table (the bitmap fuzzer) links it too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/resource_pages.h"

namespace plat {

void GiveBackResourcePages(const unsigned char* data, std::size_t size) {
  // Only pages that hold nothing but these bytes: a page shared with other
  // data may hold relocated pointers, which the file would not give back.
  static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data) % kPage;
  const std::size_t skip = begin == 0 ? 0 : kPage - begin;  // to the first page boundary
  if (size <= skip) return;
  const std::size_t length = (size - skip) / kPage * kPage;
  // The pages are read-only; madvise takes them as plain memory.
  auto* first = const_cast<unsigned char*>(data + skip);
  if (length > 0) madvise(first, length, MADV_DONTNEED);
}

#ifndef __EMSCRIPTEN__
// Embedded bytes are always there; the browser's own is in platform/web/.
void AwaitResourceBytes(const unsigned char*, std::size_t) {}
#endif

}  // namespace plat
