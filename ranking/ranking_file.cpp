// The ranking table, the placing of a result, and the reading and writing
// of ranking.dat on disk (its format in ranking.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "ranking/ranking.h"

RankingTableFields RankingTable;
char ResultDate[kRankingFieldBytes];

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
// kept up to this size, and a larger one is never replaced.
constexpr std::uint64_t kBackupMaxBytes = 16u * 1024u * 1024u;

// Whether the file about to be replaced may go: it is missing, or this
// process could read all of it as a table, or its bytes now stand whole in
// kRankingBackupName. Nothing else is replaced.
bool OldFileMayBeReplaced(const std::string& path) {
  std::string bytes;
  std::uint64_t size = 0;
  switch (plat::ReadRegularFile(path.c_str(), kRankingTextMax, &bytes, &size)) {
    case plat::FileRead::kMissing:
      return true;
    case plat::FileRead::kRefused:
      return false;  // its bytes cannot be kept
    case plat::FileRead::kOk:
      break;
  }
  RankingTableFields scratch{};
  const bool readWhole = size <= kRankingTextMax;
  if (readWhole && DecodeRankingFile(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), scratch) == RankingParse::kOk) {
    return true;
  }
  const std::string backup = FolderOf(path) + kRankingBackupName;
  return plat::CopyFileAside(path.c_str(), backup.c_str(), kBackupMaxBytes);
}

// One attempt: under the folder's lock, so that two copies of the game
// saving at once write one after the other.
bool SaveOnce(const std::string& bytes) {
  const std::string path = plat::ResolveFilePath(plat::PlayerFilePath(kRankingFileName).c_str());
  // Nothing that is there but cannot be read is ever replaced; and no lock
  // file is made beside a link's target that is no file (a device).
  std::string none;
  if (plat::ReadRegularFile(path.c_str(), 0, &none, nullptr) == plat::FileRead::kRefused)
    return false;
  plat::FileLock* lock = plat::LockFileFor(path.c_str());
  const bool ok = OldFileMayBeReplaced(path) && plat::WriteFileDurably(path.c_str(), bytes);
  plat::UnlockFile(lock);
  return ok;
}

}  // namespace

void LoadRanking(plat::Window* owner) {
  RankingTable.count = 0;
  std::string data;
  // Bounded, and regular files only: a pipe, a device or a huge file under
  // the name neither hangs the game nor fills its memory.
  const plat::FileRead read = plat::ReadRegularFile(plat::PlayerFilePath(kRankingFileName).c_str(),
                                                    kRankingTextMax, &data, nullptr);
  if (read == plat::FileRead::kMissing) return;
  // A file that is there but cannot be read is not an empty ranking: the
  // player is told, and a save will not replace it (see SaveRanking).
  if (read == plat::FileRead::kRefused ||
      DecodeRankingFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                        RankingTable) == RankingParse::kCutShort) {
    plat::MessageBox(owner, LoadFailedText(), plat::kMbOk);
    RankingTable.count = 0;
  }
}

int InsertResult(int score, int mode) {
  RankingTableFields& t = RankingTable;
  if (t.count < 0) t.count = 0;
  if (t.count > kRankingRows) t.count = kRankingRows;
  int place = 0;
  for (int r = 0; r < t.count; ++r) {
    if (t.rows[r].score <= score) {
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
  RankingEntry& e = t.rows[place - 1];
  e.score = score;
  e.mode = mode;
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.date, ResultDate, sizeof e.date);
  e.date[kRankingFieldBytes - 1] = '\0';
  return place;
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
  const std::string bytes = EncodeRankingFile(RankingTable);
  // Every failure is told: a result the player believes saved must be on the disk.
  while (!SaveOnce(bytes)) {
    const int answer =
        plat::MessageBox(owner, SaveFailedText(), plat::kMbRetryCancel | plat::kMbIconInformation);
    if (answer != plat::kIdRetry) return;
  }
}
