// ranking.dat in the hands of ordinary users: files they may not read or
// write, shared folders, links, pipes, devices and huge files, full disks,
// and two copies of the game saving at once. Each case plays what the
// ranking screen does (load, place a result, store the name, save, Cancel on
// any Retry/Cancel box) as an ordinary user and checks the boxes the player
// saw, the table shown, and what the folder holds afterwards.
//
// As root the test makes two users of its own (useradd) and runs each case
// as one of them (root would not feel the permissions); run as an ordinary
// user it plays every case as that user but skips the ones that need a
// second user's files.
//
// Users, modes, sticky folders, FIFOs and fork are POSIX's: on Windows the
// file is kept safe by the same save code, tested in ranking_file_test.
#ifndef _WIN32
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/content.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "ranking_test_util.h"
#include "round/round.h"
#include "shell/shell.h"
#include "tests/game/round_play.h"

namespace {

namespace fs = std::filesystem;
using ranking_test::ReadBytes;
using ranking_test::Scramble;
using ranking_test::Unscramble;
using ranking_test::WriteBytes;

const char kLoadFailedUtf8[] = "データを正常に読み込めませんでした。";
const char kSaveFailedUtf8[] = "ファイルの読み込みに失敗しました。再履行しますか？";

// A readable table, and what it becomes with 30 points in mode 2 by "me".
const std::string kGoodPlain = "50,0,a,2030/01/01,40,1,b,2030/01/01,20,2,c,2030/01/01,";
const std::string kGoodAfter =
    "50,0,a,2030/01/01,40,1,b,2030/01/01,30,2,me,2031/04/05,20,2,c,2030/01/01,";
// What an unreadable file's table becomes: the new result alone.
const std::string kAloneAfter = "30,2,me,2031/04/05,";
// A file that ends inside a record.
const std::string kCutPlain = "50,0,a,2030/01/01,40,1,";

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
};

std::optional<User> FindUser(const char* name) {
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwnam_r(name, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return User{pw.pw_uid, pw.pw_gid};
}

// The test's own ordinary users, made when missing (root only).
std::optional<User> EnsureUser(const char* name) {
  if (auto u = FindUser(name)) return u;
  if (::geteuid() != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("useradd", "useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
             name, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return FindUser(name);
}

// What the player saw in one game at the ranking screen.
struct Seen {
  bool finished = false;  // false: hung or died
  std::vector<std::string> loadBoxes, saveBoxes;
  int shownRows = -1;  // rows of the drawn table that hold an entry
  int place = -1;
  bool nameShown = false;  // the typed name stands in its cell after the save
};

// Whether a cell of the ranking screen shows exactly this text (row 0 is
// the header; columns 0 rank, 1 score, 2 name, 3 date, 4 mode).
bool CellShows(const plat::Surface* bb, int column, int row, const std::string& text) {
  constexpr int kColumns[] = {0, 48, 120, 240, 360, 480};
  const plat::Rect cell{kColumns[column], 20 + 30 * row, kColumns[column + 1], 50 + 30 * row};
  plat::Surface* ref = plat::CreateSurface(480, 400);
  plat::PatBlt(ref, 0, 0, 480, 400, plat::kWhiteness);
  plat::SelectFont(ref, BaseFont);
  plat::DrawText(ref, text.c_str(), -1, cell,
                 plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
  int differing = 0;
  for (int y = cell.top + 1; y < cell.bottom; ++y)
    for (int x = cell.left + 1; x < cell.right; ++x)
      differing += plat::GetPixel(bb, x, y) != plat::GetPixel(ref, x, y);
  plat::DestroySurface(ref);
  return differing == 0;
}

// Runs load, place, name and save in a child process as the given user (or
// as the caller), in dir, and reports what the player saw. A child that does
// not finish within 20 s counts as hung.
Seen PlayRankingScreen(const fs::path& dir, std::optional<User> as, rlim_t fileSizeLimit) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(20);
    if (as) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(as->gid, as->gid, as->gid) != 0 ||
          ::setresuid(as->uid, as->uid, as->uid) != 0)
        ::_exit(3);
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(4);
    std::signal(SIGXFSZ, SIG_IGN);
    if (fileSizeLimit != RLIM_INFINITY) {
      rlimit r{fileSizeLimit, fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(5);
    }
    headless::Reset();
    plat::WindowDesc d;
    d.className = "ranking_test";
    d.proc = [](plat::Window*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
      return 0;
    };
    plat::Window* w = plat::CreateMainWindow(d);
    std::string report;
    const char* phase = "load";
    headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo& info) {
      // One line per box: its own line breaks travel as \x1f.
      std::string text = info.textUtf8;
      std::replace(text.begin(), text.end(), '\n', '\x1f');
      report += std::string(phase) + "\t" + text + "\n";
      return plat::kIdCancel;
    });
    std::strcpy(ResultDate, "2031/04/05");
    // The screen after a counted round of 30 in mode 2, as the player sees it.
    BaseFont = plat::CreateFont(16, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    plat::Surface* bb = plat::CreateSurface(480, 400);
    plat::SelectFont(bb, BaseFont);
    gametest::AnswerEveryPart([](int k) { return k < 30; });
    const int place = ShowRanking(bb, w, 1, 2);
    int entries = 0;
    for (int r = 1; r <= 10; ++r) entries += CellShows(bb, 1, r, "--/60") ? 0 : 1;
    report += "rows\t" + std::to_string(entries) + "\n";
    report += "place\t" + std::to_string(place) + "\n";
    phase = "save";
    ConfirmRankingName(bb, w, place, "me");
    report +=
        std::string("name\t") + (place > 0 && CellShows(bb, 2, place, "me") ? "1" : "0") + "\n";
    report += "done\t\n";
    if (::write(fds[1], report.data(), report.size()) < 0) ::_exit(6);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Seen seen;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    const std::string key = line.substr(0, tab);
    std::string value = line.substr(tab + 1);
    std::replace(value.begin(), value.end(), '\x1f', '\n');
    if (key == "load") seen.loadBoxes.push_back(ranking_test::PathLinesJoined(value));
    if (key == "save") seen.saveBoxes.push_back(ranking_test::PathLinesJoined(value));
    if (key == "rows") seen.shownRows = std::stoi(value);
    if (key == "place") seen.place = std::stoi(value);
    if (key == "name") seen.nameShown = value == "1";
    if (key == "done") seen.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return seen;
}

std::string PlainOf(const fs::path& p) {
  auto b = ReadBytes(p.string());
  return b ? Unscramble(*b) : "<none>";
}

struct Folder {
  fs::path dir;
  User a, b;  // the player, and another user
  fs::path file() const { return dir / kRankingFileName; }
  void Own(const fs::path& p, const User& u, mode_t mode) const {
    if (::lchown(p.c_str(), u.uid, u.gid) != 0) ADD_FAILURE() << "chown " << p;
    if (!fs::is_symlink(p) && ::chmod(p.c_str(), mode) != 0) ADD_FAILURE() << "chmod " << p;
  }
  void Write(const std::string& plain, const User& u, mode_t mode) const {
    WriteBytes(file().string(), Scramble(plain));
    Own(file(), u, mode);
  }
  // The folder made shared: root's, sticky, everyone may write (as /tmp).
  void Sticky() const { Own(dir, User{0, 0}, 01777); }
  // A file of the player's in a folder of the player's own (dir/home).
  void PlayersFile(const char* name, const std::string& bytes) const {
    InFolderOf("home", a, name, bytes);
  }
  // A file of root's in a folder only root may enter (dir/root-only).
  void RootsFile(const char* name, const std::string& bytes) const {
    InFolderOf("root-only", User{0, 0}, name, bytes);
  }
  void InFolderOf(const char* folder, const User& u, const char* name,
                  const std::string& bytes) const {
    fs::create_directories(dir / folder);
    WriteBytes((dir / folder / name).string(), bytes);
    Own(dir / folder / name, u, 0644);
    Own(dir / folder, u, 0700);
  }
  void Link(const fs::path& at, const fs::path& to, const User& u) const {
    fs::create_symlink(to, at);
    Own(at, u, 0);
  }
};

// Why the game will not use the file: the boxes then say so, with its path.
enum class Refusal { kNone, kForeignLink, kTooLarge };

struct HostileCase {
  const char* label;
  bool needsUsers;  // another user's files: made by root for its two users
  std::function<void(const Folder&)> setup;
  rlim_t fileSizeLimit;
  bool loadMessage;  // "データを正常に読み込めませんでした。"
  bool saveBox;      // the Retry/Cancel box (answered Cancel)
  std::function<void(const Folder&)> check;
  const char* keptIn = nullptr;  // where the load box says the file's bytes are
  Refusal refusal = Refusal::kNone;
  bool gameAsRoot = false;  // the game itself runs as root (needsUsers too)
};

// The load box when an unreadable file's bytes were kept under this name.
std::string LoadFailedKeptIn(const fs::path& dir, const char* name) {
  return std::string(kLoadFailedUtf8) + "\n元の内容は次のファイルに残しました：\n" +
         (fs::canonical(dir) / name).string();
}

// The boxes about a file the game will not use: the load's, and the save's
// (Retry/Cancel), both with the path of ranking.dat in dir.
std::string RefusedLoadBox(const fs::path& dir, Refusal why) {
  const std::string path = (fs::canonical(dir) / kRankingFileName).string();
  if (why == Refusal::kTooLarge)
    return std::string(kLoadFailedUtf8) + "\nファイルが大きすぎます\n（3,221,225,472 バイト）：\n" +
           path + "\nこのファイルを別の場所へ移すと\n新しいランキングを保存できます。";
  return std::string(kLoadFailedUtf8) + "\nリンクかリンク先が\n他のユーザーのものです：\n" + path +
         "\nこのファイルは読み書きしません。";
}
std::string RefusedSaveBox(const fs::path& dir, Refusal why) {
  const std::string path = (fs::canonical(dir) / kRankingFileName).string();
  if (why == Refusal::kTooLarge)
    return "ランキングを保存できませんでした。\nファイルが大きすぎます\n（3,221,225,472 "
           "バイト）：\n" +
           path + "\nこのファイルを別の場所へ移してから\n再履行しますか？";
  return "ランキングを保存できませんでした。\nリンクかリンク先が\n他のユーザーのものです：\n" +
         path + "\nこのリンクを取り除いてから\n再履行しますか？";
}

// Names a save must never leave behind: a lock file, or a temporary.
std::vector<std::string> LeftBehind(const fs::path& dir, const std::set<std::string>& before) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (before.count(n) == 0 &&
        (n.find(".lock") != std::string::npos || n.find(".tmp") != std::string::npos))
      left.push_back(n);
  }
  return left;
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void ExpectUntouched(const Folder& f, const std::string& storedBefore) {
  // Run as the file's owner, the test lends itself the read right for a moment.
  struct stat st {};
  ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
  const bool lend = (st.st_mode & S_IRUSR) == 0 && st.st_uid == ::geteuid();
  if (lend) ::chmod(f.file().c_str(), (st.st_mode & 07777) | S_IRUSR);
  EXPECT_EQ(ReadBytes(f.file().string()), storedBefore) << "the file must be left as it was";
  if (lend) ::chmod(f.file().c_str(), st.st_mode & 07777);
}

std::vector<HostileCase> HostileCases() {
  const std::string good = Scramble(kGoodPlain), cut = Scramble(kCutPlain);
  const rlim_t none = RLIM_INFINITY;
  return {
      {"unreadable own file (mode 000)", false,
       [](const Folder& f) { f.Write(kGoodPlain, f.a, 0); }, none, true, true,
       [=](const Folder& f) {
         ExpectUntouched(f, good);
         EXPECT_FALSE(fs::exists(f.dir / kRankingBackupName));
       }},
      {"another user's file of mode 600", true,
       [](const Folder& f) { f.Write(kGoodPlain, f.b, 0600); }, none, true, true,
       [=](const Folder& f) {
         ExpectUntouched(f, good);
         struct stat st {};
         ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, f.b.uid);
       }},
      {"a folder where the copy would go: the next free name", false,
       [](const Folder& f) {
         f.Write(kCutPlain, f.a, 0644);
         fs::create_directory(f.dir / kRankingBackupName);
       },
       none, true, false,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_directory(f.dir / kRankingBackupName));
         EXPECT_EQ(PlainOf(f.dir / (std::string(kRankingBackupName) + ".2")), kCutPlain);
       },
       "ranking.dat.bad.2"},
      {"an earlier copy and a link where copies would go: neither touched", false,
       [](const Folder& f) {
         f.Write(kCutPlain, f.a, 0644);
         WriteBytes((f.dir / kRankingBackupName).string(), "earlier");
         f.Own(f.dir / kRankingBackupName, f.a, 0644);
         fs::create_symlink("elsewhere", f.dir / (std::string(kRankingBackupName) + ".2"));
         f.Own(f.dir / (std::string(kRankingBackupName) + ".2"), f.a, 0);
       },
       none, true, false,
       [](const Folder& f) {
         EXPECT_EQ(ReadBytes((f.dir / kRankingBackupName).string()), "earlier");
         EXPECT_TRUE(fs::is_symlink(f.dir / (std::string(kRankingBackupName) + ".2")));
         EXPECT_FALSE(fs::exists(f.dir / "elsewhere"));
         EXPECT_EQ(PlainOf(f.dir / (std::string(kRankingBackupName) + ".3")), kCutPlain);
       },
       "ranking.dat.bad.3"},
      {"backup cannot be made: the disk is full", false,
       [](const Folder& f) { f.Write(kCutPlain + std::string(300, 'x'), f.a, 0644); }, 100, true,
       true,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kCutPlain + std::string(300, 'x'));
         EXPECT_FALSE(fs::exists(f.dir / kRankingBackupName));
       }},
      {"disk full", false, [](const Folder& f) { f.Write(kGoodPlain, f.a, 0644); }, 20, false, true,
       [=](const Folder& f) { ExpectUntouched(f, good); }},
      {"ranking.dat is a folder", false, [](const Folder& f) { fs::create_directory(f.file()); },
       none, true, true, [](const Folder& f) { EXPECT_TRUE(fs::is_directory(f.file())); }},
      {"sticky shared folder, another user's file writable by all", true,
       [](const Folder& f) {
         f.Own(f.dir, f.b, 01777);
         f.Write(kGoodPlain, f.b, 0666);
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter) << "written in place";
         struct stat st {};
         ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, f.b.uid);
       }},
      {"sticky shared folder, another user's read-only file", true,
       [](const Folder& f) {
         f.Own(f.dir, f.b, 01777);
         f.Write(kGoodPlain, f.b, 0644);
       },
       none, false, true, [=](const Folder& f) { ExpectUntouched(f, good); }},
      {"folder not writable, file writable", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         f.Own(f.dir, f.a, 0555);
       },
       none, false, false,
       [](const Folder& f) { EXPECT_EQ(PlainOf(f.file()), kGoodAfter) << "written in place"; }},
      {"read-only file (0444)", false, [](const Folder& f) { f.Write(kGoodPlain, f.a, 0444); },
       none, false, true, [=](const Folder& f) { ExpectUntouched(f, good); }},
      {"symbolic link", false,
       [](const Folder& f) {
         fs::create_directory(f.dir / "real");
         f.Own(f.dir / "real", f.a, 0755);
         WriteBytes((f.dir / "real" / "table").string(), Scramble(kGoodPlain));
         f.Own(f.dir / "real" / "table", f.a, 0644);
         fs::create_symlink("real/table", f.file());
         f.Own(f.file(), f.a, 0);
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.file())) << "the link is kept";
         EXPECT_EQ(PlainOf(f.dir / "real" / "table"), kGoodAfter) << "its target updated";
       }},
      {"symbolic link to a missing file", false,
       [](const Folder& f) {
         fs::create_symlink("target", f.file());
         f.Own(f.file(), f.a, 0);
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.file())) << "the link is kept";
         EXPECT_EQ(PlainOf(f.dir / "target"), kAloneAfter) << "its target made";
       }},
      {"ranking.dat.tmp already a folder", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         fs::create_directory(f.dir / "ranking.dat.tmp");
       },
       none, false, false, [](const Folder& f) { EXPECT_EQ(PlainOf(f.file()), kGoodAfter); }},
      {"a FIFO", false,
       [](const Folder& f) {
         ASSERT_EQ(::mkfifo(f.file().c_str(), 0666), 0);
         f.Own(f.file(), f.a, 0666);
       },
       none, true, true,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_fifo(f.file()));
         EXPECT_FALSE(fs::exists(f.dir / kRankingBackupName));
       }},
      {"the player's link to /dev/zero", false,
       [](const Folder& f) { f.Link(f.file(), "/dev/zero", f.a); }, none, true, true,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.file()));
         EXPECT_FALSE(fs::exists("/dev/zero.lock"));
       }},
      {"a 3 GB sparse file: its size told, never a Retry that cannot help", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         fs::resize_file(f.file(), 3ull << 30);
       },
       none, true, true,
       [](const Folder& f) {
         EXPECT_EQ(fs::file_size(f.file()), 3ull << 30) << "too big to keep a copy of: kept as is";
         EXPECT_FALSE(fs::exists(f.dir / kRankingBackupName));
       },
       nullptr, Refusal::kTooLarge},
      // The lock is taken on ranking.dat itself: whatever stands at the
      // name an older lock file had is never opened, followed or needed.
      {"ranking.dat.lock a folder", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         fs::create_directory(f.dir / "ranking.dat.lock");
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
         EXPECT_TRUE(fs::is_directory(f.dir / "ranking.dat.lock"));
       }},
      {"ranking.dat.lock a FIFO", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         ASSERT_EQ(::mkfifo((f.dir / "ranking.dat.lock").c_str(), 0666), 0);
       },
       none, false, false, [](const Folder& f) { EXPECT_EQ(PlainOf(f.file()), kGoodAfter); }},
      {"ranking.dat.lock another user's file of mode 000", true,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         WriteBytes((f.dir / "ranking.dat.lock").string(), "");
         f.Own(f.dir / "ranking.dat.lock", f.b, 0);
       },
       none, false, false, [](const Folder& f) { EXPECT_EQ(PlainOf(f.file()), kGoodAfter); }},
      {"ranking.dat.lock a dangling link", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         fs::create_symlink("lock-target", f.dir / "ranking.dat.lock");
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
         EXPECT_TRUE(fs::is_symlink(f.dir / "ranking.dat.lock"));
         EXPECT_FALSE(fs::exists(f.dir / "lock-target")) << "nothing made through the link";
       }},
      {"folder not writable, no file: nothing to lock, nothing written", false,
       [](const Folder& f) { f.Own(f.dir, f.a, 0555); }, none, false, true,
       [](const Folder& f) { EXPECT_FALSE(fs::exists(f.file())); }},
      // A save killed inside its write leaves its temporary; the next one
      // removes it, and nothing of the player's that only looks alike.
      {"temporaries of a killed save", false,
       [](const Folder& f) {
         f.Write(kGoodPlain, f.a, 0644);
         for (const char* n : {"ranking.dat.tmp-Ab3xZ9", "ranking.dat.tmp-mine", "ranking.dat.old",
                               "ranking.dat.tmp-Ab3xZ9.txt"}) {
           WriteBytes((f.dir / n).string(), "x");
           f.Own(f.dir / n, f.a, 0600);
         }
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
         EXPECT_FALSE(fs::exists(f.dir / "ranking.dat.tmp-Ab3xZ9"));
         for (const char* n :
              {"ranking.dat.tmp-mine", "ranking.dat.old", "ranking.dat.tmp-Ab3xZ9.txt"})
           EXPECT_TRUE(fs::exists(f.dir / n)) << n;
       }},
      // The player's own folder, another user's file everyone may write:
      // that owner cannot be given to a new file, so it is written in place.
      {"another user's file writable by all in the player's folder", true,
       [](const Folder& f) { f.Write(kGoodPlain, f.b, 0666); }, none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
         struct stat st {};
         ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, f.b.uid);
         EXPECT_EQ(st.st_mode & 07777, 0666u);
       }},
      // Links at the names the game writes, in a sticky folder everyone may
      // write (as /tmp): another user's link is never followed, the player's
      // own link to the player's own file is.
      {"sticky folder: another user's link at ranking.dat to the player's file", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("bashrc", "mine");
         f.Link(f.file(), f.dir / "home" / "bashrc", f.b);
       },
       none, true, true,
       [](const Folder& f) {
         EXPECT_EQ(ReadBytes((f.dir / "home" / "bashrc").string()), "mine");
         EXPECT_TRUE(fs::is_symlink(f.file()));
         EXPECT_FALSE(fs::exists(f.dir / kRankingBackupName));
         EXPECT_FALSE(fs::exists(f.dir / "home" / kRankingBackupName));
       },
       nullptr, Refusal::kForeignLink},
      {"sticky folder: another user's dangling link at ranking.dat", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("bashrc", "mine");
         f.Link(f.file(), f.dir / "home" / "made", f.b);
       },
       none, true, true, [](const Folder& f) { EXPECT_FALSE(fs::exists(f.dir / "home" / "made")); },
       nullptr, Refusal::kForeignLink},
      {"sticky folder: the player's link to another user's file writable by all", true,
       [](const Folder& f) {
         f.Sticky();
         fs::create_directory(f.dir / "others");
         f.Own(f.dir / "others", f.b, 0755);
         WriteBytes((f.dir / "others" / "table").string(), Scramble(kGoodPlain));
         f.Own(f.dir / "others" / "table", f.b, 0666);
         f.Link(f.file(), f.dir / "others" / "table", f.a);
       },
       none, true, true,
       [](const Folder& f) { EXPECT_EQ(PlainOf(f.dir / "others" / "table"), kGoodPlain); }, nullptr,
       Refusal::kForeignLink},
      {"sticky folder: the player's link to another user's link to the player's file", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("bashrc", "mine");
         f.Link(f.dir / "hop", f.dir / "home" / "bashrc", f.b);
         f.Link(f.file(), f.dir / "hop", f.a);
       },
       none, true, true,
       [](const Folder& f) { EXPECT_EQ(ReadBytes((f.dir / "home" / "bashrc").string()), "mine"); },
       nullptr, Refusal::kForeignLink},
      {"sticky folder: the player's own link to the player's file is saved through", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("table", Scramble(kGoodPlain));
         f.Link(f.file(), f.dir / "home" / "table", f.a);
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.file()));
         EXPECT_EQ(PlainOf(f.dir / "home" / "table"), kGoodAfter);
       }},
      {"sticky folder: another user's link where the copy would go", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("bashrc", "mine");
         f.Write(kCutPlain, f.a, 0644);
         f.Link(f.dir / kRankingBackupName, f.dir / "home" / "bashrc", f.b);
       },
       none, true, false,
       [](const Folder& f) {
         EXPECT_EQ(ReadBytes((f.dir / "home" / "bashrc").string()), "mine");
         EXPECT_EQ(PlainOf(f.dir / (std::string(kRankingBackupName) + ".2")), kCutPlain);
       },
       "ranking.dat.bad.2"},
      {"sticky folder: another user's link named as a temporary", true,
       [](const Folder& f) {
         f.Sticky();
         f.PlayersFile("bashrc", "mine");
         f.Write(kGoodPlain, f.a, 0644);
         f.Link(f.dir / "ranking.dat.tmp-Ab3xZ9", f.dir / "home" / "bashrc", f.b);
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
         EXPECT_EQ(ReadBytes((f.dir / "home" / "bashrc").string()), "mine");
         EXPECT_TRUE(fs::is_symlink(f.dir / "ranking.dat.tmp-Ab3xZ9"));
       }},
      // A name the player cannot write in place but the game could: a hard
      // link another user made to a file of the player's.
      {"another user's folder: a hard link at ranking.dat to the player's file", true,
       [](const Folder& f) {
         f.PlayersFile("table", Scramble(kGoodPlain));
         ASSERT_EQ(::link((f.dir / "home" / "table").c_str(), f.file().c_str()), 0);
         f.Own(f.dir, f.b, 0755);
       },
       none, false, true,
       [](const Folder& f) { EXPECT_EQ(PlainOf(f.dir / "home" / "table"), kGoodPlain); }},
      // The game run as root: a link of the player's (or of anyone but root)
      // could send root's bytes into any file.
      {"as root: the player's link at ranking.dat to a file of root's", true,
       [](const Folder& f) {
         f.RootsFile("secret", "root's");
         f.Link(f.file(), f.dir / "root-only" / "secret", f.a);
       },
       none, true, true,
       [](const Folder& f) {
         EXPECT_EQ(ReadBytes((f.dir / "root-only" / "secret").string()), "root's");
       },
       nullptr, Refusal::kForeignLink, true},
      {"as root, sticky folder: the player's dangling link into a folder of root's", true,
       [](const Folder& f) {
         f.Sticky();
         f.RootsFile("secret", "root's");
         f.Link(f.file(), f.dir / "root-only" / "made", f.a);
       },
       none, true, true,
       [](const Folder& f) { EXPECT_FALSE(fs::exists(f.dir / "root-only" / "made")); }, nullptr,
       Refusal::kForeignLink, true},
      {"as root: root's own link to root's file is saved through", true,
       [](const Folder& f) {
         f.RootsFile("table", Scramble(kGoodPlain));
         f.Link(f.file(), f.dir / "root-only" / "table", User{0, 0});
       },
       none, false, false,
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.file()));
         EXPECT_EQ(PlainOf(f.dir / "root-only" / "table"), kGoodAfter);
       },
       nullptr, Refusal::kNone, true},
  };
}

class RankingHostileTest : public ranking_test::TempDirTest {};

TEST_F(RankingHostileTest, EveryFailureIsToldAndNothingIsLost) {
  const bool root = ::geteuid() == 0;
  std::optional<User> a = EnsureUser("sumibara-player");
  std::optional<User> b = EnsureUser("sumibara-other");
  if (root) {
    ASSERT_TRUE(a && b) << "useradd failed";
    fs::permissions(dir_, fs::perms(0755));
  }
  const User self{::getuid(), ::getgid()};
  int n = 0;
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.label);
    if (c.needsUsers && !root) {
      std::printf("skipped (needs root, to make another user's files): %s\n", c.label);
      continue;
    }
    Folder f{dir_ / ("case" + std::to_string(n++)), root ? *a : self, root ? *b : self};
    fs::create_directory(f.dir);
    f.Own(f.dir, f.a, 0755);
    c.setup(f);
    const std::set<std::string> namesBefore = NamesIn(f.dir);
    // Rows the player had before: those of a table the game could read.
    int rowsBefore = 0;
    if (!c.loadMessage && fs::is_regular_file(f.file())) {
      RankingTableFields t{};
      const std::string plain = PlainOf(f.file());
      if (ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), t) ==
          RankingParse::kOk)
        rowsBefore = t.count;
    }
    const auto start = std::chrono::steady_clock::now();
    const Seen seen =
        PlayRankingScreen(f.dir, root && !c.gameAsRoot ? a : std::nullopt, c.fileSizeLimit);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(seen.finished) << "the game hung or died";
    EXPECT_LT(seconds, 5.0);
    const std::string loadBox = c.refusal != Refusal::kNone ? RefusedLoadBox(f.dir, c.refusal)
                                : c.keptIn                  ? LoadFailedKeptIn(f.dir, c.keptIn)
                                                            : kLoadFailedUtf8;
    const std::string saveBox =
        c.refusal != Refusal::kNone ? RefusedSaveBox(f.dir, c.refusal) : kSaveFailedUtf8;
    EXPECT_EQ(seen.loadBoxes,
              c.loadMessage ? std::vector<std::string>{loadBox} : std::vector<std::string>{});
    EXPECT_EQ(seen.saveBoxes,
              c.saveBox ? std::vector<std::string>{saveBox} : std::vector<std::string>{});
    // An unreadable file shows an empty table: the result alone, in row 1.
    EXPECT_EQ(seen.shownRows, rowsBefore + 1);
    EXPECT_EQ(seen.place, rowsBefore == 0 ? 1 : 3);
    EXPECT_TRUE(seen.nameShown) << "saved or not, the name stays on the screen";
    c.check(f);
    EXPECT_THAT(LeftBehind(f.dir, namesBefore), ::testing::IsEmpty());
    if (c.loadMessage && !c.saveBox) {
      EXPECT_EQ(PlainOf(f.file()), kAloneAfter);
    }
    fs::permissions(f.dir, fs::perms(0755));  // so that the folder can be removed
  }
}

// A backed-up unreadable file is replaced; the copy holds its bytes.
TEST_F(RankingHostileTest, UnreadableFileIsReplacedOnlyAfterItsCopy) {
  WriteBytes(kRankingFileName, Scramble(kCutPlain));
  const Seen seen = PlayRankingScreen(dir_, std::nullopt, RLIM_INFINITY);
  ASSERT_TRUE(seen.finished);
  EXPECT_EQ(seen.loadBoxes, std::vector<std::string>{LoadFailedKeptIn(dir_, kRankingBackupName)});
  EXPECT_TRUE(seen.saveBoxes.empty());
  EXPECT_EQ(seen.shownRows, 1);
  EXPECT_TRUE(seen.nameShown);
  EXPECT_EQ(PlainOf(kRankingFileName), kAloneAfter);
  EXPECT_EQ(PlainOf(kRankingBackupName), kCutPlain);
}

// A save as root in the player's folder (the game started once with sudo):
// the file stays the player's, with its group and mode, a file made new and
// the copy of an unreadable one become the player's, nothing of root's is
// left in the folder, and the player's next save needs no Retry.
TEST_F(RankingHostileTest, SaveAsRootLeavesThePlayersFolderThePlayers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  std::optional<User> a = EnsureUser("sumibara-player");
  ASSERT_TRUE(a);
  fs::permissions(dir_, fs::perms(0755));
  struct Case {
    const char* label;
    std::optional<std::string> before;  // ranking.dat's plain text; none: no file
    std::string afterRoot;              // what root's save leaves
    mode_t mode;                        // the mode of ranking.dat afterwards
  };
  const std::string twice =
      "50,0,a,2030/01/01,40,1,b,2030/01/01,30,2,me,2031/04/05,30,2,me,2031/04/05,"
      "20,2,c,2030/01/01,";
  const std::vector<Case> cases = {
      {"the player's file", kGoodPlain, kGoodAfter, 0640},
      {"no file yet", std::nullopt, kAloneAfter, 0644},
      {"an unreadable file of the player's", kCutPlain, kAloneAfter, 0640},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Folder f{dir_ / ("players" + std::to_string(n++)), *a, *a};
    fs::create_directory(f.dir);
    f.Own(f.dir, f.a, 0750);
    if (c.before) f.Write(*c.before, f.a, 0640);
    const mode_t umask = ::umask(022);
    const Seen asRoot = PlayRankingScreen(f.dir, std::nullopt, RLIM_INFINITY);
    ::umask(umask);
    ASSERT_TRUE(asRoot.finished);
    EXPECT_TRUE(asRoot.saveBoxes.empty());
    EXPECT_EQ(PlainOf(f.file()), c.afterRoot);
    for (const auto& e : fs::directory_iterator(f.dir)) {
      struct stat st {};
      ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, a->uid) << e.path() << " is not the player's";
      EXPECT_EQ(st.st_gid, a->gid) << e.path();
    }
    struct stat st {};
    ASSERT_EQ(::stat(f.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.before == kCutPlain) {
      EXPECT_EQ(PlainOf(f.dir / kRankingBackupName), kCutPlain);
    }
    const Seen asPlayer = PlayRankingScreen(f.dir, a, RLIM_INFINITY);
    ASSERT_TRUE(asPlayer.finished);
    EXPECT_TRUE(asPlayer.saveBoxes.empty());
    EXPECT_EQ(PlainOf(f.file()),
              c.afterRoot == kGoodAfter ? twice : "30,2,me,2031/04/05,30,2,me,2031/04/05,");
    EXPECT_THAT(LeftBehind(f.dir, {kRankingFileName}), ::testing::IsEmpty());
  }
}

// ------------------------------------------------------------------ two games at once

// Each save of a game writes a table of its own: "id,i" in every row, so a
// table read back says whose save it was and whether it is whole.
std::string TableOf(int id, int i) {
  std::string plain;
  for (int r = 0; r < 10; ++r)
    plain += std::to_string(60 - r) + "," + std::to_string(id) + ",g" + std::to_string(id) + "-" +
             std::to_string(i) + ",2031/04/05,";
  return plain;
}

void SlowWrites() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

pid_t StartSaver(int id, int saves, bool slow) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::alarm(60);
  if (slow) plat::FileWriteTestHook = SlowWrites;
  headless::Reset();
  // Saving back to back, one game can find the other holding the lock at
  // every try of its bounded wait on a loaded machine: it then gets the
  // Retry box, and a player would press Retry. Only a save that never gets
  // through fails the test (the alarm).
  headless::SetMessageBoxHandler(
      [](const headless::MessageBoxInfo&) { return int{plat::kIdRetry}; });
  for (int i = 0; i < saves; ++i) {
    const std::string plain = TableOf(id, i);
    if (ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                         RankingTable) != RankingParse::kOk)
      ::_exit(8);
    SaveRanking(nullptr);
  }
  ::_exit(0);
}

TEST_F(RankingHostileTest, TwoGamesSavingAtOnceNeverCorruptTheFile) {
  constexpr int kSaves = 150;
  std::set<std::string> written;
  for (int id : {1, 2})
    for (int i = 0; i < kSaves; ++i) written.insert(TableOf(id, i));
  WriteBytes(kRankingFileName, Scramble(TableOf(0, 0)));
  written.insert(TableOf(0, 0));
  const pid_t slow = StartSaver(1, kSaves, true);
  const pid_t fast = StartSaver(2, kSaves, false);
  // A third game keeps reading meanwhile, as a ranking screen opening would.
  int reads = 0, bad = 0;
  std::string lastBad;
  int exited = 0;
  int status[2] = {-1, -1};
  while (exited < 2) {
    const auto plain = ranking_test::ReadPlainFile();
    ++reads;
    if (!plain || written.count(*plain) == 0) {
      ++bad;
      lastBad = plain.value_or("<missing>");
    }
    for (int k = 0; k < 2; ++k) {
      if (status[k] == -1) {
        int s = 0;
        if (::waitpid(k == 0 ? slow : fast, &s, WNOHANG) > 0) {
          status[k] = s;
          ++exited;
        }
      }
    }
  }
  for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "a save failed";
  EXPECT_EQ(bad, 0) << "of " << reads << " reads; last: " << lastBad;
  // The later save wins whole: the file is the last table of one of them.
  const auto final = ranking_test::ReadPlainFile();
  ASSERT_TRUE(final);
  EXPECT_TRUE(*final == TableOf(1, kSaves - 1) || *final == TableOf(2, kSaves - 1)) << *final;
  std::vector<std::string> stray;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename() != kRankingFileName) stray.push_back(e.path().filename().string());
  EXPECT_TRUE(stray.empty()) << stray.front();
}

// Two games at their name boxes with the same table: whichever saves
// later enters its result into the table the earlier one saved. Each is
// brought to its name box (load, place), waits for the word, then confirms
// its name and reports what its screen shows.
struct NameBoxGame {
  pid_t pid = -1;
  int go = -1;      // parent writes one byte: confirm the name now
  int report = -1;  // the game writes "ready\n", then its report
};

void SlowerWrites() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// as: the user the game runs as; null to stay the caller.
NameBoxGame StartAtNameBox(const User* as, int score, const std::string& name, bool slow) {
  int go[2], report[2];
  if (::pipe(go) != 0 || ::pipe(report) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(go[1]);
    ::close(report[0]);
    ::alarm(30);
    if (as != nullptr &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(as->gid, as->gid, as->gid) != 0 ||
         ::setresuid(as->uid, as->uid, as->uid) != 0))
      ::_exit(3);
    if (slow) plat::FileWriteTestHook = SlowerWrites;
    headless::Reset();
    plat::WindowDesc d;
    d.className = "ranking_test";
    d.proc = [](plat::Window*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
      return 0;
    };
    plat::Window* w = plat::CreateMainWindow(d);
    int boxes = 0;
    headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
      ++boxes;
      return plat::kIdCancel;
    });
    std::strcpy(ResultDate, "2031/04/05");
    BaseFont = plat::CreateFont(16, 400, plat::Utf8ToCp932("ＭＳ 明朝").c_str());
    plat::Surface* bb = plat::CreateSurface(480, 400);
    plat::SelectFont(bb, BaseFont);
    gametest::AnswerEveryPart([&](int k) { return k < score; });
    const int place = ShowRanking(bb, w, 1, 1);
    if (place == 0 || ::write(report[1], "ready\n", 6) != 6) ::_exit(4);
    char word = 0;
    if (::read(go[0], &word, 1) != 1) ::_exit(5);
    ConfirmRankingName(bb, w, place, name.c_str());
    // Each row the screen shows: its name, as drawn in its cell.
    std::string out = "boxes\t" + std::to_string(boxes) + "\n";
    for (int r = 1; r <= RankingTable.count; ++r) {
      const std::string shown = RankingTable.rows[r - 1].name;
      out += std::string("row\t") + (CellShows(bb, 2, r, shown) ? shown : "<not drawn>") + "\n";
    }
    if (::write(report[1], out.data(), out.size()) < 0) ::_exit(6);
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(report[1]);
  return {pid, go[1], report[0]};
}

bool AwaitReady(const NameBoxGame& g) {
  char buf[6];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::read(g.report, buf + got, sizeof buf - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return std::string(buf, sizeof buf) == "ready\n";
}

void Go(const NameBoxGame& g) {
  if (::write(g.go, "g", 1) != 1) ADD_FAILURE() << "the game is gone";
}

struct Shown {
  bool exitedOk = false;
  int boxes = -1;
  std::vector<std::string> rows;  // names on the screen, row 1 first
};

// What the game reported, once it has exited.
Shown Finish(const NameBoxGame& g) {
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(g.report, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(g.report);
  ::close(g.go);
  int status = 0;
  ::waitpid(g.pid, &status, 0);
  Shown s;
  s.exitedOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (line.substr(0, tab) == "boxes") s.boxes = std::stoi(line.substr(tab + 1));
    if (line.substr(0, tab) == "row") s.rows.push_back(line.substr(tab + 1));
  }
  return s;
}

std::vector<std::string> NamesOfFile(const fs::path& file) {
  RankingTableFields t{};
  const std::string plain = PlainOf(file);
  std::vector<std::string> names;
  names.reserve(kRankingRows);
  if (ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), t) !=
      RankingParse::kOk)
    return {"<garbled: " + plain + ">"};
  for (int r = 0; r < t.count; ++r) names.emplace_back(t.rows[r].name);
  return names;
}

TEST_F(RankingHostileTest, TwoGamesAtTheirNameBoxesBothKeepTheirResults) {
  const bool root = ::geteuid() == 0;
  const User self{::getuid(), ::getgid()};
  std::optional<User> player = root ? EnsureUser("sumibara-player") : std::optional<User>(self);
  ASSERT_TRUE(player) << "useradd failed";
  // The parent reads as a game opening its ranking screen would, meanwhile.
  headless::Reset();
  int readerBoxes = 0;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    ++readerBoxes;
    return plat::kIdOk;
  });
  constexpr int kRounds = 20;
  for (const bool readOnlyFolder : {false, true}) {
    Folder f{dir_ / (readOnlyFolder ? "readonly" : "writable"), *player, self};
    fs::create_directory(f.dir);
    for (int round = 0; round < kRounds; ++round) {
      const bool atOnce = round % 2 == 1;
      const bool sameScore = round % 4 >= 2;
      SCOPED_TRACE(std::string(readOnlyFolder ? "read-only folder, " : "writable folder, ") +
                   (atOnce ? "at once, " : "one after the other, ") +
                   (sameScore ? "same score" : "45 and 30") + ", round " + std::to_string(round));
      f.Own(f.dir, f.a, 0755);
      f.Write(kGoodPlain, f.a, readOnlyFolder ? 0666 : 0644);
      if (readOnlyFolder) f.Own(f.dir, f.a, 0555);
      const std::string p = "p" + std::to_string(round), q = "q" + std::to_string(round);
      const fs::path cwd = fs::current_path();
      fs::current_path(f.dir);  // the games start here
      // The first to save has its write slowed, so the other meets its lock.
      const User* as = root ? &*player : nullptr;  // else the caller is the player
      NameBoxGame first = StartAtNameBox(as, sameScore ? 35 : 45, p, true);
      NameBoxGame second = StartAtNameBox(as, sameScore ? 35 : 30, q, false);
      fs::current_path(cwd);
      ASSERT_TRUE(AwaitReady(first) && AwaitReady(second)) << "a game never reached its name box";
      Shown a, b;
      const std::string here = fs::current_path();
      fs::current_path(f.dir);
      if (atOnce) {
        Go(first);
        Go(second);
        for (int reads = 0; reads < 20; ++reads) {
          LoadRanking(nullptr);
          EXPECT_GE(RankingTable.count, 3) << "a table without the saved rows was read";
        }
        a = Finish(first);
        b = Finish(second);
      } else {
        Go(first);
        a = Finish(first);
        Go(second);
        b = Finish(second);
      }
      fs::current_path(here);
      ASSERT_TRUE(a.exitedOk && b.exitedOk);
      EXPECT_EQ(a.boxes, 0);
      EXPECT_EQ(b.boxes, 0);
      // Both results, in their places; among equal scores the later save
      // stands above.
      const std::vector<std::string> names = NamesOfFile(f.file());
      std::vector<std::string> expected = {"a", p, "b", q, "c"};
      if (sameScore) {
        expected = {"a", "b", q, p, "c"};
        if (atOnce && names.size() == 5 && names[2] == p) expected = {"a", "b", p, q, "c"};
      }
      EXPECT_EQ(names, expected);
      // The later game's screen shows the table the file holds.
      const bool secondLater = !atOnce || b.rows.size() == 5;
      EXPECT_EQ(secondLater ? b.rows : a.rows, names);
      EXPECT_EQ((secondLater ? a.rows : b.rows).size(), 4u) << "the earlier saw only its own";
      EXPECT_THAT(LeftBehind(f.dir, {kRankingFileName}), ::testing::IsEmpty());
    }
    f.Own(f.dir, f.a, 0755);
  }
  EXPECT_EQ(readerBoxes, 0) << "a reader saw a garbled file";
  headless::SetMessageBoxHandler(nullptr);
}

// Another user holds the lock (any user who can read the file can): the save
// waits a bounded time, then asks; Retry while it is still held asks again,
// and Retry once it is free saves.
TEST_F(RankingHostileTest, LockHeldByAnotherEndsInTheRetryBoxSoon) {
  const bool root = ::geteuid() == 0;
  const User self{::getuid(), ::getgid()};
  std::optional<User> other = root ? EnsureUser("sumibara-other") : std::optional<User>(self);
  ASSERT_TRUE(other);
  Folder f{dir_ / "held", self, *other};
  fs::create_directory(f.dir);
  f.Write(kGoodPlain, f.a, 0644);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    if (root && ::setresuid(other->uid, other->uid, other->uid) != 0) ::_exit(3);
    const int fd = ::open(f.file().c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "h", 1) != 1) ::_exit(4);
    ::pause();
    ::_exit(0);
  }
  char h = 0;
  ASSERT_EQ(::read(ready[0], &h, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  const fs::path cwd = fs::current_path();
  fs::current_path(f.dir);
  headless::Reset();
  std::vector<double> askedAt;
  const auto start = std::chrono::steady_clock::now();
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo& info) {
    askedAt.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(info.textUtf8, kSaveFailedUtf8);
    if (askedAt.size() == 2) {  // the holder lets go before the second Retry
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
    return plat::kIdRetry;
  });
  const std::string plain = kGoodPlain;
  ASSERT_EQ(ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                             RankingTable),
            RankingParse::kOk);
  std::strcpy(ResultDate, "2031/04/05");
  const int place = InsertResult(30, 2);
  SetEntryName(place, "me");
  SaveRanking(nullptr);
  const double done =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  headless::SetMessageBoxHandler(nullptr);
  fs::current_path(cwd);
  ASSERT_EQ(askedAt.size(), 2u);
  // A second or two, not the holder's forty.
  EXPECT_GT(askedAt[0], 1.0);
  EXPECT_LT(askedAt[0], 3.0);
  EXPECT_LT(askedAt[1] - askedAt[0], 3.0);
  EXPECT_LT(done - askedAt[1], 1.0) << "a free lock is taken at once";
  EXPECT_EQ(PlainOf(f.file()), kGoodAfter);
}

// ------------------------------------------------------------------ killed in place

// A folder the player may not write takes no temporary: the save rewrites
// ranking.dat in place. Killed at any point of it, the file must read as the
// old table or the new one (filler and all), never as neither.
class InPlaceKillTest : public RankingHostileTest {
 protected:
  void SetUp() override {
    RankingHostileTest::SetUp();
    const bool root = ::geteuid() == 0;
    player_ =
        root ? EnsureUser("sumibara-player") : std::optional<User>(User{::getuid(), ::getgid()});
    ASSERT_TRUE(player_) << "useradd failed";
    if (root) fs::permissions(dir_, fs::perms(0755));
    folder_ = dir_ / "in-place";
    fs::create_directory(folder_);
    file_ = folder_ / kRankingFileName;
    long_ = TableOf(1, 0);  // ten rows
    short_ = "7,1,short,2031/04/05,";
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms(0755));
    RankingHostileTest::TearDown();
  }
  // ranking.dat holding plain, the player's, in a folder the player cannot write.
  void Put(const std::string& plain) {
    fs::permissions(folder_, fs::perms(0755));
    WriteBytes(file_.string(), Scramble(plain));
    Folder{folder_, *player_, *player_}.Own(file_, *player_, 0644);
    Folder{folder_, *player_, *player_}.Own(folder_, *player_, 0555);
  }
  // A child, as the player in the folder, saving the given tables in turn
  // (forever when loop) with the hook as its test hook.
  pid_t StartSaving(const std::vector<std::string>& plains, bool loop, void (*hook)()) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::alarm(20);
    if (::getuid() != player_->uid && (::setgroups(0, nullptr) != 0 ||
                                       ::setresgid(player_->gid, player_->gid, player_->gid) != 0 ||
                                       ::setresuid(player_->uid, player_->uid, player_->uid) != 0))
      ::_exit(3);
    if (::chdir(folder_.c_str()) != 0) ::_exit(4);
    headless::Reset();
    headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) {
      ::_exit(7);
      return 0;
    });
    plat::FileWriteTestHook = hook;
    do {
      for (const std::string& plain : plains) {
        if (ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                             RankingTable) != RankingParse::kOk)
          ::_exit(8);
        SaveRanking(nullptr);
      }
    } while (loop);
    ::_exit(0);
  }
  // The table the file reads as, in its plain form as the writer makes it,
  // or "<unreadable>".
  std::string TableRead() const {
    const auto bytes = ReadBytes(file_.string());
    RankingTableFields t{};
    if (!bytes || DecodeRankingFile(reinterpret_cast<const unsigned char*>(bytes->data()),
                                    bytes->size(), t) != RankingParse::kOk)
      return "<unreadable>";
    return Unscramble(EncodeRankingFile(t));
  }
  std::optional<User> player_;
  fs::path folder_, file_;
  std::string long_, short_;
};

int stepsLeft = 0;  // the child's steps of a save before it is killed
void KillAtStep() {
  if (--stepsLeft == 0) ::raise(SIGKILL);
}

TEST_F(InPlaceKillTest, KilledAtEveryStepTheFileReadsAsTheOldTableOrTheNew) {
  struct Change {
    const char* label;
    std::string from, to;
  };
  for (const Change& c : {Change{"longer", short_, long_}, Change{"shorter", long_, short_}}) {
    SCOPED_TRACE(c.label);
    bool finished = false;
    for (int step = 1; step <= 10 && !finished; ++step) {
      SCOPED_TRACE("killed at step " + std::to_string(step));
      Put(c.from);
      stepsLeft = step;
      const pid_t pid = StartSaving({c.to}, false, KillAtStep);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      finished = WIFEXITED(status);
      ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
      const std::string now = TableRead();
      EXPECT_TRUE(now == c.from || now == c.to) << now;
      if (finished) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a box was shown, or the child failed";
        EXPECT_EQ(PlainOf(file_), c.to) << "the whole file is the new table at the end";
        EXPECT_GT(step, 1) << "the save ran without a step where it could be stopped";
      }
    }
    EXPECT_TRUE(finished) << "the save never got to its end";
  }
}

void PauseAtStep() {
  static std::mt19937 pick(static_cast<unsigned>(::getpid()));
  std::this_thread::sleep_for(std::chrono::microseconds(pick() % 400));
}

TEST_F(InPlaceKillTest, TwoHundredKillsAnywhereLeaveATableThatReads) {
  Put(long_);
  std::mt19937 pick(2031);
  std::set<std::string> seen;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t pid = StartSaving({short_, long_}, true, PauseAtStep);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + pick() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    const std::string now = TableRead();
    ASSERT_TRUE(now == long_ || now == short_) << "after kill " << kill << ": " << now;
    seen.insert(now);
  }
  EXPECT_EQ(seen.size(), 2u) << "the kills never found the file holding one of the tables";
}

// Whether strace can run and trace here.
bool CanTrace() {
  return ::access("/usr/bin/strace", X_OK) == 0 &&
         std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

// The system calls of a rewrite in place, in order, as the disk must see
// them against a power loss: each step flushed before the next, the cut
// last. Seen with strace in a run of the helper below (a shorter table, then
// a longer one).
TEST_F(InPlaceKillTest, RewriteInPlaceFlushesEachStepBeforeTheNext) {
  if (!CanTrace()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  const std::string log = (dir_ / "trace").string();
  const std::string bin = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=pwrite64,fsync,fdatasync,ftruncate -o " +
      log + " " + bin +
      " --gtest_filter=InPlaceKillTest.DISABLED_ShorterThenLongerForTrace"
      " --gtest_also_run_disabled_tests >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.rfind(" = ");
    const std::size_t close = equals == std::string::npos ? equals : line.rfind(')', equals);
    if (close == std::string::npos) continue;
    for (const char* name : {"pwrite64(", "fsync(", "fdatasync(", "ftruncate("}) {
      if (line.find(name) == std::string::npos) continue;
      std::string call(name, std::strlen(name) - 1);
      // A write is told by where it starts: the start of the file or its end.
      if (call == "pwrite64") {
        const std::size_t offset = line.rfind(", ", close) + 2;
        call += line.substr(offset, close - offset) == "0" ? "@start" : "@end";
      }
      calls.push_back(call);
    }
  }
  EXPECT_THAT(calls, ::testing::ElementsAre(
                         // shorter: the new table padded to the old length, then the cut
                         "pwrite64@start", "fsync", "ftruncate", "fsync",
                         // longer: its room as filler, then the new table over the start
                         "pwrite64@end", "fsync", "pwrite64@start", "fsync"));
}

// Run by the test above under strace only.
TEST_F(InPlaceKillTest, DISABLED_ShorterThenLongerForTrace) {
  Put(long_);
  const pid_t pid = StartSaving({short_, long_}, false, nullptr);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(PlainOf(file_), long_);
}

// ------------------------------------------------------------------ power loss

// The new bytes are on the disk, and so is the folder entry that names
// them, before the save counts as done: seen in the system calls made.
TEST_F(RankingHostileTest, SaveFlushesTheFileAndTheFolderBeforeItIsDone) {
  if (!CanTrace()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  // This program again, under strace, running the one save below.
  const std::string log = (dir_ / "trace").string();
  const std::string bin = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 "  // the leak check cannot run under ptrace
      "strace -f -qq -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o " +
      log + " " + bin +
      " --gtest_filter=RankingHostileTest.DISABLED_SaveOnceForTrace"
      " --gtest_also_run_disabled_tests >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    if (line.find("ranking.dat") != std::string::npos || line.find("fsync") != std::string::npos ||
        line.find("O_DIRECTORY") != std::string::npos)
      calls.push_back(line);
  }
  // The order that matters: the temporary flushed, renamed in its folder,
  // and that folder (the descriptor the rename was made in) flushed.
  const auto fdOf = [](const std::string& c, std::size_t at) {
    return static_cast<int>(std::strtol(c.c_str() + at, nullptr, 10));
  };
  int tempFd = -1, folderFd = -1;
  int fileFsync = -1, renamed = -1, folderFsync = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    const std::string& c = calls[i];
    const std::size_t eq = c.rfind("= ");
    if (c.find("openat(") != std::string::npos && c.find("ranking.dat.tmp-") != std::string::npos &&
        eq != std::string::npos)
      tempFd = fdOf(c, eq + 2);
    const std::size_t ren = c.find("renameat(");
    if (ren != std::string::npos && c.find("\"ranking.dat\"") != std::string::npos) {
      renamed = i;
      folderFd = fdOf(c, ren + 9);
    }
    const std::size_t sync = c.find("fsync(");
    if (sync == std::string::npos) continue;
    if (renamed < 0 && tempFd >= 0 && fdOf(c, sync + 6) == tempFd) fileFsync = i;
    if (renamed >= 0 && folderFsync < 0 && fdOf(c, sync + 6) == folderFd) folderFsync = i;
  }
  std::string all;
  for (const auto& c : calls) all += c + "\n";
  EXPECT_GE(fileFsync, 0) << all;
  EXPECT_GT(renamed, fileFsync) << all;
  EXPECT_GT(folderFsync, renamed) << all;
}

// Run by the test above under strace only.
TEST_F(RankingHostileTest, DISABLED_SaveOnceForTrace) {
  headless::Reset();
  const std::string plain = kGoodPlain;
  ASSERT_EQ(ParseRankingText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                             RankingTable),
            RankingParse::kOk);
  SaveRanking(nullptr);
  EXPECT_EQ(PlainOf(kRankingFileName), kGoodPlain);
}

}  // namespace

#endif  // !_WIN32
