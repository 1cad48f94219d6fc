// The sound kit over SDL2_mixer: six (or however many Init asks for) effect
// slots mixed by the kit itself, so that volume, pan, frequency and the play
// position are exact, plus one streamed track played by SDL_mixer's music
// player. A master volume scales both.
//
// The effect slots are mixed in SDL_mixer's post-mix hook, which runs on the
// audio thread; the slots are guarded by mixMutex. SDL_mixer calls that lock
// the audio device are never made while mixMutex is held (the hook holds the
// device lock when it takes mixMutex).

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ezsound/ezsound.h"
#include "ezsound/voice.h"

namespace {

constexpr int kVersion = 0x0100;
constexpr int kMaxSlots = 64;

struct Kit {
  bool initialised = false;
  int rate = 0, channels = 0;
  SDL_AudioFormat format = 0;
  int masterVolume = 0;
  float masterGain = 1.0f;
  std::vector<ezs::Voice> voices;
  std::vector<float> scratch;

  Mix_Music* stream = nullptr;
  bool streamPaused = false;
};

Kit kit;
std::mutex apiMutex;  // one caller at a time on the game's side
std::mutex mixMutex;  // voices and master gain, shared with the audio thread

// ---------------------------------------------------------------- samples
float ReadSample(const Uint8* p, SDL_AudioFormat f) {
  if (f == AUDIO_U8) return (static_cast<int>(*p) - 128) / 128.0f;
  std::int16_t v = 0;
  std::memcpy(&v, p, 2);
  return v / 32768.0f;
}

void WriteSample(Uint8* p, SDL_AudioFormat f, float s) {
  s = std::clamp(s, -1.0f, 1.0f);
  if (f == AUDIO_U8) {
    *p = static_cast<Uint8>(std::lround(s * 127.0f) + 128);
    return;
  }
  const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  std::memcpy(p, &v, 2);
}

int BytesPerSample(SDL_AudioFormat f) { return f == AUDIO_U8 ? 1 : 2; }

// The file's own sample rate from its "fmt " chunk; 0 when it cannot be read.
int ReadWaveRate(const char* file) {
  std::FILE* fp = std::fopen(file, "rb");
  if (!fp) return 0;
  unsigned char head[12];
  int rate = 0;
  if (std::fread(head, 1, 12, fp) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    unsigned char ch[8];
    while (std::fread(ch, 1, 8, fp) == 8) {
      const std::uint32_t size =
          ch[4] | (ch[5] << 8) | (ch[6] << 16) | (std::uint32_t{ch[7]} << 24);
      if (std::memcmp(ch, "fmt ", 4) == 0) {
        unsigned char fmt[8];
        if (size >= 8 && std::fread(fmt, 1, 8, fp) == 8)
          rate = static_cast<int>(fmt[4] | (fmt[5] << 8) | (fmt[6] << 16) |
                                  (std::uint32_t{fmt[7]} << 24));
        break;
      }
      if (std::fseek(fp, static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) break;
    }
  }
  std::fclose(fp);
  return rate;
}

// ---------------------------------------------------------------- audio thread
void PostMix(void*, Uint8* stream, int len) {
  std::lock_guard<std::mutex> lock(mixMutex);
  const int bps = BytesPerSample(kit.format);
  const int frameBytes = bps * kit.channels;
  const int total = len / frameBytes;
  const int block = static_cast<int>(kit.scratch.size()) / kit.channels;
  for (int done = 0; done < total; done += block) {
    const int n = std::min(block, total - done);
    Uint8* base = stream + static_cast<size_t>(done) * frameBytes;
    float* buf = kit.scratch.data();
    // What SDL_mixer put there is the streamed track.
    for (int i = 0; i < n * kit.channels; ++i)
      buf[i] = ReadSample(base + i * bps, kit.format) * kit.masterGain;
    for (ezs::Voice& v : kit.voices) v.MixInto(buf, n, kit.masterGain);
    for (int i = 0; i < n * kit.channels; ++i) WriteSample(base + i * bps, kit.format, buf[i]);
  }
}

// ---------------------------------------------------------------- helpers (apiMutex held)
ezs::Voice* LoadedVoice(int slot) {
  if (!kit.initialised || slot < 0 || slot >= static_cast<int>(kit.voices.size())) return nullptr;
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  return v.Loaded() ? &v : nullptr;
}

bool SlotInRange(int slot) {
  return kit.initialised && slot >= 0 && slot < static_cast<int>(kit.voices.size());
}

void CloseStreamLocked() {
  if (!kit.stream) return;
  Mix_HaltMusic();
  Mix_FreeMusic(kit.stream);
  kit.stream = nullptr;
  kit.streamPaused = false;
}

void ClearVoicesLocked() {
  std::lock_guard<std::mutex> lock(mixMutex);
  for (ezs::Voice& v : kit.voices) v.Clear();
}

// ---------------------------------------------------------------- operations
int GetVersion() { return kVersion; }

int Init(void*, int rate, int bits, int channels, int slots) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (kit.initialised) return 1;
  if (rate < 8000 || rate > 192000 || (bits != 8 && bits != 16) ||
      (channels != 1 && channels != 2) || slots < 1 || slots > kMaxSlots)
    return 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  const SDL_AudioFormat format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  // No changes allowed: SDL converts to the device, the kit mixes in exactly this format.
  if (Mix_OpenAudioDevice(rate, format, channels, 1024, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  Mix_AllocateChannels(0);  // effects are mixed by the kit, not by SDL_mixer's channels
  {
    std::lock_guard<std::mutex> lock(mixMutex);
    kit.rate = rate;
    kit.channels = channels;
    kit.format = format;
    kit.masterVolume = 0;
    kit.masterGain = 1.0f;
    kit.voices.assign(static_cast<size_t>(slots), ezs::Voice{});
    kit.scratch.assign(4096u * static_cast<size_t>(channels), 0.0f);
    kit.initialised = true;
  }
  Mix_SetPostMix(PostMix, nullptr);
  return 1;
}

int Release() {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised) return 0;
  CloseStreamLocked();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices.clear();
  kit.scratch.clear();
  kit.initialised = false;
  return 1;
}

int LoadWave(int slot, const char* file) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!SlotInRange(slot) || !file) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV(file);
  if (!chunk) return 0;
  const int bps = BytesPerSample(kit.format);
  const int frames = static_cast<int>(chunk->alen / static_cast<Uint32>(bps * kit.channels));
  if (frames <= 0) {
    Mix_FreeChunk(chunk);
    return 0;
  }
  ezs::Voice fresh;
  fresh.channels = kit.channels;
  fresh.frames = frames;
  fresh.deviceRate = kit.rate;
  const int native = ReadWaveRate(file);
  fresh.nativeRate = native > 0 ? native : kit.rate;
  fresh.frequency = fresh.nativeRate;
  fresh.samples.resize(static_cast<size_t>(frames) * kit.channels);
  for (size_t i = 0; i < fresh.samples.size(); ++i)
    fresh.samples[i] = ReadSample(chunk->abuf + i * bps, kit.format);
  Mix_FreeChunk(chunk);
  fresh.Update();
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices[static_cast<size_t>(slot)] = std::move(fresh);
  return 1;
}

int DeleteWave(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices[static_cast<size_t>(slot)].Clear();
  return 1;
}

int DeleteWaveAll() {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised) return 0;
  ClearVoicesLocked();
  return 1;
}

int OpenStream(const char* file, int) {
  std::lock_guard<std::mutex> api(apiMutex);
  // One stream at a time: the caller must close the open one first.
  if (!kit.initialised || kit.stream || !file) return 0;
  kit.stream = Mix_LoadMUS(file);
  kit.streamPaused = false;
  return kit.stream ? 1 : 0;
}

int CloseStream() {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised || !kit.stream) return 0;
  CloseStreamLocked();
  return 1;
}

// Playing a playing slot starts it again; a paused slot resumes where it was.
int Play(int slot, int loop) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  if (!v.paused) v.position = 0.0;
  v.paused = false;
  v.loop = loop != 0;
  v.playing = true;
  return 1;
}

int Pause(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  if (!v.playing) return 0;
  v.paused = true;
  return 1;
}

int Stop(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.playing = v.paused = false;
  v.position = 0.0;
  return 1;
}

int PlayStream(int loop) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised || !kit.stream) return 0;
  if (kit.streamPaused && Mix_PausedMusic()) {
    Mix_ResumeMusic();
  } else if (Mix_PlayMusic(kit.stream, loop ? -1 : 1) != 0) {
    return 0;
  }
  kit.streamPaused = false;
  return 1;
}

int PauseStream() {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised || !kit.stream || !Mix_PlayingMusic()) return 0;
  Mix_PauseMusic();
  kit.streamPaused = true;
  return 1;
}

int StopStream() {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised || !kit.stream) return 0;
  Mix_HaltMusic();  // the next PlayStream starts from the beginning
  kit.streamPaused = false;
  return 1;
}

int GetPan(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->pan : 0;
}

int SetPan(int slot, int pan) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.pan = ezs::ClampPan(pan);
  v.Update();
  return 1;
}

int GetFrequency(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->frequency : 0;
}

// 0 restores the file's own rate; otherwise 100 Hz .. 200 kHz.
int SetFrequency(int slot, int hz) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.frequency = hz == 0 ? v.nativeRate : std::clamp(hz, 100, 200000);
  v.Update();
  return 1;
}

int GetVolume(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->volume : 0;
}

int SetVolume(int slot, int volume) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.volume = ezs::ClampVolume(volume);
  v.Update();
  return 1;
}

int GetDSoundVol() {
  std::lock_guard<std::mutex> api(apiMutex);
  return kit.initialised ? kit.masterVolume : 0;
}

int SetDSoundVol(int volume) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.masterVolume = ezs::ClampVolume(volume);
  kit.masterGain = ezs::CentibelsToGain(kit.masterVolume);
  return 1;
}

int GetTimePos(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  const ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  return static_cast<int>(v.position * 1000.0 / v.deviceRate);
}

int SetTimePos(int slot, int ms) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!LoadedVoice(slot) || ms < 0) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  const double pos = static_cast<double>(ms) * v.deviceRate / 1000.0;
  if (pos >= v.frames) return 0;
  v.position = pos;
  return 1;
}

int GetWaveTime(int slot) {
  std::lock_guard<std::mutex> api(apiMutex);
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? static_cast<int>(static_cast<std::int64_t>(v->frames) * 1000 / v->deviceRate) : 0;
}

// There is no focus to keep on this back end; what the call does besides is
// empty the slots and the stream, as callers rely on.
int SetGlobalFocus(int) {
  std::lock_guard<std::mutex> api(apiMutex);
  if (!kit.initialised) return 0;
  CloseStreamLocked();
  ClearVoicesLocked();
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int EZS_GetFunction(EzsFunctions* t) {
  if (!t) return 0;
  *t = EzsFunctions{GetVersion,    Init,         Release,      LoadWave,   DeleteWave,
                    DeleteWaveAll, OpenStream,   CloseStream,  Play,       Pause,
                    Stop,          PlayStream,   PauseStream,  StopStream, GetPan,
                    SetPan,        GetFrequency, SetFrequency, GetVolume,  SetVolume,
                    GetDSoundVol,  SetDSoundVol, GetTimePos,   SetTimePos, GetWaveTime,
                    SetGlobalFocus};
  return 1;
}
