// Lookup of the resources embedded from resources/sumibara.rc.
#include <cstdio>

#include "platform/platform.h"
#include "platform/resource_pages.h"
#include "platform/resource_table.h"
#include "platform/surface_impl.h"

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

}  // namespace plat
