// The install into the player's Mozc, on a home of the test's own: where the
// file is, the backup, the mode, the lock Mozc's tools take, a file that
// cannot be read, and the command line that drives it. As root the test
// makes an ordinary user of its own and runs the program as that player
// (permissions do not bite root); root itself runs only where the case is
// root with the player's home.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/content.h"
#include "dictionary/dictionary.h"
#include "platform/mozc.h"
#include "shell/shell.h"
#include "tests/test_os.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The player: the test's own ordinary user as root (made when missing),
// else whoever runs the test.
User Player() {
  if (geteuid() != 0) return {geteuid(), getegid()};
  static const char kName[] = "sumibara-dict-player";
  auto find = [] {
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwnam_r(kName, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr)
      return std::optional<User>();
    return std::optional<User>(User{pw.pw_uid, pw.pw_gid});
  };
  // The cases run as processes side by side: another may be adding the
  // user (or another test its own) at the same moment, and useradd then
  // fails on the locked user database.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (auto u = find()) return *u;
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("useradd", "useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
             kName, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (auto u = find()) return *u;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return User{};
}

// In a child: become the player for good (nothing when the test is not root).
bool BecomePlayer() {
  if (geteuid() != 0) return true;
  const User p = Player();
  return p.uid != 0 && setgroups(0, nullptr) == 0 && setresgid(p.gid, p.gid, p.gid) == 0 &&
         setresuid(p.uid, p.uid, p.uid) == 0;
}

// Every path in the tree the player's, links included (never followed).
void GiveToPlayer(const std::string& root) {
  const User p = Player();
  lchown(root.c_str(), p.uid, p.gid);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); it.increment(ec))
    lchown(it->path().c_str(), p.uid, p.gid);
}

// The paths in the tree that root owns.
std::vector<std::string> RootOwned(const std::string& root) {
  std::vector<std::string> found;
  struct stat st {};
  if (lstat(root.c_str(), &st) == 0 && st.st_uid == 0) found.push_back(root);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); it.increment(ec)) {
    if (lstat(it->path().c_str(), &st) == 0 && st.st_uid == 0) found.push_back(it->path());
  }
  return found;
}

// The command line run as the player in a child: its status, out and err.
struct Answer {
  int status = -1;
  std::string out, err;
};
Answer RunAsPlayer(const std::string& option) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!BecomePlayer()) _exit(99);
    std::string out, err;
    const int status = RunCommandLine({option}, out, err);
    const std::string both = out + std::string(1, '\0') + err;
    (void)!write(fds[1], both.data(), both.size());
    _exit(status);
  }
  close(fds[1]);
  std::string both;
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) both.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Answer a;
  a.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::size_t nul = both.find('\0');
  a.out = both.substr(0, nul);
  a.err = nul == std::string::npos ? "" : both.substr(nul + 1);
  return a;
}

// A storage holding one dictionary of the player's, named name, by Mozc's
// own rules.
std::string PlayersStorage(const std::string& name = "mine") {
  const std::string mine = EncodeDictionary(7, name, {{"ほげ", "保下"}});
  return std::string("\x12") + static_cast<char>(mine.size()) + mine;
}

class MozcHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = testos::MakeTempDir("sumibara-mozc-");
    ASSERT_FALSE(home_.empty());
    testos::SetEnv("HOME", home_);
    unsetenv("XDG_CONFIG_HOME");
    folder_ = home_ + "/.config/mozc";
    file_ = folder_ + "/user_dictionary.db";
  }
  void TearDown() override { fs::remove_all(home_); }
  // The home given to the player, then the option run as the player.
  int Run(const std::string& option) {
    GiveToPlayer(home_);
    return RunAsIs(option);
  }
  // The option run as the player, the owners of the home as they are.
  int RunAsIs(const std::string& option) {
    const Answer a = RunAsPlayer(option);
    out_ = a.out;
    err_ = a.err;
    return a.status;
  }
  std::string Theirs() { return PlayersStorage(); }
  // The names in the Mozc folder.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(folder_)) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string home_, folder_, file_, out_, err_;
};

TEST_F(MozcHome, TheFolderIsFoundAsMozcFindsIt) {
  EXPECT_EQ(plat::MozcProfileFolder(), home_ + "/.config/mozc");
  testos::SetEnv("XDG_CONFIG_HOME", home_ + "/xdg");
  EXPECT_EQ(plat::MozcProfileFolder(), home_ + "/xdg/mozc");
  testos::SetEnv("XDG_CONFIG_HOME", "relative/xdg");  // not absolute: ignored
  EXPECT_EQ(plat::MozcProfileFolder(), home_ + "/.config/mozc");
  fs::create_directory(home_ + "/.mozc");
  EXPECT_EQ(plat::MozcProfileFolder(), home_ + "/.mozc");
  testos::SetEnv("HOME", "");
  EXPECT_EQ(plat::MozcProfileFolder(), "");
}

TEST_F(MozcHome, AddKeepsThePlayersAndRemoveTakesOnlyOurs) {
  fs::create_directories(folder_);
  const std::string theirs = Theirs();
  Write(file_, theirs);
  chmod(file_.c_str(), 0640);
  ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
  EXPECT_NE(out_.find(file_), std::string::npos) << out_;
  EXPECT_NE(out_.find("Your own dictionary in it stays as it was"), std::string::npos) << out_;
  std::vector<StoredDictionary> read;
  ASSERT_TRUE(ReadStorage(Read(file_), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "mine");
  EXPECT_EQ(read[1].name, "Sumibara");
  EXPECT_EQ(read[1].entries.size(), GameDictionary().size());
  EXPECT_EQ(Read(file_ + ".bak"), theirs);
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(fs::exists(folder_ + "/.user_dictionary.db.lock")) << "the lock stays behind";

  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_EQ(Read(file_), theirs);
  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_NE(out_.find("nothing to remove"), std::string::npos) << out_;
  EXPECT_EQ(Read(file_), theirs);
  EXPECT_EQ(Names(), (std::vector<std::string>{"user_dictionary.db", "user_dictionary.db.bak"}));
}

// A dictionary of the player's that happens to be named "Sumibara" is not
// the game's: add, add and remove keep it, in the file and in the backup,
// and the answers say so.
TEST_F(MozcHome, APlayersSumibaraIsKept) {
  fs::create_directories(folder_);
  const std::string theirs = PlayersStorage("Sumibara");
  Write(file_, theirs);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
    EXPECT_NE(out_.find("Added the dictionary \"Sumibara game\""), std::string::npos) << out_;
    EXPECT_NE(out_.find("named \"Sumibara\" too: it is not the game's, and is kept"),
              std::string::npos)
        << out_;
    EXPECT_EQ(Read(file_).substr(0, theirs.size()), theirs);
    EXPECT_EQ(Read(file_ + ".bak").substr(0, theirs.size()), theirs);
    std::vector<StoredDictionary> read;
    ASSERT_TRUE(ReadStorage(Read(file_), read));
    ASSERT_EQ(read.size(), 2u) << "run " << run;
    EXPECT_EQ(read[1].marked, GameDictionary().size());
  }
  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_NE(out_.find("Removed the game's dictionary"), std::string::npos) << out_;
  EXPECT_NE(out_.find("is not the game's, and is kept"), std::string::npos) << out_;
  EXPECT_EQ(Read(file_), theirs);
  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_NE(out_.find("nothing to remove"), std::string::npos) << out_;
  EXPECT_NE(out_.find("is not the game's, and is kept"), std::string::npos) << out_;
  EXPECT_EQ(Read(file_), theirs);
}

TEST_F(MozcHome, NoFolderYet) {
  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_FALSE(fs::exists(folder_));
  ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
  std::vector<StoredDictionary> read;
  ASSERT_TRUE(ReadStorage(Read(file_), read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_FALSE(fs::exists(file_ + ".bak")) << "a backup of nothing";
}

// Mozc reloads only a file whose time, in whole seconds, moved on: a change
// within the second of the last one must move it all the same.
TEST_F(MozcHome, EveryChangeMovesTheFileTime) {
  fs::create_directories(folder_);
  Write(file_, Theirs());
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  time_t last = st.st_mtime;
  for (const char* option : {"--add-dictionary", "--remove-dictionary", "--add-dictionary"}) {
    ASSERT_EQ(Run(option), 0) << err_;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_GT(st.st_mtime, last) << option;
    last = st.st_mtime;
  }
}

// A symbolic link (a player's dotfiles) stays, its target is replaced.
TEST_F(MozcHome, ALinkStaysALink) {
  fs::create_directories(folder_);
  const std::string target = home_ + "/dotfiles-dictionary.db";
  Write(target, Theirs());
  fs::create_symlink(target, file_);
  ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
  EXPECT_TRUE(fs::is_symlink(file_));
  std::vector<StoredDictionary> read;
  ASSERT_TRUE(ReadStorage(Read(target), read));
  EXPECT_EQ(read.size(), 2u);
}

// What cannot be read, or is no dictionary file, is left as it is, with a
// message that says so, and exit status 1.
TEST_F(MozcHome, AFileWeCannotReadIsLeftAlone) {
  fs::create_directories(folder_);
  const std::string garbage("SQLite format 3\0 something else", 31);
  Write(file_, garbage);
  for (const char* option : {"--add-dictionary", "--remove-dictionary"}) {
    EXPECT_EQ(Run(option), 1) << option;
    EXPECT_NE(err_.find("left as it is"), std::string::npos) << err_;
    EXPECT_NE(err_.find(file_), std::string::npos) << err_;
    EXPECT_EQ(Read(file_), garbage);
    EXPECT_FALSE(fs::exists(file_ + ".bak"));
  }
  fs::remove(file_);
  fs::create_directory(file_);  // a folder in the file's place
  EXPECT_EQ(Run("--add-dictionary"), 1);
  EXPECT_NE(err_.find("left as it is"), std::string::npos) << err_;
  EXPECT_TRUE(fs::is_directory(file_));
}

// While Mozc holds its lock (it saves) the file is not touched.
TEST_F(MozcHome, MozcsLockIsRespected) {
  fs::create_directories(folder_);
  const std::string theirs = Theirs();
  Write(file_, theirs);
  GiveToPlayer(home_);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // holds the lock as Mozc does while it saves, until told
    if (!BecomePlayer()) _exit(1);
    const int fd = open((folder_ + "/.user_dictionary.db.lock").c_str(), O_RDWR | O_CREAT, 0600);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    const char ok = fd >= 0 && fcntl(fd, F_SETLK, &l) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char c = 0;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(RunAsIs("--add-dictionary"), 1);
  EXPECT_NE(err_.find("Mozc is saving its dictionary file"), std::string::npos) << err_;
  EXPECT_EQ(Read(file_), theirs);
  EXPECT_EQ(Names(), (std::vector<std::string>{".user_dictionary.db.lock", "user_dictionary.db"}));
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(RunAsIs("--add-dictionary"), 0) << err_;
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Mozc saving its own change after the file was read and before ours is
// renamed into place: its change is not lost, ours is made again on it.
TEST_F(MozcHome, ASaveOfMozcsInBetweenIsKept) {
  fs::create_directories(folder_);
  Write(file_, Theirs());
  const std::string mozcs = PlayersStorage("saved by Mozc meanwhile");
  std::vector<std::string> seen;
  const plat::MozcUpdate u = plat::UpdateMozcUserDictionary(true, [&](std::string& bytes) {
    seen.push_back(bytes);
    if (seen.size() == 1) {  // Mozc's save, as it makes one: a new file renamed in
      Write(file_ + ".tmp", mozcs);
      fs::rename(file_ + ".tmp", file_);
    }
    bytes += "\x08\x01";  // a change of ours: the storage's version field
    return plat::MozcEdit::kWrite;
  });
  ASSERT_EQ(u.outcome, plat::MozcUpdate::kWritten) << u.problem;
  EXPECT_EQ(seen, (std::vector<std::string>{Theirs(), mozcs}));
  EXPECT_EQ(Read(file_), mozcs + "\x08\x01");
  EXPECT_EQ(Read(file_ + ".bak"), mozcs);
  EXPECT_EQ(Names(), (std::vector<std::string>{"user_dictionary.db", "user_dictionary.db.bak"}));
}

// A link in the lock's place is no lock, and the file it points to keeps its
// mode: the install may run with rights the link's maker lacks.
TEST_F(MozcHome, ALinkInTheLocksPlaceIsNotFollowed) {
  fs::create_directories(folder_);
  const std::string theirs = Theirs();
  Write(file_, theirs);
  const std::string elsewhere = home_ + "/not-a-lock";
  Write(elsewhere, "x");
  ASSERT_EQ(chmod(elsewhere.c_str(), 0644), 0);
  fs::create_symlink(elsewhere, folder_ + "/.user_dictionary.db.lock");
  EXPECT_EQ(Run("--add-dictionary"), 1);
  struct stat st {};
  ASSERT_EQ(stat(elsewhere.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "the link's target was changed";
  EXPECT_EQ(Read(file_), theirs);
}

// Root with the player's HOME (sudo -E): refused before anything is made,
// so that no folder or file of root's is left in the player's home.
TEST_F(MozcHome, RootWithThePlayersHomeIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  struct Case {
    const char* what;
    bool folder, file;
  } cases[] = {
      {"a bare home", false, false}, {"a Mozc folder", true, false}, {"a Mozc file", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folder) fs::create_directories(folder_);
    if (c.file) Write(file_, Theirs());
    GiveToPlayer(home_);
    for (const char* option : {"--add-dictionary", "--remove-dictionary"}) {
      std::string out, err;
      EXPECT_EQ(RunCommandLine({option}, out, err), 1) << option << out;
      EXPECT_NE(err.find(" belongs to another user (sumibara-dict-player), not to root"),
                std::string::npos)
          << err;
      EXPECT_EQ(RootOwned(home_), std::vector<std::string>{}) << option;
      if (c.file) {
        EXPECT_EQ(Read(file_), Theirs());
      }
    }
    fs::remove_all(folder_);
  }
}

// A link another user made, at the file or at a folder on the way: not
// followed, nothing written, and the answer says why. The player's own link
// to the player's own file is followed (ALinkStaysALink).
TEST_F(MozcHome, LinksOfAnotherUserAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  const std::string rootsFolder = testos::MakeTempDir("sumibara-roots-");
  ASSERT_FALSE(rootsFolder.empty());
  chmod(rootsFolder.c_str(), 0755);
  const std::string rootsFile = rootsFolder + "/user_dictionary.db";
  struct Case {
    const char* what;
    std::string link, to;
    bool linkIsRoots;
    std::string says;
  } cases[] = {
      {"root's link at the file, to the player's file", file_, home_ + "/elsewhere.db", true,
       "the link " + file_ + " belongs to another user (root)"},
      {"the player's link at the file, to root's file", file_, rootsFile, false,
       rootsFolder + " belongs to another user (root)"},
      {"root's link at the Mozc folder", folder_, home_ + "/mozc-elsewhere", true,
       "the link " + folder_ + " belongs to another user (root)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(home_ + "/.config");
    fs::create_directories(home_ + "/mozc-elsewhere");
    if (c.link == file_) fs::create_directories(folder_);
    Write(home_ + "/elsewhere.db", Theirs());
    Write(rootsFile, Theirs());
    GiveToPlayer(home_);
    fs::create_symlink(c.to, c.link);
    const User owner = c.linkIsRoots ? User{} : Player();
    ASSERT_EQ(lchown(c.link.c_str(), owner.uid, owner.gid), 0);
    for (const char* option : {"--add-dictionary", "--remove-dictionary"}) {
      EXPECT_EQ(RunAsIs(option), 1) << option;
      EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
      EXPECT_NE(err_.find("left as it is"), std::string::npos) << err_;
    }
    EXPECT_EQ(Read(home_ + "/elsewhere.db"), Theirs());
    EXPECT_EQ(Read(rootsFile), Theirs());
    EXPECT_TRUE(fs::is_empty(home_ + "/mozc-elsewhere"));
    EXPECT_EQ(fs::directory_iterator(rootsFolder)->path(), rootsFile) << "a file beside root's";
  }
  fs::remove_all(rootsFolder);
}

// Runs killed at every moment of their course leave temporaries; the next
// run removes them (and those of the game's earlier mkstemp names), never a
// file of the player's, and the file is always one the player can use.
TEST_F(MozcHome, TemporariesOfKilledRunsAreRemoved) {
  fs::create_directories(folder_);
  const std::string theirs = Theirs();
  Write(file_, theirs);
  GiveToPlayer(home_);
  // The kills are spread over the time a run takes: the quickest of three,
  // so that one slow first run (a cold cache, a busy machine) does not put
  // most kills after the runs' ends.
  auto took = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunAsIs("--add-dictionary"), 0) << err_;
    took = std::min(took, std::chrono::steady_clock::now() - start);
  }
  int cut = 0, leaving = 0;
  auto temporaries = [this] {
    std::size_t n = 0;
    for (const std::string& name : Names()) n += name.find(".sumibara-") != std::string::npos;
    return n;
  };
  for (int i = 0; i < 100; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!BecomePlayer()) _exit(99);
      std::string out, err;
      _exit(RunCommandLine({i % 2 == 0 ? "--remove-dictionary" : "--add-dictionary"}, out, err));
    }
    std::this_thread::sleep_for(took * (i % 50) / 50);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    cut += WIFSIGNALED(status) ? 1 : 0;
    std::vector<StoredDictionary> read;
    ASSERT_TRUE(ReadStorage(Read(file_), read)) << "kill " << i;
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0].name, "mine");
    leaving += temporaries() > 0 ? 1 : 0;
  }
  EXPECT_GT(cut, 50);
  std::cout << cut << " runs killed; after " << leaving << " of them a temporary was there\n";
  // A backup's temporary of the game's earlier versions, and files of the
  // player's.
  for (const char* name : {"user_dictionary.db.bak.Ab12Cd", "user_dictionary.db.backup",
                           "user_dictionary.db.mine", "user_dictionary.db.sumibara-notmine"})
    Write(folder_ + "/" + name, "x");
  ASSERT_EQ(Run("--remove-dictionary"), 0) << err_;
  EXPECT_NE(out_.find("temporary file(s) an earlier run cut short"), std::string::npos) << out_;
  std::vector<std::string> names = Names();
  names.erase(std::remove(names.begin(), names.end(), "user_dictionary.db.bak"), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"user_dictionary.db", "user_dictionary.db.backup",
                                             "user_dictionary.db.mine",
                                             "user_dictionary.db.sumibara-notmine"}));
  EXPECT_EQ(Read(file_), theirs);
}

// A Mozc program of the player's that saves its own copy of the file while
// it is open: add and remove change nothing and say to close it. Another
// mode of the tool, the tool on another home, or another user's, is no
// hindrance.
TEST_F(MozcHome, TheDictionaryToolOpenStopsTheChange) {
  fs::create_directories(folder_);
  std::string withOurs = Theirs();
  ASSERT_EQ(AddToStorage(withOurs, GameDictionary(), 5), StorageEdit::kDone);
  struct Case {
    std::vector<std::string> args;
    bool asPlayer;
    const char* home;  // the tool's HOME, or null for the player's
    const char* says;  // "" when the change goes ahead
  } cases[] = {
      {{"--mode=dictionary_tool"}, true, nullptr, "Mozc's dictionary tool (process "},
      {{"--mode", "word_register_dialog"}, true, nullptr, "Mozc's word register dialog (process "},
      {{"--mode=config_dialog"}, true, nullptr, ""},
      {{"--mode=dictionary_tool"}, true, "/nonexistent-other-home", ""},
      {{"--mode=dictionary_tool"}, false, nullptr, ""},
  };
  for (const Case& c : cases) {
    if (!c.asPlayer && geteuid() != 0) continue;  // another user needs root
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    fs::remove(file_ + ".bak");
    Write(file_, withOurs);
    GiveToPlayer(home_);
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {  // a shell that waits, under the tool's name and arguments
      if (c.asPlayer && !BecomePlayer()) _exit(99);
      if (c.home != nullptr) setenv("HOME", c.home, 1);
      dup2(hold[0], 0);
      close(hold[1]);
      std::vector<const char*> argv = {"/usr/lib/mozc/mozc_tool", "-c", "read x", "sh"};
      for (const std::string& a : c.args) argv.push_back(a.c_str());
      argv.push_back(nullptr);
      execv("/bin/sh", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(hold[0]);
    const std::string cmdline = "/proc/" + std::to_string(tool) + "/cmdline";
    for (int t = 0; t < 500 && Read(cmdline).rfind("/usr/lib/mozc/mozc_tool", 0) != 0; ++t)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const char* option : {"--remove-dictionary", "--add-dictionary"}) {
      const int status = RunAsIs(option);
      if (*c.says != '\0') {
        EXPECT_EQ(status, 1) << option;
        EXPECT_NE(
            err_.find(std::string(c.says) + std::to_string(tool) + ") is open: close it first"),
            std::string::npos)
            << err_;
        EXPECT_EQ(Read(file_), withOurs);
        EXPECT_FALSE(fs::exists(file_ + ".bak"));
      } else {
        EXPECT_EQ(status, 0) << option << err_;
      }
    }
    close(hold[1]);
    int st = 0;
    waitpid(tool, &st, 0);
  }
}

// Each failure named for what it is: a read-only folder, a run already under
// way, another user's program where the player's Mozc should listen.
TEST_F(MozcHome, EveryMessageIsTrue) {
  fs::create_directories(folder_);
  Write(file_, Theirs());
  GiveToPlayer(home_);
  if (Player().uid != 0 || geteuid() != 0) {
    chmod(folder_.c_str(), 0500);
    EXPECT_EQ(RunAsIs("--add-dictionary"), 1);
    EXPECT_NE(err_.find(folder_ + " is read-only to you"), std::string::npos) << err_;
    EXPECT_EQ(RunAsIs("--remove-dictionary"), 0) << err_;  // nothing of ours to remove
    EXPECT_NE(out_.find("nothing to remove"), std::string::npos) << out_;
    chmod(folder_.c_str(), 0700);
  }
  {  // another run under way: it holds the folder
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t other = fork();
    if (other == 0) {
      if (!BecomePlayer()) _exit(1);
      const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char c = 0;
      (void)!read(done[0], &c, 1);
      _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    for (const char* option : {"--add-dictionary", "--remove-dictionary"}) {
      EXPECT_EQ(RunAsIs(option), 1);
      EXPECT_NE(err_.find("another run of sumibara --add-dictionary or --remove-dictionary is "
                          "under way"),
                std::string::npos)
          << err_;
      EXPECT_EQ(Read(file_), Theirs());
    }
    (void)!write(done[1], "x", 1);
    int status = 0;
    waitpid(other, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  }
  if (geteuid() == 0) {  // root's socket where the player's Mozc should listen
    char key[33];
    std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(getpid()),
                  static_cast<unsigned long long>(
                      std::chrono::steady_clock::now().time_since_epoch().count()));
    Write(folder_ + "/.session.ipc", std::string("\x0a\x20", 2) + key);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = std::string("\0tmp/.mozc.", 11) + key + ".session";
    std::memcpy(addr.sun_path, name.data(), name.size());
    ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&addr),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())),
              0)
        << std::strerror(errno);
    ASSERT_EQ(listen(s, 4), 0);
    ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
    EXPECT_NE(out_.find("another user's program: it was not told"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("Mozc is not running now"), std::string::npos) << out_;
    close(s);
    ASSERT_EQ(Run("--add-dictionary"), 0) << err_;
    EXPECT_NE(out_.find("Mozc is not running now"), std::string::npos) << out_;
  }
}

// The answer that cannot be written (a full disk) is a failure.
TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  const std::string program = std::string(SUMIBARA_BIN_DIR) + "/sumibara";
  ASSERT_TRUE(fs::exists(program)) << program;
  struct Case {
    const char* redirect;
    int status;
  } cases[] = {
      {" --help >/dev/full 2>/dev/null", 1},
      {" --version >/dev/full 2>/dev/null", 1},
      {" --help >/dev/null", 0},
      {" --version >/dev/null", 0},
  };
  for (const Case& c : cases) {
    const int status = std::system((program + c.redirect).c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.redirect;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.redirect;
  }
}

TEST(CommandLine, HelpVersionAndWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{}, kStartGame, "", ""},
      {{"--help"}, 0, "--add-dictionary", ""},
      {{"--help", "--help"}, 0, "--remove-dictionary", ""},
      {{"--version"}, 0, "Sumibara ", ""},
      {{"--bogus"}, 2, "", "unknown option '--bogus'"},
      {{"play"}, 2, "", "unknown option 'play'"},
      {{"--help", "--bogus"}, 2, "", "unknown option '--bogus'"},
      {{"--help", "--version"}, 2, "", "one option at a time"},
      {{"--in-window"}, 2, "", "goes with another option"},
      {{"--version", "--in-window"}, 0, "Sumibara ", ""},
      {{"--in-window", "--help"}, 0, "--in-window", ""},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(RunCommandLine(c.args, out, err), c.status) << testing::PrintToString(c.args);
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    EXPECT_EQ(c.status == 2 ? out : err, "");
  }
}

}  // namespace

#endif
