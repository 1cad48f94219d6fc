// The sound kit for Windows over DirectSound: EZSOUND.DLL. The same table of
// operations as the kit over SDL2_mixer, in DirectSound's own units: volumes
// in hundredths of a decibel, pan -10000..10000, frequency in Hz.
//
// Each effect slot is one secondary buffer holding the whole file. The
// streamed track is a ring buffer of the length the caller asks for, refilled
// from the file by a thread of the kit that DirectSound's position
// notifications wake. The master volume is added (in decibels) to every
// buffer's own volume, which multiplies their gains.
//
// One lock guards all state; the stream thread takes it to refill. Whether
// new buffers keep sounding without the window's focus is a creation flag in
// DirectSound, which is why changing it empties the slots and the stream.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
//
#include <mmsystem.h>
// windows.h and mmsystem.h first: dsound.h needs their types.
#include <dsound.h>
#include <process.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ezsound/ezsound.h"
#include "ezsound/wave_file.h"

namespace {

constexpr int kVersion = 0x0100;
constexpr int kMaxSlots = 64;
// An effect lives in memory whole; larger files are refused like missing ones.
constexpr std::uint32_t kMaxEffectBytes = 16u << 20;
// The stream's ring buffer: what the caller asks for, within these bounds,
// refilled a quarter at a time.
constexpr int kMinStreamMs = 50;
constexpr int kMaxStreamMs = 10000;
constexpr int kStreamSegments = 4;

int ClampVolume(int v) { return std::clamp(v, DSBVOLUME_MIN, DSBVOLUME_MAX); }
int ClampPan(int p) { return std::clamp(p, DSBPAN_LEFT, DSBPAN_RIGHT); }

template <typename T>
void ReleaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A file opened by the caller's name (the game passes ANSI names), closed
// when it goes.
struct File {
  std::FILE* f = nullptr;
  File() = default;
  explicit File(const char* name) : f(std::fopen(name, "rb")) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }
  void Close() {
    if (f) std::fclose(f);
    f = nullptr;
  }
};

WAVEFORMATEX FormatOf(const ezs::WaveInfo& w) {
  WAVEFORMATEX fx{};
  fx.wFormatTag = WAVE_FORMAT_PCM;
  fx.nChannels = static_cast<WORD>(w.channels);
  fx.nSamplesPerSec = static_cast<DWORD>(w.rate);
  fx.wBitsPerSample = static_cast<WORD>(w.bits);
  fx.nBlockAlign = static_cast<WORD>(w.blockAlign);
  fx.nAvgBytesPerSec = fx.nSamplesPerSec * fx.nBlockAlign;
  return fx;
}

struct Slot {
  IDirectSoundBuffer* buffer = nullptr;
  std::string file;  // read again when DirectSound loses the buffer
  ezs::WaveInfo wave;
  int volume = 0;
  int pan = 0;
  int frequency = 0;
  bool paused = false;

  bool Loaded() const { return buffer != nullptr; }
  std::uint32_t Frames() const {
    return wave.dataBytes / static_cast<std::uint32_t>(wave.blockAlign);
  }
};

struct Stream {
  IDirectSoundBuffer* buffer = nullptr;
  IDirectSoundNotify* notify = nullptr;
  File file;
  ezs::WaveInfo wave;
  DWORD bufferBytes = 0;
  DWORD fillPos = 0;           // next byte of the ring to fill
  std::uint32_t fileLeft = 0;  // bytes of samples left before the file's end
  bool loop = true;
  bool paused = false;
  bool ending = false;  // the end was read and silence follows it
  // A track shorter than the ring, held whole: looped, it is copied from
  // here a ring at a time instead of read back from the file every few
  // samples. `heldPos` is the next byte of it to copy.
  std::vector<unsigned char> held;
  std::uint32_t heldPos = 0;
  DWORD silenceWritten = 0;                 // since the end; a whole ring of it means done
  HANDLE events[kStreamSegments + 1] = {};  // the segment notifications, then quit
  HANDLE thread = nullptr;
};

struct Kit {
  bool initialised = false;
  IDirectSound* ds = nullptr;
  IDirectSoundBuffer* primary = nullptr;
  DWORD focusFlags = 0;  // DSBCAPS_GLOBALFOCUS once asked for
  int masterVolume = 0;
  std::vector<Slot> slots;
  Stream* stream = nullptr;
};

Kit kit;
CRITICAL_SECTION lock;

struct Locked {
  Locked() { EnterCriticalSection(&lock); }
  ~Locked() { LeaveCriticalSection(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

int Effective(int volume) { return ClampVolume(volume + kit.masterVolume); }

// ---------------------------------------------------------------- buffers
// Copies `bytes` of samples from the file's current position into the
// buffer at `offset`; what the file cannot give is silence.
bool FillBuffer(IDirectSoundBuffer* b, DWORD offset, DWORD bytes, std::FILE* f,
                std::uint32_t* fileLeft, int bits) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  HRESULT hr = b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
  if (hr == DSERR_BUFFERLOST && SUCCEEDED(b->Restore()))
    hr = b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) return false;
  const int silence = bits == 8 ? 0x80 : 0;
  auto part = [&](void* p, DWORD n) {
    if (!p) return;
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::uint32_t>(n, *fileLeft));
    if (want > 0) got = static_cast<DWORD>(std::fread(p, 1, want, f));
    *fileLeft -= got;
    if (got < want) *fileLeft = 0;  // a read error ends the samples
    std::memset(static_cast<char*>(p) + got, silence, n - got);
  };
  part(p1, n1);
  part(p2, n2);
  b->Unlock(p1, n1, p2, n2);
  return true;
}

bool SeekSamples(std::FILE* f, const ezs::WaveInfo& w) {
  return std::fseek(f, static_cast<long>(w.dataOffset), SEEK_SET) == 0;
}

// Reads an effect file into a fresh buffer of its own format.
bool LoadSlot(Slot* s) {
  File file(s->file.c_str());
  if (!file.f || !ezs::ReadWaveHeader(file.f, &s->wave) || s->wave.dataBytes > kMaxEffectBytes ||
      !SeekSamples(file.f, s->wave))
    return false;
  WAVEFORMATEX fx = FormatOf(s->wave);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY |
                 DSBCAPS_GETCURRENTPOSITION2 | kit.focusFlags;
  desc.dwBufferBytes = s->wave.dataBytes;
  desc.lpwfxFormat = &fx;
  IDirectSoundBuffer* b = nullptr;
  if (FAILED(kit.ds->CreateSoundBuffer(&desc, &b, nullptr))) return false;
  std::uint32_t left = s->wave.dataBytes;
  if (!FillBuffer(b, 0, s->wave.dataBytes, file.f, &left, s->wave.bits) || left != 0) {
    b->Release();
    return false;
  }
  s->buffer = b;
  return true;
}

// A lost buffer (another program took the device) is restored and refilled.
bool Restored(Slot* s) {
  DWORD status = 0;
  if (FAILED(s->buffer->GetStatus(&status)) || !(status & DSBSTATUS_BUFFERLOST)) return true;
  if (FAILED(s->buffer->Restore())) return false;
  File file(s->file.c_str());
  std::uint32_t left = s->wave.dataBytes;
  return file.f && SeekSamples(file.f, s->wave) &&
         FillBuffer(s->buffer, 0, s->wave.dataBytes, file.f, &left, s->wave.bits);
}

void ApplySlot(Slot* s) {
  s->buffer->SetVolume(Effective(s->volume));
  s->buffer->SetPan(s->pan);
  s->buffer->SetFrequency(static_cast<DWORD>(s->frequency));
}

void ClearSlot(Slot* s) {
  if (s->buffer) s->buffer->Stop();
  ReleaseCom(s->buffer);
  *s = Slot{};
}

// ---------------------------------------------------------------- stream
// Writes the next `n` bytes of a looping held track into the ring at
// fillPos, in one lock of the buffer.
void FillHeld(Stream* st, DWORD n) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  HRESULT hr = st->buffer->Lock(st->fillPos, n, &p1, &n1, &p2, &n2, 0);
  if (hr == DSERR_BUFFERLOST && SUCCEEDED(st->buffer->Restore()))
    hr = st->buffer->Lock(st->fillPos, n, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) return;
  const auto size = static_cast<std::uint32_t>(st->held.size());
  auto part = [&](void* p, DWORD len) {
    auto* out = static_cast<unsigned char*>(p);
    while (p && len > 0) {
      const DWORD take = std::min<DWORD>(len, size - st->heldPos);
      std::memcpy(out, st->held.data() + st->heldPos, take);
      out += take;
      len -= take;
      st->heldPos = (st->heldPos + take) % size;
    }
  };
  part(p1, n1);
  part(p2, n2);
  st->buffer->Unlock(p1, n1, p2, n2);
  st->fillPos = (st->fillPos + n) % st->bufferBytes;
}

// Writes the next `n` bytes of the track into the ring at fillPos: the file's
// samples, its beginning again where it wraps, silence after an end.
void FillStream(Stream* st, DWORD n) {
  if (st->loop && !st->held.empty()) {
    FillHeld(st, n);
    return;
  }
  DWORD done = 0;
  while (done < n) {
    if (st->fileLeft == 0 && !st->ending) {
      if (st->loop && SeekSamples(st->file.f, st->wave)) {
        st->fileLeft = st->wave.dataBytes;
      } else {
        st->ending = true;
      }
    }
    DWORD chunk = n - done;
    if (!st->ending) chunk = std::min<DWORD>(chunk, st->fileLeft);
    const std::uint32_t before = st->fileLeft;
    if (!FillBuffer(st->buffer, st->fillPos, chunk, st->file.f, &st->fileLeft, st->wave.bits))
      return;
    if (st->ending) {
      st->silenceWritten += chunk;
    } else if (before - st->fileLeft < chunk) {
      st->ending = true;  // the read came up short: the rest is silence
    }
    st->fillPos = (st->fillPos + chunk) % st->bufferBytes;
    done += chunk;
  }
}

// Fills the ring from fillPos up to `upTo` (the play cursor): what lies
// between was played since the last fill. A track that does not loop stops
// once a whole ring of silence follows its end.
void RefillStream(Stream* st, DWORD upTo) {
  const auto align = static_cast<DWORD>(st->wave.blockAlign);
  const DWORD free = (upTo + st->bufferBytes - st->fillPos) % st->bufferBytes / align * align;
  if (free > 0) FillStream(st, free);
  if (st->ending && st->silenceWritten >= st->bufferBytes) st->buffer->Stop();
}

// Back to the track's beginning: the whole ring refilled, the cursor at 0.
void RewindStream(Stream* st) {
  st->buffer->Stop();
  st->buffer->SetCurrentPosition(0);
  st->ending = !SeekSamples(st->file.f, st->wave);
  st->fileLeft = st->ending ? 0 : st->wave.dataBytes;
  st->silenceWritten = 0;
  st->fillPos = 0;
  st->heldPos = 0;
  FillStream(st, st->bufferBytes);
}

bool StreamPlaying(const Stream* st) {
  DWORD status = 0;
  return SUCCEEDED(st->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

unsigned __stdcall StreamThread(void* arg) {
  auto* st = static_cast<Stream*>(arg);
  for (;;) {
    const DWORD w = WaitForMultipleObjects(kStreamSegments + 1, st->events, FALSE, INFINITE);
    if (w == WAIT_OBJECT_0 + kStreamSegments || w == WAIT_FAILED) break;
    Locked l;
    if (kit.stream != st) break;  // closed: the closer waits for this thread
    DWORD play = 0, write = 0;
    if (StreamPlaying(st) && SUCCEEDED(st->buffer->GetCurrentPosition(&play, &write)))
      RefillStream(st, play);
  }
  return 0;
}

void DestroyStream(Stream* st) {
  if (!st) return;
  if (st->thread) {
    SetEvent(st->events[kStreamSegments]);
    WaitForSingleObject(st->thread, INFINITE);
    CloseHandle(st->thread);
  }
  if (st->buffer) st->buffer->Stop();
  ReleaseCom(st->notify);
  ReleaseCom(st->buffer);
  for (HANDLE& e : st->events)
    if (e) CloseHandle(e);
  delete st;
}

// Takes the stream out of the kit under the lock; the caller destroys it
// after letting go of the lock, since its thread may be waiting for it.
Stream* DetachStream() {
  Stream* st = kit.stream;
  kit.stream = nullptr;
  return st;
}

Stream* CreateStream(const char* name, int bufferMs) {
  auto* st = new Stream;
  st->file.f = std::fopen(name, "rb");
  if (!st->file.f || !ezs::ReadWaveHeader(st->file.f, &st->wave)) {
    delete st;
    return nullptr;
  }
  const auto align = static_cast<DWORD>(st->wave.blockAlign);
  const int ms = std::clamp(bufferMs, kMinStreamMs, kMaxStreamMs);
  const DWORD segment =
      std::max<DWORD>(1, static_cast<DWORD>(static_cast<std::uint64_t>(st->wave.rate) * ms / 1000 /
                                            kStreamSegments)) *
      align;
  st->bufferBytes = segment * kStreamSegments;
  if (st->wave.dataBytes < st->bufferBytes) {
    try {
      st->held.resize(st->wave.dataBytes);
      if (!SeekSamples(st->file.f, st->wave) ||
          std::fread(st->held.data(), 1, st->held.size(), st->file.f) != st->held.size())
        st->held.clear();  // read from the file as any other track
    } catch (const std::bad_alloc&) {
      st->held.clear();
    }
  }
  WAVEFORMATEX fx = FormatOf(st->wave);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2 |
                 kit.focusFlags;
  desc.dwBufferBytes = st->bufferBytes;
  desc.lpwfxFormat = &fx;
  bool ok = SUCCEEDED(kit.ds->CreateSoundBuffer(&desc, &st->buffer, nullptr)) &&
            SUCCEEDED(st->buffer->QueryInterface(IID_IDirectSoundNotify,
                                                 reinterpret_cast<void**>(&st->notify)));
  DSBPOSITIONNOTIFY marks[kStreamSegments];
  for (int i = 0; ok && i <= kStreamSegments; ++i) {
    st->events[i] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ok = st->events[i] != nullptr;
    if (ok && i < kStreamSegments) {
      marks[i].dwOffset = static_cast<DWORD>(i) * segment;
      marks[i].hEventNotify = st->events[i];
    }
  }
  ok = ok && SUCCEEDED(st->notify->SetNotificationPositions(kStreamSegments, marks));
  if (ok) {
    RewindStream(st);
    st->buffer->SetVolume(Effective(0));
  }
  if (!ok) {
    DestroyStream(st);
    return nullptr;
  }
  return st;
}

// _beginthreadex, not CreateThread: the thread reads with the C runtime's
// stdio, which sets itself up per thread there.
bool StartStreamThread(Stream* st) {
  const std::uintptr_t t = _beginthreadex(nullptr, 0, StreamThread, st, 0, nullptr);
  // The runtime hands the thread's handle back as an integer.
  st->thread = reinterpret_cast<HANDLE>(t);  // NOLINT(performance-no-int-to-ptr)
  return st->thread != nullptr;
}

// ---------------------------------------------------------------- helpers (lock held)
Slot* LoadedSlot(int slot) {
  if (!kit.initialised || slot < 0 || slot >= static_cast<int>(kit.slots.size())) return nullptr;
  Slot& s = kit.slots[static_cast<size_t>(slot)];
  return s.Loaded() ? &s : nullptr;
}

bool SlotInRange(int slot) {
  return kit.initialised && slot >= 0 && slot < static_cast<int>(kit.slots.size());
}

void ClearSlots() {
  for (Slot& s : kit.slots) ClearSlot(&s);
}

// ---------------------------------------------------------------- operations
int GetVersion() { return kVersion; }

int Init(void* window, int rate, int bits, int channels, int slots) {
  Locked l;
  if (kit.initialised) return 1;
  if (rate < 8000 || rate > 192000 || (bits != 8 && bits != 16) ||
      (channels != 1 && channels != 2) || slots < 1 || slots > kMaxSlots)
    return 0;
  IDirectSound* ds = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr))) return 0;  // no device
  // The cooperative level wants a window; without the caller's, the one in
  // front (the game's own while it starts), else the desktop.
  HWND hwnd = static_cast<HWND>(window);
  if (!hwnd) hwnd = GetForegroundWindow();
  if (!hwnd) hwnd = GetDesktopWindow();
  if (FAILED(ds->SetCooperativeLevel(hwnd, DSSCL_PRIORITY))) {
    ds->Release();
    return 0;
  }
  // The priority level lets the kit choose the device's format; a device
  // that will not take it converts, so a refusal is no failure.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  if (SUCCEEDED(ds->CreateSoundBuffer(&desc, &primary, nullptr))) {
    WAVEFORMATEX fx{};
    fx.wFormatTag = WAVE_FORMAT_PCM;
    fx.nChannels = static_cast<WORD>(channels);
    fx.nSamplesPerSec = static_cast<DWORD>(rate);
    fx.wBitsPerSample = static_cast<WORD>(bits);
    fx.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    fx.nAvgBytesPerSec = fx.nSamplesPerSec * fx.nBlockAlign;
    primary->SetFormat(&fx);
  }
  kit.ds = ds;
  kit.primary = primary;
  kit.focusFlags = 0;
  kit.masterVolume = 0;
  kit.slots.assign(static_cast<size_t>(slots), Slot{});
  kit.initialised = true;
  return 1;
}

int Release() {
  Stream* st = nullptr;
  {
    Locked l;
    if (!kit.initialised) return 0;
    st = DetachStream();
  }
  DestroyStream(st);
  Locked l;
  ClearSlots();
  kit.slots.clear();
  ReleaseCom(kit.primary);
  ReleaseCom(kit.ds);
  kit.initialised = false;
  return 1;
}

int LoadWave(int slot, const char* file) {
  Locked l;
  if (!SlotInRange(slot) || !file) return 0;
  Slot fresh;
  fresh.file = file;
  if (!LoadSlot(&fresh)) return 0;
  fresh.frequency = fresh.wave.rate;
  Slot& s = kit.slots[static_cast<size_t>(slot)];
  ClearSlot(&s);
  s = std::move(fresh);
  ApplySlot(&s);
  return 1;
}

int DeleteWave(int slot) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  ClearSlot(s);
  return 1;
}

int DeleteWaveAll() {
  Locked l;
  if (!kit.initialised) return 0;
  ClearSlots();
  return 1;
}

int OpenStream(const char* file, int bufferMs) {
  Locked l;
  // One stream at a time: the caller must close the open one first.
  if (!kit.initialised || kit.stream || !file) return 0;
  Stream* st = CreateStream(file, bufferMs);
  if (!st) return 0;
  kit.stream = st;
  if (!StartStreamThread(st)) {
    kit.stream = nullptr;
    DestroyStream(st);
    return 0;
  }
  return 1;
}

int CloseStream() {
  Stream* st = nullptr;
  {
    Locked l;
    if (!kit.initialised || !kit.stream) return 0;
    st = DetachStream();
  }
  DestroyStream(st);
  return 1;
}

// Playing a playing slot starts it again; a paused slot resumes where it was.
int Play(int slot, int loop) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s || !Restored(s)) return 0;
  if (!s->paused) {
    s->buffer->Stop();
    s->buffer->SetCurrentPosition(0);
  }
  s->paused = false;
  return SUCCEEDED(s->buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0)) ? 1 : 0;
}

int Pause(int slot) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  DWORD status = 0;
  const bool playing = SUCCEEDED(s->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
  if (!playing && !s->paused) return 0;
  s->buffer->Stop();  // keeps the position
  s->paused = true;
  return 1;
}

int Stop(int slot) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  s->buffer->Stop();
  s->buffer->SetCurrentPosition(0);
  s->paused = false;
  return 1;
}

int PlayStream(int loop) {
  Locked l;
  Stream* st = kit.initialised ? kit.stream : nullptr;
  if (!st) return 0;
  st->loop = loop != 0;
  // Anything but a paused track starts from its beginning.
  if (!st->paused) RewindStream(st);
  st->paused = false;
  return SUCCEEDED(st->buffer->Play(0, 0, DSBPLAY_LOOPING)) ? 1 : 0;
}

int PauseStream() {
  Locked l;
  Stream* st = kit.initialised ? kit.stream : nullptr;
  if (!st || !StreamPlaying(st)) return 0;
  st->buffer->Stop();
  st->paused = true;
  return 1;
}

int StopStream() {
  Locked l;
  Stream* st = kit.initialised ? kit.stream : nullptr;
  if (!st) return 0;
  RewindStream(st);  // the next PlayStream starts from the beginning
  st->paused = false;
  return 1;
}

int GetPan(int slot) {
  Locked l;
  const Slot* s = LoadedSlot(slot);
  return s ? s->pan : 0;
}

int SetPan(int slot, int pan) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  s->pan = ClampPan(pan);
  s->buffer->SetPan(s->pan);
  return 1;
}

int GetFrequency(int slot) {
  Locked l;
  const Slot* s = LoadedSlot(slot);
  return s ? s->frequency : 0;
}

// 0 restores the file's own rate; otherwise what DirectSound allows.
int SetFrequency(int slot, int hz) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  s->frequency = hz == 0 ? s->wave.rate : std::clamp(hz, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
  s->buffer->SetFrequency(static_cast<DWORD>(s->frequency));
  return 1;
}

int GetVolume(int slot) {
  Locked l;
  const Slot* s = LoadedSlot(slot);
  return s ? s->volume : 0;
}

int SetVolume(int slot, int volume) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  s->volume = ClampVolume(volume);
  s->buffer->SetVolume(Effective(s->volume));
  return 1;
}

int GetDSoundVol() {
  Locked l;
  return kit.initialised ? kit.masterVolume : 0;
}

int SetDSoundVol(int volume) {
  Locked l;
  if (!kit.initialised) return 0;
  kit.masterVolume = ClampVolume(volume);
  for (Slot& s : kit.slots)
    if (s.Loaded()) s.buffer->SetVolume(Effective(s.volume));
  if (kit.stream) kit.stream->buffer->SetVolume(Effective(0));
  return 1;
}

int GetTimePos(int slot) {
  Locked l;
  const Slot* s = LoadedSlot(slot);
  DWORD play = 0, write = 0;
  if (!s || FAILED(s->buffer->GetCurrentPosition(&play, &write))) return 0;
  const auto frames = static_cast<std::uint64_t>(play / static_cast<DWORD>(s->wave.blockAlign));
  return static_cast<int>(frames * 1000 / static_cast<std::uint64_t>(s->wave.rate));
}

int SetTimePos(int slot, int ms) {
  Locked l;
  Slot* s = LoadedSlot(slot);
  if (!s || ms < 0) return 0;
  const std::uint64_t frame =
      static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(s->wave.rate) / 1000;
  if (frame >= s->Frames()) return 0;
  const auto bytes = static_cast<DWORD>(frame * static_cast<std::uint64_t>(s->wave.blockAlign));
  return SUCCEEDED(s->buffer->SetCurrentPosition(bytes)) ? 1 : 0;
}

int GetWaveTime(int slot) {
  Locked l;
  const Slot* s = LoadedSlot(slot);
  if (!s) return 0;
  return static_cast<int>(static_cast<std::uint64_t>(s->Frames()) * 1000 /
                          static_cast<std::uint64_t>(s->wave.rate));
}

// DirectSound fixes a buffer's focus when it is made, so the slots and the
// stream are emptied: what is loaded afterwards keeps sounding (on) or goes
// quiet (off) while another program has the focus.
int SetGlobalFocus(int on) {
  Stream* st = nullptr;
  {
    Locked l;
    if (!kit.initialised) return 0;
    kit.focusFlags = on ? DSBCAPS_GLOBALFOCUS : 0;
    ClearSlots();
    st = DetachStream();
  }
  DestroyStream(st);
  return 1;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&lock);
  if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&lock);
  return TRUE;
}

extern "C" __declspec(dllexport) int EZS_GetFunction(EzsFunctions* t) {
  if (!t) return 0;
  // Designated, so that each operation lands in its own named entry of the
  // table, in the order the table declares.
  *t = EzsFunctions{.GetVersion = GetVersion,
                    .Init = Init,
                    .Release = Release,
                    .LoadWave = LoadWave,
                    .DeleteWave = DeleteWave,
                    .DeleteWaveAll = DeleteWaveAll,
                    .OpenStream = OpenStream,
                    .CloseStream = CloseStream,
                    .Play = Play,
                    .Pause = Pause,
                    .Stop = Stop,
                    .PlayStream = PlayStream,
                    .PauseStream = PauseStream,
                    .StopStream = StopStream,
                    .GetPan = GetPan,
                    .SetPan = SetPan,
                    .GetFrequency = GetFrequency,
                    .SetFrequency = SetFrequency,
                    .GetVolume = GetVolume,
                    .SetVolume = SetVolume,
                    .GetDSoundVol = GetDSoundVol,
                    .SetDSoundVol = SetDSoundVol,
                    .GetTimePos = GetTimePos,
                    .SetTimePos = SetTimePos,
                    .GetWaveTime = GetWaveTime,
                    .SetGlobalFocus = SetGlobalFocus};
  return 1;
}
