// The sound kit's interface: the one exported entry point and the table of
// operations it fills. Shared by the kit itself and by the game's binding.
// Volumes are hundredths of a decibel of attenuation (0 full, -1500 is 15 dB
// down, -10000 silent); pans -10000 (left) to 10000 (right); times in ms.
#pragma once

extern "C" {

struct EzsFunctions {
  int (*GetVersion)();
  int (*Init)(void* window, int rate, int bits, int channels, int slots);
  int (*Release)();
  int (*LoadWave)(int slot, const char* file);
  int (*DeleteWave)(int slot);
  int (*DeleteWaveAll)();
  int (*OpenStream)(const char* file, int bufferMs);
  int (*CloseStream)();
  int (*Play)(int slot, int loop);
  int (*Pause)(int slot);
  int (*Stop)(int slot);
  int (*PlayStream)(int loop);
  int (*PauseStream)();
  int (*StopStream)();
  int (*GetPan)(int slot);
  int (*SetPan)(int slot, int pan);
  int (*GetFrequency)(int slot);
  int (*SetFrequency)(int slot, int hz);
  int (*GetVolume)(int slot);
  int (*SetVolume)(int slot, int volume);
  int (*GetDSoundVol)();
  int (*SetDSoundVol)(int volume);
  int (*GetTimePos)(int slot);
  int (*SetTimePos)(int slot, int ms);
  int (*GetWaveTime)(int slot);
  int (*SetGlobalFocus)(int on);
};

// Fills all 26 entries in the order above; returns 1.
using EzsGetFunctionProc = int (*)(EzsFunctions* table);
int EZS_GetFunction(EzsFunctions* table);

}  // extern "C"
