// Mozc's user dictionary file: one UserDictionaryStorage message in protocol
// buffers' wire format (field 2: the dictionaries; in each, 1 id, 3 name,
// 4 entries; in each entry, 1 reading, 2 word, 5 part of speech). Only the
// fields we touch are decoded; every other byte is carried over as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"

namespace {

constexpr int kWireVarint = 0;
constexpr int kWireFixed64 = 1;
constexpr int kWireBytes = 2;
constexpr int kWireFixed32 = 5;
constexpr std::size_t kMaxDictionaries = 100;  // Mozc's own limit
constexpr std::uint64_t kPosNoun = 1;

struct Field {
  std::uint32_t number = 0;
  int wire = 0;
  std::uint64_t value = 0;  // a varint's value
  std::string_view body;    // a length-delimited field's bytes
  std::string_view whole;   // the field as it stands, key included
};

bool ReadVarint(std::string_view s, std::size_t& i, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (i >= s.size()) return false;
    const auto b = static_cast<unsigned char>(s[i++]);
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// Cuts a message into its fields; nullopt when the bytes are no message.
std::optional<std::vector<Field>> Fields(std::string_view s) {
  std::vector<Field> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    std::uint64_t key = 0;
    if (!ReadVarint(s, i, key)) return std::nullopt;
    Field f;
    f.number = static_cast<std::uint32_t>(key >> 3);
    f.wire = static_cast<int>(key & 7);
    if (f.number == 0 || (key >> 3) > 0x1FFFFFFF) return std::nullopt;
    switch (f.wire) {
      case kWireVarint:
        if (!ReadVarint(s, i, f.value)) return std::nullopt;
        break;
      case kWireFixed64:
      case kWireFixed32: {
        const std::size_t n = f.wire == kWireFixed64 ? 8 : 4;
        if (s.size() - i < n) return std::nullopt;
        i += n;
        break;
      }
      case kWireBytes: {
        std::uint64_t n = 0;
        if (!ReadVarint(s, i, n) || n > s.size() - i) return std::nullopt;
        f.body = s.substr(i, n);
        i += n;
        break;
      }
      default:  // groups: not in this message, nor any other wire type
        return std::nullopt;
    }
    f.whole = s.substr(start, i - start);
    out.push_back(f);
  }
  return out;
}

void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
void PutBytes(std::string& out, std::uint32_t number, std::string_view body) {
  PutVarint(out, (static_cast<std::uint64_t>(number) << 3) | kWireBytes);
  PutVarint(out, body.size());
  out += body;
}
void PutVarintField(std::string& out, std::uint32_t number, std::uint64_t v) {
  PutVarint(out, static_cast<std::uint64_t>(number) << 3 | kWireVarint);
  PutVarint(out, v);
}

// A dictionary's id and name, or nullopt when its bytes are no dictionary.
struct DictionaryHead {
  std::uint64_t id = 0;
  std::string_view name;
};
std::optional<DictionaryHead> Head(std::string_view body) {
  const auto fields = Fields(body);
  if (!fields) return std::nullopt;
  DictionaryHead h;
  for (const Field& f : *fields) {
    if (f.number == 1 && f.wire == kWireVarint) h.id = f.value;
    if (f.number == 3 && f.wire == kWireBytes) h.name = f.body;
    if (f.number == 4 && (f.wire != kWireBytes || !Fields(f.body))) return std::nullopt;
  }
  return h;
}

// The storage's fields, each dictionary's head beside it; nullopt when the
// bytes are no storage.
struct StorageField {
  Field field;
  std::optional<DictionaryHead> dictionary;
};
std::optional<std::vector<StorageField>> Storage(std::string_view bytes) {
  const auto fields = Fields(bytes);
  if (!fields) return std::nullopt;
  std::vector<StorageField> out;
  for (const Field& f : *fields) {
    StorageField sf{f, std::nullopt};
    if (f.number == 2) {
      if (f.wire != kWireBytes) return std::nullopt;
      sf.dictionary = Head(f.body);
      if (!sf.dictionary) return std::nullopt;
    }
    out.push_back(sf);
  }
  return out;
}

bool IsOurs(const StorageField& f) { return f.dictionary && f.dictionary->name == kDictionaryName; }

}  // namespace

std::string EncodeDictionary(std::uint64_t id, std::string_view name,
                             const std::vector<DictionaryEntry>& entries) {
  std::string out;
  PutVarintField(out, 1, id);
  PutVarintField(out, 2, 1);  // enabled
  PutBytes(out, 3, name);
  std::string entry;
  for (const DictionaryEntry& e : entries) {
    entry.clear();
    PutBytes(entry, 1, e.reading);
    PutBytes(entry, 2, e.word);
    PutVarintField(entry, 5, kPosNoun);
    PutBytes(out, 4, entry);
  }
  return out;
}

StorageEdit AddToStorage(std::string& bytes, const std::vector<DictionaryEntry>& entries,
                         std::uint64_t newId) {
  const auto storage = Storage(bytes);
  if (!storage) return StorageEdit::kNotStorage;
  std::uint64_t id = 0;
  std::size_t theirs = 0;
  for (const StorageField& f : *storage) {
    if (IsOurs(f) && id == 0) id = f.dictionary->id;
    if (f.dictionary && !IsOurs(f)) ++theirs;
  }
  auto taken = [&](std::uint64_t v) {
    for (const StorageField& f : *storage) {
      if (f.dictionary && !IsOurs(f) && f.dictionary->id == v) return true;
    }
    return false;
  };
  bool had = false;
  for (const StorageField& f : *storage) had = had || IsOurs(f);
  if (!had && theirs >= kMaxDictionaries) return StorageEdit::kTooManyDictionaries;
  if (id == 0 || taken(id)) {
    id = newId;
    while (id == 0 || taken(id)) id = id * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  std::string ours;
  PutBytes(ours, 2, EncodeDictionary(id, kDictionaryName, entries));
  std::string out;
  bool placed = false;
  for (const StorageField& f : *storage) {
    if (!IsOurs(f)) {
      out += f.field.whole;
    } else if (!placed) {
      out += ours;
      placed = true;
    }
  }
  if (!placed) out += ours;
  bytes = out;
  return StorageEdit::kDone;
}

StorageEdit RemoveFromStorage(std::string& bytes) {
  const auto storage = Storage(bytes);
  if (!storage) return StorageEdit::kNotStorage;
  std::string out;
  bool removed = false;
  for (const StorageField& f : *storage) {
    if (IsOurs(f)) {
      removed = true;
    } else {
      out += f.field.whole;
    }
  }
  if (!removed) return StorageEdit::kNothingToRemove;
  bytes = out;
  return StorageEdit::kDone;
}

bool ReadStorage(std::string_view bytes, std::vector<StoredDictionary>& out) {
  out.clear();
  const auto storage = Storage(bytes);
  if (!storage) return false;
  for (const StorageField& f : *storage) {
    if (!f.dictionary) continue;
    StoredDictionary d;
    d.id = f.dictionary->id;
    d.name = f.dictionary->name;
    const auto fields = Fields(f.field.body);  // checked by Storage
    for (const Field& e : *fields) {
      if (e.number != 4) continue;
      DictionaryEntry entry;
      const auto entryFields = Fields(e.body);
      for (const Field& ef : *entryFields) {
        if (ef.number == 1 && ef.wire == kWireBytes) entry.reading = ef.body;
        if (ef.number == 2 && ef.wire == kWireBytes) entry.word = ef.body;
      }
      d.entries.push_back(entry);
    }
    out.push_back(d);
  }
  return true;
}
