// The input method over the session bus: see ime_bus.h.
#include "platform/sdl/ime_bus.h"

#ifdef SUMIBARA_HAVE_IME_BUS
#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace sdlime {

#ifdef SUMIBARA_HAVE_IME_BUS
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.IBus";
constexpr const char* kDaemon = "org.freedesktop.IBus";
constexpr const char* kPortalPath = "/org/freedesktop/IBus";
constexpr const char* kPortalInterface = "org.freedesktop.IBus.Portal";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
// A key waits this long for the input method's answer at most.
constexpr int kCallMs = 2000;
constexpr std::uint32_t kCapPreeditText = 1u << 0;
constexpr std::uint32_t kCapFocus = 1u << 3;
constexpr std::uint32_t kReleaseMask = 1u << 30;
constexpr std::uint32_t kAttrBackground = 3;  // marks the clause being converted

// Steps into a variant holding a serialized IBus object (a struct whose first
// field is its type name) and past its name and attachments; false when the
// value is not a NAME.
bool EnterObject(DBusMessageIter* it, const char* name, DBusMessageIter* fields) {
  if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_VARIANT) return false;
  DBusMessageIter v;
  dbus_message_iter_recurse(it, &v);
  if (dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_STRUCT) return false;
  dbus_message_iter_recurse(&v, fields);
  if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_STRING) return false;
  const char* type = nullptr;
  dbus_message_iter_get_basic(fields, &type);
  if (!type || std::strcmp(type, name) != 0) return false;
  dbus_message_iter_next(fields);  // the attachments
  dbus_message_iter_next(fields);
  return true;
}

bool NextUint(DBusMessageIter* it, std::uint32_t* out) {
  if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_UINT32) return false;
  dbus_message_iter_get_basic(it, out);
  dbus_message_iter_next(it);
  return true;
}

// An IBusText: its string, and the clause its background attribute marks.
bool ReadText(DBusMessageIter* it, std::string* text, int* selStart, int* selLength) {
  DBusMessageIter f;
  if (!EnterObject(it, "IBusText", &f) || dbus_message_iter_get_arg_type(&f) != DBUS_TYPE_STRING) {
    return false;
  }
  const char* s = nullptr;
  dbus_message_iter_get_basic(&f, &s);
  *text = s ? s : "";
  *selStart = 0;
  *selLength = 0;
  dbus_message_iter_next(&f);
  DBusMessageIter list;
  if (!EnterObject(&f, "IBusAttrList", &list) ||
      dbus_message_iter_get_arg_type(&list) != DBUS_TYPE_ARRAY) {
    return true;  // no attributes
  }
  DBusMessageIter attrs;
  dbus_message_iter_recurse(&list, &attrs);
  for (; dbus_message_iter_get_arg_type(&attrs) == DBUS_TYPE_VARIANT;
       dbus_message_iter_next(&attrs)) {
    DBusMessageIter a;
    std::uint32_t type = 0, value = 0, start = 0, end = 0;
    if (EnterObject(&attrs, "IBusAttribute", &a) && NextUint(&a, &type) && NextUint(&a, &value) &&
        NextUint(&a, &start) && NextUint(&a, &end) && type == kAttrBackground && end > start) {
      *selStart = static_cast<int>(start);
      *selLength = static_cast<int>(end - start);
      break;
    }
  }
  return true;
}

bool IsSignal(DBusMessage* m, const char* interface, const char* member) {
  return dbus_message_is_signal(m, interface, member) != 0;
}

}  // namespace

bool ImeBus::Open(Sink sink) {
  if (conn_) return true;
  // Only a session bus that is there: without one libdbus would launch a
  // bus of its own for the display.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime || !*runtime || ::stat((std::string(runtime) + "/bus").c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode)) {
      return false;
    }
  }
  DBusError err;
  dbus_error_init(&err);
  conn_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  if (!conn_) {
    dbus_error_free(&err);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(conn_, FALSE);
  sink_ = std::move(sink);
  // The two services' names as they come and go (a service that dies loses
  // them), and the input contexts' signals.
  for (const char* name : {kPortal, kDaemon}) {
    const std::string rule =
        std::string(
            "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
            "member='NameOwnerChanged',arg0='") +
        name + "'";
    dbus_bus_add_match(conn_, rule.c_str(), nullptr);
  }
  dbus_bus_add_match(conn_, "type='signal',interface='org.freedesktop.IBus.InputContext'", nullptr);
  serviceSeen_ = dbus_bus_name_has_owner(conn_, kPortal, nullptr) ||
                 dbus_bus_name_has_owner(conn_, kDaemon, nullptr);
  int fd = -1;
  if (!dbus_connection_get_unix_fd(conn_, &fd) || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    Close();
    return false;
  }
  stop_ = false;
  pending_ = false;
  // The watcher takes no signal: they stay with the game's own threads.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  watcher_ = std::thread([this, fd] { Watch(fd); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  TryMakeContext();
  return true;
}

void ImeBus::Close() {
  if (watcher_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    read_.notify_all();
    const char b = 0;
    while (::write(stopPipe_[1], &b, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (conn_) {
    dbus_connection_close(conn_);
    dbus_connection_unref(conn_);
    conn_ = nullptr;
  }
  context_.clear();
  owner_.clear();
}

void ImeBus::Watch(int fd) {
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents != 0) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      pending_ = true;
    }
    if (sink_.wake) sink_.wake();
    std::unique_lock<std::mutex> lock(mutex_);
    read_.wait(lock, [this] { return !pending_ || stop_; });
    // A closed socket stays readable: the owner has seen it, nothing more
    // will come.
    if (stop_ || (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;
  }
}

void ImeBus::Dispatch() {
  if (!conn_) return;
  const bool connected = dbus_connection_read_write(conn_, 0) != 0;
  while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
    Handle(m);
    dbus_message_unref(m);
  }
  if (!connected && HasContext()) DropContext();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ = false;
  }
  read_.notify_all();
  if (!HasContext() && serviceSeen_) TryMakeContext();
}

void ImeBus::Handle(DBusMessage* m) {
  const char* sender = dbus_message_get_sender(m);
  if (IsSignal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
    // Only the bus itself tells who owns a name.
    if (!sender || std::strcmp(sender, "org.freedesktop.DBus") != 0) return;
    const char* name = nullptr;
    const char* before = nullptr;
    const char* now = nullptr;
    if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                               DBUS_TYPE_STRING, &now, DBUS_TYPE_INVALID)) {
      return;
    }
    // Gone, or taken over by another process (a --replace): either way the
    // context went with the old owner.
    if (HasContext() && owner_ == before) DropContext();
    if (*now && (std::strcmp(name, kPortal) == 0 || std::strcmp(name, kDaemon) == 0)) {
      serviceSeen_ = true;
    }
    return;
  }
  const char* path = dbus_message_get_path(m);
  if (!HasContext() || !sender || owner_ != sender || !path || context_ != path) return;
  DBusMessageIter it;
  std::string text;
  int selStart = 0, selLength = 0;
  if (IsSignal(m, kContextInterface, "CommitText")) {
    if (dbus_message_iter_init(m, &it) && ReadText(&it, &text, &selStart, &selLength) &&
        !text.empty() && sink_.commit) {
      sink_.commit(text);
    }
  } else if (IsSignal(m, kContextInterface, "UpdatePreeditText") ||
             IsSignal(m, kContextInterface, "UpdatePreeditTextWithMode")) {
    if (!dbus_message_iter_init(m, &it) || !ReadText(&it, &text, &selStart, &selLength)) return;
    dbus_message_iter_next(&it);
    std::uint32_t caret = 0;
    NextUint(&it, &caret);
    if (sink_.preedit) sink_.preedit(text, static_cast<int>(caret), selStart, selLength);
    SetCursor(cursor_[0], cursor_[1], cursor_[2], cursor_[3]);
  } else if (IsSignal(m, kContextInterface, "HidePreeditText")) {
    if (sink_.preedit) sink_.preedit(std::string(), 0, 0, 0);
  }
}

void ImeBus::TryMakeContext() {
  serviceSeen_ = false;
  if (!conn_ || HasContext()) return;
  // With no owner of either name the call would start the portal in vain.
  if (!dbus_bus_name_has_owner(conn_, kPortal, nullptr) &&
      !dbus_bus_name_has_owner(conn_, kDaemon, nullptr)) {
    return;
  }
  DBusMessage* m =
      dbus_message_new_method_call(kPortal, kPortalPath, kPortalInterface, "CreateInputContext");
  if (!m) return;
  const char* client = "Sumibara";
  dbus_message_append_args(m, DBUS_TYPE_STRING, &client, DBUS_TYPE_INVALID);
  DBusError err;
  dbus_error_init(&err);
  DBusMessage* r = dbus_connection_send_with_reply_and_block(conn_, m, kCallMs, &err);
  dbus_message_unref(m);
  const char* path = nullptr;
  if (r && dbus_message_get_args(r, &err, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) &&
      path && dbus_message_get_sender(r)) {
    context_ = path;
    owner_ = dbus_message_get_sender(r);
  } else {
    // The daemon's name may come before its portal can serve: the next key,
    // or the portal's own name, tries again.
    serviceSeen_ = dbus_bus_name_has_owner(conn_, kDaemon, nullptr);
  }
  if (r) dbus_message_unref(r);
  dbus_error_free(&err);
  if (!HasContext()) return;
  if (DBusMessage* caps = ContextCall("SetCapabilities")) {
    const std::uint32_t c = kCapPreeditText | kCapFocus;
    dbus_message_append_args(caps, DBUS_TYPE_UINT32, &c, DBUS_TYPE_INVALID);
    Send(caps);
  }
  if (focused_) Send(ContextCall("FocusIn"));
  SetCursor(cursor_[0], cursor_[1], cursor_[2], cursor_[3]);
}

void ImeBus::DropContext() {
  context_.clear();
  owner_.clear();
  if (sink_.lost) sink_.lost();
}

DBusMessage* ImeBus::ContextCall(const char* method) const {
  if (!conn_ || !HasContext()) return nullptr;
  // Addressed to the unique name that made the context: a service started
  // anew never receives calls for a context it does not know.
  return dbus_message_new_method_call(owner_.c_str(), context_.c_str(), kContextInterface, method);
}

void ImeBus::Send(DBusMessage* m) {
  if (!m) return;
  dbus_message_set_no_reply(m, TRUE);
  dbus_connection_send(conn_, m, nullptr);
  dbus_connection_flush(conn_);
  dbus_message_unref(m);
}

KeyResult ImeBus::ProcessKey(unsigned keysym, unsigned keycode, unsigned state, bool release) {
  if (!conn_) return KeyResult::kPassed;
  if (!HasContext() && serviceSeen_) TryMakeContext();
  DBusMessage* m = ContextCall("ProcessKeyEvent");
  if (!m) return KeyResult::kPassed;
  const std::uint32_t sym = keysym;
  const std::uint32_t code = keycode >= 8 ? keycode - 8 : 0;
  const std::uint32_t mods = (state & ~kReleaseMask) | (release ? kReleaseMask : 0);
  dbus_message_append_args(m, DBUS_TYPE_UINT32, &sym, DBUS_TYPE_UINT32, &code, DBUS_TYPE_UINT32,
                           &mods, DBUS_TYPE_INVALID);
  DBusError err;
  dbus_error_init(&err);
  DBusMessage* r = dbus_connection_send_with_reply_and_block(conn_, m, kCallMs, &err);
  dbus_message_unref(m);
  dbus_bool_t taken = FALSE;
  const bool answered =
      r && dbus_message_get_args(r, &err, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID);
  if (r) dbus_message_unref(r);
  dbus_error_free(&err);
  // The composition and text that came with the answer.
  Dispatch();
  if (!answered) {
    // The service is gone (or hung) with the key: its composition too.
    if (HasContext()) DropContext();
    serviceSeen_ = true;
    return KeyResult::kDropped;
  }
  return taken ? KeyResult::kTaken : KeyResult::kPassed;
}

void ImeBus::Focus(bool in) {
  focused_ = in;
  Send(ContextCall(in ? "FocusIn" : "FocusOut"));
}

void ImeBus::Reset() { Send(ContextCall("Reset")); }

void ImeBus::SetCursor(int x, int y, int w, int h) {
  cursor_[0] = x;
  cursor_[1] = y;
  cursor_[2] = w;
  cursor_[3] = h;
  DBusMessage* m = ContextCall("SetCursorLocation");
  if (!m) return;
  const std::int32_t v[4] = {x, y, w, h};
  dbus_message_append_args(m, DBUS_TYPE_INT32, &v[0], DBUS_TYPE_INT32, &v[1], DBUS_TYPE_INT32,
                           &v[2], DBUS_TYPE_INT32, &v[3], DBUS_TYPE_INVALID);
  Send(m);
}

#else  // no D-Bus: SDL's own front ends alone

bool ImeBus::Open(Sink) { return false; }
void ImeBus::Close() {}
KeyResult ImeBus::ProcessKey(unsigned, unsigned, unsigned, bool) { return KeyResult::kPassed; }
void ImeBus::Focus(bool) {}
void ImeBus::Reset() {}
void ImeBus::SetCursor(int, int, int, int) {}
void ImeBus::Dispatch() {}

#endif

}  // namespace sdlime
