// The program's options. With none the game starts; each option answers and
// ends the program with its own exit status.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
    {"--remove-dictionary",
     "take the game's dictionary out of your Mozc again\n"
     "(one of yours named \"Sumibara\" stays)",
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

// What stays of the player's, for the answer.
void SayKept(const StorageSummary& s, std::string& out) {
  if (s.theirs == 1) out += "Your own dictionary in it stays as it was.\n";
  if (s.theirs > 1)
    out += "Your " + std::to_string(s.theirs) + " dictionaries in it stay as they were.\n";
  if (s.theirsNamed == 1)
    out += "A dictionary of yours is named \"Sumibara\" too: it is not the game's, and is kept.\n";
  if (s.theirsNamed > 1)
    out += std::to_string(s.theirsNamed) +
           " dictionaries of yours are named \"Sumibara\" too: they are not the game's, and are "
           "kept.\n";
}

void SayLeftovers(const plat::MozcUpdate& u, std::string& out) {
  if (u.leftoversRemoved > 0)
    out += "Removed " + std::to_string(u.leftoversRemoved) +
           " temporary file(s) an earlier run cut short had left beside it.\n";
}

void SayReloaded(std::string& out) {
  switch (plat::ReloadMozc()) {
    case plat::MozcReload::kReloaded:
      out += "The running Mozc has read it again: no need to log out.\n";
      break;
    case plat::MozcReload::kNotRunning:
      out += "Mozc is not running now: it reads the file when it next starts.\n";
      break;
    case plat::MozcReload::kForeign:
      out +=
          "What listens where your Mozc should is another user's program: it was not told.\n"
          "Your Mozc reads the file when it next starts (log out and in).\n";
      break;
    case plat::MozcReload::kNoAnswer:
      out += "Mozc did not answer: it reads the file when it next starts (log out and in).\n";
      break;
  }
}

int AddDictionary(std::string& out, std::string& err) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  std::random_device random;
  const std::uint64_t id = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  StorageEdit result = StorageEdit::kDone;
  StorageSummary summary;
  const plat::MozcUpdate u = plat::UpdateMozcUserDictionary(true, [&](std::string& bytes) {
    result = AddToStorage(bytes, entries, id, &summary);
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
  out += "Added the dictionary \"" + summary.ourName + "\" (" + std::to_string(entries.size()) +
         " words) to Mozc's user dictionaries in\n  " + u.path + "\n";
  SayKept(summary, out);
  if (!u.backup.empty()) out += "The file as it was before: " + u.backup + "\n";
  SayLeftovers(u, out);
  SayReloaded(out);
  return kOk;
}

int RemoveDictionary(std::string& out, std::string& err) {
  const std::vector<DictionaryEntry> entries = GameDictionary();
  StorageEdit result = StorageEdit::kDone;
  StorageSummary summary;
  const plat::MozcUpdate u = plat::UpdateMozcUserDictionary(false, [&](std::string& bytes) {
    summary = StorageSummary{};
    if (bytes.empty()) {
      result = StorageEdit::kNothingToRemove;
      return plat::MozcEdit::kKeep;
    }
    result = RemoveFromStorage(bytes, entries, &summary);
    if (result == StorageEdit::kNothingToRemove) return plat::MozcEdit::kKeep;
    return result == StorageEdit::kDone ? plat::MozcEdit::kWrite : plat::MozcEdit::kRefuse;
  });
  if (u.outcome == plat::MozcUpdate::kFailed) {
    err += "sumibara: " + u.problem + ".\nThe file is left as it is: nothing was removed.\n";
    return kFailed;
  }
  if (u.outcome == plat::MozcUpdate::kUnchanged) {
    out += "Mozc has no dictionary of the game's" + (u.path.empty() ? "" : " in " + u.path) +
           ": nothing to remove.\n";
    SayKept(summary, out);
    SayLeftovers(u, out);
    return kOk;
  }
  out += "Removed the game's dictionary from " + u.path + "\n";
  SayKept(summary, out);
  if (!u.backup.empty()) out += "The file as it was before: " + u.backup + "\n";
  SayLeftovers(u, out);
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

int PrintCommandLineAnswer(int status, const std::string& out, const std::string& err) {
  errno = 0;
  const bool written = (out.empty() || std::fputs(out.c_str(), stdout) >= 0) &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int writeError = errno;
  std::fputs(err.c_str(), stderr);
  if (written) return status;
  std::fprintf(stderr, "sumibara: cannot write the answer to standard output: %s\n",
               writeError != 0 ? std::strerror(writeError) : "write error");
  std::fflush(stderr);
  return status == kOk || status == kStartGame ? kFailed : status;
}
