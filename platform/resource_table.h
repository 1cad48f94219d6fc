// The table of embedded resources. The build generates it from
// resources/sumibara.rc with tools/embed; the lookup is in resources.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

enum class ResourceKind : std::uint8_t { kBitmap = 1, kIcon = 2 };

struct ResourceEntry {
  const char* name;  // identifier as written, or a number in plain decimal
  ResourceKind kind;
  const unsigned char* data;
  std::uint32_t size;
};

// A generated table: `count` entries followed by one with a null name.
struct ResourceTable {
  const ResourceEntry* entries;
  std::size_t count;
};

// The program's own resources (generated source, library sumibara_resources).
extern const ResourceTable kEmbeddedResources;

// Lookup in any table, ASCII case-insensitive as Windows looks names up. A
// name "#261" is the number 261, as Windows writes numeric ids. Null when
// nothing matches.
const ResourceEntry* FindResourceEntry(const ResourceTable& table, const char* name);
const ResourceEntry* FindResourceEntry(const ResourceTable& table, const char* name,
                                       ResourceKind kind);

}  // namespace plat
