// The ranking.dat codec, free of the disk: the lenient reader and the writer
// (format in ranking.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/cp932.h"
#include "ranking/ranking.h"

namespace {

constexpr unsigned char kComma = ',';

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
  const std::size_t keep = Cp932CutLength(p, n, kRankingFieldText);
  std::memcpy(field, p, keep);
  std::memset(field + keep, 0, sizeof field - keep);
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
  unsigned char text[kRankingTextMax + 1] = {};
  const std::size_t n = size < kRankingTextMax ? size : kRankingTextMax;
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<unsigned char>(data[i] - kRankingScramble);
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
    const int n = std::snprintf(record, sizeof record, "%d,%d,%.39s,%.39s,",
                                static_cast<int>(e.score), static_cast<int>(e.mode), name, date);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof record) break;
    // A table read from a foreign file may not fit the reader's limit; its
    // lowest rows are dropped rather than writing a file that reads back cut.
    if (plain.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kRankingTextMax))
      break;
    plain.append(record, static_cast<std::size_t>(n));
  }
  for (char& c : plain) c = static_cast<char>(static_cast<unsigned char>(c) + kRankingScramble);
  return plain;
}
