// Small files kept safe on POSIX systems: bounded reads of regular files
// only, a lock on the file itself that keeps readers and writers apart, and
// writes that reach the disk before they count (a temporary renamed into
// place, or the file rewritten in place when the folder allows no new file).
// A symbolic link is followed only when it and the file it leads to are the
// user's own, checked on what was opened, never on a path opened again.
// files_win32.cpp is the Windows half.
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
#include <random>
#include <string>
#include <thread>

#include "platform/cp932.h"
#include "platform/platform.h"

namespace plat {

void (*FileWriteTestHook)() = nullptr;

struct FileLock {
  int fd = -1;            // the file itself, opened and locked
  int dir = -1;           // the folder that holds it (a link's target's folder)
  std::string name;       // its name in that folder
  bool writable = false;  // opened for writing as well
  bool made = false;      // made empty to carry the lock
  bool wrote = false;
};

namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// Links followed one after the other before the name counts as refused.
constexpr int kMaxLinks = 8;

void TestStep() {
  if (FileWriteTestHook != nullptr) FileWriteTestHook();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// A folder to work in by descriptor. Without the read right it can still be
// worked in (Linux's O_PATH), only not flushed or listed.
int OpenFolderAt(int at, const std::string& path) {
  int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) fd = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

// Makes a rename in the folder survive a power loss. A folder opened
// without the read right cannot be flushed; the rename stands anyway.
bool FlushFolder(int dir) { return ::fsync(dir) == 0 || errno == EINVAL || errno == EBADF; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file root makes in another user's folder is that user's, as the file it
// stands for would be: a player's folder is never left holding a file of
// root's that the player's own saves could not replace.
void GiveToFolderOwner(int fd, int dir) {
  struct stat folder {};
  if (::geteuid() == 0 && ::fstat(dir, &folder) == 0 && folder.st_uid != 0)
    static_cast<void>(::fchown(fd, folder.st_uid, folder.st_gid));
}

// How a name the game writes was opened.
enum class Opening { kRead, kWriteOrMake };
enum class Opened { kOk, kMissing, kRefused, kForeign };

struct OpenedFile {
  int fd = -1;
  int dir = -1;
  std::string name;
  bool writable = false;
  bool made = false;
};

void CloseOpened(OpenedFile* f) {
  if (f->fd >= 0) ::close(f->fd);
  if (f->dir >= 0) ::close(f->dir);
  f->fd = f->dir = -1;
}

// The link at name in dir, when it is the user's own: where it leads. A
// link of another user's is not followed (the kernel's fs.protected_symlinks
// in spirit, but in every folder and whatever the system's setting): it
// could send the game's bytes into any file of the player's, or of root's
// when the game runs as root. The link is opened itself, so the owner
// checked is the owner of the link whose text is read. kMissing when the
// name no longer holds a link: the caller opens it anew.
Opened ReadOwnLink(int dir, const std::string& name, std::string* target) {
#ifdef O_PATH
  const int link = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) return errno == ENOENT ? Opened::kMissing : Opened::kRefused;
  struct stat st {};
  Opened result = Opened::kRefused;
  if (::fstat(link, &st) != 0) {
    result = Opened::kRefused;
  } else if (!S_ISLNK(st.st_mode)) {
    result = Opened::kMissing;
  } else {
    result = Opened::kForeign;
    if (st.st_uid == ::geteuid()) {
      std::string text(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
      result = Opened::kRefused;
      if (n > 0 && static_cast<std::size_t>(n) < text.size()) {
        text.resize(static_cast<std::size_t>(n));
        *target = text;
        result = Opened::kOk;
      }
    }
  }
  ::close(link);
  return result;
#else
  // Without O_PATH no link is followed at all.
  static_cast<void>(dir);
  static_cast<void>(name);
  static_cast<void>(target);
  return Opened::kForeign;
#endif
}

// Opens the file at path: the last name opened with O_NOFOLLOW in its
// folder's descriptor; a link there followed only when it is the user's
// own, and the file it leads to only used when that is the user's own too.
// Folders on the way are the kernel's to resolve. kWriteOrMake makes a
// missing file (O_EXCL, never through a link of anyone's but the user's).
// A file not opened for writing is opened for reading (another user's file
// in a shared folder can still be locked).
Opened OpenFile(const std::string& path, Opening how, OpenedFile* out) {
  *out = OpenedFile{};
  out->dir = OpenFolderAt(AT_FDCWD, FolderOf(path));
  if (out->dir < 0) return errno == ENOENT ? Opened::kMissing : Opened::kRefused;
  out->name = BaseNameOf(path);
  // Each turn opens one name: the file, or a link of the user's that leads on.
  int links = 0;
  for (int turn = 0; turn < 4 * kMaxLinks; ++turn) {
    const bool write = how != Opening::kRead;
    out->writable = write;
    int fd = ::openat(out->dir, out->name.c_str(),
                      (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | kOpenFlags);
    if (fd < 0 && write && errno != ENOENT && errno != ELOOP && errno != EMLINK) {
      out->writable = false;
      fd = ::openat(out->dir, out->name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
    }
    if (fd < 0 && errno == ENOENT && how == Opening::kWriteOrMake) {
      fd = ::openat(out->dir, out->name.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0666);
      out->writable = out->made = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: opened anew
      if (fd >= 0) GiveToFolderOwner(fd, out->dir);
    }
    if (fd >= 0) {
      out->fd = fd;
      struct stat st {};
      if (!IsRegular(fd, &st)) {
        CloseOpened(out);
        return Opened::kRefused;
      }
      // Reached through the user's own link: the file must be theirs too.
      if (links > 0 && st.st_uid != ::geteuid()) {
        CloseOpened(out);
        return Opened::kForeign;
      }
      return Opened::kOk;
    }
    const int err = errno;
    // ELOOP: a symbolic link under the name (EMLINK on some systems).
    if (err != ELOOP && err != EMLINK) {
      CloseOpened(out);
      return err == ENOENT ? Opened::kMissing : Opened::kRefused;
    }
    std::string target;
    const Opened link =
        links < kMaxLinks ? ReadOwnLink(out->dir, out->name, &target) : Opened::kRefused;
    if (link == Opened::kMissing) continue;  // changed meanwhile: opened anew
    if (link != Opened::kOk) {
      CloseOpened(out);
      return link;
    }
    ++links;
    // The target is read as the kernel would: relative to the link's folder.
    const int next = OpenFolderAt(out->dir, FolderOf(target));
    ::close(out->dir);
    out->dir = next;
    if (next < 0) {
      const int why = errno;
      CloseOpened(out);
      return why == ENOENT ? Opened::kMissing : Opened::kRefused;
    }
    out->name = BaseNameOf(target);
    if (out->name.empty() || out->name == "." || out->name == "..") {
      CloseOpened(out);
      return Opened::kRefused;
    }
  }
  CloseOpened(out);
  return Opened::kRefused;
}

// Temporaries are named name + kTempInfix + six letters or digits, a form no
// file of the player's takes, so that stale ones can be told apart.
constexpr const char kTempInfix[] = ".tmp-";
constexpr std::size_t kTempRandom = 6;

bool IsTempChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A temporary of its own beside name in dir, so two writers never share
// one; made new (O_EXCL, O_NOFOLLOW): whatever stands at a name is left.
int MakeTemporary(int dir, const std::string& name, std::string* temp) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<std::size_t> any(0, sizeof kChars - 2);
  for (int tries = 0; tries < 100; ++tries) {
    *temp = name + kTempInfix;
    for (std::size_t i = 0; i < kTempRandom; ++i) *temp += kChars[any(pick)];
    const int fd =
        ::openat(dir, temp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporaries of saves of name that never finished: regular
// files of this user's only, never a link or another user's file that
// looks alike. Called under the file's exclusive lock, when no save of any
// copy is under way.
void RemoveStaleTemporaries(int folder, const std::string& name) {
  const std::string prefix = name + kTempInfix;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // readdir_r is deprecated; one stream read by one thread is what readdir is safe for.
  // cppcheck-suppress readdirCalled
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() != prefix.size() + kTempRandom ||
        entry.compare(0, prefix.size(), prefix) != 0 ||
        !std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     IsTempChar))
      continue;
    struct stat st {};
    if (::fstatat(folder, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(folder, entry.c_str(), 0);
  }
  ::closedir(dir);
}

// The safe way: a temporary written, flushed and renamed over the file. On
// failure the temporary is gone, the file untouched, and *err says why.
bool WriteBeside(const FileLock& lock, const std::string& bytes, const struct stat& old, int* err) {
  std::string temp;
  const int fd = MakeTemporary(lock.dir, lock.name, &temp);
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
  if (ok) TestStep();
  ok = ok && ::fsync(fd) == 0;
  if (!ok) *err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    *err = errno;
  }
  if (ok && ::renameat(lock.dir, temp.c_str(), lock.dir, lock.name.c_str()) != 0) {
    ok = false;
    *err = errno;
  }
  if (!ok) {
    ::unlinkat(lock.dir, temp.c_str(), 0);
    return false;
  }
  if (!FlushFolder(lock.dir)) {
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

// The file rewritten through its own descriptor, in steps that each leave
// the old contents or the new ones for the reader, with filler (a byte the
// reader skips) standing for the rest:
//   longer:  filler appended (the room taken, the old contents still read),
//            then the new bytes over the start;
//   shorter: the new bytes and filler up to the old length, then the cut.
// Each step reaches the disk before the next. The bytes of a table go out
// in one write at the start of the file, which a signal does not split.
bool WriteInPlace(int fd, const std::string& bytes, off_t oldSize, char filler) {
  const off_t newSize = static_cast<off_t>(bytes.size());
  if (newSize > oldSize) {
    if (!WriteAll(fd, std::string(static_cast<std::size_t>(newSize - oldSize), filler), oldSize)) {
      const int err = errno;
      static_cast<void>(::ftruncate(fd, oldSize));  // no room: the file as it was
      errno = err;
      return false;
    }
    TestStep();
    if (::fsync(fd) != 0) return false;
    TestStep();
    if (!WriteAll(fd, bytes, 0)) return false;
    TestStep();
    return ::fsync(fd) == 0;
  }
  std::string padded = bytes;
  padded.resize(static_cast<std::size_t>(oldSize), filler);
  if (!WriteAll(fd, padded, 0)) return false;
  TestStep();
  if (::fsync(fd) != 0) return false;
  TestStep();
  if (newSize < oldSize && ::ftruncate(fd, newSize) != 0) return false;
  TestStep();
  return ::fsync(fd) == 0;
}

}  // namespace

FileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string* bytes,
                         std::uint64_t* fileSize) {
  bytes->clear();
  if (fileSize != nullptr) *fileSize = 0;
  // Non-blocking, so that a pipe under the name cannot hold the game up.
  OpenedFile f;
  const Opened opened = OpenFile(path, Opening::kRead, &f);
  if (opened != Opened::kOk)
    return opened == Opened::kMissing ? FileRead::kMissing : FileRead::kRefused;
  struct stat st {};
  bool read = ::fstat(f.fd, &st) == 0;
  if (read) {
    if (fileSize != nullptr) *fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::size_t want =
        std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size));
    read = ReadStart(f.fd, want, bytes);
  }
  CloseOpened(&f);
  return read ? FileRead::kOk : FileRead::kRefused;
}

FileLock* LockFile(const char* path, LockKind kind, int waitMs, LockFailure* why) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const bool exclusive = kind == LockKind::kExclusive;
  // A save that replaced the file while this one waited leaves it holding
  // the old one: then the file now under the name is locked in its turn.
  for (;;) {
    OpenedFile f;
    const Opened opened = OpenFile(path, exclusive ? Opening::kWriteOrMake : Opening::kRead, &f);
    if (opened != Opened::kOk) {
      *why = opened == Opened::kForeign                 ? LockFailure::kForeignLink
             : opened == Opened::kMissing && !exclusive ? LockFailure::kMissing
                                                        : LockFailure::kRefused;
      return nullptr;
    }
    struct stat held {};
    ::fstat(f.fd, &held);
    bool locked = false;
    for (;;) {
      if (::flock(f.fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!locked) {
      *why = errno == EWOULDBLOCK ? LockFailure::kBusy : LockFailure::kRefused;
      CloseOpened(&f);
      return nullptr;
    }
    struct stat named {};
    if (::fstatat(f.dir, f.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(named, held)) {
      auto* lock = new FileLock{f.fd, f.dir, f.name, f.writable, f.made, false};
      if (exclusive) RemoveStaleTemporaries(lock->dir, lock->name);
      return lock;
    }
    CloseOpened(&f);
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
      ::fstatat(lock->dir, lock->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(named, st))
    ::unlinkat(lock->dir, lock->name.c_str(), 0);
  ::flock(lock->fd, LOCK_UN);
  ::close(lock->fd);
  ::close(lock->dir);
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

// Whether the regular file at name in folder holds exactly bytes.
bool HoldsExactly(int folder, const std::string& name, const std::string& bytes) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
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
  const int folder = OpenFolderAt(AT_FDCWD, FolderOf(base));
  if (folder < 0) return false;
  bool done = false;
  for (int n = 1; n <= kMaxCopies && !done; ++n) {
    const std::string suffix = n == 1 ? "" : "." + std::to_string(n);
    const std::string name = BaseNameOf(base) + suffix;
    // Made new or not at all, never through a link: an earlier copy stays.
    const int out =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags,
                 st.st_mode & 0666);
    if (out < 0) {
      if (errno != EEXIST) break;
      done = HoldsExactly(folder, name, bytes);
    } else {
      // The copy keeps the owner of the file it copies where it may (a save
      // as root), so that a player's copy stays the player's.
      if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        static_cast<void>(::fchown(out, st.st_uid, st.st_gid));
      bool ok = WriteAll(out, bytes, 0) && ::fsync(out) == 0;
      ok = ::close(out) == 0 && ok;
      ok = ok && FlushFolder(folder);
      if (!ok) {
        ::unlinkat(folder, name.c_str(), 0);
        break;
      }
      done = true;
    }
    if (done && kept != nullptr) *kept = base + suffix;
  }
  ::close(folder);
  return done;
}

bool ReplaceLockedFile(FileLock* lock, const std::string& bytes, char filler) {
  // The file must be one this user may open for writing; a read-only file
  // is left as it is.
  struct stat st {};
  if (lock == nullptr || !lock->writable || !IsRegular(lock->fd, &st)) return false;
  int err = 0;
  if (WriteBeside(*lock, bytes, st, &err)) {
    lock->wrote = true;
    return true;
  }
  if (!InPlaceMayHelp(err)) return false;
  // Written in place, a file with a second name would change under that
  // name too: a hard link planted in a folder the player cannot write could
  // be any file of the player's.
  if (st.st_nlink != 1) return false;
  // In place through the locked descriptor: every other copy waits for it.
  if (!WriteInPlace(lock->fd, bytes, st.st_size, filler)) return false;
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

char PathSeparator() { return '/'; }

}  // namespace plat
