// A 64-bit millisecond clock that Windows XP has: GetTickCount64 came with
// Vista, and a program or DLL that imports it does not load on XP. The
// static thread runtime calls it through its import slot, so the slot is
// defined here and the linker never asks KERNEL32 for the function.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/win32/os.h"

namespace {

// The last tick seen (low half) and the number of times the 32-bit counter
// has wrapped since (high half); one value, so that threads agree.
std::atomic<std::uint64_t> lastTick{0};

ULONGLONG WINAPI TickCount64() {
  std::uint64_t seen = lastTick.load();
  for (;;) {
    // Read after the state it is compared with: only a true wrap (every
    // 49.7 days) makes the counter go back.
    const DWORD now = GetTickCount();
    std::uint64_t wraps = seen >> 32;
    if (now < static_cast<DWORD>(seen)) ++wraps;
    const std::uint64_t next = (wraps << 32) | now;
    if (next == seen || lastTick.compare_exchange_weak(seen, next)) return next;
  }
}

}  // namespace

// The import slot of GetTickCount64, by its linker name.
extern "C" {
extern ULONGLONG(WINAPI* sumibaraTickCount64Slot)() __asm__("__imp__GetTickCount64@0");
ULONGLONG(WINAPI* sumibaraTickCount64Slot)() = &TickCount64;
}

namespace w32 {

std::int64_t NowMs() { return static_cast<std::int64_t>(TickCount64()); }

}  // namespace w32
