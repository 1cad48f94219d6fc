// The header of a PCM WAV file, read and checked before the kit trusts any of
// it: the format, the sizes against the file's real length, where the
// samples start. Portable C++; the DirectSound kit builds its buffers from it.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ezs {

struct WaveInfo {
  int channels = 0;              // 1 or 2
  int rate = 0;                  // frames per second, 8000..192000
  int bits = 0;                  // 8 (unsigned) or 16 (signed)
  int blockAlign = 0;            // bytes per frame
  std::uint32_t dataOffset = 0;  // where the samples start in the file
  std::uint32_t dataBytes = 0;   // whole frames only, never past the file's end
};

// Reads the header of `f` (positioned anywhere) and checks it: RIFF/WAVE,
// chunk sizes within the file, a PCM "fmt " of 1 or 2 channels, 8 or 16 bits,
// a rate of 8000 to 192000, block alignment and byte rate consistent with
// them, and a "data" chunk of at least one frame. False for anything else.
bool ReadWaveHeader(std::FILE* f, WaveInfo* out);

}  // namespace ezs
