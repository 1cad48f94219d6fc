// Feeds arbitrary bytes to the WAV header reader. What it takes must be a
// format the kits play, with samples that lie within the bytes given; the
// header it writes for a library must read back as the same format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ezsound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ezs::WaveInfo w;
  if (!ezs::ReadWaveHeader(data, size, &w)) return 0;
  if (w.channels < 1 || w.channels > 2 || (w.bits != 8 && w.bits != 16) ||
      w.blockAlign != w.channels * w.bits / 8 || w.rate < 8000 || w.rate > 192000)
    std::abort();
  if (w.dataBytes == 0 || w.dataBytes % static_cast<std::uint32_t>(w.blockAlign) != 0 ||
      w.dataOffset < ezs::kCanonicalHeaderBytes || w.dataOffset > size ||
      w.dataBytes > size - w.dataOffset)
    std::abort();
  std::vector<unsigned char> plain(ezs::kCanonicalHeaderBytes + w.dataBytes);
  ezs::CanonicalHeader(w, w.dataBytes, plain.data());
  ezs::WaveInfo back;
  if (!ezs::ReadWaveHeader(plain.data(), plain.size(), &back) || back.channels != w.channels ||
      back.bits != w.bits || back.rate != w.rate || back.dataBytes != w.dataBytes ||
      back.dataOffset != ezs::kCanonicalHeaderBytes)
    std::abort();
  return 0;
}
