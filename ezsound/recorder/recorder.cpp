// The recording kit; see recorder.h.

#include "ezsound/recorder/recorder.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "ezsound/ezsound.h"

namespace {

struct Model {
  std::string log;
  std::string logCopy;  // what EZSREC_Log last handed out
  std::set<std::string> failing;
  bool initialised = false;
  bool streamOpen = false;
  int masterVolume = 0;
};

Model model;
std::mutex mutex;

void Line(const std::string& text) { model.log += text + '\n'; }

std::string Args(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += ' ' + std::to_string(v);
  return s;
}

bool Fails(const char* op) { return model.failing.contains(op); }

// Logs the call and says whether it may go on: failure not injected, kit initialised.
bool Enter(const char* op, const std::string& args = {}) {
  Line(op + args);
  return !Fails(op) && model.initialised;
}

int GetVersion() {
  std::lock_guard<std::mutex> lock(mutex);
  Line("GetVersion");
  return Fails("GetVersion") ? 0 : 0x0100;
}

int Init(void*, int rate, int bits, int channels, int slots) {
  std::lock_guard<std::mutex> lock(mutex);
  Line("Init" + Args({rate, bits, channels, slots}));
  if (Fails("Init")) return 0;
  model.initialised = true;
  return 1;
}

int Release() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Enter("Release")) return 0;
  model.initialised = false;
  model.streamOpen = false;
  return 1;
}

int LoadWave(int slot, const char* file) {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter("LoadWave", Args({slot}) + ' ' + (file ? file : "(null)")) && file ? 1 : 0;
}

int OpenStream(const char* file, int ms) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::string args = std::string(" ") + (file ? file : "(null)") + Args({ms});
  if (model.streamOpen) {
    Line("REFUSED OpenStream" + args);
    return 0;
  }
  if (!Enter("OpenStream", args) || !file) return 0;
  model.streamOpen = true;
  return 1;
}

int CloseStream() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Enter("CloseStream") || !model.streamOpen) return 0;
  model.streamOpen = false;
  return 1;
}

int StreamOp(const char* op, const std::string& args = {}) {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter(op, args) && model.streamOpen ? 1 : 0;
}
int PlayStream(int loop) { return StreamOp("PlayStream", Args({loop})); }
int PauseStream() { return StreamOp("PauseStream"); }
int StopStream() { return StreamOp("StopStream"); }

// Operations whose only modelled effect is the log line and the answer.
template <const char* Name>
int Op0() {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter(Name) ? 1 : 0;
}
template <const char* Name>
int Op1(int a) {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter(Name, Args({a})) ? 1 : 0;
}
template <const char* Name>
int Op2(int a, int b) {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter(Name, Args({a, b})) ? 1 : 0;
}
// Getters answer 0: nothing is loaded, nothing plays.
template <const char* Name>
int Get1(int a) {
  std::lock_guard<std::mutex> lock(mutex);
  Enter(Name, Args({a}));
  return 0;
}

constexpr char kDeleteWave[] = "DeleteWave";
constexpr char kDeleteWaveAll[] = "DeleteWaveAll";
constexpr char kPlay[] = "Play";
constexpr char kPause[] = "Pause";
constexpr char kStop[] = "Stop";
constexpr char kGetPan[] = "GetPan";
constexpr char kSetPan[] = "SetPan";
constexpr char kGetFrequency[] = "GetFrequency";
constexpr char kSetFrequency[] = "SetFrequency";
constexpr char kGetVolume[] = "GetVolume";
constexpr char kSetVolume[] = "SetVolume";
constexpr char kGetTimePos[] = "GetTimePos";
constexpr char kSetTimePos[] = "SetTimePos";
constexpr char kGetWaveTime[] = "GetWaveTime";

int GetDSoundVol() {
  std::lock_guard<std::mutex> lock(mutex);
  return Enter("GetDSoundVol") ? model.masterVolume : 0;
}

int SetDSoundVol(int volume) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Enter("SetDSoundVol", Args({volume}))) return 0;
  model.masterVolume = std::clamp(volume, -10000, 0);
  return 1;
}

int SetGlobalFocus(int on) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Enter("SetGlobalFocus", Args({on}))) return 0;
  model.streamOpen = false;  // the real kit empties slots and stream here
  return 1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int EZS_GetFunction(EzsFunctions* t) {
  if (!t) return 0;
  *t = EzsFunctions{GetVersion,
                    Init,
                    Release,
                    LoadWave,
                    Op1<kDeleteWave>,
                    Op0<kDeleteWaveAll>,
                    OpenStream,
                    CloseStream,
                    Op2<kPlay>,
                    Op1<kPause>,
                    Op1<kStop>,
                    PlayStream,
                    PauseStream,
                    StopStream,
                    Get1<kGetPan>,
                    Op2<kSetPan>,
                    Get1<kGetFrequency>,
                    Op2<kSetFrequency>,
                    Get1<kGetVolume>,
                    Op2<kSetVolume>,
                    GetDSoundVol,
                    SetDSoundVol,
                    Get1<kGetTimePos>,
                    Op2<kSetTimePos>,
                    Get1<kGetWaveTime>,
                    SetGlobalFocus};
  return 1;
}

__attribute__((visibility("default"))) const char* EZSREC_Log() {
  std::lock_guard<std::mutex> lock(mutex);
  model.logCopy = model.log;
  return model.logCopy.c_str();
}

__attribute__((visibility("default"))) void EZSREC_Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  model.log.clear();
}

__attribute__((visibility("default"))) void EZSREC_Reset() {
  std::lock_guard<std::mutex> lock(mutex);
  model = Model{};
}

__attribute__((visibility("default"))) void EZSREC_Fail(const char* op) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!op || !*op)
    model.failing.clear();
  else
    model.failing.insert(op);
}

__attribute__((visibility("default"))) void EZSREC_SetMasterVolume(int centibels) {
  std::lock_guard<std::mutex> lock(mutex);
  model.masterVolume = std::clamp(centibels, -10000, 0);
}

}  // extern "C"
