// The ranking table, the placing of a result, and the reading and writing
// of ranking.dat on disk (its format in ranking.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "ranking/ranking.h"

namespace {

bool IsCp932TrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// "dir/" of a path, empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The two texts of this file, converted once.
const char* LoadFailedText() {
  static const std::string text = plat::Utf8ToCp932("データを正常に読み込めませんでした。");
  return text.c_str();
}
const char* SaveFailedText() {
  static const std::string text =
      plat::Utf8ToCp932("ファイルの読み込みに失敗しました。再履行しますか？");
  return text.c_str();
}

// A ranking file holds at most 560 bytes; a copy of an unreadable one is
// kept up to this size. A larger one is never read, copied or replaced: the
// player is told its size and asked to move it.
constexpr std::uint64_t kBackupMaxBytes = 16u * 1024u * 1024u;

// How long a save or a load waits for another copy's save: long enough for
// any real save, short enough that the window is never long unanswered. A
// lock held longer (a copy stopped inside its save) ends in the Retry box.
constexpr int kLockWaitMs = 1500;

// Enters an entry into a table as InsertResult does; returns its place, 0
// when it does not place (the table then stays as it was).
int PlaceEntry(RankingTableFields& t, const RankingEntry& entry) {
  if (t.count < 0) t.count = 0;
  if (t.count > kRankingRows) t.count = kRankingRows;
  int place = 0;
  for (int r = 0; r < t.count; ++r) {
    if (t.rows[r].score <= entry.score) {
      place = r + 1;
      break;
    }
  }
  if (place == 0) {
    if (t.count == kRankingRows) return 0;
    place = t.count + 1;
  }
  const int last =
      t.count < kRankingRows ? t.count : kRankingRows - 1;  // row that gets the bottom entry
  for (int r = last; r > place - 1; --r) t.rows[r] = t.rows[r - 1];
  if (t.count < kRankingRows) ++t.count;
  t.rows[place - 1] = entry;
  return place;
}

bool SameEntry(const RankingEntry& a, const RankingEntry& b) {
  return a.score == b.score && a.mode == b.mode &&
         std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
         std::strncmp(a.date, b.date, sizeof a.date) == 0;
}

// Results that an earlier copy of the game kept in another folder join the
// table: each one the table does not hold yet (so merging again adds
// nothing), below the better scores and, among equal ones, by date, the
// later above. The best ten stay. That file is only ever read.
void MergeEarlierRanking(RankingTableFields* table) {
  const std::string path = plat::EarlierPlayerFilePath(kRankingFileName);
  if (path.empty()) return;
  std::string data;
  RankingTableFields earlier{};
  if (plat::ReadRegularFile(path.c_str(), kRankingTextMax, &data, nullptr) != plat::FileRead::kOk ||
      DecodeRankingFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                        earlier) != RankingParse::kOk)
    return;  // missing or unreadable: left as it is, for the player to find
  RankingEntry rows[2 * kRankingRows];
  bool matched[kRankingRows] = {};
  int n = 0;
  for (int r = 0; r < table->count; ++r) rows[n++] = table->rows[r];
  for (int e = 0; e < earlier.count; ++e) {
    const RankingEntry& entry = earlier.rows[e];
    bool held = false;
    for (int r = 0; r < table->count && !held; ++r) {
      if (!matched[r] && SameEntry(table->rows[r], entry)) matched[r] = held = true;
    }
    if (held) continue;
    int at = 0;
    while (at < n && (rows[at].score > entry.score ||
                      (rows[at].score == entry.score &&
                       std::strncmp(rows[at].date, entry.date, sizeof entry.date) >= 0)))
      ++at;
    for (int r = n; r > at; --r) rows[r] = rows[r - 1];
    rows[at] = entry;
    ++n;
  }
  table->count = n < kRankingRows ? n : kRankingRows;
  for (int r = 0; r < table->count; ++r) table->rows[r] = rows[r];
}

// A path broken into lines after its separators, each line at most about
// as wide as the box's first line (a byte of CP932 is one half-width
// column), so that no folder name is split where the box would wrap it.
std::string BrokenAtSeparators(const std::string& path) {
  constexpr std::size_t kLineBytes = 34;
  std::string out;
  std::size_t line = 0;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    end = end == std::string::npos ? path.size() : end + 1;
    const std::size_t part = end - at;
    if (line > 0 && line + part > kLineBytes) {
      out += '\n';
      line = 0;
    }
    out.append(path, at, part);
    line += part;
    at = end;
  }
  return out;
}

// What was found at ranking.dat, beyond a table that reads.
enum class Found {
  kTable,        // read as a table (or nothing there to read)
  kKeptAside,    // unreadable; its bytes copied aside first
  kFailed,       // cannot be read, or its copy cannot be made
  kTooLarge,     // over kBackupMaxBytes: neither read nor copied
  kForeignLink,  // another user's link, or a link to another user's file
};

// A size for the player: "3,221,225,472".
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The lines of a box about a file the game will not use after its first:
// why, and the path. None is wider than the box's first line.
std::string WhyAndWhere(Found found, std::uint64_t size, const std::string& path) {
  std::string text = found == Found::kTooLarge
                         ? "\nファイルが大きすぎます\n（" + Grouped(size) + " バイト）：\n"
                         : std::string("\nリンクかリンク先が\n他のユーザーのものです：\n");
  return plat::Utf8ToCp932(text) + BrokenAtSeparators(plat::PathForPlayer(path));
}

// The load box: the fixed text, and where an unreadable file's bytes were
// kept, so that the player can find the results that were in it; for a file
// the game will not use, why, where, and what the player can do.
std::string LoadFailedMessage(Found found, const std::string& kept, std::uint64_t size,
                              const std::string& path) {
  std::string text = LoadFailedText();
  if (found == Found::kKeptAside) {
    text += plat::Utf8ToCp932("\n元の内容は次のファイルに残しました：\n");
    text += BrokenAtSeparators(plat::PathForPlayer(kept));
  } else if (found == Found::kTooLarge) {
    text += WhyAndWhere(found, size, path) +
            plat::Utf8ToCp932("\nこのファイルを別の場所へ移すと\n新しいランキングを保存できます。");
  } else if (found == Found::kForeignLink) {
    text +=
        WhyAndWhere(found, size, path) + plat::Utf8ToCp932("\nこのファイルは読み書きしません。");
  }
  return text;
}

// The save box: the Retry/Cancel question, or, for a file the game will not
// write, why, where and what to do before a Retry.
std::string SaveFailedMessage(Found found, std::uint64_t size, const std::string& path) {
  if (found == Found::kTooLarge)
    return plat::Utf8ToCp932("ランキングを保存できませんでした。") +
           WhyAndWhere(found, size, path) +
           plat::Utf8ToCp932("\nこのファイルを別の場所へ移してから\n再履行しますか？");
  if (found == Found::kForeignLink)
    return plat::Utf8ToCp932("ランキングを保存できませんでした。") +
           WhyAndWhere(found, size, path) +
           plat::Utf8ToCp932("\nこのリンクを取り除いてから\n再履行しますか？");
  return SaveFailedText();
}

// Reads the locked file as a table (into *table), and keeps a copy of its
// bytes unless they could be read as one: all of them when the file is about
// to be replaced (wholeOnly), the part that is read otherwise. A file too
// large to copy is not read at all. *size is the file's size.
Found ReadOrKeep(plat::FileLock* lock, const std::string& path, bool wholeOnly,
                 RankingTableFields* table, std::string* bytes, std::string* kept,
                 std::uint64_t* size) {
  *table = RankingTableFields{};
  if (plat::ReadLockedFile(lock, kRankingTextMax, bytes, size) != plat::FileRead::kOk)
    return Found::kFailed;  // its bytes cannot be kept
  if (*size > kBackupMaxBytes) return Found::kTooLarge;
  if ((!wholeOnly || *size <= kRankingTextMax) &&
      DecodeRankingFile(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                        *table) == RankingParse::kOk)
    return Found::kTable;
  *table = RankingTableFields{};
  return plat::CopyLockedFileAside(lock, FolderOf(path) + kRankingBackupName, kBackupMaxBytes, kept)
             ? Found::kKeptAside
             : Found::kFailed;
}

// One attempt, under the file's own lock, so that two copies of the game
// saving at once write one after the other and neither loses the other's
// result: the file is read again and this result entered into the table
// found there (without a result, the whole table is written). *lastWritten
// carries what the previous attempt wrote: a file that holds it already has
// the result. *saved is the table the file holds afterwards. kTable when
// saved; *size is the size of a file too large.
Found SaveOnce(const RankingEntry* result, const RankingTableFields& whole,
               std::string* lastWritten, RankingTableFields* saved, std::uint64_t* size) {
  const std::string path = plat::PlayerFilePath(kRankingFileName);
  plat::LockFailure why{};
  plat::FileLock* lock =
      plat::LockFile(path.c_str(), plat::LockKind::kExclusive, kLockWaitMs, &why);
  if (lock == nullptr)  // no lock, no write
    return why == plat::LockFailure::kForeignLink ? Found::kForeignLink : Found::kFailed;
  RankingTableFields table{};
  std::string bytes;
  Found found = ReadOrKeep(lock, path, true, &table, &bytes, nullptr, size);
  if (found == Found::kTable || found == Found::kKeptAside) {
    found = Found::kTable;
    MergeEarlierRanking(&table);
    int place = 1;
    if (result == nullptr) {
      table = whole;
    } else if (lastWritten->empty() || bytes != *lastWritten) {
      place = PlaceEntry(table, *result);
    }
    // A result that no longer places (ten better ones saved meanwhile)
    // changes nothing.
    if (place != 0) {
      *lastWritten = EncodeRankingFile(table);
      if (!plat::ReplaceLockedFile(lock, *lastWritten, static_cast<char>(kRankingFiller)))
        found = Found::kFailed;
    }
  }
  plat::UnlockFile(lock);
  if (found == Found::kTable) *saved = table;
  return found;
}

}  // namespace

void LoadRanking(plat::Window* owner) {
  RankingTable.count = 0;
  RankingPlace = 0;
  // Shared with the other copies' loads, apart from their saves: a file
  // rewritten in place is never read half written. Bounded, and regular
  // files only: a pipe, a device or a huge file under the name neither hangs
  // the game nor fills its memory.
  const std::string path = plat::PlayerFilePath(kRankingFileName);
  plat::LockFailure why{};
  plat::FileLock* lock = plat::LockFile(path.c_str(), plat::LockKind::kShared, kLockWaitMs, &why);
  if (lock == nullptr && why == plat::LockFailure::kMissing) {
    MergeEarlierRanking(&RankingTable);
    return;
  }
  std::string data, kept;
  std::uint64_t size = 0;
  Found found = Found::kFailed;
  if (lock != nullptr) {
    // An unreadable file is copied aside at once, so that the box can say
    // where its bytes are; the file itself stays untouched.
    found = ReadOrKeep(lock, path, false, &RankingTable, &data, &kept, &size);
    plat::UnlockFile(lock);
  } else if (why == plat::LockFailure::kForeignLink) {
    found = Found::kForeignLink;
  } else if (why == plat::LockFailure::kBusy) {
    // Another copy holds its save past the wait: the file as it stands.
    if (plat::ReadRegularFile(path.c_str(), kRankingTextMax, &data, nullptr) ==
            plat::FileRead::kOk &&
        DecodeRankingFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                          RankingTable) == RankingParse::kOk)
      found = Found::kTable;
  }
  // A file that is there but cannot be read is not an empty ranking: the
  // player is told, and a save will not replace it unless its bytes are kept.
  if (found != Found::kTable) {
    plat::MessageBox(owner, LoadFailedMessage(found, kept, size, path).c_str(), plat::kMbOk);
    RankingTable.count = 0;
    return;
  }
  MergeEarlierRanking(&RankingTable);
}

int InsertResult(int score, int mode) {
  RankingEntry entry{};
  entry.score = score;
  entry.mode = mode;
  std::memcpy(entry.date, ResultDate, sizeof entry.date);
  entry.date[kRankingFieldBytes - 1] = '\0';
  RankingPlace = PlaceEntry(RankingTable, entry);
  return RankingPlace;
}

void SetEntryName(int place, const char* text) {
  if (place < 1 || place > RankingTable.count) return;
  char(&name)[kRankingFieldBytes] = RankingTable.rows[place - 1].name;
  std::memset(name, 0, sizeof name);
  const auto* s = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  std::size_t out = 0;
  for (std::size_t i = 0; s[i] != '\0';) {
    // A comma would split the record in the file; it is stored full-width.
    unsigned char ch[2];
    std::size_t n = 0;
    if (s[i] == ',') {
      ch[0] = 0x81;
      ch[1] = 0x43;
      n = 2;
      i += 1;
    } else if (plat::IsCp932LeadByte(s[i]) && !IsCp932TrailByte(s[i + 1])) {
      // A lead byte without its second byte is no character: dropped, so
      // that it cannot swallow a following comma or the terminating zero.
      i += 1;
      continue;
    } else if (plat::IsCp932LeadByte(s[i])) {
      ch[0] = s[i];
      ch[1] = s[i + 1];
      n = 2;
      i += 2;
    } else {
      ch[0] = s[i];
      n = 1;
      i += 1;
    }
    if (out + n > kRankingFieldText) break;
    std::memcpy(name + out, ch, n);
    out += n;
  }
  if (out == 0) name[0] = ' ';
}

void SaveRanking(plat::Window* owner) {
  const bool hasResult = RankingPlace >= 1 && RankingPlace <= RankingTable.count;
  const RankingEntry result = hasResult ? RankingTable.rows[RankingPlace - 1] : RankingEntry{};
  std::string lastWritten;
  RankingTableFields saved{};
  // Every failure is told: a result the player believes saved must be on the
  // disk. Where the player must act first (move a huge file, take away a
  // link), the box says what to do, and a Retry after it saves.
  for (;;) {
    std::uint64_t size = 0;
    const Found found =
        SaveOnce(hasResult ? &result : nullptr, RankingTable, &lastWritten, &saved, &size);
    if (found == Found::kTable) break;
    const std::string text = SaveFailedMessage(found, size, plat::PlayerFilePath(kRankingFileName));
    const int answer =
        plat::MessageBox(owner, text.c_str(), plat::kMbRetryCancel | plat::kMbIconInformation);
    if (answer != plat::kIdRetry) return;
  }
  // The table as the file now holds it, with what other copies saved.
  RankingTable = saved;
  RankingPlace = 0;
}
