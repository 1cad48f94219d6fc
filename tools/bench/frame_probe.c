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
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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

/* True when the window is viewable and shows every point. */
static int Shows(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  for (int i = 0; i < pointCount; ++i) {
    if (points[i].x >= a.width || points[i].y >= a.height) return 0;
    XImage* img = XGetImage(d, w, points[i].x, points[i].y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    const unsigned long px = XGetPixel(img, 0, 0);
    const unsigned long r = (px & img->red_mask) >> 16, g = (px & img->green_mask) >> 8,
                        b = px & img->blue_mask;
    XDestroyImage(img);
    if (((r << 16) | (g << 8) | b) != points[i].rgb) return 0;
  }
  return 1;
}

static int WaitShown(Display* d, const char* name, double t0) {
  Window w = 0;
  while (NowMs() - t0 < 10000) {
    if (!w) w = FindWindow(d, DefaultRootWindow(d), name);
    if (w && Shows(d, w)) {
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
    return WaitShown(d, name, t0);
  }
  if (strcmp(argv[1], "key") == 0) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(argv[4]));
    if (!code) return 2;
    const double t0 = NowMs();
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    return WaitShown(d, name, t0);
  }
  return 2;
}
