#include "ezsound/voice.h"

#include <algorithm>
#include <cmath>

namespace ezs {

int ClampVolume(int centibels) { return std::clamp(centibels, -10000, 0); }
int ClampPan(int pan) { return std::clamp(pan, -10000, 10000); }

float CentibelsToGain(int centibels) {
  centibels = ClampVolume(centibels);
  if (centibels <= -10000) return 0.0f;  // the bottom of the range is silence
  return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

void Voice::Clear() {
  samples.clear();
  samples.shrink_to_fit();
  frames = 0;
  position = 0.0;
  playing = paused = loop = false;
}

void Voice::Update() {
  const float g = CentibelsToGain(volume);
  // Pan attenuates the far side only, so a centred sound stays at full level.
  gainLeft = g * (pan > 0 ? CentibelsToGain(-pan) : 1.0f);
  gainRight = g * (pan < 0 ? CentibelsToGain(pan) : 1.0f);
  step = nativeRate > 0 && frequency > 0 ? static_cast<double>(frequency) / nativeRate : 1.0;
}

void Voice::MixInto(float* out, int outFrames, float master) {
  if (!playing || paused || frames <= 0) return;
  constexpr float kFullScale = 1.0f / 32768.0f;
  const float gl = gainLeft * master * kFullScale;
  const float gr = gainRight * master * kFullScale;
  const float gm = 0.5f * (gainLeft + gainRight) * master * kFullScale;
  for (int n = 0; n < outFrames; ++n) {
    if (position >= frames) {
      if (!loop) {
        playing = false;
        position = 0.0;
        return;
      }
      position = std::fmod(position, static_cast<double>(frames));
    }
    const int i = static_cast<int>(position);
    const float frac = static_cast<float>(position - i);
    int j = i + 1;
    if (j >= frames) j = loop ? 0 : -1;  // the loop joins its end to its start
    const std::int16_t* a = &samples[static_cast<size_t>(i) * channels];
    if (channels == 2) {
      float l = a[0], r = a[1];
      if (frac != 0.0f) {
        const float l1 = j >= 0 ? static_cast<float>(samples[static_cast<size_t>(j) * 2]) : 0.0f;
        const float r1 =
            j >= 0 ? static_cast<float>(samples[static_cast<size_t>(j) * 2 + 1]) : 0.0f;
        l += (l1 - l) * frac;
        r += (r1 - r) * frac;
      }
      out[2 * n] += l * gl;
      out[2 * n + 1] += r * gr;
    } else {
      for (int c = 0; c < channels; ++c) {
        float s = a[c];
        if (frac != 0.0f) {
          const float s1 =
              j >= 0 ? static_cast<float>(samples[static_cast<size_t>(j) * channels + c]) : 0.0f;
          s += (s1 - s) * frac;
        }
        out[static_cast<size_t>(n) * channels + c] += s * gm;
      }
    }
    position += step;
  }
  if (position >= frames && !loop) {
    playing = false;
    position = 0.0;
  }
}

}  // namespace ezs
