#include "sound/sound.h"

#include "game/sjis.h"
#include "platform/platform.h"

const char* const kEffectFiles[kEffectSlotCount] = {"CHIMES2.WAV", "CHORD2.WAV",  "unmei2.WAV",
                                                    "GUNSHOT.WAV", "TESTSND.WAV", "dram.WAV"};

namespace {

constexpr int kStreamBufferMs = 1000;

int Fail(const char* messageUtf8) {
  plat::MessageBox(nullptr, Sjis(messageUtf8), plat::kMbOk | plat::kMbIconStop);
  return -1;
}

}  // namespace

void PrefetchKit() { plat::PrefetchProgramLibrary(plat::SoundKitFileName()); }

int BindSoundKit() {
  SoundService = SoundBinding{};
  void* lib = plat::LoadProgramLibrary(plat::SoundKitFileName());
  if (!lib) return Fail("EZSOUND.DLL がロードできません。");
  SoundService.library = lib;
  auto getFunction =
      reinterpret_cast<EzsGetFunctionProc>(plat::GetLibrarySymbol(lib, "EZS_GetFunction"));
  if (!getFunction) return Fail("EZSound インタフェースの取得に失敗しました。");
  EzsFunctions table{};
  getFunction(&table);
  if (!table.Init || !table.Init(nullptr, 44100, 16, 2, 6))
    return Fail("EZSound インタフェースの初期化に失敗しました。");
  if (!table.SetGlobalFocus || !table.SetGlobalFocus(1)) {
    // The kit is running by now; it must let go of the device before the
    // game goes silent and later unloads it.
    if (table.Release) table.Release();
    return Fail("グローバルフォーカスの設定に失敗しました。");
  }
  SoundService.table = table;
  SoundService.bound = true;
  for (int slot = kEffectRight; slot < kEffectSlotCount; ++slot) {
    EZS_LoadWave(slot, kEffectFiles[slot]);
  }
  return 0;
}

void StartStream(const char* file) {
  EZS_OpenStream(file, kStreamBufferMs);
  EZS_PlayStream(1);
}

void StopStream() {
  EZS_StopStream();
  EZS_CloseStream();
}

void UnbindSoundKit() {
  EZS_Release();
  if (SoundService.library) plat::FreeProgramLibrary(SoundService.library);
  SoundService = SoundBinding{};
}

// Each operation goes to the kit only while it is bound.
#define EZS_FORWARD(name, params, args)                            \
  int EZS_##name params {                                          \
    if (!SoundService.bound || !SoundService.table.name) return 0; \
    return SoundService.table.name args;                           \
  }

EZS_FORWARD(GetVersion, (), ())
EZS_FORWARD(Init, (void* window, int rate, int bits, int channels, int slots),
            (window, rate, bits, channels, slots))
EZS_FORWARD(Release, (), ())
EZS_FORWARD(LoadWave, (int slot, const char* file), (slot, file))
EZS_FORWARD(DeleteWave, (int slot), (slot))
EZS_FORWARD(DeleteWaveAll, (), ())
EZS_FORWARD(OpenStream, (const char* file, int bufferMs), (file, bufferMs))
EZS_FORWARD(CloseStream, (), ())
EZS_FORWARD(Play, (int slot, int loop), (slot, loop))
EZS_FORWARD(Pause, (int slot), (slot))
EZS_FORWARD(Stop, (int slot), (slot))
EZS_FORWARD(PlayStream, (int loop), (loop))
EZS_FORWARD(PauseStream, (), ())
EZS_FORWARD(StopStream, (), ())
EZS_FORWARD(GetPan, (int slot), (slot))
EZS_FORWARD(SetPan, (int slot, int pan), (slot, pan))
EZS_FORWARD(GetFrequency, (int slot), (slot))
EZS_FORWARD(SetFrequency, (int slot, int hz), (slot, hz))
EZS_FORWARD(GetVolume, (int slot), (slot))
EZS_FORWARD(SetVolume, (int slot, int volume), (slot, volume))
EZS_FORWARD(GetDSoundVol, (), ())
EZS_FORWARD(SetDSoundVol, (int volume), (volume))
EZS_FORWARD(GetTimePos, (int slot), (slot))
EZS_FORWARD(SetTimePos, (int slot, int ms), (slot, ms))
EZS_FORWARD(GetWaveTime, (int slot), (slot))
EZS_FORWARD(SetGlobalFocus, (int on), (on))
#undef EZS_FORWARD
