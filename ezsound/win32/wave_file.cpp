#include "ezsound/win32/wave_file.h"

#include <cstring>

namespace ezs {

namespace {

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The file's length in bytes; 0 when it cannot be told or does not fit 32 bits.
std::uint32_t FileLength(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  if (end <= 0 || static_cast<unsigned long>(end) > 0xFFFFFFFFul) return 0;
  return static_cast<std::uint32_t>(end);
}

bool ReadAt(std::FILE* f, std::uint32_t offset, void* buf, std::size_t n) {
  if (offset > 0x7FFFFFFFu) return false;  // beyond what fseek's long can say everywhere
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

// Checks a "fmt " chunk's body; fills the format fields of `out`.
bool ReadFormat(const unsigned char* b, std::uint32_t size, WaveInfo* out) {
  if (size < 16) return false;
  const std::uint16_t tag = U16(b);
  const int channels = U16(b + 2);
  const std::uint32_t rate = U32(b + 4);
  const std::uint32_t byteRate = U32(b + 8);
  const int blockAlign = U16(b + 12);
  const int bits = U16(b + 14);
  if (tag == kFormatExtensible) {
    // WAVE_FORMAT_EXTENSIBLE is accepted when it says plain integer PCM with
    // every bit valid: the sub-format GUID starts with the PCM tag.
    if (size < 40 || U16(b + 18) != bits || U16(b + 24) != kFormatPcm) return false;
  } else if (tag != kFormatPcm) {
    return false;
  }
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return false;
  if (rate < 8000 || rate > 192000) return false;
  if (blockAlign != channels * bits / 8 ||
      byteRate != rate * static_cast<std::uint32_t>(blockAlign))
    return false;
  out->channels = channels;
  out->rate = static_cast<int>(rate);
  out->bits = bits;
  out->blockAlign = blockAlign;
  return true;
}

}  // namespace

bool ReadWaveHeader(std::FILE* f, WaveInfo* out) {
  if (!f || !out) return false;
  const std::uint32_t length = FileLength(f);
  unsigned char head[12];
  if (length < 12 || !ReadAt(f, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size may be followed by stray bytes, but it must not promise
  // more than the file holds: such a file was cut short.
  const std::uint32_t riffSize = U32(head + 4);
  if (riffSize < 4 || riffSize > length - 8) return false;
  const std::uint32_t end = riffSize + 8;

  WaveInfo info;
  bool haveFormat = false;
  std::uint32_t pos = 12;
  while (pos <= end - 8) {
    unsigned char ch[8];
    if (!ReadAt(f, pos, ch, sizeof ch)) return false;
    const std::uint32_t size = U32(ch + 4);
    const std::uint32_t body = pos + 8;
    if (size > end - body) return false;  // a chunk that runs past the file
    if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFormat) {
      unsigned char fmt[40] = {};
      const std::uint32_t n = size < sizeof fmt ? size : static_cast<std::uint32_t>(sizeof fmt);
      if (!ReadAt(f, body, fmt, n) || !ReadFormat(fmt, size, &info)) return false;
      haveFormat = true;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      if (!haveFormat) return false;  // samples of a format not yet known
      const auto align = static_cast<std::uint32_t>(info.blockAlign);
      info.dataOffset = body;
      info.dataBytes = size / align * align;  // a torn last frame is dropped
      if (info.dataBytes == 0) return false;
      *out = info;
      return true;
    }
    const std::uint32_t next = size + (size & 1u);  // chunks are padded to even sizes
    if (next > end - body) break;
    pos = body + next;
  }
  return false;
}

}  // namespace ezs
