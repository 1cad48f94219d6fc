// Helpers of the ranking tests: a fresh working directory per test, and
// ranking.dat written and read in its plain (unscrambled) form.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "ranking/ranking.h"
#include "tests/test_os.h"

namespace ranking_test {

inline std::string Scramble(const std::string& plain) {
  std::string s = plain;
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) + kRankingScramble);
  return s;
}

inline std::string Unscramble(const std::string& stored) {
  std::string s = stored;
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) - kRankingScramble);
  return s;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WritePlainFile(const std::string& plain) {
  WriteBytes(kRankingFileName, Scramble(plain));
}

inline std::optional<std::string> ReadPlainFile() {
  auto bytes = ReadBytes(kRankingFileName);
  if (!bytes) return std::nullopt;
  return Unscramble(*bytes);
}

// A box that names a file gives its path on its third line and on, broken
// into lines after its separators; lines of text may follow it. The text
// with those breaks taken out, and whether every break in the path follows a
// separator and leaves a line of at most 34 bytes (as wide as the box's
// first line).
inline std::string PathLinesJoined(const std::string& boxText) {
  std::size_t at = boxText.find('\n');
  if (at != std::string::npos) at = boxText.find('\n', at + 1);
  if (at == std::string::npos) return boxText;
  std::string out = boxText.substr(0, at + 1);
  for (std::size_t i = at + 1; i < boxText.size(); ++i) {
    const bool joined = boxText[i] == '\n' && (boxText[i - 1] == '/' || boxText[i - 1] == '\\');
    if (!joined) out += boxText[i];
  }
  return out;
}
inline bool PathBrokenAtSeparators(const std::string& boxText) {
  std::size_t at = boxText.find('\n');
  if (at != std::string::npos) at = boxText.find('\n', at + 1);
  if (at == std::string::npos) return false;
  std::size_t start = at + 1;
  for (;;) {
    const std::size_t end = boxText.find('\n', start);
    const std::string line = boxText.substr(start, end - start);
    if (line.empty() || line.size() > 34) return false;
    if (end == std::string::npos) return true;
    if (line.back() != '/' && line.back() != '\\') return false;
    start = end + 1;
  }
}

// Each test runs in a new empty directory, so ranking.dat starts missing.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    const std::string made = testos::MakeTempDir("ranking_test_");
    ASSERT_FALSE(made.empty());
    dir_ = made;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace ranking_test
