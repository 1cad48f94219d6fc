// Drives a sound kit the way the game does, loaded by full path: the
// Windows kit under Wine, and the same checks against the Linux kit, so the
// two can be seen to agree.
//
//   probe KIT table DIR     every entry of the table does what its name says
//   probe KIT files DIR     bad WAV files are refused, not played
//   probe KIT init          only Init: prints "init N"
//   probe KIT effect WAV    WAV at volume 0, a pause, WAV again at -1500,
//                           then at 0 under a master volume of -600
//   probe KIT music WAV S   WAV streamed with a one-second buffer, S seconds
//
// Exit status 0 when every check held.

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "ezsound/ezsound.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

void CheckEq(int got, int want, const std::string& what) {
  Check(got == want, what + " = " + std::to_string(got) + " (want " + std::to_string(want) + ")");
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The kit's library, open for the probe's life, its table filled.
class KitLibrary {
 public:
#ifdef _WIN32
  using Handle = HMODULE;
  static Handle Open(const char* path) { return LoadLibraryA(path); }
  static void* Symbol(Handle h, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(h, name));
  }
  static void Close(Handle h) { FreeLibrary(h); }
#else
  using Handle = void*;
  static Handle Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
  static void* Symbol(Handle h, const char* name) { return dlsym(h, name); }
  static void Close(Handle h) { dlclose(h); }
#endif

  KitLibrary(const char* path, EzsFunctions* k) : lib_(Open(path)) {
    if (!lib_) return;
    auto get = reinterpret_cast<EzsGetFunctionProc>(Symbol(lib_, "EZS_GetFunction"));
    ok_ = get && get(k) == 1;
  }
  ~KitLibrary() {
    if (lib_) Close(lib_);
  }
  KitLibrary(const KitLibrary&) = delete;
  KitLibrary& operator=(const KitLibrary&) = delete;
  bool Ok() const { return ok_; }

 private:
  Handle lib_;
  bool ok_ = false;
};

// ---------------------------------------------------------------- test files
void Put16(std::string* s, unsigned v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

struct WavShape {
  unsigned tag = 1, channels = 2, rate = 44100, bits = 16;
  int blockAlign = -1, byteRate = -1;  // -1: the consistent value
  std::uint32_t frames = 44100;
  long riffSizeDelta = 0, dataSizeDelta = 0;
  unsigned fmtSize = 16;
  bool dataFirst = false;
  size_t cutTo = 0;    // keep only this many bytes (0: all)
  std::string before;  // chunks between the format and the data
};

// A stereo 16-bit tone, or whatever the shape spoils about it.
std::string MakeWav(const WavShape& w) {
  const unsigned align =
      w.blockAlign >= 0 ? static_cast<unsigned>(w.blockAlign) : w.channels * w.bits / 8;
  const std::uint32_t rate =
      w.byteRate >= 0 ? static_cast<std::uint32_t>(w.byteRate) : w.rate * align;
  const std::uint32_t bytes = w.frames * (w.channels * w.bits / 8);
  std::string fmt = "fmt ";
  Put32(&fmt, w.fmtSize);
  Put16(&fmt, w.tag);
  Put16(&fmt, w.channels);
  Put32(&fmt, w.rate);
  Put32(&fmt, rate);
  Put16(&fmt, align);
  Put16(&fmt, w.bits);
  fmt.resize(8 + w.fmtSize, '\0');  // a short chunk loses the end of its fields
  std::string data = "data";
  Put32(&data, static_cast<std::uint32_t>(static_cast<long>(bytes) + w.dataSizeDelta));
  for (std::uint32_t i = 0; i < bytes / 2; ++i)
    Put16(&data, static_cast<unsigned>(static_cast<int>(8000 * std::sin(i * 0.05))) & 0xFFFF);
  const std::string body = w.dataFirst ? data + fmt : fmt + w.before + data;
  std::string s = "RIFF";
  Put32(&s, static_cast<std::uint32_t>(static_cast<long>(4 + body.size()) + w.riffSizeDelta));
  s += "WAVE" + body;
  if (w.cutTo) s.resize(w.cutTo);
  return s;
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// ---------------------------------------------------------------- checks
// Each entry is called where only the operation of its name gives the answer
// seen, so a table filled out of order fails here.
int TableChecks(const EzsFunctions& k, const std::string& dir) {
  WavShape half;
  half.frames = 22050;  // 500 ms
  WavShape quarter;
  quarter.frames = 11025;  // 250 ms
  const std::string a = WriteFile(dir, "half.wav", MakeWav(half));
  const std::string b = WriteFile(dir, "quarter.wav", MakeWav(quarter));

  CheckEq(k.GetVersion(), 0x0100, "GetVersion");
  CheckEq(k.LoadWave(0, a.c_str()), 0, "LoadWave before Init");
  CheckEq(k.Init(nullptr, 44100, 16, 2, 6), 1, "Init");
  CheckEq(k.SetGlobalFocus(1), 1, "SetGlobalFocus");
  CheckEq(k.LoadWave(0, a.c_str()), 1, "LoadWave 0");
  CheckEq(k.LoadWave(1, b.c_str()), 1, "LoadWave 1");
  CheckEq(k.LoadWave(6, b.c_str()), 0, "LoadWave past the slots");
  CheckEq(k.GetWaveTime(0), 500, "GetWaveTime 0");
  CheckEq(k.GetWaveTime(1), 250, "GetWaveTime 1");
  CheckEq(k.SetVolume(0, -700), 1, "SetVolume");
  CheckEq(k.SetPan(0, 300), 1, "SetPan");
  CheckEq(k.SetFrequency(0, 22050), 1, "SetFrequency");
  CheckEq(k.GetVolume(0), -700, "GetVolume");
  CheckEq(k.GetPan(0), 300, "GetPan");
  CheckEq(k.GetFrequency(0), 22050, "GetFrequency");
  CheckEq(k.SetFrequency(0, 0), 1, "SetFrequency 0 (the file's own)");
  CheckEq(k.GetFrequency(0), 44100, "GetFrequency after 0");
  CheckEq(k.SetDSoundVol(-200), 1, "SetDSoundVol");
  CheckEq(k.GetDSoundVol(), -200, "GetDSoundVol");
  CheckEq(k.SetDSoundVol(0), 1, "SetDSoundVol back");
  CheckEq(k.SetTimePos(0, 300), 1, "SetTimePos");
  const int at = k.GetTimePos(0);
  Check(at >= 290 && at <= 310, "GetTimePos after SetTimePos 300 = " + std::to_string(at));
  CheckEq(k.SetTimePos(0, 500), 0, "SetTimePos at the end");
  CheckEq(k.Pause(1), 0, "Pause of a slot not playing");
  CheckEq(k.Play(1, 1), 1, "Play looped");
  CheckEq(k.Pause(1), 1, "Pause");
  CheckEq(k.Play(1, 0), 1, "Play again (resumes)");
  CheckEq(k.Stop(1), 1, "Stop");
  CheckEq(k.GetTimePos(1), 0, "GetTimePos after Stop");
  CheckEq(k.PlayStream(1), 0, "PlayStream with no stream");
  CheckEq(k.OpenStream(a.c_str(), 1000), 1, "OpenStream");
  CheckEq(k.OpenStream(b.c_str(), 1000), 0, "OpenStream while one is open");
  CheckEq(k.PlayStream(1), 1, "PlayStream");
  CheckEq(k.PauseStream(), 1, "PauseStream");
  CheckEq(k.PlayStream(1), 1, "PlayStream resumes");
  CheckEq(k.StopStream(), 1, "StopStream");
  CheckEq(k.PauseStream(), 0, "PauseStream when stopped");
  CheckEq(k.CloseStream(), 1, "CloseStream");
  CheckEq(k.CloseStream(), 0, "CloseStream with none open");
  CheckEq(k.DeleteWave(1), 1, "DeleteWave");
  CheckEq(k.GetWaveTime(1), 0, "GetWaveTime of a deleted slot");
  CheckEq(k.DeleteWave(1), 0, "DeleteWave of an empty slot");
  CheckEq(k.DeleteWaveAll(), 1, "DeleteWaveAll");
  CheckEq(k.GetWaveTime(0), 0, "GetWaveTime after DeleteWaveAll");
  CheckEq(k.LoadWave(0, a.c_str()), 1, "LoadWave again");
  CheckEq(k.OpenStream(a.c_str(), 1000), 1, "OpenStream again");
  CheckEq(k.SetGlobalFocus(1), 1, "SetGlobalFocus again");
  CheckEq(k.GetWaveTime(0), 0, "SetGlobalFocus empties the slots");
  CheckEq(k.CloseStream(), 0, "SetGlobalFocus closes the stream");
  CheckEq(k.Release(), 1, "Release");
  CheckEq(k.Release(), 0, "Release when released");
  CheckEq(k.Play(0, 0), 0, "Play after Release");
  return failures == 0 ? 0 : 1;
}

int Bound(const EzsFunctions& k) {
  const int init = k.Init(nullptr, 44100, 16, 2, 6);
  if (!init) {
    std::printf("init 0\n");
    return -1;
  }
  return k.SetGlobalFocus(1) ? 0 : -1;
}

int FileChecks(const EzsFunctions& k, const std::string& dir) {
  if (Bound(k) != 0) return 1;
  // Files that are no WAV of a kind the kit plays, or that lie about their
  // sizes, are refused as a missing file is; none of them may crash it.
  struct Bad {
    const char* name;
    WavShape shape;
  };
  std::vector<Bad> bad;
  auto add = [&](const char* name, auto spoil) {
    WavShape w;
    w.frames = 4410;
    spoil(w);
    bad.push_back({name, w});
  };
  add("not PCM", [](WavShape& w) { w.tag = 3; });
  add("no channels", [](WavShape& w) { w.channels = 0; });
  add("six channels", [](WavShape& w) { w.channels = 6; });
  add("rate 0", [](WavShape& w) { w.rate = 0; });
  add("rate 4 GHz", [](WavShape& w) { w.rate = 0xF0000000u; });
  add("24 bits", [](WavShape& w) { w.bits = 24; });
  add("block alignment 0", [](WavShape& w) { w.blockAlign = 0; });
  add("block alignment 3", [](WavShape& w) { w.blockAlign = 3; });
  add("byte rate wrong", [](WavShape& w) { w.byteRate = 1000; });
  add("fmt chunk too short", [](WavShape& w) { w.fmtSize = 14; });
  add("data before fmt", [](WavShape& w) { w.dataFirst = true; });
  add("data larger than the file", [](WavShape& w) { w.dataSizeDelta = 1 << 30; });
  add("data size -1", [](WavShape& w) { w.dataSizeDelta = -1 - 4410L * 4; });
  add("RIFF larger than the file", [](WavShape& w) { w.riffSizeDelta = 100; });
  add("cut in the header", [](WavShape& w) { w.cutTo = 30; });
  add("cut in the samples", [](WavShape& w) { w.cutTo = 2000; });
  add("no samples", [](WavShape& w) { w.frames = 0; });
  add("a LIST chunk past the end of the file",
      [](WavShape& w) { w.before = std::string("LIST\xF0\xFF\xFF\x7FINFO", 12); });
  for (const Bad& c : bad) {
    const std::string f = WriteFile(dir, "bad.wav", MakeWav(c.shape));
    CheckEq(k.LoadWave(2, f.c_str()), 0, std::string("LoadWave refuses: ") + c.name);
    const int opened = k.OpenStream(f.c_str(), 1000);
    if (opened) k.CloseStream();
    CheckEq(opened, 0, std::string("OpenStream refuses: ") + c.name);
  }
  const std::string none = dir + "/missing.wav";
  CheckEq(k.LoadWave(2, none.c_str()), 0, "LoadWave of a missing file");
  CheckEq(k.OpenStream(none.c_str(), 1000), 0, "OpenStream of a missing file");
  const std::string garbage = WriteFile(dir, "garbage.wav", std::string(5000, '\x7f'));
  CheckEq(k.LoadWave(2, garbage.c_str()), 0, "LoadWave of no WAV at all");
  // A big effect is refused before it costs memory; the same file streams.
  WavShape big;
  big.frames = 5u * 1024 * 1024;  // 20 MiB of samples
  const std::string huge = WriteFile(dir, "huge.wav", MakeWav(big));
  CheckEq(k.LoadWave(2, huge.c_str()), 0, "LoadWave of a 20 MiB effect");
  CheckEq(k.OpenStream(huge.c_str(), 1000), 1, "OpenStream of the same file");
  CheckEq(k.CloseStream(), 1, "CloseStream of it");
  std::remove(huge.c_str());
  // A good file still loads after all that, and so does one whose INFO
  // text lacks its terminating zero, as files from real tools do.
  WavShape good;
  const std::string fine = WriteFile(dir, "fine.wav", MakeWav(good));
  CheckEq(k.LoadWave(2, fine.c_str()), 1, "LoadWave of a good file");
  good.before = std::string("LIST\x10\0\0\0INFOINAM\x04\0\0\0Gion", 24);
  const std::string listed = WriteFile(dir, "listed.wav", MakeWav(good));
  CheckEq(k.LoadWave(2, listed.c_str()), 1, "LoadWave of a file with an INFO text");
  CheckEq(k.OpenStream(listed.c_str(), 1000), 1, "OpenStream of a file with an INFO text");
  CheckEq(k.CloseStream(), 1, "CloseStream of it");
  k.Release();
  return failures == 0 ? 0 : 1;
}

// Milliseconds of CPU this process has used, its threads and the kit's.
double CpuMs() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           1e4;
  };
  return ms(kernel) + ms(user);
#else
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 3) {
    std::fprintf(
        stderr, "usage: probe KIT table DIR | files DIR | init | effect WAV | music WAV SECONDS\n");
    return 2;
  }
  EzsFunctions k{};
  const KitLibrary library(argv[1], &k);
  if (!library.Ok()) {
    std::printf("FAIL the kit %s does not load\n", argv[1]);
    return 1;
  }
  const std::string what = argv[2];
  if (what == "table" && argc == 4) return TableChecks(k, argv[3]);
  if (what == "files" && argc == 4) return FileChecks(k, argv[3]);
  if (what == "init") {
    const int init = k.Init(nullptr, 44100, 16, 2, 6);
    std::printf("init %d\n", init);
    // A kit that failed to start does nothing afterwards, as the game relies on.
    CheckEq(k.LoadWave(0, argv[0]), 0, "LoadWave after the init");
    CheckEq(k.Play(0, 0), 0, "Play after the init");
    if (init) k.Release();
    return failures == 0 ? 0 : 1;
  }
  if (what == "effect" && argc == 4) {
    if (Bound(k) != 0) return 1;
    CheckEq(k.LoadWave(5, argv[3]), 1, "LoadWave");
    const int ms = k.GetWaveTime(5);
    CheckEq(k.Play(5, 0), 1, "Play at 0");
    Sleep(ms + 600);
    CheckEq(k.SetVolume(5, -1500), 1, "SetVolume -1500");
    CheckEq(k.Play(5, 0), 1, "Play at -1500");
    Sleep(ms + 600);
    // The master volume scales what the slot's own volume leaves.
    CheckEq(k.SetVolume(5, 0), 1, "SetVolume 0");
    CheckEq(k.SetDSoundVol(-600), 1, "SetDSoundVol -600");
    CheckEq(k.Play(5, 0), 1, "Play at 0 under a master of -600");
    Sleep(ms + 600);
    k.Release();
    return failures == 0 ? 0 : 1;
  }
  if (what == "music" && argc == 5) {
    if (Bound(k) != 0) return 1;
    CheckEq(k.OpenStream(argv[3], 1000), 1, "OpenStream");
    CheckEq(k.PlayStream(1), 1, "PlayStream");
    const double before = CpuMs();
    Sleep(static_cast<int>(std::strtod(argv[4], nullptr) * 1000));
    std::printf("cpu %.0f ms\n", CpuMs() - before);
    CheckEq(k.StopStream(), 1, "StopStream");
    CheckEq(k.CloseStream(), 1, "CloseStream");
    k.Release();
    return failures == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "probe: unknown command\n");
  return 2;
}
