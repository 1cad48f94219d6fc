// Run-time loaded libraries, found by file name in the program's own folder.
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/posix/start_up_work.h"
#include "platform/window/window_internal.h"

namespace plat::wnd {
namespace {

std::string& DirOverride() {
  static std::string dir;
  return dir;
}

std::string ExeDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string PathOf(const char* fileName) {
  const std::string& over = DirOverride();
  return (over.empty() ? ExeDir() : over) + "/" + fileName;
}

// A library being mapped at start-up. Its handle is only held, never used:
// LoadProgramLibrary opens the file itself and this reference is let go
// once it has.
struct Prefetch {
  std::mutex mutex;
  std::shared_ptr<posix::StartUpJob> job;
  std::string path;
  void* handle = nullptr;

  Prefetch() = default;
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;
  ~Prefetch() { Release(); }

  void Release() {
    posix::WaitFor(job);
    job.reset();
    if (handle) dlclose(handle);
    handle = nullptr;
    path.clear();
  }
};

Prefetch& Pending() {
  static Prefetch p;
  return p;
}

}  // namespace

void SetProgramDirOverride(const std::string& dir) { DirOverride() = dir; }

}  // namespace plat::wnd

namespace plat {

const char* SoundKitFileName() { return "libezsound.so"; }

void* LoadProgramLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  const std::string path = wnd::PathOf(fileName);
  wnd::Prefetch& p = wnd::Pending();
  const std::lock_guard<std::mutex> lock(p.mutex);
  posix::WaitFor(p.job);  // two loaders of one file at once would only wait on each other
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (p.path == path) p.Release();
  return lib;
}

void PrefetchProgramLibrary(const char* fileName) {
  if (!fileName || !*fileName) return;
  wnd::Prefetch& p = wnd::Pending();
  const std::lock_guard<std::mutex> lock(p.mutex);
  p.Release();
  p.path = wnd::PathOf(fileName);
  // Without a helper the load simply happens when it is asked for.
  p.job = posix::RunAtStartUp([&p] { p.handle = dlopen(p.path.c_str(), RTLD_NOW | RTLD_LOCAL); });
  if (!p.job) p.path.clear();
}

void* GetLibrarySymbol(void* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib, name);
}

void FreeProgramLibrary(void* lib) {
  if (lib) dlclose(lib);
}

}  // namespace plat
