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
// Files are checked by the shared WAV reader before SDL_mixer sees anything
// of them: a header that lies (no channels, absurd rates, sizes past the end
// of the file) or a format the kits do not play is refused like a missing
// file, and an effect that would cost more than kMaxEffectSeconds or
// kMaxEffectBytes once decoded is refused too. SDL_mixer is then given the
// checked format and the data chunk alone, never the file (an effect that
// needs no conversion is read by the kit itself).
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
#include <bit>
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
#include "ezsound/wave_file.h"

namespace {

constexpr int kVersion = 0x0100;
constexpr int kMaxSlots = 64;

// What one effect may cost: the six of the game are seconds long.
constexpr double kMaxEffectSeconds = 60.0;
// File data, and the decoded size reckoned at four bytes a sample (as it was
// when voices held floats, so that the same files are taken).
constexpr std::uint64_t kMaxEffectBytes = 64u * 1024u * 1024u;
// Silence the hook mixes before it sleeps, in seconds of output; and the
// longest sleep, a safety net should anything close the device without
// waking the hook first.
constexpr double kSilenceBeforeSleep = 2.0;
constexpr auto kLongestSleep = std::chrono::seconds(5);

// ---------------------------------------------------------------- WAV files
// A WAV file opened and checked by the shared reader. SDL_mixer never sees
// the file itself: it gets the checked format as a plain 44-byte header and
// the data chunk's bytes, nothing of the file's other chunks (SDL_mixer 2.6
// reads past the end of a LIST/INFO text that lacks its terminating zero).
struct WaveFile {
  int fd = -1;
  ezs::WaveInfo info;
  WaveFile() = default;
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;
  ~WaveFile() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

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
  WaveFile streamFile;          // the open track, checked
  bool streamRepeated = false;  // the music loaded repeats a short track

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

bool ReadAt(int fd, std::uint64_t at, void* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(at + got));
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

bool ReadFd(void* source, std::uint32_t offset, void* buf, std::size_t n) {
  return ReadAt(*static_cast<int*>(source), offset, buf, n);
}

// Opens `file` and checks its header; a FIFO or a device is never waited on.
bool OpenWave(const char* file, WaveFile* out) {
  out->fd = ::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (out->fd < 0) return false;
  struct stat st {};
  return ::fstat(out->fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
         ezs::CheckWaveHeader(ReadFd, &out->fd, static_cast<std::uint64_t>(st.st_size), &out->info);
}

// What the streamed track's SDL_RWops reads: the checked header, then the
// data chunk's bytes, `passes` times over. A track too short to loop
// sensibly is held in memory and repeated whole, so that SDL_mixer's loop
// (which costs a seek and a restart of its decoder) comes round about once
// a second, not once every few samples.
struct StreamSource {
  WaveFile file;
  unsigned char header[ezs::kCanonicalHeaderBytes] = {};
  std::vector<unsigned char> held;  // the data chunk, when it is held in memory
  std::uint32_t passes = 1;
  std::int64_t size = 0;  // what the reader sees: header and passes
  std::int64_t pos = 0;
};

// A pass of the stream lasts at least this long.
constexpr double kShortestPass = 1.0;

Sint64 SourceSize(SDL_RWops* rw) {
  return static_cast<StreamSource*>(rw->hidden.unknown.data1)->size;
}

Sint64 SourceSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<StreamSource*>(rw->hidden.unknown.data1);
  const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : s->size;
  const Sint64 to = base + offset;
  if (to < 0) return SDL_SetError("seek before the start");
  s->pos = to;
  return to;
}

size_t SourceRead(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
  auto* s = static_cast<StreamSource*>(rw->hidden.unknown.data1);
  if (size == 0 || s->pos >= s->size) return 0;
  const auto left = static_cast<std::uint64_t>(s->size - s->pos);
  const std::uint64_t want = std::min<std::uint64_t>(left / size, maxnum) * size;
  auto* out = static_cast<unsigned char*>(ptr);
  std::uint64_t done = 0;
  const std::uint64_t dataBytes = s->file.info.dataBytes;
  while (done < want) {
    const auto at = static_cast<std::uint64_t>(s->pos) + done;
    std::uint64_t n = 0;
    if (at < ezs::kCanonicalHeaderBytes) {
      n = std::min<std::uint64_t>(want - done, ezs::kCanonicalHeaderBytes - at);
      std::memcpy(out + done, s->header + at, n);
    } else {
      const std::uint64_t inPass = (at - ezs::kCanonicalHeaderBytes) % dataBytes;
      n = std::min<std::uint64_t>(want - done, dataBytes - inPass);
      if (!s->held.empty()) {
        std::memcpy(out + done, s->held.data() + inPass, n);
      } else if (!ReadAt(s->file.fd, s->file.info.dataOffset + inPass, out + done, n)) {
        break;
      }
    }
    done += n;
  }
  s->pos += static_cast<Sint64>(done);
  return static_cast<size_t>(done / size);
}

size_t SourceWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SourceClose(SDL_RWops* rw) {
  delete static_cast<StreamSource*>(rw->hidden.unknown.data1);
  SDL_FreeRW(rw);
  return 0;
}

std::uint64_t ShortestPassFrames(const ezs::WaveInfo& w) {
  return static_cast<std::uint64_t>(kShortestPass * w.rate);
}
bool TooShortToLoop(const ezs::WaveInfo& w) {
  return w.dataBytes / static_cast<std::uint32_t>(w.blockAlign) < ShortestPassFrames(w);
}

// SDL_mixer's music over the checked file open at `fd` (the source reads
// its own copy of the descriptor): played as it is, or repeated whole.
Mix_Music* LoadStream(int fd, const ezs::WaveInfo& w, bool repeated) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  StreamSource* s = nullptr;
  try {
    s = new StreamSource;
    s->file.info = w;
    s->file.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (s->file.fd < 0) throw std::bad_alloc();
    if (repeated) {
      const std::uint64_t frames = w.dataBytes / static_cast<std::uint32_t>(w.blockAlign);
      s->held.resize(w.dataBytes);
      if (!ReadAt(fd, w.dataOffset, s->held.data(), w.dataBytes)) throw std::bad_alloc();
      s->passes = static_cast<std::uint32_t>((ShortestPassFrames(w) + frames - 1) / frames);
    }
  } catch (const std::bad_alloc&) {
    delete s;
    SDL_FreeRW(rw);
    return nullptr;
  }
  const std::uint32_t presented = s->file.info.dataBytes * s->passes;
  ezs::CanonicalHeader(s->file.info, presented, s->header);
  s->size = static_cast<Sint64>(ezs::kCanonicalHeaderBytes) + presented;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = s;
  rw->size = SourceSize;
  rw->seek = SourceSeek;
  rw->read = SourceRead;
  rw->write = SourceWrite;
  rw->close = SourceClose;
  return Mix_LoadMUSType_RW(rw, MUS_WAV, 1);  // closes the source, loaded or not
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

// A sample of the device's format at full scale 32768, as a voice holds it.
std::int16_t ReadSample16(const Uint8* p, SDL_AudioFormat f) {
  if (f == AUDIO_U8) return static_cast<std::int16_t>((static_cast<int>(*p) - 128) * 256);
  std::int16_t v = 0;
  std::memcpy(&v, p, 2);
  return v;
}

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

void FreeMusicLocked() {
  SetMusicOn(false);
  Mix_HaltMusic();
  Mix_FreeMusic(kit.stream);
  kit.stream = nullptr;
  kit.streamPaused = false;
}

void CloseStreamLocked() {
  if (!kit.stream) return;
  FreeMusicLocked();
  kit.streamFile.Close();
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

// Decodes an effect into the kit's own 16-bit samples; false (and nothing
// kept) when it cannot, memory included. A file already in the device's
// rate and channels, 16 bits, is read straight into the voice: all the
// game's effects are, and converting them is what made loading slow. Any
// other is converted by SDL_mixer from the checked header and samples
// alone, read into memory here.
bool DecodeEffect(const WaveFile& file, ezs::Voice* out) {
  const ezs::WaveInfo& h = file.info;
  const std::uint64_t frames = h.dataBytes / static_cast<std::uint32_t>(h.blockAlign);
  const bool asPlayed = h.bits == 16 && h.rate == kit.rate && h.channels == kit.channels;
  const auto keep = [&](std::uint64_t n) {
    out->channels = kit.channels;
    out->frames = static_cast<int>(n);
    out->deviceRate = kit.rate;
    out->nativeRate = h.rate;
    out->frequency = out->nativeRate;
  };
  if (asPlayed) {
    if (frames == 0) return false;  // its size LoadWave has bounded already
    try {
      out->samples.resize(static_cast<size_t>(frames) * kit.channels);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!ReadAt(file.fd, h.dataOffset, out->samples.data(), out->samples.size() * 2)) {
      out->samples = {};
      return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (std::int16_t& v : out->samples) {
        const auto u = static_cast<std::uint16_t>(v);
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
      }
    }
    keep(frames);
    return true;
  }
  std::vector<unsigned char> wav;
  try {
    wav.resize(ezs::kCanonicalHeaderBytes + h.dataBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ezs::CanonicalHeader(h, h.dataBytes, wav.data());
  if (!ReadAt(file.fd, h.dataOffset, wav.data() + ezs::kCanonicalHeaderBytes, h.dataBytes))
    return false;
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) return false;
  const int bps = BytesPerSample(kit.format);
  const auto converted =
      static_cast<std::uint64_t>(chunk->alen / static_cast<Uint32>(bps * kit.channels));
  const bool fits =
      converted > 0 &&
      converted * static_cast<std::uint64_t>(kit.channels) * sizeof(float) <= kMaxEffectBytes;
  bool ok = false;
  if (fits) {
    try {
      out->samples.resize(static_cast<size_t>(converted) * kit.channels);
      for (size_t i = 0; i < out->samples.size(); ++i)
        out->samples[i] = ReadSample16(chunk->abuf + i * bps, kit.format);
      keep(converted);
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
  WaveFile wave;
  if (!OpenWave(file, &wave)) return 0;
  const ezs::WaveInfo& h = wave.info;
  // Bounded before anything is read: the file's data, and what it becomes
  // at the device's rate in floats.
  const std::uint64_t frames = h.dataBytes / static_cast<std::uint32_t>(h.blockAlign);
  const double seconds = static_cast<double>(frames) / h.rate;
  const double decodedBytes = seconds * kit.rate * kit.channels * sizeof(float);
  if (seconds > kMaxEffectSeconds || h.dataBytes > kMaxEffectBytes ||
      decodedBytes > static_cast<double>(kMaxEffectBytes))
    return 0;
  ezs::Voice fresh;
  if (!DecodeEffect(wave, &fresh)) return 0;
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
  // Streamed from the disk: any length will do. The game loops its tracks,
  // so a short one is loaded repeated from the start.
  if (!OpenWave(file, &kit.streamFile)) {
    kit.streamFile.Close();
    return 0;
  }
  kit.streamRepeated = TooShortToLoop(kit.streamFile.info);
  kit.stream = LoadStream(kit.streamFile.fd, kit.streamFile.info, kit.streamRepeated);
  kit.streamPaused = false;
  if (!kit.stream) kit.streamFile.Close();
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
  } else {
    // A short track is repeated when it loops, played as it is when not.
    const bool repeated = loop && TooShortToLoop(kit.streamFile.info);
    if (repeated != kit.streamRepeated) {
      FreeMusicLocked();
      kit.stream = LoadStream(kit.streamFile.fd, kit.streamFile.info, repeated);
      kit.streamRepeated = repeated;
      if (!kit.stream) {
        kit.streamFile.Close();
        return 0;
      }
    }
    if (Mix_PlayMusic(kit.stream, loop ? -1 : 1) != 0) return 0;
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
