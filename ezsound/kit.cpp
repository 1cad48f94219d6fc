// The sound kit over SDL2_mixer: six (or however many Init asks for) effect
// slots mixed by the kit itself, so that volume, pan, frequency and the play
// position are exact, plus one streamed track played by SDL_mixer's music
// player. A master volume scales both.
//
// The effect slots are mixed in SDL_mixer's post-mix hook, which runs on the
// audio thread; the slots are guarded by mixMutex. SDL_mixer calls that lock
// the audio device are never made while mixMutex is held (the hook holds the
// device lock when it takes mixMutex).
//
// In silence the hook sleeps: once nothing has sounded for a while it waits
// on a condition variable instead of returning, so the audio thread stops
// waking. Every operation wakes it before it touches SDL_mixer (whose calls
// take the device lock the sleeping hook holds), and Release wakes it for
// good before closing the device.
//
// Files are checked by the kit itself before SDL_mixer sees them: a WAV
// header that lies (no channels, absurd rates, sizes past the end of the
// file) is refused like a missing file, and an effect that would cost more
// than kMaxEffectSeconds or kMaxEffectBytes once decoded is refused too.
//
// Init registers an exit handler that closes the device: however the
// program ends (Xlib ends it from the main thread when the display goes
// away), the audio thread stops before the kit's state is destroyed.

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ezsound/ezsound.h"
#include "ezsound/voice.h"

namespace {

constexpr int kVersion = 0x0100;
constexpr int kMaxSlots = 64;

// What one effect may cost: the six of the game are seconds long.
constexpr double kMaxEffectSeconds = 60.0;
constexpr std::uint64_t kMaxEffectBytes = 64u * 1024u * 1024u;  // file data, and decoded floats
// Sample rates a file may declare.
constexpr std::uint32_t kMinFileRate = 4000;
constexpr std::uint32_t kMaxFileRate = 192000;
// Silence the hook mixes before it sleeps, in seconds of output; and the
// longest sleep, a safety net should anything close the device without
// waking the hook first.
constexpr double kSilenceBeforeSleep = 2.0;
constexpr auto kLongestSleep = std::chrono::seconds(5);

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

  // Shared with the audio thread under mixMutex.
  bool musicOn = false;   // the stream is playing (not stopped or paused)
  bool apiBusy = false;   // an operation is running: the hook must not sleep
  bool closing = false;   // Release is closing the device
  long silentFrames = 0;  // output frames mixed in silence since the last sound

  std::mutex apiMutex;  // one caller at a time on the game's side
  std::mutex mixMutex;  // voices, master gain and the flags above
  std::condition_variable wake;
};

// Built when the library loads, so its destructor is registered before the
// exit handler that Init registers: at exit the device is closed first.
Kit kit;
std::mutex& apiMutex = kit.apiMutex;
std::mutex& mixMutex = kit.mixMutex;

// Holds apiMutex for one operation and keeps the hook awake meanwhile.
class ApiCall {
 public:
  ApiCall() : lock_(apiMutex) {
    {
      std::lock_guard<std::mutex> m(mixMutex);
      kit.apiBusy = true;
    }
    kit.wake.notify_all();
  }
  ~ApiCall() {
    std::lock_guard<std::mutex> m(mixMutex);
    kit.apiBusy = false;
  }
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// ---------------------------------------------------------------- WAV header
struct WaveHeader {
  std::uint16_t format = 0;  // 1 integer PCM, 3 float
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  std::uint16_t blockAlign = 0;
  std::uint64_t dataBytes = 0;
};

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool ReadAt(int fd, std::uint64_t at, unsigned char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(at + got));
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Checks a WAV file's header against itself and the file's length, as no
// library is trusted to: a regular file, RIFF/WAVE, a "fmt " chunk of plain
// PCM (8 to 32 bits) or float (32 or 64 bits), 1 to 8 channels, a sane rate,
// a block alignment that matches, and a "data" chunk of at least one frame
// that lies within the file.
bool CheckWave(const char* file, WaveHeader* out) {
  const int fd = ::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const auto size = static_cast<std::uint64_t>(ok ? st.st_size : 0);
  unsigned char head[12];
  ok = ok && ReadAt(fd, 0, head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
       std::memcmp(head + 8, "WAVE", 4) == 0;
  WaveHeader h;
  bool haveFormat = false, haveData = false;
  std::uint64_t at = 12;
  for (int chunks = 0; ok && !haveData && chunks < 64 && at + 8 <= size; ++chunks) {
    unsigned char ch[8];
    if (!ReadAt(fd, at, ch, 8)) break;
    const std::uint64_t len = U32(ch + 4);
    if (std::memcmp(ch, "fmt ", 4) == 0) {
      unsigned char f[40] = {};
      if (len < 16 || at + 8 + len > size ||
          !ReadAt(fd, at + 8, f, std::min<std::uint64_t>(len, 40)))
        break;
      h.format = U16(f);
      h.channels = U16(f + 2);
      h.rate = U32(f + 4);
      h.blockAlign = U16(f + 12);
      h.bits = U16(f + 14);
      if (h.format == 0xFFFE && len >= 40) h.format = U16(f + 24);  // the sub-format's tag
      haveFormat = true;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      h.dataBytes = len;
      haveData = at + 8 + len <= size;  // a size past the end of the file is a lie
      break;
    }
    at += 8 + len + (len & 1);
  }
  ::close(fd);
  if (!ok || !haveFormat || !haveData) return false;
  const bool pcm = h.format == 1 && (h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32);
  const bool flt = h.format == 3 && (h.bits == 32 || h.bits == 64);
  if (!(pcm || flt) || h.channels < 1 || h.channels > 8 || h.rate < kMinFileRate ||
      h.rate > kMaxFileRate || h.blockAlign != h.channels * (h.bits / 8) ||
      h.dataBytes < h.blockAlign)
    return false;
  *out = h;
  return true;
}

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

// ---------------------------------------------------------------- audio thread
bool SilentLocked() {
  if (kit.musicOn) return false;
  for (const ezs::Voice& v : kit.voices)
    if (v.playing && !v.paused) return false;
  return true;
}

void PostMix(void*, Uint8* stream, int len) {
  std::unique_lock<std::mutex> lock(mixMutex);
  const int bps = BytesPerSample(kit.format);
  const int frameBytes = bps * kit.channels;
  const int total = len / frameBytes;
  if (SilentLocked()) {
    if (kit.silentFrames >= static_cast<long>(kSilenceBeforeSleep * kit.rate)) {
      // Nothing to play: sleep here until an operation or Release wakes us.
      // This buffer is silence already, unless a sound starts meanwhile.
      kit.wake.wait_for(lock, kLongestSleep,
                        [] { return kit.apiBusy || kit.closing || !SilentLocked(); });
    }
    kit.silentFrames += total;
  } else {
    kit.silentFrames = 0;
  }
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

void SetMusicOn(bool on) {
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.musicOn = on;
}

void CloseStreamLocked() {
  if (!kit.stream) return;
  SetMusicOn(false);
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

int ReleaseLocked();

void ReleaseAtExit() {
  const ApiCall api;
  ReleaseLocked();
}

int Init(void*, int rate, int bits, int channels, int slots) {
  const ApiCall api;
  if (kit.initialised) return 1;
  if (rate < 8000 || rate > 192000 || (bits != 8 && bits != 16) ||
      (channels != 1 && channels != 2) || slots < 1 || slots > kMaxSlots)
    return 0;
  // However the program ends, the device closes before anything else goes.
  static const bool exitHandler = std::atexit(ReleaseAtExit) == 0;
  static_cast<void>(exitHandler);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  const SDL_AudioFormat format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  // No changes allowed: SDL converts to the device, the kit mixes in exactly this format.
  if (Mix_OpenAudioDevice(rate, format, channels, 1024, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  Mix_AllocateChannels(0);  // effects are mixed by the kit, not by SDL_mixer's channels
  try {
    std::lock_guard<std::mutex> lock(mixMutex);
    kit.voices.assign(static_cast<size_t>(slots), ezs::Voice{});
    kit.scratch.assign(4096u * static_cast<size_t>(channels), 0.0f);
    kit.rate = rate;
    kit.channels = channels;
    kit.format = format;
    kit.masterVolume = 0;
    kit.masterGain = 1.0f;
    kit.musicOn = kit.closing = false;
    kit.silentFrames = 0;
    kit.initialised = true;
  } catch (const std::bad_alloc&) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  Mix_SetPostMix(PostMix, nullptr);
  return 1;
}

int ReleaseLocked() {
  if (!kit.initialised) return 0;
  {
    // Wakes a sleeping hook for good, so that closing the device can join
    // the audio thread.
    std::lock_guard<std::mutex> lock(mixMutex);
    kit.closing = true;
  }
  kit.wake.notify_all();
  CloseStreamLocked();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices.clear();
  kit.scratch.clear();
  kit.initialised = false;
  kit.closing = false;
  return 1;
}

int Release() {
  const ApiCall api;
  return ReleaseLocked();
}

// Decodes an effect into the kit's own float samples; false (and nothing
// kept) when it cannot, memory included.
bool DecodeEffect(const char* file, const WaveHeader& h, ezs::Voice* out) {
  Mix_Chunk* chunk = Mix_LoadWAV(file);
  if (!chunk) return false;
  const int bps = BytesPerSample(kit.format);
  const auto frames =
      static_cast<std::uint64_t>(chunk->alen / static_cast<Uint32>(bps * kit.channels));
  const bool fits =
      frames > 0 &&
      frames * static_cast<std::uint64_t>(kit.channels) * sizeof(float) <= kMaxEffectBytes;
  bool ok = false;
  if (fits) {
    try {
      out->samples.resize(static_cast<size_t>(frames) * kit.channels);
      for (size_t i = 0; i < out->samples.size(); ++i)
        out->samples[i] = ReadSample(chunk->abuf + i * bps, kit.format);
      out->channels = kit.channels;
      out->frames = static_cast<int>(frames);
      out->deviceRate = kit.rate;
      out->nativeRate = static_cast<int>(h.rate);
      out->frequency = out->nativeRate;
      ok = true;
    } catch (const std::bad_alloc&) {
      out->samples = {};
    }
  }
  Mix_FreeChunk(chunk);
  return ok;
}

int LoadWave(int slot, const char* file) {
  const ApiCall api;
  if (!SlotInRange(slot) || !file) return 0;
  WaveHeader h;
  if (!CheckWave(file, &h)) return 0;
  // Bounded before anything is read: the file's data, and what it becomes
  // at the device's rate in floats.
  const std::uint64_t frames = h.dataBytes / h.blockAlign;  // whole frames only
  const double seconds = static_cast<double>(frames) / h.rate;
  const double decodedBytes = seconds * kit.rate * kit.channels * sizeof(float);
  if (seconds > kMaxEffectSeconds || h.dataBytes > kMaxEffectBytes ||
      decodedBytes > static_cast<double>(kMaxEffectBytes))
    return 0;
  ezs::Voice fresh;
  if (!DecodeEffect(file, h, &fresh)) return 0;
  fresh.Update();
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices[static_cast<size_t>(slot)] = std::move(fresh);
  return 1;
}

int DeleteWave(int slot) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.voices[static_cast<size_t>(slot)].Clear();
  return 1;
}

int DeleteWaveAll() {
  const ApiCall api;
  if (!kit.initialised) return 0;
  ClearVoicesLocked();
  return 1;
}

int OpenStream(const char* file, int) {
  const ApiCall api;
  // One stream at a time: the caller must close the open one first.
  if (!kit.initialised || kit.stream || !file) return 0;
  WaveHeader h;
  if (!CheckWave(file, &h)) return 0;  // streamed from the disk: any length will do
  kit.stream = Mix_LoadMUS(file);
  kit.streamPaused = false;
  return kit.stream ? 1 : 0;
}

int CloseStream() {
  const ApiCall api;
  if (!kit.initialised || !kit.stream) return 0;
  CloseStreamLocked();
  return 1;
}

// Playing a playing slot starts it again; a paused slot resumes where it was.
int Play(int slot, int loop) {
  const ApiCall api;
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
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  if (!v.playing) return 0;
  v.paused = true;
  return 1;
}

int Stop(int slot) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.playing = v.paused = false;
  v.position = 0.0;
  return 1;
}

int PlayStream(int loop) {
  const ApiCall api;
  if (!kit.initialised || !kit.stream) return 0;
  if (kit.streamPaused && Mix_PausedMusic()) {
    Mix_ResumeMusic();
  } else if (Mix_PlayMusic(kit.stream, loop ? -1 : 1) != 0) {
    return 0;
  }
  kit.streamPaused = false;
  SetMusicOn(true);
  return 1;
}

int PauseStream() {
  const ApiCall api;
  if (!kit.initialised || !kit.stream || !Mix_PlayingMusic()) return 0;
  SetMusicOn(false);
  Mix_PauseMusic();
  kit.streamPaused = true;
  return 1;
}

int StopStream() {
  const ApiCall api;
  if (!kit.initialised || !kit.stream) return 0;
  SetMusicOn(false);
  Mix_HaltMusic();  // the next PlayStream starts from the beginning
  kit.streamPaused = false;
  return 1;
}

int GetPan(int slot) {
  const ApiCall api;
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->pan : 0;
}

int SetPan(int slot, int pan) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.pan = ezs::ClampPan(pan);
  v.Update();
  return 1;
}

int GetFrequency(int slot) {
  const ApiCall api;
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->frequency : 0;
}

// 0 restores the file's own rate; otherwise 100 Hz .. 200 kHz.
int SetFrequency(int slot, int hz) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.frequency = hz == 0 ? v.nativeRate : std::clamp(hz, 100, 200000);
  v.Update();
  return 1;
}

int GetVolume(int slot) {
  const ApiCall api;
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? v->volume : 0;
}

int SetVolume(int slot, int volume) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  v.volume = ezs::ClampVolume(volume);
  v.Update();
  return 1;
}

int GetDSoundVol() {
  const ApiCall api;
  return kit.initialised ? kit.masterVolume : 0;
}

int SetDSoundVol(int volume) {
  const ApiCall api;
  if (!kit.initialised) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  kit.masterVolume = ezs::ClampVolume(volume);
  kit.masterGain = ezs::CentibelsToGain(kit.masterVolume);
  return 1;
}

int GetTimePos(int slot) {
  const ApiCall api;
  if (!LoadedVoice(slot)) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  const ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  return static_cast<int>(v.position * 1000.0 / v.deviceRate);
}

int SetTimePos(int slot, int ms) {
  const ApiCall api;
  if (!LoadedVoice(slot) || ms < 0) return 0;
  std::lock_guard<std::mutex> lock(mixMutex);
  ezs::Voice& v = kit.voices[static_cast<size_t>(slot)];
  const double pos = static_cast<double>(ms) * v.deviceRate / 1000.0;
  if (pos >= v.frames) return 0;
  v.position = pos;
  return 1;
}

int GetWaveTime(int slot) {
  const ApiCall api;
  const ezs::Voice* v = LoadedVoice(slot);
  return v ? static_cast<int>(static_cast<std::int64_t>(v->frames) * 1000 / v->deviceRate) : 0;
}

// There is no focus to keep on this back end; what the call does besides is
// empty the slots and the stream, as callers rely on.
int SetGlobalFocus(int) {
  const ApiCall api;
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
