// bench: start-up to the first presented frame, Enter to the next presented
// frame during a round, and the memory in use, on the headless backend with
// the real sound kit (or silent when it cannot open an audio device).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "round/round.h"
#include "shell/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  const auto t0 = Clock::now();
  headless::Reset();
  headless::SetProgramDir(std::string(SUMIBARA_BIN_DIR) + "/../recorder");
  CreateGameWindow();
  headless::Screen();  // the first presented frame
  const double startup = Ms(Clock::now() - t0);

  headless::AdvanceTime(150);
  headless::PressKey(plat::kVkReturn);  // mode menu
  headless::PressKey(plat::kVkReturn);  // mode 0
  headless::PressKey(plat::kVkReturn);
  headless::PressKey(plat::kVkReturn);  // the round

  std::vector<double> enter;
  for (int turn = 0; turn < 59; ++turn) {
    const std::string line =
        plat::Cp932ToUtf8(ScriptureTable[RoundState.block][RoundState.lineIndex].text);
    headless::CommitText(turn % 2 ? line : "まちがい");
    const int before = headless::PresentCount();
    const auto t = Clock::now();
    headless::PressKey(plat::kVkReturn);
    headless::Screen();
    enter.push_back(Ms(Clock::now() - t));
    if (headless::PresentCount() == before) std::fprintf(stderr, "bench: no frame after Enter\n");
  }
  const long rss = StatusKb("VmRSS:");
  const long peak = StatusKb("VmHWM:");
  headless::CloseWindow();

  std::printf("start-up to first frame: %.1f ms\n", startup);
  const auto worst = std::max_element(enter.begin(), enter.end());
  std::printf("Enter to judged frame:   median %.2f ms, worst %.2f ms at line %d (59 lines)\n",
              Median(enter), *worst, static_cast<int>(worst - enter.begin()) + 1);
  std::printf("memory in use:           %ld KiB resident, %ld KiB peak\n", rss, peak);
  return 0;
}
