#include "ezsound/wave_file.h"

#include <cstring>

namespace ezs {

namespace {

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutTag(unsigned char* p, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(tag[i]);
}
void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 192000;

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
    // Accepted when it says plain integer PCM with every bit valid: the
    // sub-format GUID starts with the PCM tag.
    if (size < 40 || U16(b + 18) != bits || U16(b + 24) != kFormatPcm) return false;
  } else if (tag != kFormatPcm) {
    return false;
  }
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return false;
  if (rate < kMinRate || rate > kMaxRate) return false;
  if (blockAlign != channels * bits / 8 ||
      byteRate != rate * static_cast<std::uint32_t>(blockAlign))
    return false;
  out->channels = channels;
  out->rate = static_cast<int>(rate);
  out->bits = bits;
  out->blockAlign = blockAlign;
  return true;
}

bool ReadFile(void* source, std::uint32_t offset, void* buf, std::size_t n) {
  auto* f = static_cast<std::FILE*>(source);
  if (offset > 0x7FFFFFFFu) return false;  // beyond what fseek's long can say everywhere
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

struct Memory {
  const unsigned char* bytes;
  std::size_t size;
};

bool ReadMemory(void* source, std::uint32_t offset, void* buf, std::size_t n) {
  const auto* m = static_cast<const Memory*>(source);
  if (offset > m->size || n > m->size - offset) return false;
  std::memcpy(buf, m->bytes + offset, n);
  return true;
}

}  // namespace

bool CheckWaveHeader(WaveReadFn read, void* source, std::uint64_t fileLength, WaveInfo* out) {
  if (!read || !out || fileLength < 12 || fileLength > 0xFFFFFFFFu) return false;
  const auto length = static_cast<std::uint32_t>(fileLength);
  unsigned char head[12];
  if (!read(source, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size may be followed by stray bytes, but it must not promise
  // more than the file holds: such a file was cut short.
  const std::uint32_t riffSize = U32(head + 4);
  if (riffSize < 4 || riffSize > length - 8) return false;
  const std::uint32_t end = riffSize + 8;

  WaveInfo info;
  bool haveFormat = false;
  std::uint32_t pos = 12;
  while (end - pos >= 8) {
    unsigned char ch[8];
    if (!read(source, pos, ch, sizeof ch)) return false;
    const std::uint32_t size = U32(ch + 4);
    const std::uint32_t body = pos + 8;
    if (size > end - body) return false;  // a chunk that runs past the file
    if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFormat) {
      unsigned char fmt[40] = {};
      const std::uint32_t n = size < sizeof fmt ? size : static_cast<std::uint32_t>(sizeof fmt);
      if (!read(source, body, fmt, n) || !ReadFormat(fmt, size, &info)) return false;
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
    // Any other chunk (LIST, fact, cue ...) is only stepped over.
    const std::uint32_t next = size + (size & 1u);  // chunks are padded to even sizes
    if (next > end - body) break;
    pos = body + next;
  }
  return false;
}

bool ReadWaveHeader(std::FILE* f, WaveInfo* out) {
  if (!f || std::fseek(f, 0, SEEK_END) != 0) return false;
  const long length = std::ftell(f);
  return length > 0 && CheckWaveHeader(ReadFile, f, static_cast<std::uint64_t>(length), out);
}

bool ReadWaveHeader(const void* bytes, std::size_t size, WaveInfo* out) {
  if (!bytes) return false;
  Memory m{static_cast<const unsigned char*>(bytes), size};
  return CheckWaveHeader(ReadMemory, &m, size, out);
}

void CanonicalHeader(const WaveInfo& w, std::uint32_t dataBytes,
                     unsigned char out[kCanonicalHeaderBytes]) {
  PutTag(out, "RIFF");
  Put32(out + 4, dataBytes <= 0xFFFFFFFFu - 36 ? 36 + dataBytes : 0xFFFFFFFFu);
  PutTag(out + 8, "WAVE");
  PutTag(out + 12, "fmt ");
  Put32(out + 16, 16);
  Put16(out + 20, kFormatPcm);
  Put16(out + 22, static_cast<std::uint32_t>(w.channels));
  Put32(out + 24, static_cast<std::uint32_t>(w.rate));
  Put32(out + 28, static_cast<std::uint32_t>(w.rate) * static_cast<std::uint32_t>(w.blockAlign));
  Put16(out + 32, static_cast<std::uint32_t>(w.blockAlign));
  Put16(out + 34, static_cast<std::uint32_t>(w.bits));
  PutTag(out + 36, "data");
  Put32(out + 40, dataBytes);
}

}  // namespace ezs
