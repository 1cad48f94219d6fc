/* Preloaded into the game by the input-method test so that a five-minute
 * round can run out in seconds: after SIGUSR1 the monotonic clock runs
 * SUMIBARA_CLOCK_RATE times as fast and poll timeouts shrink to match, so the
 * game's timers fire at their usual moments of its own clock; SIGUSR2 puts
 * the rate back to 1. The clock never jumps. The game is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t wanted = 1;
static int fast = 1; /* read once, before any signal can come */

static void on_signal(int sig) { wanted = sig == SIGUSR1 ? fast : 1; }

__attribute__((constructor)) static void install(void) {
  const char* s = getenv("SUMIBARA_CLOCK_RATE");
  fast = s ? (int)strtol(s, NULL, 10) : 1;
  if (fast < 1) fast = 1;
  signal(SIGUSR1, on_signal);
  signal(SIGUSR2, on_signal);
}

typedef int (*gettime_fn)(clockid_t, struct timespec*);
typedef int (*poll_fn)(struct pollfd*, nfds_t, int);

/* The next definition of a symbol; ISO C has no cast from object pointer
 * to function pointer, so the address is copied. */
static void next_symbol(const char* name, void* fn, size_t size) {
  void* p = dlsym(RTLD_NEXT, name);
  memcpy(fn, &p, size);
}

static long long ns_of(const struct timespec* t) {
  return (long long)t->tv_sec * 1000000000LL + t->tv_nsec;
}

int clock_gettime(clockid_t id, struct timespec* ts) {
  static gettime_fn real = NULL;
  static long long realBase[16], fakeBase[16];
  static int rateOf[16];
  if (!real) next_symbol("clock_gettime", &real, sizeof real);
  const int rc = real(id, ts);
  if (rc != 0 || (id != CLOCK_MONOTONIC && id != CLOCK_MONOTONIC_RAW && id != CLOCK_BOOTTIME))
    return rc;
  const long long now = ns_of(ts);
  if (!rateOf[id]) {
    realBase[id] = fakeBase[id] = now;
    rateOf[id] = 1;
  }
  long long fake = fakeBase[id] + (now - realBase[id]) * rateOf[id];
  if (rateOf[id] != wanted) {
    realBase[id] = now;
    fakeBase[id] = fake;
    rateOf[id] = wanted;
  }
  ts->tv_sec = (time_t)(fake / 1000000000LL);
  ts->tv_nsec = (long)(fake % 1000000000LL);
  return rc;
}

int poll(struct pollfd* fds, nfds_t n, int timeout) {
  static poll_fn real = NULL;
  if (!real) next_symbol("poll", &real, sizeof real);
  if (timeout > 0) timeout = (timeout + wanted - 1) / wanted;
  return real(fds, n, timeout);
}
