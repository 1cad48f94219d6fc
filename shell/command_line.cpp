// The program's options. With none the game starts; each option answers and
// ends the program with its own exit status.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "dictionary/dictionary.h"
#include "platform/mozc.h"
#include "shell/shell.h"

#ifndef SUMIBARA_VERSION_TEXT
#define SUMIBARA_VERSION_TEXT "unknown"
#endif

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Help(std::string& out, std::string& err);
int Version(std::string& out, std::string& err);
int AddDictionary(std::string& out, std::string& err);
int RemoveDictionary(std::string& out, std::string& err);

struct CommandLineOption {
  std::string_view name;
  std::string_view help;
  int (*run)(std::string& out, std::string& err);
};

constexpr CommandLineOption kOptions[] = {
    {"--add-dictionary",
     "add the game's lines to your Mozc as the dictionary \"Sumibara\"\n"
     "(your own dictionaries and words stay as they are)",
     AddDictionary},
    {"--remove-dictionary", "take the dictionary \"Sumibara\" out of your Mozc again",
     RemoveDictionary},
    {kInWindowOption,
     "with one of the two above: show its answer in a window\n"
     "(as the desktop menu's actions do)",
     nullptr},
    {"--help", "show this help and exit", Help},
    {"--version", "show the version and exit", Version},
};

int Help(std::string& out, std::string&) {
  out +=
      "Usage: sumibara [OPTION]\n"
      "A typing game: write the holy text onto the priest's body with your input method.\n"
      "With no option the game starts.\n\n";
  for (const CommandLineOption& o : kOptions) {
    std::string_view text = o.help;
    std::string lead = "  " + std::string(o.name);
    lead.resize(23, ' ');
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      out += lead + std::string(text.substr(0, nl)) + "\n";
      lead.assign(23, ' ');
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
  }
  return kOk;
}

int Version(std::string& out, std::string&) {
  out += "Sumibara " SUMIBARA_VERSION_TEXT "\n";
  return kOk;
}

// What the player's file holds besides ours, for the answer.
std::size_t TheirDictionaries(const std::string& bytes) {
  std::vector<StoredDictionary> all;
  ReadStorage(bytes, all);
  std::size_t n = 0;
  for (const StoredDictionary& d : all) n += d.name != kDictionaryName ? 1 : 0;
  return n;
}

void SayKept(std::size_t theirs, std::string& out) {
  if (theirs == 1) out += "Your own dictionary in it stays as it was.\n";
  if (theirs > 1)
    out += "Your " + std::to_string(theirs) + " dictionaries in it stay as they were.\n";
}

void SayReloaded(std::string& out) {
  out += plat::ReloadMozc() ? "The running Mozc has read it again: no need to log out.\n"
                            : "Mozc is not running now: it reads the file when it next starts.\n";
}

int AddDictionary(std::string& out, std::string& err) {
  InitContentTables();
  const std::vector<DictionaryEntry> entries = GameDictionary();
  std::random_device random;
  const std::uint64_t id = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  StorageEdit result = StorageEdit::kDone;
  std::size_t theirs = 0;
  const plat::MozcUpdate u = plat::UpdateMozcUserDictionary(true, [&](std::string& bytes) {
    theirs = TheirDictionaries(bytes);
    result = AddToStorage(bytes, entries, id);
    return result == StorageEdit::kDone ? plat::MozcEdit::kWrite : plat::MozcEdit::kRefuse;
  });
  if (u.outcome != plat::MozcUpdate::kWritten) {
    err += "sumibara: " +
           (result == StorageEdit::kTooManyDictionaries
                ? u.path + " already holds the 100 dictionaries Mozc allows"
                : u.problem) +
           ".\nThe file is left as it is: no dictionary was added.\n";
    return kFailed;
  }
  out += "Added the dictionary \"Sumibara\" (" + std::to_string(entries.size()) +
         " words) to Mozc's user dictionaries in\n  " + u.path + "\n";
  SayKept(theirs, out);
  if (!u.backup.empty()) out += "The file as it was before: " + u.backup + "\n";
  SayReloaded(out);
  return kOk;
}

int RemoveDictionary(std::string& out, std::string& err) {
  StorageEdit result = StorageEdit::kDone;
  std::size_t theirs = 0;
  const plat::MozcUpdate u = plat::UpdateMozcUserDictionary(false, [&](std::string& bytes) {
    theirs = TheirDictionaries(bytes);
    if (bytes.empty()) {
      result = StorageEdit::kNothingToRemove;
      return plat::MozcEdit::kKeep;
    }
    result = RemoveFromStorage(bytes);
    if (result == StorageEdit::kNothingToRemove) return plat::MozcEdit::kKeep;
    return result == StorageEdit::kDone ? plat::MozcEdit::kWrite : plat::MozcEdit::kRefuse;
  });
  if (u.outcome == plat::MozcUpdate::kFailed) {
    err += "sumibara: " + u.problem + ".\nThe file is left as it is: nothing was removed.\n";
    return kFailed;
  }
  if (u.outcome == plat::MozcUpdate::kUnchanged) {
    out += "Mozc has no dictionary \"Sumibara\"" + (u.path.empty() ? "" : " in " + u.path) +
           ": nothing to remove.\n";
    return kOk;
  }
  out += "Removed the dictionary \"Sumibara\" from " + u.path + "\n";
  SayKept(theirs, out);
  if (!u.backup.empty()) out += "The file as it was before: " + u.backup + "\n";
  SayReloaded(out);
  return kOk;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::string& out, std::string& err) {
  if (args.empty()) return kStartGame;
  const CommandLineOption* chosen = nullptr;
  bool inWindow = false;
  for (const std::string& a : args) {
    const CommandLineOption* found = nullptr;
    for (const CommandLineOption& o : kOptions) {
      if (a == o.name) found = &o;
    }
    if (found == nullptr) {
      err += "sumibara: unknown option '" + a + "'\nTry 'sumibara --help'.\n";
      return kUsage;
    }
    if (found->run == nullptr) {
      inWindow = true;
      continue;
    }
    if (chosen != nullptr && chosen != found) {
      err += "sumibara: one option at a time ('" + std::string(chosen->name) + "' and '" + a +
             "')\nTry 'sumibara --help'.\n";
      return kUsage;
    }
    chosen = found;
  }
  if (chosen == nullptr && inWindow) {
    err += std::string("sumibara: '") + kInWindowOption +
           "' goes with another option\nTry 'sumibara --help'.\n";
    return kUsage;
  }
  return chosen != nullptr ? chosen->run(out, err) : kStartGame;
}
