// The ranking table, the placing of a result, and ranking.dat (format in
// ranking.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "ranking/ranking.h"

#ifdef _WIN32
#include <windows.h>
#endif

RankingTableFields RankingTable;
char ResultDate[kRankingFieldBytes];

namespace {

constexpr unsigned char kComma = ',';
constexpr std::size_t kFieldText = kRankingFieldBytes - 1;

bool IsAtoiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// As atoi reads a field, but bounded by the field and saturating instead of
// overflowing.
std::int32_t ReadNumber(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && IsAtoiSpace(p[i])) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t v = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
    v = v * 10 + (p[i] - '0');
    if (v > -kMin) v = -kMin;  // stays small enough to keep multiplying
  }
  if (negative) v = -v;
  if (v > kMax) v = kMax;
  if (v < kMin) v = kMin;
  return static_cast<std::int32_t>(v);
}

void StoreText(char (&field)[kRankingFieldBytes], const unsigned char* p, std::size_t n) {
  const std::size_t keep = Cp932CutLength(p, n, kFieldText);
  std::memcpy(field, p, keep);
  std::memset(field + keep, 0, sizeof field - keep);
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

// Replaces dst by src in one step: a reader sees the old file or the new one,
// never a mixture or nothing.
bool ReplaceFileAtomically(const char* src, const char* dst) {
#ifdef _WIN32
  return MoveFileExA(src, dst, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(src, dst) == 0;
#endif
}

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
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    bytes.append(reinterpret_cast<const char*>(chunk), got);
  }
  const bool readOk = std::ferror(in) == 0;
  std::fclose(in);
  if (!readOk) return;
  const std::string temp = std::string(kRankingBackupName) + ".tmp";
  bool openFailed;
  WriteFileAtomically(kRankingBackupName, temp.c_str(), bytes, &openFailed);
}

}  // namespace

std::size_t Cp932CutLength(const unsigned char* text, std::size_t len, std::size_t maxBytes) {
  if (len <= maxBytes) return len;
  std::size_t i = 0;
  while (true) {
    const std::size_t step = plat::IsCp932LeadByte(text[i]) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

RankingParse ParseRankingText(const unsigned char* text, std::size_t len, RankingTableFields& out) {
  std::memset(&out, 0, sizeof out);
  int records = 0;
  int field = 0;  // 0 score, 1 mode, 2 name, 3 date
  RankingEntry entry{};
  std::size_t i = 0;
  while (true) {
    while (i < len && text[i] == kComma) ++i;
    if (i == len) break;
    const std::size_t start = i;
    while (i < len && text[i] != kComma) ++i;
    const unsigned char* p = text + start;
    const std::size_t n = i - start;
    switch (field) {
      case 0:
        entry = RankingEntry{};
        entry.score = ReadNumber(p, n);
        break;
      case 1:
        entry.mode = ReadNumber(p, n);
        break;
      case 2:
        StoreText(entry.name, p, n);
        break;
      default:
        StoreText(entry.date, p, n);
        // Past the tenth record, each further one takes row 10 again.
        out.rows[records < kRankingRows ? records : kRankingRows - 1] = entry;
        if (records < kRankingRows) ++records;
        break;
    }
    field = (field + 1) % 4;
  }
  if (field != 0) {
    out.count = 0;
    return RankingParse::kCutShort;
  }
  out.count = records;
  return RankingParse::kOk;
}

RankingParse DecodeRankingFile(const unsigned char* data, std::size_t size,
                               RankingTableFields& out) {
  unsigned char text[kRankingTextMax + 1];
  const std::size_t n = size < kRankingTextMax ? size : kRankingTextMax;
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<unsigned char>(data[i] - kRankingScramble);
  return ParseRankingText(text, n, out);
}

std::string EncodeRankingFile(const RankingTableFields& table) {
  std::string plain;
  const int count = table.count < 0 ? 0 : (table.count > kRankingRows ? kRankingRows : table.count);
  for (int r = 0; r < count; ++r) {
    const RankingEntry& e = table.rows[r];
    // An empty field cannot be stored (the reader would merge the commas), so
    // an empty name or date goes out as one space.
    const char* name = e.name[0] != '\0' ? e.name : " ";
    const char* date = e.date[0] != '\0' ? e.date : " ";
    // Two 11-character numbers and two 39-byte texts: 104 bytes and the zero.
    char record[128];
    const int n = std::snprintf(record, sizeof record, "%d,%d,%.39s,%.39s,", static_cast<int>(e.score),
                                static_cast<int>(e.mode), name, date);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof record) break;
    // A table read from a foreign file may not fit the reader's limit; its
    // lowest rows are dropped rather than writing a file that reads back cut.
    if (plain.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kRankingTextMax)) break;
    plain.append(record, static_cast<std::size_t>(n));
  }
  for (char& c : plain) c = static_cast<char>(static_cast<unsigned char>(c) + kRankingScramble);
  return plain;
}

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
  const int last = t.count < kRankingRows ? t.count : kRankingRows - 1;  // row that gets the bottom entry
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
  char (&name)[kRankingFieldBytes] = RankingTable.rows[place - 1].name;
  std::memset(name, 0, sizeof name);
  const auto* s = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  std::size_t out = 0;
  for (std::size_t i = 0; s[i] != '\0';) {
    // A comma would split the record in the file; it is stored full-width.
    unsigned char ch[2];
    std::size_t n;
    if (s[i] == kComma) {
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
    bool openFailed;
    if (WriteFileAtomically(kRankingFileName, kRankingTempName, bytes, &openFailed)) return;
    // A failure after the open is not reported: the old file is still whole.
    if (!openFailed) return;
    const int answer =
        plat::MessageBox(owner, SaveFailedText(), plat::kMbRetryCancel | plat::kMbIconInformation);
    if (answer != plat::kIdRetry) return;
  }
}
