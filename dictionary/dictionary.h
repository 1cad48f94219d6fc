// The game's own lines for the player's input method: a user dictionary made
// from the scripture table, written in the formats input methods import, and
// added to (or taken out of) the player's Mozc without touching the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DictionaryEntry {
  std::string reading;  // UTF-8: hiragana, and the line's own punctuation
  std::string word;     // UTF-8
};

// The name our dictionary has among the player's own.
constexpr std::string_view kDictionaryName = "Sumibara";

// The reading a player types for a line (UTF-8): the readings shown over it
// with the long mark dropped, the line's kana and punctuation as they stand;
// block 4 from its phrases' readings. "" when the line cannot be read so.
std::string TypedReading(int block, int line);

// Every line under its typed reading, and the heads and tails of two or
// more characters of the sutra lines (blocks 0 to 3) under the readings of
// their characters, so that a line converted piece by piece lands too. No
// single characters, no pieces read in one or two kana, none from the middle
// of a line, none under a line's reading: each would push everyday words, or
// the line, down the lists.
// Sorted by reading, then word; no pair twice.
std::vector<DictionaryEntry> GameDictionary();

// Mozc's and Google Japanese Input's tab-separated import file (UTF-8).
std::string MozcImportText(const std::vector<DictionaryEntry>& entries);
// Microsoft IME's text import format: UTF-16LE with a byte-order mark, its
// header line, CRLF line ends.
std::string MsImeImportText(const std::vector<DictionaryEntry>& entries);

// Mozc's user_dictionary.db is one UserDictionaryStorage message (Mozc's
// user_dictionary_storage.proto). These edit its bytes: every field we do not
// change, of every dictionary of the player's, is kept byte for byte.
//
// Ours is known by its mark, not by its name: every word of it carries
// kDictionaryMark as its comment (Mozc's dictionary tool shows and keeps
// comments). A dictionary the game wrote before it marked its words is ours
// only while it is exactly as the game wrote it: named kDictionaryName, no
// field but id, enabled, name and words, each word only a reading, a word and
// the noun part of speech, and every word one of the game's current ones.
// Anything else, whatever its name, is the player's and is kept.
constexpr std::string_view kDictionaryMark = "Sumibara: a line of the game";

enum class StorageEdit {
  kDone,
  kNotStorage,           // the bytes are no UserDictionaryStorage: leave the file alone
  kTooManyDictionaries,  // Mozc keeps at most 100 dictionaries
  kNothingToRemove,
};
// What an edit found, for the player's answer.
struct StorageSummary {
  std::size_t theirs = 0;       // the player's dictionaries, all kept
  std::size_t theirsNamed = 0;  // of them, those named kDictionaryName
  std::string ourName;          // the name ours has after an add
};
// Puts our dictionary (entries, each marked) in place of ours, keeping its id
// and place, or after the player's. It is named kDictionaryName, or when a
// dictionary of the player's has that name, kDictionaryName + " game" (then
// " game 2" ...). newId is used when there was none (0 or taken: another is
// drawn from it).
StorageEdit AddToStorage(std::string& bytes, const std::vector<DictionaryEntry>& entries,
                         std::uint64_t newId, StorageSummary* summary = nullptr);
// Takes every dictionary of ours out (entries: the game's current words, by
// which one written before the mark is known).
StorageEdit RemoveFromStorage(std::string& bytes, const std::vector<DictionaryEntry>& entries,
                              StorageSummary* summary = nullptr);

// A dictionary of a storage, as read back (for tests and messages).
struct StoredDictionary {
  std::uint64_t id = 0;
  std::string name;
  std::vector<DictionaryEntry> entries;
  std::size_t marked = 0;  // entries that carry kDictionaryMark
};
// False when bytes are no UserDictionaryStorage.
bool ReadStorage(std::string_view bytes, std::vector<StoredDictionary>& out);
// One UserDictionary message as Mozc's dictionary tool would write it; with a
// comment, every entry carries it.
std::string EncodeDictionary(std::uint64_t id, std::string_view name,
                             const std::vector<DictionaryEntry>& entries,
                             std::string_view comment = {});
