// The ranking table and ranking.dat: reading every kind of file, placing
// results, the name rules, the stored form, the save's safety and its
// Retry/Cancel box, and the copy kept of an unreadable file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ranking/ranking.h"
#include "ranking_test_util.h"

namespace {

using ranking_test::ReadBytes;
using ranking_test::ReadPlainFile;
using ranking_test::Scramble;
using ranking_test::WriteBytes;
using ranking_test::WritePlainFile;

const char kLoadFailedUtf8[] = "データを正常に読み込めませんでした。";
const char kSaveFailedUtf8[] = "ファイルの読み込みに失敗しました。再履行しますか？";

// The load box when the unreadable file's bytes were kept under this name in
// the working folder: the fixed text, then where they are.
std::string LoadFailedKeptIn(const std::string& name) {
  return std::string(kLoadFailedUtf8) + "\n元の内容は次のファイルに残しました：\n" +
         (std::filesystem::current_path() / name).string();
}

struct Row {
  int score;
  int mode;
  std::string name;  // CP932 bytes
  std::string date;
};

std::vector<Row> TableRows() {
  std::vector<Row> rows;
  for (int r = 0; r < RankingTable.count; ++r) {
    const RankingEntry& e = RankingTable.rows[r];
    rows.push_back({e.score, e.mode, e.name, e.date});
  }
  return rows;
}

void SetTable(const std::vector<Row>& rows) {
  std::memset(&RankingTable, 0xEE, sizeof RankingTable);  // stale bytes must not matter
  RankingTable.count = static_cast<int>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    RankingEntry& e = RankingTable.rows[i];
    e.score = rows[i].score;
    e.mode = rows[i].mode;
    std::memset(e.name, 0, sizeof e.name);
    std::memset(e.date, 0, sizeof e.date);
    std::memcpy(e.name, rows[i].name.data(), rows[i].name.size());
    std::memcpy(e.date, rows[i].date.data(), rows[i].date.size());
  }
}

std::string Record(const Row& r) {
  return std::to_string(r.score) + "," + std::to_string(r.mode) + "," + r.name + "," + r.date + ",";
}

std::string Sjis(const char* utf8) { return plat::Utf8ToCp932(utf8); }

MATCHER_P4(IsRow, score, mode, name, date, "") {
  return arg.score == score && arg.mode == mode && arg.name == name && arg.date == date;
}

// The headless backend answers message boxes through a handler; the owner is
// a plain window so that the box's owner can be checked.
class RankingFileTest : public ranking_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    headless::Reset();
    plat::WindowDesc d;
    d.className = "ranking_test";
    d.proc = [](plat::Window*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
      return 0;
    };
    window_ = plat::CreateMainWindow(d);
    ASSERT_NE(window_, nullptr);
    headless::SetMessageBoxHandler([this](const headless::MessageBoxInfo& info) {
      boxes_.push_back(info);
      return answer_ ? answer_(static_cast<int>(boxes_.size())) : plat::kIdOk;
    });
    std::memset(&RankingTable, 0, sizeof RankingTable);
    std::strcpy(ResultDate, "2031/04/05");
  }
  void TearDown() override {
    headless::SetMessageBoxHandler(nullptr);
    headless::Reset();
    TempDirTest::TearDown();
  }
  plat::Window* window_ = nullptr;
  std::vector<headless::MessageBoxInfo> boxes_;
  std::function<int(int)> answer_;  // by the box's number, 1 first
};

// Whether a lock file may stand beside ranking.dat: only on Windows, and
// hidden as the system hides such files (elsewhere ranking.dat itself is
// locked).
#ifdef _WIN32
// windows.h stays out of files that include the platform header.
extern "C" __declspec(dllimport) unsigned long __stdcall GetFileAttributesA(const char* name);
#endif
bool IsHiddenLockFile(const std::string& name) {
#ifdef _WIN32
  constexpr unsigned long kInvalid = 0xFFFFFFFFul, kHidden = 0x2;
  const unsigned long attributes = GetFileAttributesA(name.c_str());
  return name == std::string(kRankingFileName) + ".lock" && attributes != kInvalid &&
         (attributes & kHidden) != 0;
#else
  static_cast<void>(name);
  return false;
#endif
}

// Names in the working folder other than the file and the copies of
// unreadable ones: temporaries or a lock file left behind.
std::vector<std::string> StrayFiles() {
  std::vector<std::string> stray;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    if (n != kRankingFileName && n.rfind(kRankingBackupName, 0) != 0 && !IsHiddenLockFile(n))
      stray.push_back(n);
  }
  return stray;
}

// ------------------------------------------------------------------ reading

struct ReadCase {
  const char* label;
  std::optional<std::string> plain;  // nullopt: no file
  bool message;
  std::vector<Row> rows;
};

std::string Records(int from, int to) {  // "i,1,n<i>,d<i>," for i in from..to
  std::string s;
  for (int i = from; i <= to; ++i)
    s += Record({i, 1, "n" + std::to_string(i), "d" + std::to_string(i)});
  return s;
}

std::vector<ReadCase> ReadCases() {
  const Row one{12, 3, "abc", "2024/01/02"};
  std::vector<ReadCase> cases = {
      {"missing file", std::nullopt, false, {}},
      {"empty file", "", false, {}},
      {"only commas", ",,,,", false, {}},
      {"one record", "12,3,abc,2024/01/02,", false, {one}},
      {"final comma missing", "12,3,abc,2024/01/02", false, {one}},
      {"runs of commas and commas at the ends", ",,12,,,3,abc,,2024/01/02,,,", false, {one}},
      {"cut after the score", "12,", true, {}},
      {"cut after the mode", "12,3", true, {}},
      {"cut after the name", "12,3,abc,", true, {}},
      {"cut after a whole record", "12,3,abc,2024/01/02,7,1,", true, {}},
      {"numbers read as atoi reads them",
       " \t+7x,-3,a,b,abc,--4,c,d,99999999999,-99999999999,e,f,"
       "123456789012345678901234567890,-000000000000000000000012,g,h,",
       false,
       {{7, -3, "a", "b"},
        {0, 0, "c", "d"},
        {2147483647, -2147483647 - 1, "e", "f"},
        {2147483647, -12, "g", "h"}}},
      {"mode outside the table kept as read",
       "5,6,a,b,5,-1,c,d,",
       false,
       {{5, 6, "a", "b"}, {5, -1, "c", "d"}}},
      {"name and date over 39 bytes cut at 39",
       "1,0," + std::string(45, 'n') + "," + std::string(41, 'd') + ",",
       false,
       {{1, 0, std::string(39, 'n'), std::string(39, 'd')}}},
      {"double-byte character across byte 39 left out whole",
       "1,0," + std::string(38, 'n') + Sjis("あい") + ",d,",
       false,
       {{1, 0, std::string(38, 'n'), "d"}}},
      {"name and date of spaces and other bytes kept",
       "1,0,  ,\x01\x7f,",
       false,
       {{1, 0, "  ", "\x01\x7f"}}},
  };
  // Records after the tenth take row 10 again: the first nine and the last.
  std::vector<Row> firstNineAndLast;
  for (int i = 1; i <= 9; ++i)
    firstNineAndLast.push_back({i, 1, "n" + std::to_string(i), "d" + std::to_string(i)});
  firstNineAndLast.push_back({12, 1, "n12", "d12"});
  cases.push_back({"twelve records", Records(1, 12), false, firstNineAndLast});
  std::vector<Row> ten = firstNineAndLast;
  ten[9] = {10, 1, "n10", "d10"};
  cases.push_back({"exactly ten records", Records(1, 10), false, ten});
  // Only the first 999 bytes count: a record whose last byte is byte 1000
  // loses that byte, one that starts past it is not seen at all.
  const std::string tail = "1,2,n,2024/01/09";
  cases.push_back({"date cut by the 999-byte limit",
                   std::string(999 - tail.size() + 1, ',') + tail + ",",
                   false,
                   {{1, 2, "n", "2024/01/0"}}});
  cases.push_back({"record past the 999-byte limit unseen",
                   "3,4,a,b" + std::string(1200, ',') + "5,5,c,d,",
                   false,
                   {{3, 4, "a", "b"}}});
  cases.push_back({"limit falls after a record's score",
                   "3,4,a,b" + std::string(990, ',') + "5,5,c,d,",
                   true,
                   {}});
  return cases;
}

TEST_F(RankingFileTest, ReadsEveryKindOfFile) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(kRankingFileName);
    std::filesystem::remove(kRankingBackupName);
    if (c.plain) WritePlainFile(*c.plain);
    const auto before = ReadBytes(kRankingFileName);
    boxes_.clear();
    RankingTable.count = 7;  // whatever stood before is replaced
    LoadRanking(window_);
    std::vector<Row> got = TableRows();
    ASSERT_EQ(got.size(), c.rows.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_THAT(got[i], IsRow(c.rows[i].score, c.rows[i].mode, c.rows[i].name, c.rows[i].date));
    }
    ASSERT_EQ(boxes_.size(), c.message ? 1u : 0u);
    if (c.message) {
      // Its bytes are kept aside at once, and the box says where.
      EXPECT_EQ(ranking_test::PathLinesJoined(boxes_[0].textUtf8),
                LoadFailedKeptIn(kRankingBackupName));
      EXPECT_TRUE(ranking_test::PathBrokenAtSeparators(boxes_[0].textUtf8)) << boxes_[0].textUtf8;
      EXPECT_EQ(boxes_[0].type, plat::kMbOk);
      EXPECT_TRUE(boxes_[0].hasOwner);
      EXPECT_EQ(ReadBytes(kRankingBackupName), before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(kRankingBackupName));
    }
    EXPECT_EQ(ReadBytes(kRankingFileName), before) << "reading never changes the file";
  }
}

TEST_F(RankingFileTest, FieldsStayTerminatedWithStaleBytesAround) {
  // A long field followed by a short one in the same row must not leave the
  // long one's tail behind.
  WritePlainFile("1,0," + std::string(60, 'x') + ",d,2,0,y,e,");
  std::memset(&RankingTable, 'Z', sizeof RankingTable);
  LoadRanking(window_);
  ASSERT_EQ(RankingTable.count, 2);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(RankingTable.rows[r].name[39], '\0');
    EXPECT_EQ(RankingTable.rows[r].date[39], '\0');
  }
  EXPECT_STREQ(RankingTable.rows[1].name, "y");
}

// ------------------------------------------------------------------ placing

struct PlaceCase {
  const char* label;
  std::vector<int> scores;  // the table before, row 1 first
  int newScore;
  int place;
  std::vector<int> after;  // the table after; -1 marks the new entry
};

std::vector<PlaceCase> PlaceCases() {
  const std::vector<int> full = {60, 58, 56, 54, 52, 50, 48, 46, 44, 42};
  return {
      {"empty table, score 0", {}, 0, 1, {-1}},
      {"below all of a short table", {30, 20}, 10, 3, {30, 20, -1}},
      {"a tie goes above the older result", {30, 20, 10}, 20, 2, {30, -1, 20, 10}},
      {"ties with every row", {5, 5, 5}, 5, 1, {-1, 5, 5, 5}},
      {"highest in a full table pushes row 10 out",
       full,
       61,
       1,
       {-1, 60, 58, 56, 54, 52, 50, 48, 46, 44}},
      {"equal to the tenth of a full table",
       full,
       42,
       10,
       {60, 58, 56, 54, 52, 50, 48, 46, 44, -1}},
      {"below all of a full table", full, 41, 0, full},
      {"nine entries and a lower score",
       {60, 58, 56, 54, 52, 50, 48, 46, 44},
       0,
       10,
       {60, 58, 56, 54, 52, 50, 48, 46, 44, -1}},
      {"unsorted foreign table: first row not above", {10, 50}, 20, 1, {-1, 10, 50}},
  };
}

TEST_F(RankingFileTest, PlacesResults) {
  for (const PlaceCase& c : PlaceCases()) {
    SCOPED_TRACE(c.label);
    std::vector<Row> rows;
    for (size_t i = 0; i < c.scores.size(); ++i)
      rows.push_back({c.scores[i], 1, "old" + std::to_string(i), "d"});
    SetTable(rows);
    EXPECT_EQ(InsertResult(c.newScore, 4), c.place);
    ASSERT_EQ(RankingTable.count, static_cast<int>(c.after.size()));
    size_t nextOld = 0;
    for (size_t r = 0; r < c.after.size(); ++r) {
      SCOPED_TRACE(r);
      const RankingEntry& e = RankingTable.rows[r];
      if (c.after[r] == -1) {
        EXPECT_THAT(Row({e.score, e.mode, e.name, e.date}), IsRow(c.newScore, 4, "", "2031/04/05"));
      } else {
        // The older entries keep their order and all their fields.
        EXPECT_THAT(Row({e.score, e.mode, e.name, e.date}),
                    IsRow(c.after[r], 1, "old" + std::to_string(nextOld), "d"));
        ++nextOld;
      }
    }
  }
}

TEST_F(RankingFileTest, ResultThatDoesNotPlaceLeavesTheFileAlone) {
  std::string plain;
  for (int i = 0; i < 10; ++i) plain += Record({50 - i, 0, "p", "2020/01/01"});
  WritePlainFile(plain);
  LoadRanking(window_);
  EXPECT_EQ(InsertResult(3, 0), 0);
  EXPECT_EQ(ReadPlainFile(), plain);
  EXPECT_FALSE(std::filesystem::exists(std::string(kRankingFileName) + ".lock"));
}

// ------------------------------------------------------------------ names

struct NameCase {
  const char* label;
  std::string typed;  // CP932
  std::string stored;
};

std::vector<NameCase> NameCases() {
  const std::string a = Sjis("あ");
  std::string nineteen;  // 38 bytes
  for (int i = 0; i < 19; ++i) nineteen += a;
  return {
      {"empty becomes one space", "", " "},
      {"spaces kept", "  ", "  "},
      {"comma becomes a full-width comma", "a,b",
       "a\x81\x43"
       "b"},
      {"every comma replaced", ",,", "\x81\x43\x81\x43"},
      {"39 bytes kept whole", std::string(39, 'x'), std::string(39, 'x')},
      {"cut at 39 bytes", std::string(50, 'x'), std::string(39, 'x')},
      {"double-byte character not split at byte 39", std::string(38, 'x') + a,
       std::string(38, 'x')},
      {"double-byte character ending on byte 39 kept", std::string(37, 'x') + a,
       std::string(37, 'x') + a},
      {"nineteen double-byte characters and one more byte", nineteen + "yz", nineteen + "y"},
      {"comma replacement counted in the cut", std::string(38, 'x') + ",", std::string(38, 'x')},
      {"double-byte character with an ASCII-range trail byte kept whole", Sjis("ソ") + ",",
       Sjis("ソ") + "\x81\x43"},
      // A lead byte cannot take a comma, a control byte or a zero as its
      // second byte: the lone lead byte goes, what follows stays.
      {"lead byte before a comma", "a\x83,b",
       "a\x81\x43"
       "b"},
      {"lead byte before the end", "ab\x83", "ab"},
      {"lead byte before a control byte", "\x83\x01x", "\x01x"},
      {"two lead bytes make one character", "\x83\x83,", "\x83\x83\x81\x43"},
  };
}

TEST_F(RankingFileTest, StoresTypedNames) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.label);
    SetTable({{9, 0, "before", "d"}, {8, 0, "other", "d"}});
    std::memset(RankingTable.rows[0].name, 'Q', sizeof RankingTable.rows[0].name);
    SetEntryName(1, c.typed.c_str());
    EXPECT_EQ(std::string(RankingTable.rows[0].name), c.stored);
    EXPECT_EQ(RankingTable.rows[0].name[39], '\0');
    EXPECT_STREQ(RankingTable.rows[1].name, "other");
  }
}

TEST_F(RankingFileTest, TypedNamesReadBackAsStored) {
  // Through the file: every stored name keeps the record whole.
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.label);
    SetTable({{9, 0, "x", "2031/04/05"}, {8, 1, "other", "2031/04/05"}});
    SetEntryName(1, c.typed.c_str());
    SaveRanking(window_);
    boxes_.clear();
    LoadRanking(window_);
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(RankingTable.count, 2);
    EXPECT_EQ(std::string(RankingTable.rows[0].name), c.stored);
    EXPECT_STREQ(RankingTable.rows[1].name, "other");
    EXPECT_EQ(RankingTable.rows[1].mode, 1);
  }
}

TEST_F(RankingFileTest, NameForARowOutsideTheTableIsIgnored) {
  for (int place : {0, 3, 11, -1}) {
    SCOPED_TRACE(place);
    SetTable({{9, 0, "a", "d"}, {8, 0, "b", "d"}});
    SetEntryName(place, "zz");
    EXPECT_STREQ(RankingTable.rows[0].name, "a");
    EXPECT_STREQ(RankingTable.rows[1].name, "b");
  }
}

// ------------------------------------------------------------------ saving

TEST_F(RankingFileTest, FirstResultWithoutAFileIsSavedAsOneRecord) {
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(0, 2), 1);
  SetEntryName(1, "");
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), "0,2, ,2031/04/05,");
  EXPECT_THAT(StrayFiles(), ::testing::IsEmpty());
  EXPECT_TRUE(boxes_.empty());
  LoadRanking(window_);
  ASSERT_EQ(RankingTable.count, 1);
  EXPECT_STREQ(RankingTable.rows[0].name, " ");
}

TEST_F(RankingFileTest, StoredFormIsScrambledPlainRecords) {
  SetTable({{60, 5, "ab", "2031/04/05"}, {7, 0, "c", "2030/12/31"}});
  SaveRanking(window_);
  const auto stored = ReadBytes(kRankingFileName);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, Scramble("60,5,ab,2031/04/05,7,0,c,2030/12/31,"));
  // Each byte shifted by the fixed value: the first byte is '6' + S.
  EXPECT_EQ(static_cast<unsigned char>((*stored)[0]),
            static_cast<unsigned char>('6' + kRankingScramble));
}

TEST_F(RankingFileTest, EveryByteValueRoundTrips) {
  // Each byte value but the comma, which cannot stand in a field, and the
  // zero, which ends a name; 0xA6 is the one that is stored as a zero byte.
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != ',') all += static_cast<char>(b);
  }
  ASSERT_NE(all.find('\xA6'), std::string::npos);
  for (size_t at = 0; at < all.size(); at += 39) {
    const std::string name = all.substr(at, 39);
    SCOPED_TRACE(at);
    SetTable({{1, 0, name, "2031/04/05"}});
    SaveRanking(window_);
    if (name.find('\xA6') != std::string::npos) {
      const auto stored = ReadBytes(kRankingFileName);
      ASSERT_TRUE(stored);
      EXPECT_NE(stored->find('\0'), std::string::npos) << "0xA6 is stored as a zero byte";
    }
    std::memset(&RankingTable, 0, sizeof RankingTable);
    LoadRanking(window_);
    ASSERT_EQ(RankingTable.count, 1);
    EXPECT_EQ(std::string(RankingTable.rows[0].name), name);
    EXPECT_STREQ(RankingTable.rows[0].date, "2031/04/05");
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RankingFileTest, EmptyFieldsAreWrittenAsOneSpace) {
  // A name that starts with a zero byte in a foreign file, or a missing date,
  // must not produce ",," (which would shift every later field).
  SetTable({{5, 1, "", ""}, {4, 2, "x", "y"}});
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), "5,1, , ,4,2,x,y,");
}

TEST_F(RankingFileTest, WriterKeepsWithinWhatTheReaderReads) {
  // Ten rows of the longest fields a foreign file can leave in the table.
  std::vector<Row> rows;
  rows.reserve(10);
  for (int i = 0; i < 10; ++i)
    rows.push_back({-2147483647 - 1, -2147483647 - 1, std::string(39, 'n'), std::string(39, 'd')});
  SetTable(rows);
  SaveRanking(window_);
  const auto plain = ReadPlainFile();
  ASSERT_TRUE(plain);
  EXPECT_LE(plain->size(), 999u);
  LoadRanking(window_);
  EXPECT_TRUE(boxes_.empty()) << "the file written must read back";
  ASSERT_EQ(RankingTable.count, 9) << "the lowest row is the one dropped";
  EXPECT_EQ(std::string(RankingTable.rows[8].name), std::string(39, 'n'));
}

TEST_F(RankingFileTest, SaveReplacesTheWholeFile) {
  WritePlainFile(Records(1, 10));
  SetTable({{3, 3, "z", "d"}});
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), "3,3,z,d,");
}

// Every point at which the disk can fill up or the program can die during a
// save: the file is afterwards either the old one or the new one, whole.
class InterruptedSaveTest : public RankingFileTest {
 protected:
  void SetUp() override {
    RankingFileTest::SetUp();
    oldPlain_ = Records(1, 10);
    newTable_ = {{60, 5, std::string(39, 'w'), "2031/04/05"}, {59, 4, "v", "2031/04/05"}};
    for (const Row& r : newTable_) newPlain_ += Record(r);
  }
  void ExpectOldOrNew(size_t limit, bool mustBeNew) {
    const auto now = ReadPlainFile();
    ASSERT_TRUE(now) << "the file vanished at limit " << limit;
    if (mustBeNew) {
      EXPECT_EQ(*now, newPlain_) << "limit " << limit;
    } else {
      EXPECT_TRUE(*now == oldPlain_ || *now == newPlain_) << "limit " << limit << ": " << *now;
    }
  }
  std::string oldPlain_;
  std::vector<Row> newTable_;
  std::string newPlain_;
};

#ifdef _WIN32
// Both cut a save short with a file-size limit (and the second with a child
// process it kills there): Windows has neither.
TEST_F(InterruptedSaveTest, DiskFullAtEveryByteKeepsTheOldFileAndSaysSo) {
  GTEST_SKIP() << "Windows has no file-size limit to stop a write at a given byte";
}
TEST_F(InterruptedSaveTest, DeathAtEveryByteKeepsTheOldFile) {
  GTEST_SKIP() << "Windows has no file-size limit that ends a process at a given byte";
}
#else
TEST_F(InterruptedSaveTest, DiskFullAtEveryByteKeepsTheOldFileAndSaysSo) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  answer_ = [](int) { return plat::kIdCancel; };
  for (size_t limit = 0; limit <= newPlain_.size() + 1; ++limit) {
    WritePlainFile(oldPlain_);
    SetTable(newTable_);
    boxes_.clear();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    SaveRanking(window_);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    const bool fits = limit >= newPlain_.size();
    ExpectOldOrNew(limit, fits);
    if (!fits) {
      EXPECT_EQ(ReadPlainFile(), oldPlain_) << "limit " << limit;
    }
    ASSERT_EQ(boxes_.size(), fits ? 0u : 1u) << "limit " << limit;
    if (!fits) {
      EXPECT_EQ(boxes_[0].textUtf8, kSaveFailedUtf8);
    }
    EXPECT_THAT(StrayFiles(), ::testing::IsEmpty()) << "limit " << limit;
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(InterruptedSaveTest, DeathAtEveryByteKeepsTheOldFile) {
  for (size_t limit = 0; limit <= newPlain_.size(); ++limit) {
    WritePlainFile(oldPlain_);
    SetTable(newTable_);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The default action of SIGXFSZ ends the process at the write.
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit tight{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(3);
      SaveRanking(nullptr);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "limit " << limit;
    if (limit < newPlain_.size()) {
      EXPECT_TRUE(killed) << "limit " << limit;
    }
    ExpectOldOrNew(limit, !killed);
    if (killed) {
      EXPECT_EQ(ReadPlainFile(), oldPlain_) << "limit " << limit;
    }
  }
}
#endif

// Nothing can be written while a folder stands under the file's name.
TEST_F(RankingFileTest, UnopenableFileAsksRetryOrCancel) {
  struct Case {
    const char* label;
    std::vector<int> answers;  // button for box 1, 2, ...
    bool clearOnLastRetry;     // the obstacle goes before the last Retry
    bool written;
  };
  const std::vector<Case> cases = {
      {"Cancel writes nothing", {plat::kIdCancel}, false, false},
      {"Retry twice, then Cancel", {plat::kIdRetry, plat::kIdRetry, plat::kIdCancel}, false, false},
      {"Retry after the cause is gone writes", {plat::kIdRetry}, true, true},
      {"Retry as often as chosen", {plat::kIdRetry, plat::kIdRetry, plat::kIdRetry}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(kRankingFileName);
    std::filesystem::create_directory(kRankingFileName);
    SetTable({{10, 2, "new", "2031/04/05"}});
    boxes_.clear();
    answer_ = [&](int n) {
      const int button =
          n <= static_cast<int>(c.answers.size()) ? c.answers[n - 1] : plat::kIdCancel;
      if (c.clearOnLastRetry && n == static_cast<int>(c.answers.size())) {
        std::filesystem::remove_all(kRankingFileName);
      }
      return button;
    };
    SaveRanking(window_);
    ASSERT_EQ(boxes_.size(), c.answers.size());
    for (const auto& box : boxes_) {
      EXPECT_EQ(box.textUtf8, kSaveFailedUtf8);
      EXPECT_EQ(box.type, plat::kMbRetryCancel | plat::kMbIconInformation);
      EXPECT_TRUE(box.hasOwner);
    }
    if (c.written) {
      EXPECT_EQ(ReadPlainFile(), "10,2,new,2031/04/05,");
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(kRankingFileName));
    }
    // Cancel keeps the new name on screen: the table is not reloaded.
    EXPECT_STREQ(RankingTable.rows[0].name, "new");
  }
  answer_ = nullptr;
}

// ------------------------------------------------------------------ other copies

// Another copy of the game saved while this one's player typed a name: the
// save enters this result into the table the file holds now, and the table
// shown becomes that one.
TEST_F(RankingFileTest, SaveEntersTheResultIntoTheTableFoundInTheFile) {
  WritePlainFile("50,0,a,2030/01/01,20,2,c,2030/01/01,");
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(30, 2), 2);
  SetEntryName(2, "me");
  WritePlainFile("50,0,a,2030/01/01,40,1,xyz,2031/04/05,20,2,c,2030/01/01,");
  SaveRanking(window_);
  const std::string both =
      "50,0,a,2030/01/01,40,1,xyz,2031/04/05,30,2,me,2031/04/05,20,2,c,2030/01/01,";
  EXPECT_EQ(ReadPlainFile(), both);
  EXPECT_THAT(TableRows(), ::testing::ElementsAre(
                               IsRow(50, 0, "a", "2030/01/01"), IsRow(40, 1, "xyz", "2031/04/05"),
                               IsRow(30, 2, "me", "2031/04/05"), IsRow(20, 2, "c", "2030/01/01")));
  EXPECT_TRUE(boxes_.empty());
  // Saved once, the result is not entered again by a later save.
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), both);

  // Ten better results saved meanwhile: this one no longer places, and the
  // file keeps the other copy's table.
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += Record({59 - i, 0, "t", "2031/04/05"});
  WritePlainFile("50,0,a,2030/01/01,");
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(30, 2), 2);
  SetEntryName(2, "me");
  WritePlainFile(ten);
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), ten);
  EXPECT_EQ(RankingTable.count, 10);
  EXPECT_THAT(StrayFiles(), ::testing::IsEmpty());
}

// A lock held elsewhere (here by the test itself, as another copy stopped
// inside its save would) is waited for a bounded time, then the Retry box.
TEST_F(RankingFileTest, HeldLockEndsInTheRetryBoxAfterABoundedWait) {
  WritePlainFile("50,0,a,2030/01/01,");
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(30, 2), 2);
  SetEntryName(2, "me");
  plat::LockFailure why{};
  plat::FileLock* held = plat::LockFile(kRankingFileName, plat::LockKind::kExclusive, 0, &why);
  ASSERT_NE(held, nullptr);
  const auto start = std::chrono::steady_clock::now();
  double firstBox = -1;
  answer_ = [&](int n) {
    if (n == 1) {
      firstBox = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return plat::kIdRetry;
    }
    plat::UnlockFile(held);  // let go before the second Retry
    held = nullptr;
    return plat::kIdRetry;
  };
  SaveRanking(window_);
  plat::UnlockFile(held);
  answer_ = nullptr;
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].textUtf8, kSaveFailedUtf8);
  EXPECT_GT(firstBox, 1.0);
  EXPECT_LT(firstBox, 3.0);
  EXPECT_EQ(ReadPlainFile(), "50,0,a,2030/01/01,30,2,me,2031/04/05,");
}

// Where no lock file can be had (a folder in its place stands in for a
// folder that takes no new file), the file itself carries the lock.
TEST_F(RankingFileTest, FolderWhereALockFileWouldGoDoesNotStopTheSave) {
  std::filesystem::create_directory(std::string(kRankingFileName) + ".lock");
  WritePlainFile("50,0,a,2030/01/01,");
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(30, 2), 2);
  SetEntryName(2, "me");
  SaveRanking(window_);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ReadPlainFile(), "50,0,a,2030/01/01,30,2,me,2031/04/05,");
  EXPECT_TRUE(std::filesystem::is_directory(std::string(kRankingFileName) + ".lock"));
}

// ------------------------------------------------------------------ backup

TEST_F(RankingFileTest, UnreadableFileIsKeptBesideBeforeASave) {
  const std::string cut = Scramble(Records(1, 3) + "4,1,");
  WriteBytes(kRankingFileName, cut);
  LoadRanking(window_);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(RankingTable.count, 0);
  EXPECT_EQ(ReadBytes(kRankingFileName), cut) << "the file itself stays untouched";

  ASSERT_EQ(InsertResult(20, 1), 1);
  SetEntryName(1, "me");
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), "20,1,me,2031/04/05,");
  EXPECT_EQ(ReadBytes(kRankingBackupName), cut) << "the results of the unreadable file survive";
  EXPECT_THAT(StrayFiles(), ::testing::IsEmpty());
  SaveRanking(window_);
  EXPECT_EQ(ReadBytes(kRankingBackupName), cut) << "a readable file makes no copy";
}

// No copy is ever overwritten: each unreadable file gets the next free name,
// the same bytes seen again keep the copy they have, and the load box names
// the copy that holds them.
TEST_F(RankingFileTest, CopiesOfUnreadableFilesAreNeverOverwritten) {
  const std::string cut1 = Scramble("1,"), cut2 = Scramble("2,2,"), cut3 = Scramble("3,3,c,");
  const std::string bad2 = std::string(kRankingBackupName) + ".2";
  const std::string bad3 = std::string(kRankingBackupName) + ".3";
  struct Step {
    const char* label;
    std::string stored;
    std::string keptIn;
  };
  for (const Step& step :
       {Step{"first", cut1, kRankingBackupName}, Step{"second", cut2, bad2},
        Step{"the first again", cut1, kRankingBackupName}, Step{"the second again", cut2, bad2}}) {
    SCOPED_TRACE(step.label);
    WriteBytes(kRankingFileName, step.stored);
    boxes_.clear();
    LoadRanking(window_);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(ranking_test::PathLinesJoined(boxes_[0].textUtf8), LoadFailedKeptIn(step.keptIn));
  }
  // Unreadable only by the time of the save (another program wrote it):
  // kept too, before the result replaces it.
  WritePlainFile("9,1,old,2030/01/01,");
  LoadRanking(window_);
  ASSERT_EQ(InsertResult(20, 1), 1);
  SetEntryName(1, "me");
  WriteBytes(kRankingFileName, cut3);
  SaveRanking(window_);
  EXPECT_EQ(ReadPlainFile(), "20,1,me,2031/04/05,");
  EXPECT_EQ(ReadBytes(kRankingBackupName), cut1);
  EXPECT_EQ(ReadBytes(bad2), cut2);
  EXPECT_EQ(ReadBytes(bad3), cut3);
  EXPECT_FALSE(std::filesystem::exists(std::string(kRankingBackupName) + ".4"));
  EXPECT_THAT(StrayFiles(), ::testing::IsEmpty());
}

TEST_F(RankingFileTest, BackupHoldsAllOfALongFile) {
  // Unreadable within its first 999 bytes, with more behind them; and one
  // readable there but longer than what is read: neither goes unkept.
  for (const std::string& plain :
       {"3,4,a,b" + std::string(990, ',') + "5,5,c,d," + std::string(3000, 'x'),
        Records(1, 3) + std::string(3000, ',')}) {
    const std::string stored = Scramble(plain);
    WriteBytes(kRankingFileName, stored);
    std::filesystem::remove(kRankingBackupName);
    LoadRanking(window_);
    SetTable({{1, 1, "n", "d"}});
    SaveRanking(window_);
    EXPECT_EQ(ReadBytes(kRankingBackupName), stored);
    EXPECT_EQ(ReadPlainFile(), "1,1,n,d,");
  }
}

TEST_F(RankingFileTest, ReadableFilesMakeNoBackup) {
  for (const char* plain : {"", "1,2,a,b", ",,,"}) {
    WritePlainFile(plain);
    LoadRanking(window_);
    SaveRanking(window_);
  }
  EXPECT_FALSE(std::filesystem::exists(kRankingBackupName));
}

// A file larger than any copy the game keeps is neither read nor replaced:
// the load's box and each save's box give its path and size and say to move
// it; once it is moved, the Retry saves.
TEST_F(RankingFileTest, FileTooLargeToKeepIsToldWithItsSizeUntilMoved) {
  constexpr std::uintmax_t kSize = 16u * 1024u * 1024u + 1u;
  const std::string table = Records(1, 3);
  WritePlainFile(table);
  std::filesystem::resize_file(kRankingFileName, kSize);
  const std::string path = (std::filesystem::current_path() / kRankingFileName).string();
  const std::string tooLarge = "\nファイルが大きすぎます\n（16,777,217 バイト）：\n" + path;
  LoadRanking(window_);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ranking_test::PathLinesJoined(boxes_[0].textUtf8),
            kLoadFailedUtf8 + tooLarge +
                "\nこのファイルを別の場所へ移すと\n新しいランキングを保存できます。");
  EXPECT_EQ(RankingTable.count, 0);
  // Retry twice, then the player moves it away and retries once more.
  answer_ = [](int n) {
    if (n == 3) std::filesystem::rename(kRankingFileName, "moved.dat");
    return plat::kIdRetry;
  };
  boxes_.clear();
  SetTable({{9, 1, "n", "d"}});
  SaveRanking(window_);
  ASSERT_EQ(boxes_.size(), 3u);
  for (const auto& box : boxes_) {
    EXPECT_EQ(ranking_test::PathLinesJoined(box.textUtf8),
              "ランキングを保存できませんでした。" + tooLarge +
                  "\nこのファイルを別の場所へ移してから\n再履行しますか？");
    EXPECT_EQ(box.type, plat::kMbRetryCancel | plat::kMbIconInformation);
  }
  EXPECT_EQ(std::filesystem::file_size("moved.dat"), kSize) << "kept whole";
  EXPECT_EQ(ReadPlainFile(), "9,1,n,d,");
  EXPECT_FALSE(std::filesystem::exists(kRankingBackupName));
}

}  // namespace
