// Small files in the browser: kept in the page's IndexedDB ("sumibara",
// store "files", one record a file name holding its bytes), so ranking.dat
// survives reloads and browser restarts. Each call waits for its
// transaction to complete (ASYNCIFY); a refused or failed one reads as
// refused or as a failed write, never as success. Saves of two tabs take
// turns through a Web Lock named after the file.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

namespace {

// clang-format off
// -1 missing, -2 refused, else the whole file's size; *out gets at most max
// bytes (malloc'd, freed by the caller).
EM_ASYNC_JS(double, sbStoreRead, (const char* name, double max, char** out, int* outLen), {
  return await Module.sumibaraStore.readInto(UTF8ToString(name), max, out, outLen);
});
EM_ASYNC_JS(int, sbStoreWrite, (const char* name, const char* data, int len), {
  return await Module.sumibaraStore.write(UTF8ToString(name), HEAPU8.slice(data, data + len));
});
EM_ASYNC_JS(int, sbStoreLock, (const char* name), {
  return await Module.sumibaraStore.lock(UTF8ToString(name));
});
EM_JS(void, sbStoreUnlock, (int id), { Module.sumibaraStore.unlock(id); });
// clang-format on

// Only the file's own name counts: the store has no folders.
std::string NameOf(const char* path) {
  std::string p = path ? path : "";
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

struct FileLock {
  int id = 0;
};

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  if (bytes) bytes->clear();
  char* data = nullptr;
  int len = 0;
  const double size = sbStoreRead(NameOf(path).c_str(), static_cast<double>(maxBytes), &data, &len);
  if (size == -1) return FileRead::kMissing;
  if (size < 0) return FileRead::kRefused;
  if (bytes && data) bytes->assign(data, static_cast<std::size_t>(len));
  std::free(data);
  if (fileSize) *fileSize = static_cast<std::uint64_t>(size);
  return FileRead::kOk;
}

std::string ResolveFilePath(const char* path) { return path ? path : ""; }

FileLock* LockFileFor(const char* path) {
  const int id = sbStoreLock((NameOf(path) + ".lock").c_str());
  if (id <= 0) return nullptr;
  return new FileLock{id};
}

void UnlockFile(FileLock* lock) {
  if (!lock) return;
  sbStoreUnlock(lock->id);
  delete lock;
}

bool CopyFileAside(const char* src, const char* dst, std::uint64_t maxBytes) {
  std::string bytes;
  std::uint64_t size = 0;
  if (ReadRegularFile(src, static_cast<std::size_t>(maxBytes), &bytes, &size) != FileRead::kOk ||
      size > maxBytes)
    return false;
  return WriteFileDurably(dst, bytes);
}

bool WriteFileDurably(const char* path, const std::string& bytes) {
  if (FileWriteTestHook) FileWriteTestHook();
  return sbStoreWrite(NameOf(path).c_str(), bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace plat
