// The header of a WAV file, read and checked before a kit trusts any of it:
// the format, every chunk's size against the file's real length, where the
// samples start. One rule for every kit (SDL2_mixer on Linux, DirectSound in
// EZSOUND.DLL, WebAudio in the browser): plain integer PCM of 8 (unsigned) or
// 16 (signed) bits, mono or stereo, which DirectSound's buffers take as they
// are and which the game's own sounds are.
//
// Portable C++ with no library behind it. A kit hands its audio library only
// what this reader checked: the format as `CanonicalHeader` writes it and the
// bytes of the data chunk, never the file's other chunks (LIST/INFO texts,
// cue points), which libraries have been seen to read past their ends.
#pragma once

#include <cstddef>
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

// Reads `n` bytes at `offset` of a source into `buf`; false unless all of them.
using WaveReadFn = bool (*)(void* source, std::uint32_t offset, void* buf, std::size_t n);

// Checks the header of a source of `length` bytes: RIFF/WAVE with a RIFF size
// within the file; every chunk up to "data" walked and lying within it; the
// first "fmt " of PCM (or WAVE_FORMAT_EXTENSIBLE saying PCM with every bit
// valid) with 1 or 2 channels, 8 or 16 bits, a rate of 8000 to 192000, block
// alignment and byte rate consistent with them; then a "data" chunk of at
// least one frame. False for anything else.
bool CheckWaveHeader(WaveReadFn read, void* source, std::uint64_t length, WaveInfo* out);

// The same over a file opened for reading (positioned anywhere) ...
bool ReadWaveHeader(std::FILE* f, WaveInfo* out);
// ... and over a file already in memory.
bool ReadWaveHeader(const void* bytes, std::size_t size, WaveInfo* out);

// The 44 bytes of a plain PCM file of `w`'s format whose data chunk holds
// `dataBytes`: what a library is given in front of the checked samples.
constexpr std::size_t kCanonicalHeaderBytes = 44;
void CanonicalHeader(const WaveInfo& w, std::uint32_t dataBytes,
                     unsigned char out[kCanonicalHeaderBytes]);

}  // namespace ezs
