/* Times what a player sees, from the X server's side: a frame counts when
 * its pixels are in the window, not when the window is mapped or a present
 * call returns.
 *
 *   frame_probe start NAME POINTS PIDFILE -- COMMAND...
 *       starts COMMAND and prints the milliseconds until the window named
 *       NAME shows every point; COMMAND's pid goes to PIDFILE and it is left
 *       running.
 *   frame_probe key NAME POINTS KEYSYM
 *       presses and releases KEYSYM (XTest) and prints the milliseconds from
 *       the press until the window shows every point.
 *
 * POINTS is "x,y,rrggbb;x,y,rrggbb;..." in window pixels. Gives up after 10 s
 * (exit 1). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

enum { kMaxPoints = 64 };
typedef struct {
  int x, y;
  unsigned long rgb;
} Point;

static Point points[kMaxPoints];
static int pointCount;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A window can go away or be unmapped between two requests. */
static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* "x,y,rrggbb", then ';' or the end; s moves past it. */
static int ParsePoint(const char** s, Point* p) {
  char* end = NULL;
  p->x = (int)strtol(*s, &end, 10);
  if (end == *s || *end != ',') return 0;
  const char* y = end + 1;
  p->y = (int)strtol(y, &end, 10);
  if (end == y || *end != ',') return 0;
  const char* rgb = end + 1;
  p->rgb = strtoul(rgb, &end, 16);
  if (end == rgb || (*end != ';' && *end != '\0')) return 0;
  *s = *end == ';' ? end + 1 : end;
  return 1;
}

static int ParsePoints(const char* s) {
  while (*s && pointCount < kMaxPoints) {
    if (!ParsePoint(&s, &points[pointCount])) return 0;
    ++pointCount;
  }
  return pointCount > 0;
}

static Window FindWindow(Display* d, Window w, const char* name) {
  char* got = NULL;
  if (XFetchName(d, w, &got) && got) {
    const int same = strcmp(got, name) == 0;
    XFree(got);
    if (same) return w;
  }
  Window root = 0, parent = 0, *kids = NULL;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(d, kids[i], name);
    if (kids) XFree(kids);
  }
  return found;
}

/* True when the window is viewable and shows every point. The reads go out
 * together on a connection of their own and their replies are taken after,
 * so a look costs one round trip to the server however many points it
 * reads: the figure measures the program, not the probe. */
static int Shows(Display* d, xcb_connection_t* c, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  xcb_get_image_cookie_t cookies[kMaxPoints];
  for (int i = 0; i < pointCount; ++i) {
    if (points[i].x >= a.width || points[i].y >= a.height) return 0;
    cookies[i] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, (xcb_drawable_t)w,
                               (int16_t)points[i].x, (int16_t)points[i].y, 1, 1, ~0u);
  }
  int all = 1;
  for (int i = 0; i < pointCount; ++i) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(c, cookies[i], NULL);
    if (!r) {
      all = 0;
      continue;
    }
    /* A 24- or 32-bit TrueColor pixel: blue, green, red in its first bytes. */
    const uint8_t* px = xcb_get_image_data(r);
    const unsigned long rgb =
        xcb_get_image_data_length(r) >= 3
            ? ((unsigned long)px[2] << 16) | ((unsigned long)px[1] << 8) | px[0]
            : ~0ul;
    if (rgb != points[i].rgb) all = 0;
    free(r);
  }
  return all;
}

static int WaitShown(Display* d, xcb_connection_t* c, const char* name, double t0) {
  Window w = 0;
  while (NowMs() - t0 < 10000) {
    if (!w) w = FindWindow(d, DefaultRootWindow(d), name);
    if (w && Shows(d, c, w)) {
      printf("%.2f\n", NowMs() - t0);
      return 0;
    }
    nanosleep(&(struct timespec){0, 100000}, NULL);
  }
  fprintf(stderr, "frame_probe: %s never showed the frame\n", name);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 5 || !ParsePoints(argv[3])) {
    fprintf(
        stderr,
        "usage: frame_probe start NAME POINTS PIDFILE -- COMMAND... | key NAME POINTS KEYSYM\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) return 2;
  XSetErrorHandler(IgnoreErrors);
  const char* name = argv[2];
  if (strcmp(argv[1], "start") == 0 && argc >= 7 && strcmp(argv[5], "--") == 0) {
    const double t0 = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
      /* Not our standard output: whoever reads it waits for its end. */
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execvp(argv[6], argv + 6);
      _exit(127);
    }
    FILE* f = fopen(argv[4], "w");
    if (f) {
      fprintf(f, "%d\n", (int)pid);
      fclose(f);
    }
    return WaitShown(d, c, name, t0);
  }
  if (strcmp(argv[1], "key") == 0) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(argv[4]));
    if (!code) return 2;
    const double t0 = NowMs();
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    return WaitShown(d, c, name, t0);
  }
  return 2;
}
