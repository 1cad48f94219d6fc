// Small files kept safe on Windows: the same promises as files.cpp with the
// system's own calls (FlushFileBuffers, MoveFileEx with write-through,
// LockFileEx on a lock file beside the data).
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

struct FileLock {
  HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// A temporary of its own beside path, so two writers never share one.
HANDLE MakeTemporary(const std::string& path, std::string* temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter) +
            ".tmp";
    HANDLE h = CreateFileA(temp->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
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
  if (ok && MoveFileExA(temp.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    ok = false;
    *err = GetLastError();
  }
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

// The folder refuses a new file or the replacement; not a full disk.
bool InPlaceMayHelp(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
         err == ERROR_LOCK_VIOLATION || err == ERROR_FILENAME_EXCED_RANGE ||
         err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS;
}

// The original game's way, with the room for the new bytes taken first.
bool WriteInPlace(HANDLE h, const std::string& bytes) {
  const std::uint64_t old = SizeOf(h);
  LARGE_INTEGER at{};
  if (bytes.size() > old) {
    at.QuadPart = static_cast<LONGLONG>(bytes.size());
    if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(h) == 0) return false;
  }
  at.QuadPart = 0;
  if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN) == 0) return false;
  if (!WriteAll(h, bytes.data(), bytes.size())) return false;
  if (FileWriteTestHook != nullptr) FileWriteTestHook();
  return SetEndOfFile(h) != 0 && FlushFileBuffers(h) != 0;
}

}  // namespace

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  HANDLE h = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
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

std::string ResolveFilePath(const char* path) { return path; }

FileLock* LockFileFor(const char* path) {
  const std::string lockPath = std::string(path) + ".lock";
  HANDLE h = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    h = CreateFileA(lockPath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  OVERLAPPED where{};
  if (!IsDiskFile(h) || LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) == 0) {
    CloseHandle(h);
    return nullptr;
  }
  return new FileLock{h};
}

void UnlockFile(FileLock* lock) {
  if (lock == nullptr) return;
  OVERLAPPED where{};
  UnlockFileEx(lock->file, 0, 1, 0, &where);
  CloseHandle(lock->file);
  delete lock;
}

bool CopyFileAside(const char* src, const char* dst, std::uint64_t maxBytes) {
  HANDLE in = CreateFileA(src, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  if (!IsDiskFile(in) || SizeOf(in) > maxBytes) {
    CloseHandle(in);
    return false;
  }
  std::string temp;
  HANDLE out = MakeTemporary(dst, &temp);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return false;
  }
  bool ok = true;
  std::string chunk(64 * 1024, '\0');
  while (ok) {
    DWORD n = 0;
    if (ReadFile(in, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) == 0) ok = false;
    if (!ok || n == 0) break;
    ok = WriteAll(out, chunk.data(), n);
  }
  CloseHandle(in);
  ok = ok && FlushFileBuffers(out) != 0;
  CloseHandle(out);
  ok =
      ok && MoveFileExA(temp.c_str(), dst, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

bool WriteFileDurably(const char* path, const std::string& bytes) {
  const DWORD attributes = GetFileAttributesA(path);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // An existing file must open for writing, as the original game opens it;
  // a read-only file is left as it is.
  HANDLE probe = INVALID_HANDLE_VALUE;
  if (exists) {
    probe = CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    if (!IsDiskFile(probe)) {
      CloseHandle(probe);
      return false;
    }
  }
  DWORD err = 0;
  if (probe != INVALID_HANDLE_VALUE) {
    // The probe would keep the replacement from happening; it has done its part.
    CloseHandle(probe);
    probe = INVALID_HANDLE_VALUE;
  }
  if (WriteBeside(path, bytes, &err)) return true;
  if (!InPlaceMayHelp(err)) return false;
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         exists ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = IsDiskFile(h) && WriteInPlace(h, bytes);
  CloseHandle(h);
  return ok;
}

}  // namespace plat

#endif  // _WIN32
