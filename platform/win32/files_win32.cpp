// Small files kept safe on Windows: the same promises as files.cpp with the
// system's own calls (FlushFileBuffers, MoveFileEx with write-through,
// LockFileEx). A file that is open cannot be replaced on Windows, so the lock
// is a hidden file beside the data; where that cannot be had (a folder that
// takes no new file), the data file itself is locked, at a byte far past its
// end so that readers are never refused, and written in place. Paths are
// UTF-8 and go to the system through its wide calls, so that a folder named
// in any script works whatever the system's ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

struct FileLock {
  HANDLE handle = INVALID_HANDLE_VALUE;  // the lock file, or the data file itself
  std::string path;                      // the data file
  bool onData = false;                   // locked on the data file itself
  bool writable = false;                 // onData: opened for writing as well
  bool exclusive = false;
};

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(const wchar_t* w, std::size_t len) {
  if (len == 0) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
  return s;
}

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }
void Delete(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

bool IsDiskFile(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint64_t SizeOf(HANDLE h) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(h, &size) != 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
    DWORD wrote = 0;
    if (WriteFile(h, data + done, want, &wrote, nullptr) == 0 || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

// Temporaries are named path + kTempInfix + six hexadecimal digits, a form
// no file of the player's takes, so that stale ones can be told apart.
constexpr const char kTempInfix[] = ".tmp-";
constexpr std::size_t kTempRandom = 6;

// A temporary of its own beside path, so two writers never share one.
HANDLE MakeTemporary(const std::string& path, std::string* temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned n =
        (GetCurrentProcessId() * 2654435761u + GetTickCount() + ++counter * 40503u) & 0xFFFFFFu;
    char digits[8];
    for (std::size_t i = 0; i < kTempRandom; ++i)
      digits[i] = "0123456789abcdef"[(n >> (4 * (kTempRandom - 1 - i))) & 0xF];
    *temp = path + kTempInfix + std::string(digits, kTempRandom);
    HANDLE h = Open(*temp, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

std::string FolderPrefixOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporaries of saves of path that never finished. Called under
// the exclusive lock, when no save of any copy is under way.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderPrefixOf(path);
  const std::string prefix = path.substr(folder.size()) + kTempInfix;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(Wide(path + kTempInfix + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8(found.cFileName, wcslen(found.cFileName));
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        name.size() == prefix.size() + kTempRandom && name.compare(0, prefix.size(), prefix) == 0)
      Delete(folder + name);
  } while (FindNextFileW(find, &found) != 0);
  FindClose(find);
}

// The safe way; on failure the temporary is gone and *err says why.
bool WriteBeside(const std::string& path, const std::string& bytes, DWORD* err) {
  std::string temp;
  HANDLE h = MakeTemporary(path, &temp);
  if (h == INVALID_HANDLE_VALUE) {
    *err = GetLastError();
    return false;
  }
  bool ok = WriteAll(h, bytes.data(), bytes.size());
  if (ok && FileWriteTestHook != nullptr) FileWriteTestHook();
  ok = ok && FlushFileBuffers(h) != 0;
  if (!ok) *err = GetLastError();
  CloseHandle(h);
  if (ok && MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    ok = false;
    *err = GetLastError();
  }
  if (!ok) Delete(temp);
  return ok;
}

// The folder refuses a new file or the replacement; not a full disk.
bool InPlaceMayHelp(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
         err == ERROR_LOCK_VIOLATION || err == ERROR_FILENAME_EXCED_RANGE ||
         err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS;
}

// A rewrite in place, in steps that each leave the old or the new
// contents for the reader, filler (a byte it skips) standing for the rest:
// a longer file gets its room as filler first, a shorter one is padded to
// the old length before the cut.
bool WriteInPlace(HANDLE h, const std::string& bytes, char filler) {
  const std::uint64_t old = SizeOf(h);
  LARGE_INTEGER at{};
  if (bytes.size() > old) {
    const std::string room(static_cast<std::size_t>(bytes.size() - old), filler);
    at.QuadPart = static_cast<LONGLONG>(old);
    if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN) == 0) return false;
    if (!WriteAll(h, room.data(), room.size()) || FlushFileBuffers(h) == 0) {
      SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
      SetEndOfFile(h);  // no room: the file as it was
      return false;
    }
  }
  std::string padded = bytes;
  if (padded.size() < old) padded.resize(static_cast<std::size_t>(old), filler);
  at.QuadPart = 0;
  if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN) == 0) return false;
  if (!WriteAll(h, padded.data(), padded.size())) return false;
  if (FileWriteTestHook != nullptr) FileWriteTestHook();
  if (FlushFileBuffers(h) == 0) return false;
  at.QuadPart = static_cast<LONGLONG>(bytes.size());
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(h) != 0 &&
         FlushFileBuffers(h) != 0;
}

}  // namespace

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  HANDLE h = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? FileRead::kMissing
                                                                  : FileRead::kRefused;
  }
  if (!IsDiskFile(h)) {
    CloseHandle(h);
    return FileRead::kRefused;
  }
  const std::uint64_t size = SizeOf(h);
  if (fileSize != nullptr) *fileSize = size;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size));
  bytes->resize(want);
  std::size_t got = 0;
  while (got < want) {
    DWORD n = 0;
    if (ReadFile(h, bytes->data() + got, static_cast<DWORD>(want - got), &n, nullptr) == 0) {
      CloseHandle(h);
      bytes->clear();
      return FileRead::kRefused;
    }
    if (n == 0) break;
    got += n;
  }
  bytes->resize(got);
  CloseHandle(h);
  return FileRead::kOk;
}

namespace {

// The byte locked on a data file itself: far past any data, so that a
// reader is never refused by the lock (Windows locks are mandatory).
constexpr DWORD kDataLockOffsetHigh = 0x7FFFFFFF;

bool TryLock(HANDLE h, bool exclusive, bool onData) {
  OVERLAPPED where{};
  if (onData) where.OffsetHigh = kDataLockOffsetHigh;
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(h, flags, 0, 1, 0, &where) != 0;
}

// The hidden lock file beside path; never opened through a link.
HANDLE OpenLockFile(const std::string& path, bool exclusive) {
  const std::string lockPath = path + ".lock";
  constexpr DWORD kFlags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h = INVALID_HANDLE_VALUE;
  if (exclusive) {
    h = Open(lockPath, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS, kFlags);
  }
  if (h == INVALID_HANDLE_VALUE) h = Open(lockPath, GENERIC_READ, kShareAll, OPEN_EXISTING, kFlags);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsDiskFile(h) || GetFileInformationByHandle(h, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  // One left by an older copy of the game is hidden too.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0)
    SetFileAttributesW(Wide(lockPath).c_str(), info.dwFileAttributes | FILE_ATTRIBUTE_HIDDEN);
  return h;
}

}  // namespace

FileLock* LockFile(const char* path, LockKind kind, int waitMs, LockFailure* why) {
  const bool exclusive = kind == LockKind::kExclusive;
  // What is under the name must be a file (or nothing, for a save).
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES && !exclusive) {
    const DWORD e = GetLastError();
    *why = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? LockFailure::kMissing
                                                                  : LockFailure::kRefused;
    return nullptr;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *why = LockFailure::kRefused;
    return nullptr;
  }
  auto* lock = new FileLock{INVALID_HANDLE_VALUE, path, false, false, exclusive};
  lock->handle = OpenLockFile(path, exclusive);
  if (lock->handle == INVALID_HANDLE_VALUE) {
    lock->onData = true;
    if (exclusive) {
      lock->handle =
          Open(path, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
      lock->writable = lock->handle != INVALID_HANDLE_VALUE;
    }
    if (lock->handle == INVALID_HANDLE_VALUE) {
      lock->handle = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    }
    if (lock->handle == INVALID_HANDLE_VALUE || !IsDiskFile(lock->handle)) {
      if (lock->handle != INVALID_HANDLE_VALUE) CloseHandle(lock->handle);
      delete lock;
      *why = LockFailure::kRefused;
      return nullptr;
    }
  }
  const DWORD start = GetTickCount();
  while (!TryLock(lock->handle, exclusive, lock->onData)) {
    const DWORD e = GetLastError();
    if ((e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) ||
        GetTickCount() - start >= static_cast<DWORD>(waitMs)) {
      CloseHandle(lock->handle);
      delete lock;
      *why = e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? LockFailure::kBusy
                                                                : LockFailure::kRefused;
      return nullptr;
    }
    Sleep(5);
  }
  if (exclusive) RemoveStaleTemporaries(lock->path);
  return lock;
}

void UnlockFile(FileLock* lock) {
  if (lock == nullptr) return;
  OVERLAPPED where{};
  if (lock->onData) where.OffsetHigh = kDataLockOffsetHigh;
  UnlockFileEx(lock->handle, 0, 1, 0, &where);
  CloseHandle(lock->handle);
  delete lock;
}

FileRead ReadLockedFile(FileLock* lock, std::size_t maxBytes, std::string* bytes,
                        std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  if (lock == nullptr) return FileRead::kRefused;
  if (!lock->onData) {
    const FileRead r = ReadRegularFile(lock->path.c_str(), maxBytes, bytes, fileSize);
    // A save under the lock file finds no file: an empty table.
    return r == FileRead::kMissing && lock->exclusive ? FileRead::kOk : r;
  }
  const std::uint64_t size = SizeOf(lock->handle);
  if (fileSize != nullptr) *fileSize = size;
  LARGE_INTEGER at{};
  if (SetFilePointerEx(lock->handle, at, nullptr, FILE_BEGIN) == 0) return FileRead::kRefused;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size));
  bytes->resize(want);
  std::size_t got = 0;
  while (got < want) {
    DWORD n = 0;
    if (ReadFile(lock->handle, bytes->data() + got, static_cast<DWORD>(want - got), &n, nullptr) ==
        0) {
      bytes->clear();
      return FileRead::kRefused;
    }
    if (n == 0) break;
    got += n;
  }
  bytes->resize(got);
  return FileRead::kOk;
}

namespace {

bool HoldsExactly(const std::string& path, const std::string& bytes) {
  std::string held;
  std::uint64_t size = 0;
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  return ReadRegularFile(path.c_str(), bytes.size() + 1, &held, &size) == FileRead::kOk &&
         size == bytes.size() && held == bytes;
}

constexpr int kMaxCopies = 99;

}  // namespace

bool CopyLockedFileAside(FileLock* lock, const std::string& base, std::uint64_t maxBytes,
                         std::string* kept) {
  std::string bytes;
  std::uint64_t size = 0;
  if (ReadLockedFile(lock, static_cast<std::size_t>(maxBytes), &bytes, &size) != FileRead::kOk ||
      size > maxBytes || bytes.size() != size)
    return false;
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    // Made new or not at all: an earlier copy stays.
    HANDLE out = Open(name, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (out == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS && e != ERROR_ACCESS_DENIED)
        return false;
      if (HoldsExactly(name, bytes)) {
        if (kept != nullptr) *kept = name;
        return true;
      }
      // A folder under the name answers "access denied"; a real refusal
      // of the folder ends the search at the last name.
      continue;
    }
    bool ok = WriteAll(out, bytes.data(), bytes.size()) && FlushFileBuffers(out) != 0;
    CloseHandle(out);
    if (!ok) {
      Delete(name);
      return false;
    }
    if (kept != nullptr) *kept = name;
    return true;
  }
  return false;
}

bool ReplaceLockedFile(FileLock* lock, const std::string& bytes, char filler) {
  if (lock == nullptr || !lock->exclusive) return false;
  if (lock->onData) {
    // The open data file cannot be replaced: rewritten in place, locked.
    return lock->writable && WriteInPlace(lock->handle, bytes, filler);
  }
  const std::string& path = lock->path;
  const DWORD attributes = AttributesOf(path);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // An existing file must open for writing; a read-only file is left as
  // it is.
  if (exists) {
    HANDLE probe = Open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (probe == INVALID_HANDLE_VALUE) return false;
    const bool disk = IsDiskFile(probe);
    // The probe would keep the replacement from happening; it has done its part.
    CloseHandle(probe);
    if (!disk) return false;
  }
  DWORD err = 0;
  if (WriteBeside(path, bytes, &err)) return true;
  if (!InPlaceMayHelp(err)) return false;
  HANDLE h = Open(path, GENERIC_WRITE, kShareAll, exists ? OPEN_EXISTING : CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = IsDiskFile(h) && WriteInPlace(h, bytes, filler);
  CloseHandle(h);
  return ok;
}

std::string PathForPlayer(const std::string& path) {
  const std::wstring wide = Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.assign(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  const std::string utf8 = n > 0 && n < full.size() ? Utf8(full.data(), n) : path;
  std::string cp932;
  if (Utf8ToCp932(utf8, cp932)) return cp932;
  // A folder CP932 cannot spell (Hangul, Cyrillic): the file's own name.
  const std::size_t slash = utf8.find_last_of("/\\");
  return Utf8ToCp932(slash == std::string::npos ? utf8 : utf8.substr(slash + 1));
}

char PathSeparator() { return '\\'; }

}  // namespace plat
