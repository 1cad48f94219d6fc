// The install into the player's Mozc, on a home of the test's own: where the
// file is, the backup, the mode, the lock Mozc's tools take, a file that
// cannot be read, and the command line that drives it.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
  int Run(const std::string& option) {
    out_.clear();
    err_.clear();
    return RunCommandLine({option}, out_, err_);
  }
  // A storage holding one dictionary of the player's, by Mozc's own rules.
  std::string Theirs() {
    std::string bytes;
    EXPECT_EQ(AddToStorage(bytes, {{"ほげ", "保下"}}, 7), StorageEdit::kDone);
    std::vector<StoredDictionary> read;
    ReadStorage(bytes, read);
    // Renamed to the player's own name: the same bytes but for the name.
    std::string mine = EncodeDictionary(7, "mine", read[0].entries);
    return std::string("\x12") + static_cast<char>(mine.size()) + mine;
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
  InitContentTables();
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
  for (const auto& f : fs::directory_iterator(folder_)) {
    const std::string name = f.path().filename().string();
    EXPECT_TRUE(name == "user_dictionary.db" || name == "user_dictionary.db.bak") << name;
  }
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

// While Mozc's dictionary tool holds its lock the file is not touched.
TEST_F(MozcHome, MozcsLockIsRespected) {
  fs::create_directories(folder_);
  const std::string theirs = Theirs();
  Write(file_, theirs);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // holds the lock as Mozc's tool does, until told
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
  EXPECT_EQ(Run("--add-dictionary"), 1);
  EXPECT_NE(err_.find("dictionary tool"), std::string::npos) << err_;
  EXPECT_EQ(Read(file_), theirs);
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(Run("--add-dictionary"), 0) << err_;
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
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
