// Writes the game's twelve WAV files (44.1 kHz, 16-bit, stereo) into the
// folder given on the command line. Run by the build; the pieces are made in
// parallel so the build does not wait long.

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/synth/pieces.h"

namespace {
struct Piece {
  const char* file;
  synth::Canvas (*make)();
};
// The file names are the game's, case and all.
const Piece kPieces[] = {
    {"CHIMES2.WAV", synth::RightChime}, {"CHORD2.WAV", synth::WrongChord},
    {"unmei2.WAV", synth::FateMotif},   {"GUNSHOT.WAV", synth::Gunshot},
    {"TESTSND.WAV", synth::HoursBell},  {"dram.WAV", synth::DrumRollLoop},
    {"gion5.wav", synth::TitleTrack},   {"hannya3.wav", synth::RoundTrack},
    {"nam.wav", synth::AftermathTrack}, {"tchaikovsky.WAV", synth::FinaleTrack},
    {"end.WAV", synth::ClosingTrack},   {"hours4.wav", synth::RankingTrack},
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<int> ok(std::size(kPieces), 0);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::size(kPieces); ++i)
    workers.emplace_back(
        [&, i] { ok[i] = synth::WriteWav(dir + "/" + kPieces[i].file, kPieces[i].make()); });
  for (auto& w : workers) w.join();
  int failed = 0;
  for (size_t i = 0; i < std::size(kPieces); ++i) {
    if (!ok[i]) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), kPieces[i].file);
      failed = 1;
    }
  }
  return failed;
}
