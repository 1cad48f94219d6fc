// Small files in the browser: kept in the page's IndexedDB ("sumibara",
// store "files", one record a file name holding its bytes), so ranking.dat
// survives reloads and browser restarts. Each call waits for its
// transaction to complete (ASYNCIFY); a refused or failed one reads as
// refused or as a failed write, never as success. The lock on a file is the
// Web Lock named after it, shared by the page's tabs (or, where the page has
// no Web Locks, a lease of that name in the same database), so that their
// loads and saves keep apart as the desktop's copies do.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

namespace {

// clang-format off
// -1 missing, -2 refused, else the whole record's size; *out gets at most
// max bytes (malloc'd, freed by the caller).
EM_ASYNC_JS(double, sbStoreRead, (const char* name, double max, char** out, int* outLen), {
  return await Module.sumibaraStore.readInto(UTF8ToString(name), max, out, outLen);
});
EM_ASYNC_JS(int, sbStoreWrite, (const char* name, const char* data, int len), {
  return await Module.sumibaraStore.write(UTF8ToString(name), HEAPU8.slice(data, data + len));
});
// The number n of the copy kept (base, base.2 ... base.n), 0 when none.
EM_ASYNC_JS(int, sbStoreKeepAside, (const char* name, const char* base, double max), {
  return await Module.sumibaraStore.keepAside(UTF8ToString(name), UTF8ToString(base), max);
});
// A lock id, -2 refused, -3 busy.
EM_ASYNC_JS(int, sbStoreLock, (const char* name, int exclusive, int waitMs), {
  return await Module.sumibaraStore.lock(UTF8ToString(name), !!exclusive, waitMs);
});
EM_JS(void, sbStoreUnlock, (int id), { Module.sumibaraStore.unlock(id); });
// clang-format on

// Only the file's own name counts: the store has no folders.
std::string NameOf(const std::string& p) {
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

FileRead ReadRecord(const std::string& name, std::size_t maxBytes, std::string* bytes,
                    std::uint64_t* fileSize) {
  if (bytes) bytes->clear();
  if (fileSize) *fileSize = 0;
  char* data = nullptr;
  int len = 0;
  const double size = sbStoreRead(name.c_str(), static_cast<double>(maxBytes), &data, &len);
  if (size == -1) return FileRead::kMissing;
  if (size < 0) return FileRead::kRefused;
  if (bytes && data) bytes->assign(data, static_cast<std::size_t>(len));
  std::free(data);
  if (fileSize) *fileSize = static_cast<std::uint64_t>(size);
  return FileRead::kOk;
}

}  // namespace

struct FileLock {
  int id = 0;
  std::string name;
};

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  return ReadRecord(NameOf(path ? path : ""), maxBytes, bytes, fileSize);
}

FileLock* LockFile(const char* path, LockKind kind, int waitMs, LockFailure* why) {
  const bool exclusive = kind == LockKind::kExclusive;
  const std::string name = NameOf(path ? path : "");
  const int id = sbStoreLock(name.c_str(), exclusive ? 1 : 0, waitMs < 0 ? 0 : waitMs);
  if (id < 0) {
    *why = id == -3 ? LockFailure::kBusy : LockFailure::kRefused;
    return nullptr;
  }
  auto* lock = new FileLock{id, name};
  // As on the desktop: a shared lock needs the file; a store that cannot be
  // read at all is refused at once rather than at the first read.
  const FileRead there = ReadRecord(name, 0, nullptr, nullptr);
  if (there == FileRead::kRefused || (there == FileRead::kMissing && !exclusive)) {
    *why = there == FileRead::kMissing ? LockFailure::kMissing : LockFailure::kRefused;
    UnlockFile(lock);
    return nullptr;
  }
  return lock;
}

void UnlockFile(FileLock* lock) {
  if (!lock) return;
  if (lock->id > 0) sbStoreUnlock(lock->id);
  delete lock;
}

FileRead ReadLockedFile(FileLock* lock, std::size_t maxBytes, std::string* bytes,
                        std::uint64_t* fileSize) {
  if (!lock) {
    if (bytes) bytes->clear();
    if (fileSize) *fileSize = 0;
    return FileRead::kRefused;
  }
  const FileRead r = ReadRecord(lock->name, maxBytes, bytes, fileSize);
  // No record under an exclusive lock reads as the empty file the desktop
  // makes to hold such a lock.
  return r == FileRead::kMissing ? FileRead::kOk : r;
}

bool CopyLockedFileAside(FileLock* lock, const std::string& base, std::uint64_t maxBytes,
                         std::string* kept) {
  if (!lock) return false;
  const int n =
      sbStoreKeepAside(lock->name.c_str(), NameOf(base).c_str(), static_cast<double>(maxBytes));
  if (n <= 0) return false;
  if (kept) *kept = n == 1 ? base : base + "." + std::to_string(n);
  return true;
}

// A record is replaced whole in one transaction: no filler is needed.
bool ReplaceLockedFile(FileLock* lock, const std::string& bytes, char /*filler*/) {
  if (!lock) return false;
  if (FileWriteTestHook) FileWriteTestHook();
  return sbStoreWrite(lock->name.c_str(), bytes.data(), static_cast<int>(bytes.size())) == 1;
}

// The store has no folders: the record's own name.
std::string PathForPlayer(const std::string& path) {
  std::string out;
  if (!Utf8ToCp932(NameOf(path), out)) return NameOf(path);
  return out;
}

char PathSeparator() { return '/'; }

}  // namespace plat
