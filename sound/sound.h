// The sound service: the binding to the sound kit, loaded at run time, and
// the kit's operations under their own names for the rest of the game. After
// a failed BindSoundKit every operation does nothing and returns 0: the game plays on
// in silence.
#pragma once

#include "ezsound/ezsound.h"
#include "game/state.h"

// The six effect slots, loaded by BindSoundKit in this order.
enum EffectSlot : int {
  kEffectRight = 0,     // "CHIMES2.WAV": a line typed right
  kEffectWrong = 1,     // "CHORD2.WAV": a line typed wrong
  kEffectFate = 2,      // "unmei2.WAV": the aftermath picture
  kEffectGunshot = 3,   // "GUNSHOT.WAV": each introduction screen
  kEffectHours = 4,     // "TESTSND.WAV": the hours-later scene
  kEffectDrumRoll = 5,  // "dram.WAV": the finale's drum roll, looped
};
constexpr int kEffectSlotCount = 6;
extern const char* const kEffectFiles[kEffectSlotCount];

// The one background track. Starting opens file with a one-second buffer and
// plays it looped; the kit refuses it while a track is open, so every start
// follows a stop or comes where none is open. Stopping stops and closes it.
void StartStream(const char* file);
void StopStream();

// At window creation: loads the kit, sets it up and loads the six effects.
// 0 on success; -1 after telling the player what failed.
int BindSoundKit();
// Starts loading the kit's library before the window is made, so that BindSoundKit,
// at the end of window creation, finds it mapped: SDL_mixer and its
// decoders' libraries take about 10 ms to load. BindSoundKit loads, checks and
// reports as it would without this.
void PrefetchKit();
// At window destruction: releases the kit and unloads its library.
void UnbindSoundKit();

int EZS_GetVersion();
int EZS_Init(void* window, int rate, int bits, int channels, int slots);
int EZS_Release();
int EZS_LoadWave(int slot, const char* file);
int EZS_DeleteWave(int slot);
int EZS_DeleteWaveAll();
int EZS_OpenStream(const char* file, int bufferMs);
int EZS_CloseStream();
int EZS_Play(int slot, int loop);
int EZS_Pause(int slot);
int EZS_Stop(int slot);
int EZS_PlayStream(int loop);
int EZS_PauseStream();
int EZS_StopStream();
int EZS_GetPan(int slot);
int EZS_SetPan(int slot, int pan);
int EZS_GetFrequency(int slot);
int EZS_SetFrequency(int slot, int hz);
int EZS_GetVolume(int slot);
int EZS_SetVolume(int slot, int volume);
int EZS_GetDSoundVol();
int EZS_SetDSoundVol(int volume);
int EZS_GetTimePos(int slot);
int EZS_SetTimePos(int slot, int ms);
int EZS_GetWaveTime(int slot);
int EZS_SetGlobalFocus(int on);
