// Mozc's user_dictionary.db edited in place: the player's dictionaries kept
// byte for byte, ours added, replaced and removed; bytes that are no storage
// left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"

namespace {

// The wire format, written out by hand for the fixtures.
std::string Varint(std::uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  return out + static_cast<char>(v);
}
std::string Bytes(int field, const std::string& body) {
  return Varint(static_cast<std::uint64_t>(field) << 3 | 2) + Varint(body.size()) + body;
}
std::string Number(int field, std::uint64_t v) {
  return Varint(static_cast<std::uint64_t>(field) << 3) + Varint(v);
}

// A player's dictionary as Mozc's tool writes one, with fields we never
// look at: a comment, a locale, a fixed32 of a later Mozc.
std::string PlayersDictionary(std::uint64_t id, const std::string& name) {
  const std::string entry =
      Bytes(1, "ほげ") + Bytes(2, "保下") + Bytes(4, "my comment") + Number(5, 1) + Bytes(12, "ja");
  return Number(1, id) + Number(2, 1) + Bytes(3, name) + Bytes(4, entry) + Varint(99 << 3 | 5) +
         std::string("\x01\x02\x03\x04", 4);
}
std::string PlayersStorage() {
  return Number(1, 1) + Bytes(2, PlayersDictionary(7, "mine")) + Number(10, 1);
}

const std::vector<DictionaryEntry> kOurs = {{"ねんぴかんのんりき", "念彼観音力"},
                                            {"はらみった", "波羅蜜多"}};

TEST(MozcStorage, AddKeepsThePlayersBytesAndAppendsOurs) {
  const std::string theirs = PlayersStorage();
  std::string bytes = theirs;
  ASSERT_EQ(AddToStorage(bytes, kOurs, 12345), StorageEdit::kDone);
  EXPECT_EQ(bytes.substr(0, theirs.size()), theirs);
  EXPECT_EQ(bytes.substr(theirs.size()),
            Bytes(2, EncodeDictionary(12345, "Sumibara", kOurs, kDictionaryMark)));
  std::vector<StoredDictionary> read;
  ASSERT_TRUE(ReadStorage(bytes, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "mine");
  EXPECT_EQ(read[0].id, 7u);
  ASSERT_EQ(read[0].entries.size(), 1u);
  EXPECT_EQ(read[0].entries[0].word, "保下");
  EXPECT_EQ(read[1].name, "Sumibara");
  ASSERT_EQ(read[1].entries.size(), 2u);
  EXPECT_EQ(read[1].entries[0].reading, "ねんぴかんのんりき");
  EXPECT_EQ(read[1].entries[1].word, "波羅蜜多");

  ASSERT_EQ(RemoveFromStorage(bytes, kOurs), StorageEdit::kDone);
  EXPECT_EQ(bytes, theirs);
  EXPECT_EQ(RemoveFromStorage(bytes, kOurs), StorageEdit::kNothingToRemove);
  EXPECT_EQ(bytes, theirs);
}

std::string Ours(std::uint64_t id, const std::vector<DictionaryEntry>& entries,
                 const std::string& name = "Sumibara") {
  return Bytes(2, EncodeDictionary(id, name, entries, kDictionaryMark));
}

// A second install replaces ours where it stands, under the same id, and
// leaves one of it (also when two had been made by hand).
TEST(MozcStorage, AddAgainReplacesInPlace) {
  std::string bytes = Ours(55, {{"ふるい", "古い"}}) + Bytes(2, PlayersDictionary(7, "mine")) +
                      Ours(56, {kOurs[0]});
  ASSERT_EQ(AddToStorage(bytes, kOurs, 999), StorageEdit::kDone);
  EXPECT_EQ(bytes, Ours(55, kOurs) + Bytes(2, PlayersDictionary(7, "mine")));
}

// Which dictionary is ours: the mark on every word, or the exact bytes the
// game wrote before it marked them. Every other one is the player's, whatever
// its name, and stays byte for byte through add, add and remove.
TEST(MozcStorage, OursIsKnownByItsMarkNotItsName) {
  const std::string unmarkedWord = Bytes(1, "はらみった") + Bytes(2, "波羅蜜多") + Number(5, 1);
  const std::string commented =
      Bytes(1, "はらみった") + Bytes(2, "波羅蜜多") + Bytes(4, "") + Number(5, 1);
  const std::string marked = Bytes(1, "はらみった") + Bytes(2, "波羅蜜多") +
                             Bytes(4, std::string(kDictionaryMark)) + Number(5, 1);
  const std::string head = Number(1, 31) + Number(2, 1) + Bytes(3, "Sumibara");
  struct Case {
    const char* what;
    std::string dictionary;
    bool ours;
  } cases[] = {
      {"marked", EncodeDictionary(31, "Sumibara", kOurs, kDictionaryMark), true},
      {"marked, renamed by the player", EncodeDictionary(31, "mine", kOurs, kDictionaryMark), true},
      {"as the game wrote it before the mark", EncodeDictionary(31, "Sumibara", kOurs), true},
      {"so, switched off in Mozc's tool",
       Number(1, 31) + Number(2, 0) + Bytes(3, "Sumibara") + Bytes(4, unmarkedWord), true},
      {"the player's, a word of the game's", PlayersDictionary(31, "Sumibara"), false},
      {"the player's, no mark, a word not the game's",
       EncodeDictionary(31, "Sumibara", {{"ほげ", "保下"}}), false},
      {"a comment of the player's", head + Bytes(4, commented), false},
      {"one word of the player's among marked ones",
       head + Bytes(4, marked) + Bytes(4, unmarkedWord), false},
      {"a field the game never wrote", head + Bytes(4, unmarkedWord) + Number(6, 1), false},
      {"empty", head, false},
      {"another name", EncodeDictionary(31, "sumibara", kOurs), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string players = Bytes(2, PlayersDictionary(7, "mine"));
    const std::string before = players + Bytes(2, c.dictionary);
    const std::string kept = c.ours ? players : before;
    std::string bytes = before;
    StorageSummary summary;
    ASSERT_EQ(AddToStorage(bytes, kOurs, 99, &summary), StorageEdit::kDone);
    const bool nameTaken = !c.ours && c.dictionary.find("Sumibara") != std::string::npos;
    EXPECT_EQ(summary.ourName, nameTaken ? "Sumibara game" : "Sumibara");
    EXPECT_EQ(summary.theirs, c.ours ? 1u : 2u);
    EXPECT_EQ(summary.theirsNamed, nameTaken ? 1u : 0u);
    EXPECT_EQ(bytes, kept + Ours(c.ours ? 31 : 99, kOurs, summary.ourName));
    ASSERT_EQ(AddToStorage(bytes, kOurs, 98, &summary), StorageEdit::kDone);
    EXPECT_EQ(bytes, kept + Ours(c.ours ? 31 : 99, kOurs, summary.ourName));
    ASSERT_EQ(RemoveFromStorage(bytes, kOurs, &summary), StorageEdit::kDone);
    EXPECT_EQ(bytes, kept);
    EXPECT_EQ(RemoveFromStorage(bytes, kOurs), StorageEdit::kNothingToRemove);
  }
}

// The name ours takes when the player's dictionaries hold "Sumibara" and
// the names after it; the player's keep theirs.
TEST(MozcStorage, OurNameStepsAsideForThePlayers) {
  std::string bytes = Bytes(2, PlayersDictionary(1, "Sumibara")) +
                      Bytes(2, PlayersDictionary(2, "Sumibara game")) +
                      Bytes(2, PlayersDictionary(3, "Sumibara game 3"));
  StorageSummary summary;
  ASSERT_EQ(AddToStorage(bytes, kOurs, 99, &summary), StorageEdit::kDone);
  EXPECT_EQ(summary.ourName, "Sumibara game 2");
  std::vector<StoredDictionary> read;
  ASSERT_TRUE(ReadStorage(bytes, read));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[3].name, "Sumibara game 2");
  EXPECT_EQ(read[3].marked, kOurs.size());
  EXPECT_EQ(read[0].marked, 0u);
}

// A new id never takes one of the player's, nor 0 (Mozc's "no id").
TEST(MozcStorage, NewIdIsFree) {
  for (std::uint64_t wanted : {std::uint64_t{7}, std::uint64_t{0}}) {
    std::string bytes = PlayersStorage();
    ASSERT_EQ(AddToStorage(bytes, kOurs, wanted), StorageEdit::kDone);
    std::vector<StoredDictionary> read;
    ASSERT_TRUE(ReadStorage(bytes, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NE(read[1].id, 0u);
    EXPECT_NE(read[1].id, 7u);
  }
}

TEST(MozcStorage, EmptyFileIsAnEmptyStorage) {
  std::string bytes;
  ASSERT_EQ(AddToStorage(bytes, kOurs, 1), StorageEdit::kDone);
  EXPECT_EQ(bytes, Ours(1, kOurs));
}

TEST(MozcStorage, AHundredDictionariesAreFull) {
  std::string full;
  for (int i = 1; i <= 100; ++i) full += Bytes(2, PlayersDictionary(i, "d" + std::to_string(i)));
  std::string bytes = full;
  EXPECT_EQ(AddToStorage(bytes, kOurs, 1000), StorageEdit::kTooManyDictionaries);
  EXPECT_EQ(bytes, full);
  // With ours among them it is replaced as always.
  bytes = full.substr(0, full.size() - Bytes(2, PlayersDictionary(100, "d100")).size()) +
          Ours(5000, {kOurs[1]});
  EXPECT_EQ(AddToStorage(bytes, kOurs, 1000), StorageEdit::kDone);
}

// Bytes that are no storage: nothing is changed, whatever the edit.
TEST(MozcStorage, NotAStorageIsLeftAlone) {
  const std::string cases[] = {
      std::string("\x12\x80", 2),  // a length cut short
      std::string("\x12\x05"
                  "ab",
                  4),                                  // a body past the end
      std::string("\x13", 1),                          // a group
      std::string("\x10\x01", 2),                      // the dictionaries as a number
      Bytes(2, std::string("\xff\xff", 2)),            // a dictionary that is no message
      Bytes(2, Bytes(4, std::string("\x0a\x09", 2))),  // an entry that is no message
      std::string("\x02\x00", 2),                      // field number 0
      std::string("\x08\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", 12),  // a varint too long
      "SQLite format 3",
  };
  for (const std::string& c : cases) {
    std::string bytes = c;
    EXPECT_EQ(AddToStorage(bytes, kOurs, 1), StorageEdit::kNotStorage) << testing::PrintToString(c);
    EXPECT_EQ(bytes, c);
    EXPECT_EQ(RemoveFromStorage(bytes, kOurs), StorageEdit::kNotStorage);
    EXPECT_EQ(bytes, c);
    std::vector<StoredDictionary> read;
    EXPECT_FALSE(ReadStorage(c, read));
  }
}

// Damaged files (a valid one with bytes changed, cut short or grown): never
// a read past the end (the sanitizer builds watch), and whatever is accepted
// reads back with ours in it, and gives the player's bytes back without it.
TEST(MozcStorage, DamagedFilesNeverBreakTheEdit) {
  const std::string good = PlayersStorage() + Bytes(2, PlayersDictionary(8, "two"));
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(seed >> 33);
  };
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    switch (i % 3) {
      case 0:
        for (int k = 0; k < 1 + i % 4; ++k)
          bytes[next() % bytes.size()] = static_cast<char>(next());
        break;
      case 1:
        bytes.resize(next() % bytes.size());
        break;
      default:
        bytes.insert(next() % bytes.size(), 1, static_cast<char>(next()));
    }
    const std::string before = bytes;
    if (AddToStorage(bytes, kOurs, 99) != StorageEdit::kDone) {
      EXPECT_EQ(bytes, before);
      continue;
    }
    ++accepted;
    std::vector<StoredDictionary> read;
    ASSERT_TRUE(ReadStorage(bytes, read));
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().marked, kOurs.size());
    if (ReadStorage(before, read)) {
      bool hadOurs = false;
      for (const StoredDictionary& d : read)
        hadOurs = hadOurs || (!d.entries.empty() && d.marked == d.entries.size());
      ASSERT_EQ(RemoveFromStorage(bytes, kOurs), StorageEdit::kDone);
      if (!hadOurs) {
        EXPECT_EQ(bytes, before);
      }
    }
  }
  EXPECT_GT(accepted, 100);  // the cases reach the edit, not only the refusal
}

}  // namespace
