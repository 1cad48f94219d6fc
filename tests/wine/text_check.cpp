// The texts a player reads and the folders the ranking lives in, on any
// system code page (run.sh runs it under 1252 and 932): the message boxes
// read back from their windows as the game's Japanese, the window's title,
// and the ranking saved and read in a Hangul folder and in the application
// data of a user with a Japanese name. Exit 0 when all holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/win32/os.h"
#include "platform/window/window_internal.h"
#include "ranking/ranking.h"
#include "sound/sound.h"
#include "tests/wine/ime_driver.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;
int answerWith = plat::kIdOk;
int boxesSeen = 0;
std::string boxText;
std::string boxCaption;

void Check(bool ok, std::string what) {
  for (char& c : what) c = c == '\n' ? '|' : c;  // one line each
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// Timers go on while a system box runs its loop: each tick reads an open
// box back from its window and answers it.
std::intptr_t Proc(plat::Window*, unsigned msg, std::uintptr_t, std::intptr_t) {
  if (msg == plat::kWmTimer && imedrv::MessageBoxText(&boxText, &boxCaption)) {
    ++boxesSeen;
    imedrv::AnswerMessageBoxWith(answerWith);
  }
  return 0;
}

// Shows what the game shows, through fn, and gives the text its box held.
template <typename Fn>
std::string BoxOf(int answer, Fn fn) {
  answerWith = answer;
  boxText.clear();
  boxCaption.clear();
  const int before = boxesSeen;
  fn();
  return boxesSeen == before + 1 ? boxText : std::string("(no box)");
}

fs::path U8(const char* utf8) { return fs::path(reinterpret_cast<const char8_t*>(utf8)); }

std::string Utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Saves one named result and reads the table back from the same folder.
void SaveAndLoad(plat::Window* w, const fs::path& folder, const char* where) {
  plat::SetPlayerFolder(Utf8Of(folder));
  std::memset(&RankingTable, 0, sizeof RankingTable);
  std::strcpy(ResultDate, "2031/04/05");
  LoadRanking(w);
  const int place = InsertResult(33, 1);
  SetEntryName(place, plat::Utf8ToCp932("住職").c_str());
  const std::string shown = BoxOf(plat::kIdOk, [&] { SaveRanking(w); });
  Check(shown == "(no box)", std::string("the save in ") + where + " needs no box");
  Check(fs::is_regular_file(folder / "ranking.dat"),
        std::string("ranking.dat is made in ") + where);
  std::memset(&RankingTable, 0, sizeof RankingTable);
  LoadRanking(w);
  Check(RankingTable.count == 1 && RankingTable.rows[0].score == 33 &&
            plat::Cp932ToUtf8(RankingTable.rows[0].name) == "住職",
        std::string("the result reads back from ") + where);
}

}  // namespace

int main() {
  const fs::path work = fs::current_path();
  plat::WindowDesc d;
  d.className = "sorenji";
  d.caption = "Sumibara";
  d.proc = &Proc;
  plat::Window* w = plat::CreateMainWindow(d);
  if (!w) {
    std::puts("FAIL: no window");
    return 1;
  }
  plat::ShowMainWindow(w);
  plat::SetTimer(w, 1, 50);
  Check(imedrv::MainCaption() == "Sumibara", "the window's title is Sumibara");

  // The kit missing from the program's folder.
  fs::create_directories(work / "nokit");
  plat::wnd::SetProgramDirOverride(Utf8Of(work / "nokit"));
  int bound = 0;
  const std::string kit = BoxOf(plat::kIdOk, [&] { bound = BindSoundKit(); });
  Check(bound == -1 && kit == "EZSOUND.DLL がロードできません。",
        "the missing-kit box reads '" + kit + "'");
  Check(!boxCaption.empty(), "the box has the system's caption '" + boxCaption + "'");

  // A damaged ranking in a Hangul folder: the box, and the copy of its
  // bytes named by the file's own name (CP932 has no Hangul).
  const fs::path hangul = work / U8("한글 폴더");
  fs::create_directories(hangul);
  plat::SetPlayerFolder(Utf8Of(hangul));
  { std::ofstream(hangul / "ranking.dat", std::ios::binary) << "\x8b\x8a\x86"; }
  const std::string damaged = BoxOf(plat::kIdOk, [&] { LoadRanking(w); });
  Check(damaged ==
            "データを正常に読み込めませんでした。\n元の内容は次のファイルに残しました：\n"
            "ranking.dat.bad",
        "the damaged-ranking box reads '" + damaged + "'");
  Check(fs::is_regular_file(hangul / "ranking.dat.bad"), "the damaged file's bytes are kept");

  // The save refused (a folder where the file goes): Retry/Cancel, Cancel.
  fs::remove(hangul / "ranking.dat");
  fs::create_directory(hangul / "ranking.dat");
  std::memset(&RankingTable, 0, sizeof RankingTable);
  std::strcpy(ResultDate, "2031/04/05");
  SetEntryName(InsertResult(10, 0), "x");
  const std::string retry = BoxOf(plat::kIdCancel, [&] { SaveRanking(w); });
  Check(retry == "ファイルの読み込みに失敗しました。再履行しますか？",
        "the Retry/Cancel box reads '" + retry + "'");
  fs::remove(hangul / "ranking.dat");
  SaveAndLoad(w, hangul, "a Hangul folder");

  // A player whose user name is Japanese: the ranking in their own
  // application data, made by the program.
  const fs::path roaming = work / U8("ユーザー 住職") / "AppData" / "Roaming";
  fs::create_directories(roaming);
  imedrv::SetEnvironmentUtf8(L"APPDATA", Utf8Of(roaming));
  const std::string mine = w32::PlayerDataFolder();
  Check(mine == Utf8Of(roaming / "Sumibara") && fs::is_directory(roaming / "Sumibara"),
        "the player's folder is " + mine);
  SaveAndLoad(w, roaming / "Sumibara", "a Japanese user's application data");
  return failures == 0 ? 0 : 1;
}
