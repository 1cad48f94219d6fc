// The X11 clipboard through Xlib, with transfers in pieces (INCR): see
// x11_clipboard.h.
#include "platform/sdl/x11_clipboard.h"

#ifdef SUMIBARA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace sdlx11 {
namespace {

constexpr int kWaitMs = 2000;  // for the owner's answer, and for each piece

struct Connection {
  Display* dpy = nullptr;
  Window win = None;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (win != None) XDestroyWindow(dpy, win);
    if (dpy) XCloseDisplay(dpy);
  }
};

// Waits for an event on win that match accepts; false after kWaitMs.
template <typename Match>
bool WaitFor(Display* dpy, XEvent* ev, Match match, void (*pump)()) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  for (;;) {
    while (XPending(dpy) > 0) {
      XNextEvent(dpy, ev);
      if (match(*ev)) return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    if (pump) pump();
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 10);
  }
}

// Appends the property's value (8-bit items) and deletes it.
bool TakeProperty(Display* dpy, Window win, Atom prop, std::string* out, std::size_t maxBytes,
                  Atom* type) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const long room = static_cast<long>((maxBytes - out->size() + 3) / 4) + 1;
  if (XGetWindowProperty(dpy, win, prop, 0, room, True, AnyPropertyType, type, &format, &items,
                         &after, &data) != Success)
    return false;
  if (data && format == 8 && *type != XInternAtom(dpy, "INCR", False)) {
    const std::size_t n = std::min<std::size_t>(items, maxBytes - out->size());
    out->append(reinterpret_cast<const char*>(data), n);
  }
  if (data) XFree(data);
  if (after > 0) XDeleteProperty(dpy, win, prop);  // the rest is more than we keep
  return true;
}

}  // namespace

bool ReadClipboard(std::string* out, std::size_t maxBytes, void (*pump)()) {
  out->clear();
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Connection c;
  c.dpy = XOpenDisplay(name);
  if (!c.dpy) return false;
  Display* dpy = c.dpy;
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom incr = XInternAtom(dpy, "INCR", False);
  const Atom prop = XInternAtom(dpy, "SUMIBARA_PASTE", False);
  if (XGetSelectionOwner(dpy, clipboard) == None) return true;
  c.win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, c.win, PropertyChangeMask);
  XConvertSelection(dpy, clipboard, utf8, prop, c.win, CurrentTime);
  XFlush(dpy);
  XEvent ev;
  const Window win = c.win;
  if (!WaitFor(
          dpy, &ev,
          [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == win &&
                   e.xselection.selection == clipboard;
          },
          pump))
    return true;
  if (ev.xselection.property == None) return true;  // no text there
  Atom type = None;
  if (!TakeProperty(dpy, win, prop, out, maxBytes, &type)) return true;
  if (type != incr) return true;
  // In pieces: deleting the property (done) asks for the next one; an
  // empty piece ends the transfer.
  XFlush(dpy);
  for (;;) {
    if (!WaitFor(
            dpy, &ev,
            [&](const XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.window == win &&
                     e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue;
            },
            pump))
      return true;  // the owner stopped: keep what came
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, win, prop, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success)
      return true;
    const bool last = items == 0;
    if (data && format == 8 && out->size() < maxBytes) {
      out->append(reinterpret_cast<const char*>(data),
                  std::min<std::size_t>(items, maxBytes - out->size()));
    }
    if (data) XFree(data);
    XFlush(dpy);
    // Enough kept: the rest is not needed; the owner gives up on its own
    // once our window is gone.
    if (last || out->size() >= maxBytes) return true;
  }
}

}  // namespace sdlx11

#else

namespace sdlx11 {
bool ReadClipboard(std::string* out, std::size_t, void (*)()) {
  out->clear();
  return false;
}
}  // namespace sdlx11

#endif
