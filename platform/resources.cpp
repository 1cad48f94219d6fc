// Lookup of the resources embedded from resources/sumibara.rc.
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "platform/resource_pages.h"
#include "platform/resource_table.h"
#include "platform/surface_impl.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace plat {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

// "#261" names the number 261; the table keeps numbers in plain decimal, so
// the digits are brought to that form ("#0261" too).
const char* CanonicalName(const char* name, char (&buf)[16]) {
  if (name[0] != '#' || name[1] == '\0') return name;
  unsigned long v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || v > 65535) return name;
    v = v * 10 + static_cast<unsigned long>(*p - '0');
  }
  if (v > 65535) return name;
  std::snprintf(buf, sizeof buf, "%lu", v);
  return buf;
}

const ResourceEntry* Find(const ResourceTable& table, const char* name, const ResourceKind* kind) {
  if (!name || !table.entries) return nullptr;
  char buf[16];
  const char* want = CanonicalName(name, buf);
  for (std::size_t i = 0; i < table.count; ++i) {
    const ResourceEntry& e = table.entries[i];
    if ((!kind || e.kind == *kind) && SameName(e.name, want)) return &e;
  }
  return nullptr;
}

}  // namespace

const ResourceEntry* FindResourceEntry(const ResourceTable& table, const char* name) {
  return Find(table, name, nullptr);
}

const ResourceEntry* FindResourceEntry(const ResourceTable& table, const char* name,
                                       ResourceKind kind) {
  return Find(table, name, &kind);
}

ResourceBytes FindResource(const char* name) {
  const ResourceEntry* e = FindResourceEntry(kEmbeddedResources, name);
  if (!e) return {};
  return ResourceBytes{e->data, e->size};
}

Surface* LoadBitmapResource(const char* name) {
  const ResourceEntry* e = FindResourceEntry(kEmbeddedResources, name, ResourceKind::kBitmap);
  if (!e) return nullptr;
  Surface* s = CreatePictureSurface(e->data, e->size);
  GiveBackResourcePages(e->data, e->size);  // its header was read
  return s;
}

void GiveBackResourcePages(const unsigned char* data, std::size_t size) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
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
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

}  // namespace plat
