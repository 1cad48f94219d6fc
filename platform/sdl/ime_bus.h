// The input method over the session bus (the IBus protocol through its
// portal name, which ibus and fcitx5 both serve), kept by the game itself:
// SDL's own front ends connect once, when video starts, so an input method
// started later, restarted, or switched for the other framework never
// reached the line. This one follows the bus names: the input context goes
// with the service that made it (the composition with it), and a new one is
// made as soon as a service is there again.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct DBusConnection;
struct DBusMessage;

namespace sdlime {

// What a key did.
enum class KeyResult {
  kTaken,    // the input method used it: the game must not see the key
  kPassed,   // no input method, or it let the key through
  kDropped,  // the input method went away while it had the key
};

// What the input method tells the game, on the thread that calls Dispatch
// (and the other calls, which dispatch what came with their answers).
struct Sink {
  // The composition; caret and the selected clause in characters
  // (selLength 0: none).
  std::function<void(const std::string& text, int caret, int selStart, int selLength)> preedit;
  std::function<void(const std::string& text)> commit;
  // The input context is gone with its service: any composition is void.
  std::function<void()> lost;
  // Called from a thread of its own when the bus has something to read: the
  // owner then calls Dispatch on its own thread.
  std::function<void()> wake;
};

class ImeBus {
 public:
  ImeBus() = default;
  ImeBus(const ImeBus&) = delete;
  ImeBus& operator=(const ImeBus&) = delete;
  ~ImeBus() { Close(); }

  // Connects to the session bus; false when there is none.
  bool Open(Sink sink);
  void Close();
  bool IsOpen() const { return conn_ != nullptr; }
  bool HasContext() const { return !context_.empty(); }

  // An X key event (keysym, X keycode, modifier state). Makes a context
  // first when a service has come since the last try.
  KeyResult ProcessKey(unsigned keysym, unsigned keycode, unsigned state, bool release);
  void Focus(bool in);
  void Reset();
  // Where the candidate list belongs, in root-window pixels.
  void SetCursor(int x, int y, int w, int h);
  // Reads what came and tells the sink.
  void Dispatch();

 private:
  void TryMakeContext();
  void DropContext();
  void Handle(DBusMessage* m);
  // A call to the input context that needs no answer.
  DBusMessage* ContextCall(const char* method) const;
  void Send(DBusMessage* m);
  void Watch(int fd);

  DBusConnection* conn_ = nullptr;
  Sink sink_;
  std::string context_;       // the input context's object path; empty: none
  std::string owner_;         // the unique bus name of the service that made it
  bool serviceSeen_ = false;  // a service may be there: worth a try
  bool focused_ = false;
  int cursor_[4] = {0, 0, 0, 0};

  // The watcher: polls the bus's socket, wakes the owner, waits until it has
  // read.
  std::thread watcher_;
  std::mutex mutex_;
  std::condition_variable read_;
  bool pending_ = false;
  bool stop_ = false;
  int stopPipe_[2] = {-1, -1};
};

}  // namespace sdlime
