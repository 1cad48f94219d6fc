// Arbitrary bytes as ranking.dat: the reader must keep its table in bounds,
// and whatever it accepts must be written so that it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ranking/ranking.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckTable(const RankingTableFields& t, RankingParse result) {
  Require(t.count >= 0 && t.count <= kRankingRows);
  if (result == RankingParse::kCutShort) Require(t.count == 0);
  for (const RankingEntry& e : t.rows) {
    Require(std::memchr(e.name, 0, sizeof e.name) != nullptr);
    Require(std::memchr(e.date, 0, sizeof e.date) != nullptr);
  }
}

// The writer stores an empty field as one space.
bool SameText(const char* written, const char* read) {
  return std::strcmp(written[0] != '\0' ? written : " ", read) == 0;
}

void CheckRoundTrip(const RankingTableFields& t) {
  const std::string bytes = EncodeRankingFile(t);
  Require(bytes.size() <= static_cast<std::size_t>(kRankingTextMax));
  RankingTableFields back;
  Require(DecodeRankingFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            back) == RankingParse::kOk);
  // A table read from at most 999 bytes needs at most one byte more to be
  // written (a missing final comma), so at most its lowest row is dropped.
  Require(back.count <= t.count && back.count >= t.count - 1);
  for (int r = 0; r < back.count; ++r) {
    Require(back.rows[r].score == t.rows[r].score);
    Require(back.rows[r].mode == t.rows[r].mode);
    Require(SameText(t.rows[r].name, back.rows[r].name));
    Require(SameText(t.rows[r].date, back.rows[r].date));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RankingTableFields t;
  // As stored on disk (scrambled, cut at 999 bytes)...
  RankingParse result = DecodeRankingFile(data, size, t);
  CheckTable(t, result);
  if (result == RankingParse::kOk) CheckRoundTrip(t);
  // ...and as plain text of any length, so that commas are easy to reach.
  result = ParseRankingText(data, size, t);
  CheckTable(t, result);
  return 0;
}
