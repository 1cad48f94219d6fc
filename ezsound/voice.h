// One sound slot of the kit as the audio thread sees it: decoded samples,
// play state, and the gains derived from volume and pan. The mixing itself is
// plain arithmetic so it stays independent of the audio back end.
#pragma once

#include <cstdint>
#include <vector>

namespace ezs {

// Hundredths of a decibel (0 full, -10000 silent) to an amplitude factor.
float CentibelsToGain(int centibels);
// Clamps to the kit's volume range -10000..0.
int ClampVolume(int centibels);
// Clamps to the pan range -10000 (left) .. 10000 (right).
int ClampPan(int pan);

struct Voice {
  // Interleaved, the device's channel count, full scale 32768: the device
  // plays 16 bits at most, and floats would hold the same sound in twice
  // the memory.
  std::vector<std::int16_t> samples;
  int frames = 0;
  int channels = 2;
  int nativeRate = 44100;  // the file's own rate, what GetFrequency starts at
  int deviceRate = 44100;

  int volume = 0;     // centibels
  int pan = 0;        // -10000..10000
  int frequency = 0;  // Hz; playback rate relative to nativeRate
  float gainLeft = 1.0f, gainRight = 1.0f;
  double step = 1.0;  // source frames per output frame

  double position = 0.0;  // in source frames
  bool playing = false;
  bool paused = false;
  bool loop = false;

  bool Loaded() const { return frames > 0; }
  void Clear();
  // Recomputes gains and step after volume, pan or frequency change.
  void Update();
  // Adds this voice, scaled by master, into out (frames x channels floats).
  // Advances the position; a non-looping voice that reaches its end stops
  // and rewinds.
  void MixInto(float* out, int outFrames, float master);
};

}  // namespace ezs
