// Writes the game's dictionary in the import formats of the players' input
// methods, from the content tables the game itself is built with.
// usage: make_dictionary MOZC_TSV MSIME_TXT
//        make_dictionary --lines BLOCK   each line's typed reading, a tab and
//                                        its text (for the tests that type them)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "content/content.h"
#include "dictionary/dictionary.h"
#include "platform/cp932.h"

namespace {
bool Write(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "make_dictionary: cannot write %s\n", path);
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--lines") == 0) {
    const long block = std::strtol(argv[2], nullptr, 10);
    if (block < 0 || block >= kBlocks) return 2;
    for (int i = 0; i < kLinesPerBlock; ++i) {
      std::printf("%s\t%s\n", TypedReading(static_cast<int>(block), i).c_str(),
                  plat::Cp932ToUtf8(ScriptureTable[static_cast<int>(block)][i].text).c_str());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dictionary MOZC_TSV MSIME_TXT\n");
    return 2;
  }
  if (ContentConversionFailures() != 0) {
    std::fprintf(stderr, "make_dictionary: the content tables did not convert\n");
    return 1;
  }
  const auto entries = GameDictionary();
  return Write(argv[1], MozcImportText(entries)) && Write(argv[2], MsImeImportText(entries)) ? 0
                                                                                             : 1;
}
