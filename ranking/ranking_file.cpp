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

constexpr std::size_t kFieldText = kRankingFieldBytes - 1;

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

// Replaces dst by src in one step: a reader sees the old file or the new one,
// never a mixture or nothing.
bool ReplaceFileAtomically(const char* src, const char* dst) { return plat::ReplaceFile(src, dst); }

// Writes bytes to path through a temporary file beside it. False (and no
// temporary left, path untouched) on any failure; openFailed tells whether the
// temporary could not even be created.
bool WriteFileAtomically(const char* path, const char* tempPath, const std::string& bytes,
                         bool* openFailed) {
  *openFailed = false;
  std::FILE* f = std::fopen(tempPath, "wb");
  if (f == nullptr) {
    *openFailed = true;
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = ReplaceFileAtomically(tempPath, path);
  if (!ok) std::remove(tempPath);
  return ok;
}

// Keeps an unreadable ranking.dat before a save can replace it. Best effort:
// the game goes on whether or not the copy could be made.
void BackUpUnreadableFile() {
  std::FILE* in = std::fopen(kRankingFileName, "rb");
  if (in == nullptr) return;
  std::string bytes;
  unsigned char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    bytes.append(reinterpret_cast<const char*>(chunk), got);
  }
  const bool readOk = std::ferror(in) == 0;
  std::fclose(in);
  if (!readOk) return;
  const std::string temp = std::string(kRankingBackupName) + ".tmp";
  bool openFailed = false;
  WriteFileAtomically(kRankingBackupName, temp.c_str(), bytes, &openFailed);
}

}  // namespace

void LoadRanking(plat::Window* owner) {
  RankingTable.count = 0;
  std::FILE* f = std::fopen(kRankingFileName, "rb");
  if (f == nullptr) return;
  unsigned char data[kRankingTextMax];
  const std::size_t size = std::fread(data, 1, sizeof data, f);
  std::fclose(f);
  if (DecodeRankingFile(data, size, RankingTable) == RankingParse::kCutShort) {
    BackUpUnreadableFile();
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
    } else if (plat::IsCp932LeadByte(s[i]) && s[i + 1] != '\0') {
      ch[0] = s[i];
      ch[1] = s[i + 1];
      n = 2;
      i += 2;
    } else {
      ch[0] = s[i];
      n = 1;
      i += 1;
    }
    if (out + n > kFieldText) break;
    std::memcpy(name + out, ch, n);
    out += n;
  }
  if (out == 0) name[0] = ' ';
}

void SaveRanking(plat::Window* owner) {
  const std::string bytes = EncodeRankingFile(RankingTable);
  while (true) {
    bool openFailed = false;
    if (WriteFileAtomically(kRankingFileName, kRankingTempName, bytes, &openFailed)) return;
    // A failure after the open is not reported: the old file is still whole.
    if (!openFailed) return;
    const int answer =
        plat::MessageBox(owner, SaveFailedText(), plat::kMbRetryCancel | plat::kMbIconInformation);
    if (answer != plat::kIdRetry) return;
  }
}
