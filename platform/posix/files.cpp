// Small files kept safe on POSIX systems: bounded reads of regular files
// only, a lock on the file itself that keeps readers and writers apart, and
// writes that reach the disk before they count (a temporary renamed into
// place, or the file rewritten in place when the folder allows no new file).
// files_win32.cpp is the Windows half.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/cp932.h"
#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

struct FileLock {
  int fd = -1;
  std::string path;       // the file itself, links resolved
  bool writable = false;  // opened for writing as well
  bool made = false;      // made empty to carry the lock
  bool wrote = false;
};

namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
constexpr int kOpenRead = O_RDONLY | kOpenFlags;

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

// The first `want` bytes of a regular file into *bytes, fewer when it shrank
// meanwhile; false (and *bytes empty) on a read error.
bool ReadStart(int fd, std::size_t want, std::string* bytes) {
  bytes->resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, bytes->data() + got, want - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes->clear();
      return false;
    }
    if (n == 0) break;  // shrank while being read
    got += static_cast<std::size_t>(n);
  }
  bytes->resize(got);
  return true;
}

// Makes a rename in the folder survive a power loss. A folder that cannot
// be opened (no read right) cannot be flushed; the rename stands anyway.
bool FlushFolder(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  const bool ok = ::fsync(dir) == 0 || errno == EINVAL;  // some file systems cannot
  ::close(dir);
  return ok;
}

// Temporaries are named path + kTempInfix + six characters of mkostemp, a
// form no file of the player's takes, so that stale ones can be told apart.
constexpr const char kTempInfix[] = ".tmp-";
constexpr std::size_t kTempRandom = 6;

// A temporary of its own beside path, so two writers never share one.
int MakeTemporary(const std::string& path, std::string* temp) {
  *temp = path + kTempInfix + std::string(kTempRandom, 'X');
  return ::mkostemp(temp->data(), O_CLOEXEC);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporaries of saves of path that never finished. Called under
// the file's exclusive lock, when no save of any copy is under way.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = BaseNameOf(path) + kTempInfix;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // readdir_r is deprecated; one stream read by one thread is what readdir is safe for.
  // cppcheck-suppress readdirCalled
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

// The safe way: a temporary written, flushed and renamed over path. On
// failure the temporary is gone, path untouched, and *err says why.
bool WriteBeside(const std::string& path, const std::string& bytes, const struct stat& old,
                 int* err) {
  std::string temp;
  const int fd = MakeTemporary(path, &temp);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  // The new file is the old one's in all but its bytes: owner, group and
  // mode (a save as root must not leave the player a file of root's).
  bool ok = true;
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
    ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
  ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0 && WriteAll(fd, bytes, 0);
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
    *err = EIO;  // in place now would write the file just replaced
    return false;
  }
  return true;
}

// Failures of the safe way that writing in place can get round: the folder
// refuses a new file or the rename (no write right, a sticky folder, another
// user's file), the old file's owner cannot be given to the new one, or the
// temporary's name cannot be made. Not a full disk: the old file would be
// cut before the new bytes found room.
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
  const bool read = ReadStart(fd, want, bytes);
  ::close(fd);
  return read ? FileRead::kOk : FileRead::kRefused;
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

FileLock* LockFile(const char* path, LockKind kind, int waitMs, LockFailure* why) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const bool exclusive = kind == LockKind::kExclusive;
  // A save that replaced the file while this one waited leaves it holding
  // the old one: then the file now under the name is locked in its turn.
  for (;;) {
    bool made = false, writable = exclusive;
    int fd = ::open(path, (exclusive ? O_RDWR : O_RDONLY) | kOpenFlags);
    // Another user's file in a shared folder can still be locked read-only.
    if (fd < 0 && exclusive && errno != ENOENT) {
      writable = false;
      fd = ::open(path, O_RDONLY | kOpenFlags);
    }
    if (fd < 0 && exclusive && errno == ENOENT) {
      fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
      made = fd >= 0;
      // EEXIST: a link to a missing file, made through the link.
      if (fd < 0 && errno == EEXIST) fd = ::open(path, O_RDWR | O_CREAT | kOpenFlags, 0666);
    }
    if (fd < 0) {
      *why = errno == ENOENT && !exclusive ? LockFailure::kMissing : LockFailure::kRefused;
      return nullptr;
    }
    struct stat held {};
    if (!IsRegular(fd, &held)) {
      ::close(fd);
      *why = LockFailure::kRefused;
      return nullptr;
    }
    bool locked = false;
    for (;;) {
      if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!locked) {
      *why = errno == EWOULDBLOCK ? LockFailure::kBusy : LockFailure::kRefused;
      ::close(fd);
      return nullptr;
    }
    struct stat named {};
    if (::stat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      auto* lock = new FileLock{fd, ResolveFilePath(path), writable, made, false};
      if (exclusive) RemoveStaleTemporaries(lock->path);
      return lock;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) {
      *why = LockFailure::kBusy;
      return nullptr;
    }
  }
}

void UnlockFile(FileLock* lock) {
  if (lock == nullptr) return;
  // The empty file made to carry a lock goes again when no save filled it.
  struct stat st {
  }, named{};
  if (lock->made && !lock->wrote && ::fstat(lock->fd, &st) == 0 && st.st_size == 0 &&
      ::lstat(lock->path.c_str(), &named) == 0 && named.st_ino == st.st_ino &&
      named.st_dev == st.st_dev)
    ::unlink(lock->path.c_str());
  ::flock(lock->fd, LOCK_UN);
  ::close(lock->fd);
  delete lock;
}

FileRead ReadLockedFile(FileLock* lock, std::size_t maxBytes, std::string* bytes,
                        std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  struct stat st {};
  if (lock == nullptr || ::fstat(lock->fd, &st) != 0) return FileRead::kRefused;
  if (fileSize != nullptr) *fileSize = static_cast<std::uint64_t>(st.st_size);
  const std::size_t want =
      std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size));
  return ReadStart(lock->fd, want, bytes) ? FileRead::kOk : FileRead::kRefused;
}

namespace {

// Whether the regular file at path holds exactly bytes.
bool HoldsExactly(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
  if (fd < 0) return false;
  struct stat st {};
  bool same = IsRegular(fd, &st) && static_cast<std::uint64_t>(st.st_size) == bytes.size();
  std::string chunk(64 * 1024, '\0');
  for (std::size_t at = 0; same && at < bytes.size();) {
    const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = false;
      break;
    }
    same =
        bytes.compare(at, static_cast<std::size_t>(n), chunk, 0, static_cast<std::size_t>(n)) == 0;
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return same;
}

constexpr int kMaxCopies = 99;

}  // namespace

bool CopyLockedFileAside(FileLock* lock, const std::string& base, std::uint64_t maxBytes,
                         std::string* kept) {
  struct stat st {};
  if (lock == nullptr || ::fstat(lock->fd, &st) != 0 ||
      static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return false;
  std::string bytes;
  std::uint64_t size = 0;
  if (ReadLockedFile(lock, static_cast<std::size_t>(maxBytes), &bytes, &size) != FileRead::kOk ||
      bytes.size() != size)
    return false;
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    // Made new or not at all, never through a link: an earlier copy stays.
    const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags,
                           st.st_mode & 0666);
    if (out < 0) {
      if (errno != EEXIST) return false;
      if (HoldsExactly(name, bytes)) {
        if (kept != nullptr) *kept = name;
        return true;
      }
      continue;
    }
    bool ok = WriteAll(out, bytes, 0) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ok = ok && FlushFolder(name);
    if (!ok) {
      ::unlink(name.c_str());
      return false;
    }
    if (kept != nullptr) *kept = name;
    return true;
  }
  return false;
}

bool ReplaceLockedFile(FileLock* lock, const std::string& bytes) {
  // The file must be one this user may open for writing, as the original
  // game opens it; a read-only file is left as it is.
  struct stat st {};
  if (lock == nullptr || !lock->writable || !IsRegular(lock->fd, &st)) return false;
  int err = 0;
  if (WriteBeside(lock->path, bytes, st, &err)) {
    lock->wrote = true;
    return true;
  }
  if (!InPlaceMayHelp(err)) return false;
  // In place through the locked descriptor: every other copy waits for it.
  if (!WriteInPlace(lock->fd, bytes, st.st_size)) return false;
  lock->wrote = true;
  return true;
}

std::string PathForPlayer(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd != nullptr) {
      full = std::string(cwd) + (full.rfind("./", 0) == 0 ? full.substr(1) : "/" + full);
      std::free(cwd);
    }
  }
  std::string out;
  if (!Utf8ToCp932(full, out)) return BaseNameOf(path);
  return out;
}

}  // namespace plat

#endif  // !_WIN32
