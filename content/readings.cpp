// Splitting a readings field into the entries shown above a line's characters.
#include <cstring>

#include "content/content.h"
#include "platform/cp932.h"

namespace {

// Copies at most kMaxReadingBytes bytes of piece [begin, end), whole
// characters only, so that an over-long piece never ends in half a kanji.
void CopyPiece(const char* begin, const char* end, char* dst) {
  int n = 0;
  const char* p = begin;
  while (p < end) {
    const int len = plat::IsCp932LeadByte(static_cast<unsigned char>(*p)) ? 2 : 1;
    if (p + len > end || n + len > kMaxReadingBytes) break;
    std::memcpy(dst + n, p, len);
    n += len;
    p += len;
  }
  dst[n] = '\0';
}

}  // namespace

int SplitReadings(const char* readings, char out[kMaxReadings][kMaxReadingBytes + 1]) {
  for (int k = 0; k < kMaxReadings; ++k) out[k][0] = '\0';
  if (readings == nullptr) return 0;
  int count = 0;
  const char* p = readings;
  while (*p != '\0' && count < kMaxReadings) {
    const char* end = p;
    // "," (0x2C) is never a CP932 trail byte, so a byte scan cuts correctly.
    while (*end != '\0' && *end != ',') ++end;
    if (end > p) CopyPiece(p, end, out[count++]);
    p = (*end == ',') ? end + 1 : end;
  }
  return count;
}
