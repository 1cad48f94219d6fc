// Mozc's user dictionary file: one UserDictionaryStorage message in protocol
// buffers' wire format (field 2: the dictionaries; in each, 1 id, 3 name,
// 4 entries; in each entry, 1 reading, 2 word, 4 comment, 5 part of speech). Only the
// fields we touch are decoded; every other byte is carried over as it was.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
  bool ours = false;
};

using KnownWords = std::set<std::pair<std::string_view, std::string_view>>;

// Whether a dictionary's fields are ours: every word marked, or the whole of
// it exactly as the game wrote it before it marked its words.
bool Ours(const std::vector<Field>& fields, std::string_view name, const KnownWords& known) {
  std::size_t words = 0, marked = 0;
  bool asWrittenBefore = name == kDictionaryName;
  for (const Field& f : fields) {
    if (f.number != 4) {
      asWrittenBefore = asWrittenBefore && f.number <= 3;  // id, enabled (or not), name
      continue;
    }
    ++words;
    const auto entry = Fields(f.body);  // checked by Head
    std::string_view reading, word, comment;
    bool old = entry->size() == 3;
    for (std::size_t i = 0; i < entry->size(); ++i) {
      const Field& e = (*entry)[i];
      if (e.number == 1 && e.wire == kWireBytes) reading = e.body;
      if (e.number == 2 && e.wire == kWireBytes) word = e.body;
      if (e.number == 4 && e.wire == kWireBytes) comment = e.body;
      static constexpr std::uint32_t kOldOrder[] = {1, 2, 5};
      old = old && e.number == kOldOrder[i] && e.wire == (i == 2 ? kWireVarint : kWireBytes) &&
            (i != 2 || e.value == kPosNoun);
    }
    marked += comment == kDictionaryMark ? 1 : 0;
    asWrittenBefore = asWrittenBefore && old && known.contains({reading, word});
  }
  return words > 0 && (marked == words || asWrittenBefore);
}

std::optional<DictionaryHead> Head(std::string_view body, const KnownWords& known) {
  const auto fields = Fields(body);
  if (!fields) return std::nullopt;
  DictionaryHead h;
  for (const Field& f : *fields) {
    if (f.number == 1 && f.wire == kWireVarint) h.id = f.value;
    if (f.number == 3 && f.wire == kWireBytes) h.name = f.body;
    if (f.number == 4 && (f.wire != kWireBytes || !Fields(f.body))) return std::nullopt;
  }
  h.ours = Ours(*fields, h.name, known);
  return h;
}

// The storage's fields, each dictionary's head beside it; nullopt when the
// bytes are no storage.
struct StorageField {
  Field field;
  std::optional<DictionaryHead> dictionary;
};
std::optional<std::vector<StorageField>> Storage(std::string_view bytes, const KnownWords& known) {
  const auto fields = Fields(bytes);
  if (!fields) return std::nullopt;
  std::vector<StorageField> out;
  for (const Field& f : *fields) {
    StorageField sf{f, std::nullopt};
    if (f.number == 2) {
      if (f.wire != kWireBytes) return std::nullopt;
      sf.dictionary = Head(f.body, known);
      if (!sf.dictionary) return std::nullopt;
    }
    out.push_back(sf);
  }
  return out;
}

KnownWords Known(const std::vector<DictionaryEntry>& entries) {
  KnownWords known;
  for (const DictionaryEntry& e : entries) known.emplace(e.reading, e.word);
  return known;
}

bool IsOurs(const StorageField& f) { return f.dictionary && f.dictionary->ours; }
bool IsTheirs(const StorageField& f) { return f.dictionary && !f.dictionary->ours; }

void Summarize(const std::vector<StorageField>& storage, StorageSummary* summary) {
  if (summary == nullptr) return;
  *summary = StorageSummary{};
  for (const StorageField& f : storage) {
    if (!IsTheirs(f)) continue;
    ++summary->theirs;
    summary->theirsNamed += f.dictionary->name == kDictionaryName ? 1 : 0;
  }
}

}  // namespace

std::string EncodeDictionary(std::uint64_t id, std::string_view name,
                             const std::vector<DictionaryEntry>& entries,
                             std::string_view comment) {
  std::string out;
  PutVarintField(out, 1, id);
  PutVarintField(out, 2, 1);  // enabled
  PutBytes(out, 3, name);
  std::string entry;
  for (const DictionaryEntry& e : entries) {
    entry.clear();
    PutBytes(entry, 1, e.reading);
    PutBytes(entry, 2, e.word);
    if (!comment.empty()) PutBytes(entry, 4, comment);
    PutVarintField(entry, 5, kPosNoun);
    PutBytes(out, 4, entry);
  }
  return out;
}

StorageEdit AddToStorage(std::string& bytes, const std::vector<DictionaryEntry>& entries,
                         std::uint64_t newId, StorageSummary* summary) {
  const KnownWords known = Known(entries);
  const auto storage = Storage(bytes, known);
  if (!storage) return StorageEdit::kNotStorage;
  Summarize(*storage, summary);
  std::uint64_t id = 0;
  std::size_t theirs = 0;
  bool had = false;
  for (const StorageField& f : *storage) {
    if (IsOurs(f) && !had) id = f.dictionary->id;
    had = had || IsOurs(f);
    theirs += IsTheirs(f) ? 1 : 0;
  }
  auto taken = [&](std::uint64_t v) {
    for (const StorageField& f : *storage) {
      if (IsTheirs(f) && f.dictionary->id == v) return true;
    }
    return false;
  };
  auto nameTaken = [&](std::string_view name) {
    for (const StorageField& f : *storage) {
      if (IsTheirs(f) && f.dictionary->name == name) return true;
    }
    return false;
  };
  if (!had && theirs >= kMaxDictionaries) return StorageEdit::kTooManyDictionaries;
  if (id == 0 || taken(id)) {
    id = newId;
    while (id == 0 || taken(id)) id = id * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  std::string name(kDictionaryName);
  for (int n = 1; nameTaken(name); ++n)
    name = std::string(kDictionaryName) + " game" + (n > 1 ? " " + std::to_string(n) : "");
  if (summary != nullptr) summary->ourName = name;
  std::string ours;
  PutBytes(ours, 2, EncodeDictionary(id, name, entries, kDictionaryMark));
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

StorageEdit RemoveFromStorage(std::string& bytes, const std::vector<DictionaryEntry>& entries,
                              StorageSummary* summary) {
  const auto storage = Storage(bytes, Known(entries));
  if (!storage) return StorageEdit::kNotStorage;
  Summarize(*storage, summary);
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
  const auto storage = Storage(bytes, {});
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
        if (ef.number == 4 && ef.wire == kWireBytes && ef.body == kDictionaryMark) ++d.marked;
      }
      d.entries.push_back(entry);
    }
    out.push_back(d);
  }
  return true;
}
