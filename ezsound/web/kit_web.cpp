// The sound kit over WebAudio: the same 26 operations as the desktop's kit,
// with six (or as many as Init asks for) effect slots, one looped stream and
// a master volume, in hundredths of a decibel. The files are read from the
// page's file system here and decoded by kit_web.js into AudioBuffers; a
// looped buffer loops sample for sample, seamlessly. The page carries the
// sounds as Opus (made from the WAV files by the build) under the WAV's
// name with .opus, fetched behind the title (music/NAME.opus): a slot or a
// stream asked for before its file has come is made at once and gets its
// sound once fetched and decoded. A file in the page's file system is read
// from there: LoadWave waits for the browser's decoder (ASYNCIFY), so a
// loaded slot plays at the next call; a stream decodes in the background and
// starts once it is decoded. Plain PCM WAV files are decoded at once.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "ezsound/ezsound.h"

namespace {

// clang-format off
EM_JS(int, sbAudio, (const char* op, int a, int b), {
  return Module.sumibaraAudio.call(UTF8ToString(op), a, b);
});
// Waits for the browser's decoder where the file is compressed (an effect),
// so that a slot is playable once LoadWave returns 1.
EM_ASYNC_JS(int, sbAudioLoad, (const char* op, int slot, const char* name, const void* data, int len), {
  return await Module.sumibaraAudio.load(UTF8ToString(op), slot, UTF8ToString(name),
                                         HEAPU8.slice(data, data + len));
});
// A sound the page has not fetched yet (it comes behind the title): the
// slot or the stream is made now and gets its sound once fetched and
// decoded (kit_web.js).
EM_JS(int, sbAudioLater, (const char* op, int slot, const char* name), {
  return Module.sumibaraAudio.later(UTF8ToString(op), slot, UTF8ToString(name));
});
// clang-format on

// At most this much of a file is read: the game's longest track is a few
// minutes of CD-quality sound.
constexpr long kMaxFileBytes = 96L * 1024 * 1024;

bool ReadAll(const char* file, std::string* out) {
  if (!file) return false;
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out->resize(static_cast<std::size_t>(size));
    ok = std::fread(out->data(), 1, out->size(), f) == out->size();
  }
  std::fclose(f);
  return ok;
}

int Load(const char* op, int slot, const char* file) {
  std::string bytes;
  std::string name = file ? file : "";
  if (!ReadAll(name.c_str(), &bytes)) {
    // The page carries the long tracks as Opus, under the WAV's own name.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    name.replace(dot, std::string::npos, ".opus");
    if (!ReadAll(name.c_str(), &bytes)) return sbAudioLater(op, slot, name.c_str());
  }
  return sbAudioLoad(op, slot, name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

int GetVersion() { return 0x0100; }
int Init(void*, int rate, int, int, int slots) { return sbAudio("Init", rate, slots); }
int Release() { return sbAudio("Release", 0, 0); }
int LoadWave(int slot, const char* file) { return Load("LoadWave", slot, file); }
int DeleteWave(int slot) { return sbAudio("DeleteWave", slot, 0); }
int DeleteWaveAll() { return sbAudio("DeleteWaveAll", 0, 0); }
int OpenStream(const char* file, int) { return Load("OpenStream", -1, file); }
int CloseStream() { return sbAudio("CloseStream", 0, 0); }
int Play(int slot, int loop) { return sbAudio("Play", slot, loop); }
int Pause(int slot) { return sbAudio("Pause", slot, 0); }
int Stop(int slot) { return sbAudio("Stop", slot, 0); }
int PlayStream(int loop) { return sbAudio("PlayStream", loop, 0); }
int PauseStream() { return sbAudio("PauseStream", 0, 0); }
int StopStream() { return sbAudio("StopStream", 0, 0); }
int GetPan(int slot) { return sbAudio("GetPan", slot, 0); }
int SetPan(int slot, int pan) { return sbAudio("SetPan", slot, pan); }
int GetFrequency(int slot) { return sbAudio("GetFrequency", slot, 0); }
int SetFrequency(int slot, int hz) { return sbAudio("SetFrequency", slot, hz); }
int GetVolume(int slot) { return sbAudio("GetVolume", slot, 0); }
int SetVolume(int slot, int volume) { return sbAudio("SetVolume", slot, volume); }
int GetDSoundVol() { return sbAudio("GetDSoundVol", 0, 0); }
int SetDSoundVol(int volume) { return sbAudio("SetDSoundVol", volume, 0); }
int GetTimePos(int slot) { return sbAudio("GetTimePos", slot, 0); }
int SetTimePos(int slot, int ms) { return sbAudio("SetTimePos", slot, ms); }
int GetWaveTime(int slot) { return sbAudio("GetWaveTime", slot, 0); }
int SetGlobalFocus(int on) { return sbAudio("SetGlobalFocus", on, 0); }

}  // namespace

extern "C" int EZS_GetFunction(EzsFunctions* t) {
  if (!t) return 0;
  *t = EzsFunctions{GetVersion,    Init,         Release,      LoadWave,   DeleteWave,
                    DeleteWaveAll, OpenStream,   CloseStream,  Play,       Pause,
                    Stop,          PlayStream,   PauseStream,  StopStream, GetPan,
                    SetPan,        GetFrequency, SetFrequency, GetVolume,  SetVolume,
                    GetDSoundVol,  SetDSoundVol, GetTimePos,   SetTimePos, GetWaveTime,
                    SetGlobalFocus};
  return 1;
}
