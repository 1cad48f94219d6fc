// The player's Mozc on Linux: see mozc.h. Mozc's session server
// listens on the abstract socket "\0tmp/.mozc.<key>.session", its key in the
// profile folder's .session.ipc (an IPCPathInfo message: field 1 the key);
// a request is one serialized commands::Input, the write side then shut.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mozc.h"

namespace plat {
namespace {

constexpr char kFile[] = "user_dictionary.db";
constexpr char kLockFile[] = ".user_dictionary.db.lock";
// Our temporaries: the file's name, this, and six characters.
constexpr std::string_view kTempInfix = ".sumibara-";

std::string Problem(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// What a failed creation in folder means for the player.
std::string CreateProblem(const std::string& folder, int err) {
  if (err == EROFS) return folder + " is on a read-only file system: nothing can be written there";
  if (err == EACCES || err == EPERM)
    return folder + " is read-only to you: nothing can be written there";
  return Problem("cannot write in " + folder, err);
}

std::string UserName(uid_t uid) {
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) return pw.pw_name;
  return "uid " + std::to_string(uid);
}

std::string NotYours(const std::string& path, uid_t owner) {
  return path + " belongs to another user (" + UserName(owner) + "), not to " +
         UserName(geteuid()) + ": run sumibara as the user it belongs to (not with sudo)";
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A folder in parent, opened; a link only when it and its folder are this
// user's. Every folder must be this user's. Made (0700) when missing and
// make is set; missing is set instead when it is not.
std::string OpenFolder(int parent, const std::string& parentPath, const std::string& name,
                       bool make, Fd& out, bool& missing) {
  const std::string path = parentPath + "/" + name;
  missing = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out = Fd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (out.ok()) break;
    const int err = errno;
    if (err == ENOENT) {
      if (!make) {
        missing = true;
        return "";
      }
      if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return errno == ENOENT ? Problem("cannot make " + path, errno)
                               : CreateProblem(parentPath, errno);
      continue;
    }
    struct stat link {};
    if ((err == ELOOP || err == ENOTDIR) &&
        fstatat(parent, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
      if (link.st_uid != geteuid())
        return "the link " + path + " belongs to another user (" + UserName(link.st_uid) +
               "): it is not followed";
      out = Fd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (out.ok()) break;
      return Problem("cannot follow the link " + path, errno);
    }
    return err == ENOTDIR ? path + " is not a folder" : Problem("cannot open " + path, err);
  }
  if (!out.ok()) return "cannot open " + path;
  struct stat st {};
  if (fstat(out.get(), &st) != 0) return Problem("cannot open " + path, errno);
  if (st.st_uid != geteuid()) return NotYours(path, st.st_uid);
  return "";
}

// Where the dictionary file is and what it held.
struct DictionaryFile {
  Fd folder;               // the folder the file is replaced in
  std::string folderPath;  // for messages
  std::string name;        // its name there
  bool exists = false;
  std::string bytes;
  struct stat st {};
};

// The dictionary file in the profile folder: read through a link only when
// the link, the folder it leads to and the file are this user's.
std::string ReadDictionary(int profile, const std::string& profilePath, DictionaryFile& f) {
  const std::string path = profilePath + "/" + kFile;
  struct stat link {};
  f.name = kFile;
  f.folderPath = profilePath;
  f.folder = Fd(fcntl(profile, F_DUPFD_CLOEXEC, 0));
  if (!f.folder.ok()) return Problem("cannot open " + profilePath, errno);
  if (fstatat(profile, kFile, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    if (link.st_uid != geteuid())
      return "the link " + path + " belongs to another user (" + UserName(link.st_uid) +
             "): it is not followed";
    char target[PATH_MAX];
    const ssize_t n = readlinkat(profile, kFile, target, sizeof target - 1);
    if (n <= 0) return Problem("cannot follow the link " + path, errno);
    const std::string to(target, static_cast<std::size_t>(n));
    const std::size_t slash = to.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    f.name = slash == std::string::npos ? to : to.substr(slash + 1);
    f.folderPath = to[0] == '/' ? folder : profilePath + "/" + folder;
    if (f.name.empty() || f.name == "." || f.name == "..")
      return "the link " + path + " does not lead to a file";
    f.folder = Fd(openat(profile, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!f.folder.ok()) return Problem("cannot follow the link " + path, errno);
    struct stat st {};
    if (fstat(f.folder.get(), &st) != 0) return Problem("cannot follow the link " + path, errno);
    if (st.st_uid != geteuid()) return NotYours(f.folderPath, st.st_uid);
  }
  const std::string shown = f.folderPath + "/" + f.name;
  const Fd fd(openat(f.folder.get(), f.name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) {
    if (errno == ENOENT) return "";
    if (errno == ELOOP) return "the link " + path + " leads to another link: it is not followed";
    return Problem("cannot read " + shown, errno);
  }
  f.exists = true;
  if (fstat(fd.get(), &f.st) != 0) return Problem("cannot read " + shown, errno);
  if (!S_ISREG(f.st.st_mode)) return shown + " is not a file";
  if (f.st.st_uid != geteuid()) return NotYours(shown, f.st.st_uid);
  if (!ReadAll(fd.get(), f.bytes)) return Problem("cannot read " + shown, errno);
  return "";
}

// Whether the file is still what f read: the same file, time and bytes.
bool Unchanged(const DictionaryFile& f) {
  const Fd fd(openat(f.folder.get(), f.name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) return errno == ENOENT && !f.exists;
  struct stat st {};
  std::string bytes;
  return f.exists && fstat(fd.get(), &st) == 0 && st.st_ino == f.st.st_ino &&
         st.st_dev == f.st.st_dev && st.st_mtim.tv_sec == f.st.st_mtim.tv_sec &&
         st.st_mtim.tv_nsec == f.st.st_mtim.tv_nsec && ReadAll(fd.get(), bytes) && bytes == f.bytes;
}

// A new temporary beside name in folder: its name, or "" (errno set).
std::string MakeTemporary(int folder, const std::string& name, Fd& out) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tmp = name + std::string(kTempInfix);
    for (int i = 0; i < 6; ++i) tmp += kChars[random() % (sizeof kChars - 1)];
    out = Fd(openat(folder, tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.ok()) return tmp;
    if (errno != EEXIST) return "";
  }
  return "";
}

// Writes bytes to a new temporary beside f's file with its mode. after is
// the modification time (seconds) of the file it is to replace, or -1: Mozc
// reloads only a file whose time, in whole seconds, has changed.
std::string WriteTemporary(const DictionaryFile& f, std::string_view bytes, time_t after,
                           std::string& tmp) {
  Fd fd;
  tmp = MakeTemporary(f.folder.get(), f.name, fd);
  if (tmp.empty()) return CreateProblem(f.folderPath, errno);
  const mode_t mode = f.exists ? (f.st.st_mode & 07777) : 0600;
  bool ok = WriteAll(fd.get(), bytes) && fchmod(fd.get(), mode) == 0;
  int err = errno;
  // The group stays the file's, where this user may give it.
  if (ok && f.exists && f.st.st_gid != getegid())
    (void)!fchown(fd.get(), static_cast<uid_t>(-1), f.st.st_gid);
  struct stat st {};
  if (ok && after >= 0 && fstat(fd.get(), &st) == 0 && st.st_mtime <= after) {
    const timespec times[2] = {{0, UTIME_OMIT}, {after + 1, 0}};
    futimens(fd.get(), times);
  }
  if (ok && fsync(fd.get()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlinkat(f.folder.get(), tmp.c_str(), 0);
    tmp.clear();
    return Problem("cannot write in " + f.folderPath, err);
  }
  return "";
}

// A temporary of ours, or a backup's temporary an earlier version of the
// game made with mkstemp (the backup's name, a dot, six characters). Its
// temporary of the file itself (the file's name, a dot, six characters) is
// not told from a copy a player named so (user_dictionary.db.backup): kept.
bool IsLeftover(std::string_view entry, std::string_view name) {
  if (entry.size() <= name.size() || entry.substr(0, name.size()) != name) return false;
  std::string_view rest = entry.substr(name.size());
  if (rest.substr(0, kTempInfix.size()) == kTempInfix) {
    rest.remove_prefix(kTempInfix.size());
  } else if (rest.substr(0, 5) == ".bak.") {
    rest.remove_prefix(5);
  } else {
    return false;
  }
  return rest.size() == 6 &&
         rest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
             std::string_view::npos;
}

// Removes the temporaries a run cut short left beside name (regular files
// of this user's only); how many.
int RemoveLeftovers(int folder, const std::string& name) {
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return 0;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return 0;
  }
  int removed = 0;
  std::vector<std::string> found;
  // readdir_r is deprecated; one stream read by one thread is what readdir is safe for.
  // cppcheck-suppress readdirCalled
  while (const dirent* e = readdir(dir)) {
    if (IsLeftover(e->d_name, name)) found.emplace_back(e->d_name);
  }
  for (const std::string& entry : found) {
    struct stat st {};
    if (fstatat(folder, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid() && unlinkat(folder, entry.c_str(), 0) == 0)
      ++removed;
  }
  closedir(dir);
  return removed;
}

// Mozc's own lock of the file (its tools take it while they save).
class MozcLock {
 public:
  explicit MozcLock(int folder) : folder_(folder) {}
  ~MozcLock() { Release(); }
  MozcLock(const MozcLock&) = delete;
  MozcLock& operator=(const MozcLock&) = delete;
  // Waits up to about two seconds for a save of Mozc's to end. "" or what
  // went wrong.
  std::string Take(const std::string& folderPath) {
    // Mozc leaves it read-only: made writable again, never through a link.
    {
      const Fd old(openat(folder_, kLockFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
      struct stat st {};
      if (old.ok() && fstat(old.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        fchmod(old.get(), 0600);
    }
    fd_ = Fd(
        openat(folder_, kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    const std::string path = folderPath + "/" + kLockFile;
    if (!fd_.ok()) {
      if (errno == ELOOP) return path + " is a link, not Mozc's lock: it is left alone";
      if (errno == EACCES && faccessat(folder_, ".", W_OK, AT_EACCESS) == 0)
        return Problem("cannot open Mozc's lock " + path, errno);
      return CreateProblem(folderPath, errno);
    }
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fd_.reset();
      return path + " is not Mozc's lock: it is left alone";
    }
    for (int attempt = 0; attempt < 400; ++attempt) {
      struct flock l {};
      l.l_type = F_WRLCK;
      l.l_whence = SEEK_SET;
      if (fcntl(fd_.get(), F_SETLK, &l) == 0) return "";
      if (errno != EACCES && errno != EAGAIN) break;
      usleep(5000);
    }
    const int err = errno;
    fd_.reset();
    busy_ = err == EACCES || err == EAGAIN;
    if (busy_)
      return "Mozc is saving its dictionary file and holds its lock: try again in a moment";
    return Problem("cannot lock " + path, err);
  }
  // The lock is another's (Mozc saves), not out of reach.
  bool busy() const { return busy_; }
  void Release() {
    if (!fd_.ok()) return;
    unlinkat(folder_, kLockFile, 0);
    fd_.reset();
  }

 private:
  int folder_;
  Fd fd_;
  bool busy_ = false;
};

// This user's Mozc program that saves the dictionary file while it is open
// (the dictionary tool, the word register dialog), on the same home: what it
// is, or "".
std::string MozcToolOpen() {
  const char* home = std::getenv("HOME");
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return "";
  std::string found;
  // readdir_r is deprecated; one stream read by one thread is what readdir is safe for.
  // cppcheck-suppress readdirCalled
  while (const dirent* e = readdir(proc)) {
    const std::string_view pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string dir = "/proc/" + std::string(pid);
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
    const Fd fd(open((dir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC));
    std::string cmdline;
    if (!fd.ok() || !ReadAll(fd.get(), cmdline)) continue;
    std::vector<std::string_view> args;
    for (std::size_t i = 0; i < cmdline.size();) {
      const std::size_t end = std::min(cmdline.find('\0', i), cmdline.size());
      args.emplace_back(cmdline.data() + i, end - i);
      i = end + 1;
    }
    if (args.empty()) continue;
    const std::size_t slash = args[0].rfind('/');
    if (args[0].substr(slash == std::string_view::npos ? 0 : slash + 1) != "mozc_tool") continue;
    // One with another home works on another profile (its server's files
    // are found from its HOME, as ours are).
    if (home != nullptr) {
      const Fd env(open((dir + "/environ").c_str(), O_RDONLY | O_CLOEXEC));
      std::string environ;
      if (env.ok() && ReadAll(env.get(), environ)) {
        const std::string ours = std::string("HOME=") + home;
        bool same = true;
        for (std::size_t i = 0; i < environ.size();) {
          const std::size_t end = std::min(environ.find('\0', i), environ.size());
          const std::string_view v(environ.data() + i, end - i);
          if (v.substr(0, 5) == "HOME=") same = v == ours;
          i = end + 1;
        }
        if (!same) continue;
      }
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::string_view a = args[i];
      if (a.substr(0, 2) == "--") a.remove_prefix(1);
      std::string_view mode;
      if (a.substr(0, 6) == "-mode=") mode = a.substr(6);
      if (a == "-mode" && i + 1 < args.size()) mode = args[i + 1];
      if (mode == "dictionary_tool") found = "Mozc's dictionary tool";
      if (mode == "word_register_dialog") found = "Mozc's word register dialog";
      if (!found.empty()) {
        found += " (process " + std::string(pid) + ")";
        break;
      }
    }
    if (!found.empty()) break;
  }
  closedir(proc);
  return found;
}

// The folders from the home (or XDG_CONFIG_HOME) down to the profile
// folder, opened one by one. missing: a folder is not there and create is
// not set.
std::string OpenProfile(const std::string& folder, bool create, Fd& out, bool& missing) {
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr ? home : "";
  if (folder.compare(0, base.size() + 1, base + "/") != 0) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    base = xdg != nullptr ? xdg : "";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  Fd at(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at.ok()) {
    if (errno == ENOENT && !create) {
      missing = true;
      return "";
    }
    return Problem("cannot open " + base, errno);
  }
  struct stat st {};
  if (fstat(at.get(), &st) != 0) return Problem("cannot open " + base, errno);
  if (st.st_uid != geteuid()) return NotYours(base, st.st_uid);
  std::string path = base;
  std::string rest = folder.substr(std::min(folder.size(), base.size() + 1));
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string name = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    Fd next;
    if (std::string p = OpenFolder(at.get(), path, name, create, next, missing);
        !p.empty() || missing)
      return p;
    at = std::move(next);
    path += "/" + name;
  }
  out = std::move(at);
  return "";
}

}  // namespace

std::string MozcProfileFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  std::string old = std::string(home) + "/.mozc";
  struct stat st {};
  if (stat(old.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return old;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/mozc";
  return std::string(home) + "/.config/mozc";
}

MozcUpdate UpdateMozcUserDictionary(bool create,
                                    const std::function<MozcEdit(std::string& bytes)>& edit) {
  MozcUpdate r;
  const std::string folder = MozcProfileFolder();
  if (folder.empty()) {
    r.problem = "no home folder (HOME is not set to an absolute path)";
    return r;
  }
  r.path = folder + "/" + kFile;
  Fd profile;
  bool missing = false;
  if (std::string p = OpenProfile(folder, create, profile, missing); !p.empty()) {
    r.problem = p;
    return r;
  }
  if (missing) {
    std::string none;
    if (edit(none) == MozcEdit::kWrite) {
      r.problem = "there is no folder " + folder;
      return r;
    }
    r.outcome = MozcUpdate::kUnchanged;
    return r;
  }
  // One run at a time: a lock of ours on the folder itself, held throughout,
  // so that no run takes another's temporaries for leftovers.
  if (flock(profile.get(), LOCK_EX | LOCK_NB) != 0) {
    r.problem = errno == EWOULDBLOCK
                    ? "another run of sumibara --add-dictionary or --remove-dictionary is under "
                      "way: wait for it to end and try again"
                    : Problem("cannot lock " + folder, errno);
    return r;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (std::string tool = MozcToolOpen(); !tool.empty()) {
      r.problem = tool +
                  " is open: close it first, then run this again (it would save its own "
                  "copy over the change)";
      return r;
    }
    DictionaryFile f;
    if (std::string p = ReadDictionary(profile.get(), folder, f); !p.empty()) {
      r.problem = p;
      return r;
    }
    // Leftovers first, under Mozc's lock. A folder this user cannot write
    // in has none to remove: the edit may still find nothing to change.
    if (attempt == 0) {
      MozcLock lock(profile.get());
      if (std::string p = lock.Take(folder); p.empty()) {
        r.leftoversRemoved = RemoveLeftovers(profile.get(), kFile);
        if (f.folderPath != folder) r.leftoversRemoved += RemoveLeftovers(f.folder.get(), f.name);
      } else if (lock.busy()) {
        r.problem = p;
        return r;
      }
    }
    std::string bytes = f.bytes;
    switch (edit(bytes)) {
      case MozcEdit::kKeep:
        r.outcome = MozcUpdate::kUnchanged;
        return r;
      case MozcEdit::kRefuse:
        r.problem = r.path + " is not a Mozc user dictionary file as this program knows it";
        return r;
      case MozcEdit::kWrite:
        break;
    }
    std::string backup, fresh;
    if (f.exists) {
      if (std::string p = WriteTemporary(f, f.bytes, -1, backup); !p.empty()) {
        r.problem = p;
        return r;
      }
    }
    if (std::string p = WriteTemporary(f, bytes, f.exists ? f.st.st_mtime : -1, fresh);
        !p.empty()) {
      if (!backup.empty()) unlinkat(f.folder.get(), backup.c_str(), 0);
      r.problem = p;
      return r;
    }
    // Under Mozc's lock: still the file read, then the two renames. A tool
    // opened while the temporaries were written is looked for first, so
    // that the look through /proc is not inside the lock.
    std::string problem = MozcToolOpen();
    if (!problem.empty())
      problem +=
          " is open: close it first, then run this again (it would save its own copy "
          "over the change)";
    bool changed = false;
    if (problem.empty()) {
      MozcLock lock(profile.get());
      problem = lock.Take(folder);
      if (problem.empty()) {
        if (!Unchanged(f)) {
          changed = true;
        } else {
          const std::string bak = f.name + ".bak";
          if (!backup.empty() &&
              renameat(f.folder.get(), backup.c_str(), f.folder.get(), bak.c_str()) != 0) {
            problem = Problem("cannot write " + f.folderPath + "/" + bak, errno);
          } else if (renameat(f.folder.get(), fresh.c_str(), f.folder.get(), f.name.c_str()) != 0) {
            problem = Problem("cannot write " + r.path, errno);
          } else {
            if (!backup.empty()) r.backup = f.folderPath + "/" + bak;
            backup.clear();
            fresh.clear();
          }
        }
      }
    }
    for (const std::string& t : {backup, fresh}) {
      if (!t.empty()) unlinkat(f.folder.get(), t.c_str(), 0);
    }
    if (!problem.empty()) {
      r.problem = problem;
      r.backup.clear();
      return r;
    }
    if (changed) continue;  // Mozc saved in between: read it again
    fsync(f.folder.get());
    r.outcome = MozcUpdate::kWritten;
    return r;
  }
  r.problem = r.path + " kept changing while it was being read: try again";
  return r;
}

MozcReload ReloadMozc() {
  const std::string folder = MozcProfileFolder();
  if (folder.empty()) return MozcReload::kNotRunning;
  const int kf = open((folder + "/.session.ipc").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (kf < 0) return MozcReload::kNotRunning;
  std::string info;
  const bool read = ReadAll(kf, info);
  close(kf);
  if (!read) return MozcReload::kNotRunning;
  // IPCPathInfo: field 1 (bytes) is the key: 32 hexadecimal digits.
  std::string key;
  for (std::size_t i = 0; i + 2 <= info.size();) {
    const auto tag = static_cast<unsigned char>(info[i]);
    const auto len = static_cast<unsigned char>(info[i + 1]);
    if ((tag & 7) == 2 && len < 0x80 && i + 2 + len <= info.size()) {
      if (tag >> 3 == 1) key = info.substr(i + 2, len);
      i += 2 + len;
    } else if ((tag & 7) == 0) {  // a varint: skip it
      i += 1;
      while (i < info.size() && (static_cast<unsigned char>(info[i]) & 0x80)) ++i;
      ++i;
    } else {
      break;
    }
  }
  if (key.size() != 32 || key.find_first_not_of("0123456789abcdef") != std::string::npos)
    return MozcReload::kNotRunning;
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return MozcReload::kNotRunning;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = std::string("\0tmp/.mozc.", 11) + key + ".session";
  std::memcpy(addr.sun_path, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  if (connect(s, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
    close(s);
    return MozcReload::kNotRunning;
  }
  // An abstract socket has no owner: answer only our own user's server.
  ucred peer{};
  socklen_t peerLen = sizeof peer;
  if (getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) != 0 || peer.uid != geteuid()) {
    close(s);
    return MozcReload::kForeign;
  }
  bool ok = true;
  static constexpr char kReload[] = {0x08, 10};  // Input { type: RELOAD }
  ok = ok && send(s, kReload, sizeof kReload, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kReload);
  ok = ok && shutdown(s, SHUT_WR) == 0;
  // The answer (an Output message), then the end of the stream.
  std::string answer;
  while (ok) {
    pollfd p{s, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) {
      ok = false;
      break;
    }
    char buf[4096];
    const ssize_t n = recv(s, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    answer.append(buf, static_cast<std::size_t>(n));
  }
  close(s);
  return ok ? MozcReload::kReloaded : MozcReload::kNoAnswer;
}

}  // namespace plat
