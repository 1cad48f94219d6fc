// Small files kept safe on POSIX systems: bounded reads of regular files
// only, a lock file that serialises writers, and writes that reach the disk
// before they count (a temporary renamed into place, or the file rewritten in
// place when the folder allows no new file). files_win32.cpp is the Windows
// half.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

struct FileLock {
  int fd = -1;
};

namespace {

constexpr int kOpenRead = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
constexpr int kOpenWrite = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool IsRegular(int fd, struct stat* st) { return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode); }

// Makes a rename in the folder survive a power loss. A folder that cannot
// be opened (no read right) cannot be flushed; the rename stands anyway.
bool FlushFolder(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  const bool ok = ::fsync(dir) == 0 || errno == EINVAL;  // some file systems cannot
  ::close(dir);
  return ok;
}

// A temporary of its own beside path, so two writers never share one.
int MakeTemporary(const std::string& path, std::string* temp) {
  *temp = path + ".XXXXXX";
  return ::mkostemp(temp->data(), O_CLOEXEC);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The safe way: a temporary written, flushed and renamed over path. On
// failure the temporary is gone, path untouched, and *err says why.
bool WriteBeside(const std::string& path, const std::string& bytes, const struct stat* old,
                 int* err) {
  std::string temp;
  const int fd = MakeTemporary(path, &temp);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  bool ok = ::fchmod(fd, old != nullptr ? (old->st_mode & 07777) : NewFileMode()) == 0 &&
            WriteAll(fd, bytes, 0);
  if (ok && FileWriteTestHook != nullptr) FileWriteTestHook();
  ok = ok && ::fsync(fd) == 0;
  if (!ok) *err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    *err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    *err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!FlushFolder(path)) {
    *err = errno;
    return false;
  }
  return true;
}

// Failures of the safe way that writing in place can get round: the folder
// refuses a new file or the rename (no write right, a sticky folder, another
// user's file), or the temporary's name cannot be made. Not a full disk: the
// old file would be cut before the new bytes found room.
bool InPlaceMayHelp(int err) {
  return err == EACCES || err == EPERM || err == ENAMETOOLONG || err == EEXIST || err == EISDIR ||
         err == EBUSY || err == EMLINK || err == EROFS;
}

// The way of the original game: path opened for writing and rewritten. The
// room for the new bytes is taken first, so a full disk leaves the file as
// it was.
bool WriteInPlace(int fd, const std::string& bytes, off_t oldSize) {
  if (static_cast<off_t>(bytes.size()) > oldSize) {
    const int r = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
      errno = r;
      return false;
    }
  }
  if (!WriteAll(fd, bytes, 0)) return false;
  if (FileWriteTestHook != nullptr) FileWriteTestHook();
  return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

}  // namespace

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  // Non-blocking, so that a pipe under the name cannot hold the game up.
  const int fd = ::open(path, kOpenRead);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kRefused;
  struct stat st {};
  if (!IsRegular(fd, &st)) {
    ::close(fd);
    return FileRead::kRefused;
  }
  if (fileSize != nullptr) *fileSize = static_cast<std::uint64_t>(st.st_size);
  const std::size_t want =
      std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size));
  bytes->resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, bytes->data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      bytes->clear();
      return FileRead::kRefused;
    }
    if (n == 0) break;  // shrank while being read
    got += static_cast<std::size_t>(n);
  }
  bytes->resize(got);
  ::close(fd);
  return FileRead::kOk;
}

std::string ResolveFilePath(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path, nullptr);
  if (real == nullptr) return path;  // a dangling link: written through in place
  std::string out = real;
  std::free(real);
  return out;
}

FileLock* LockFileFor(const char* path) {
  const std::string lockPath = std::string(path) + ".lock";
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  // Another user's lock file in a shared folder can still be locked read-only.
  if (fd < 0) fd = ::open(lockPath.c_str(), kOpenRead);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (!IsRegular(fd, &st)) {
    ::close(fd);
    return nullptr;
  }
  int r = 0;
  while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    ::close(fd);
    return nullptr;
  }
  return new FileLock{fd};
}

void UnlockFile(FileLock* lock) {
  if (lock == nullptr) return;
  ::flock(lock->fd, LOCK_UN);
  ::close(lock->fd);
  delete lock;
}

bool CopyFileAside(const char* src, const char* dst, std::uint64_t maxBytes) {
  const int in = ::open(src, kOpenRead);
  if (in < 0) return false;
  struct stat st {};
  if (!IsRegular(in, &st) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(in);
    return false;
  }
  std::string temp;
  const int out = MakeTemporary(dst, &temp);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::string chunk(64 * 1024, '\0');
  off_t at = 0;
  while (ok) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = WriteAll(out, chunk.substr(0, static_cast<std::size_t>(n)), at);
    at += n;
  }
  ::close(in);
  ok = ok && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), dst) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  return FlushFolder(dst);
}

bool WriteFileDurably(const char* path, const std::string& bytes) {
  const std::string p = path;
  struct stat st {};
  const bool exists = ::stat(path, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  struct stat link {};
  if (!exists && ::lstat(path, &link) == 0) {
    // A link whose target is missing: written through, so the link stays.
    const int fd = ::open(path, kOpenWrite | O_CREAT, 0666);
    if (fd < 0) return false;
    bool ok = IsRegular(fd, &link) && WriteInPlace(fd, bytes, 0);
    ok = ::close(fd) == 0 && ok;
    return ok;
  }
  // An existing file must be one this user may open for writing, as the
  // original game opens it; a read-only file is left as it is.
  int probe = -1;
  if (exists) {
    probe = ::open(path, kOpenWrite);
    if (probe < 0) return false;
    if (!IsRegular(probe, &st)) {
      ::close(probe);
      return false;
    }
  }
  int err = 0;
  if (WriteBeside(p, bytes, exists ? &st : nullptr, &err)) {
    if (probe >= 0) ::close(probe);
    return true;
  }
  if (!InPlaceMayHelp(err)) {
    if (probe >= 0) ::close(probe);
    return false;
  }
  const int fd = probe >= 0 ? probe : ::open(path, kOpenWrite | O_CREAT, 0666);
  if (fd < 0) return false;
  struct stat now {};
  bool ok = IsRegular(fd, &now) && WriteInPlace(fd, bytes, now.st_size);
  ok = ::close(fd) == 0 && ok;
  return ok;
}

}  // namespace plat

#endif  // !_WIN32
