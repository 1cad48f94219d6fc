// The player's Mozc on Linux: see mozc.h. Mozc's session server
// listens on the abstract socket "\0tmp/.mozc.<key>.session", its key in the
// profile folder's .session.ipc (an IPCPathInfo message: field 1 the key);
// a request is one serialized commands::Input, the write side then shut.
#include "platform/mozc.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plat {
namespace {

std::string Problem(const std::string& what, int err) { return what + ": " + std::strerror(err); }

bool MakeFolders(const std::string& path) {
  std::size_t pos = 1;
  while (true) {
    pos = path.find('/', pos);
    const std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
    ++pos;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

// Writes bytes to path through a temporary in its folder and a rename, with
// the mode and owner given. Returns "" or what went wrong.
// after is the modification time (seconds) of the file replaced, or -1: Mozc
// reloads only a file whose time, in whole seconds, has changed.
std::string ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, uid_t uid,
                        gid_t gid, bool keepOwner, time_t after) {
  std::string tmp = path + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return Problem("cannot make a temporary beside " + path, errno);
  bool ok = WriteAll(fd, bytes);
  int err = errno;
  if (ok && fchmod(fd, mode) != 0) {
    ok = false;
    err = errno;
  }
  // The player's file stays the player's when this runs as another user.
  if (ok && keepOwner && fchown(fd, uid, gid) != 0 && geteuid() == 0) {
    ok = false;
    err = errno;
  }
  struct stat st {};
  if (ok && after >= 0 && fstat(fd, &st) == 0 && st.st_mtime <= after) {
    const timespec times[2] = {{0, UTIME_OMIT}, {after + 1, 0}};
    futimens(fd, times);
  }
  if (ok && fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return Problem("cannot write " + path, err);
  }
  return "";
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Mozc's own lock of the file (its tools take it while they save).
class MozcLock {
 public:
  explicit MozcLock(const std::string& folder)
      : path_(folder + "/.user_dictionary.db.lock"), fd_(Open(path_)) {
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    if (fcntl(fd_, F_SETLK, &l) != 0) {
      err_ = errno;
      close(fd_);
      fd_ = -1;
    }
  }
  ~MozcLock() {
    if (fd_ >= 0) {
      unlink(path_.c_str());
      close(fd_);
    }
  }
  MozcLock(const MozcLock&) = delete;
  MozcLock& operator=(const MozcLock&) = delete;
  bool held() const { return fd_ >= 0; }
  int error() const { return err_; }

 private:
  static int Open(const std::string& path) {
    // Mozc leaves it read-only. A link in its place is no lock (the open
    // below refuses it), and its target keeps its mode.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) chmod(path.c_str(), 0600);
    return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  std::string path_;
  int fd_ = -1;
  int err_ = 0;
};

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
  r.path = folder + "/user_dictionary.db";
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      r.problem = Problem("cannot use " + folder, errno);
      return r;
    }
    if (!create) {
      std::string none;
      if (edit(none) == MozcEdit::kWrite) {
        r.problem = "there is no folder " + folder;
        return r;
      }
      r.outcome = MozcUpdate::kUnchanged;
      return r;
    }
    if (!MakeFolders(folder)) {
      r.problem = Problem("cannot make " + folder, errno);
      return r;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    r.problem = folder + " is not a folder";
    return r;
  }
  MozcLock lock(folder);
  if (!lock.held()) {
    r.problem = lock.error() == EACCES || lock.error() == EAGAIN
                    ? "Mozc's dictionary tool has the file open: close it and try again"
                    : Problem("cannot lock " + folder + "/.user_dictionary.db.lock", lock.error());
    return r;
  }
  // A link (a player's dotfiles) stays a link: its target is rewritten.
  std::string target = r.path;
  if (lstat(r.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(r.path.c_str(), resolved) == nullptr) {
      r.problem = Problem("cannot follow the link " + r.path, errno);
      return r;
    }
    target = resolved;
  }
  std::string bytes;
  bool existed = false;
  mode_t mode = 0600;
  uid_t uid = 0;
  gid_t gid = 0;
  time_t modified = -1;
  const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno != ENOENT) {
    r.problem = Problem("cannot read " + r.path, errno);
    return r;
  }
  if (fd >= 0) {
    existed = true;
    bool ok = fstat(fd, &st) == 0;
    int err = errno;
    if (ok && !S_ISREG(st.st_mode)) {
      close(fd);
      r.problem = r.path + " is not a file";
      return r;
    }
    ok = ok && ReadAll(fd, bytes);
    if (!ok) err = errno;
    close(fd);
    if (!ok) {
      r.problem = Problem("cannot read " + r.path, err);
      return r;
    }
    mode = st.st_mode & 07777;
    uid = st.st_uid;
    gid = st.st_gid;
    modified = st.st_mtime;
  }
  const std::string before = bytes;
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
  if (existed) {
    const std::string backup = target + ".bak";
    if (std::string p = ReplaceFile(backup, before, mode, uid, gid, true, -1); !p.empty()) {
      r.problem = p;
      return r;
    }
    r.backup = backup;
  }
  if (std::string p = ReplaceFile(target, bytes, mode, uid, gid, existed, modified); !p.empty()) {
    r.problem = p;
    return r;
  }
  const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  r.outcome = MozcUpdate::kWritten;
  return r;
}

bool ReloadMozc() {
  const std::string folder = MozcProfileFolder();
  if (folder.empty()) return false;
  const int kf = open((folder + "/.session.ipc").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (kf < 0) return false;
  std::string info;
  const bool read = ReadAll(kf, info);
  close(kf);
  if (!read) return false;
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
    return false;
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = std::string("\0tmp/.mozc.", 11) + key + ".session";
  std::memcpy(addr.sun_path, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  bool ok = connect(s, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  // An abstract socket has no owner: answer only our own user's server.
  ucred peer{};
  socklen_t peerLen = sizeof peer;
  ok = ok && getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) == 0 && peer.uid == geteuid();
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
  return ok;
}

}  // namespace plat

#else  // elsewhere Mozc keeps its files its own way (or there is no Mozc)

namespace plat {
std::string MozcProfileFolder() { return ""; }
MozcUpdate UpdateMozcUserDictionary(bool, const std::function<MozcEdit(std::string&)>&) {
  MozcUpdate r;
  r.problem = "this build does not install into Mozc";
  return r;
}
bool ReloadMozc() { return false; }
}  // namespace plat

#endif
