// Program entry of the browser build: the page has loaded the module, the
// files (font, sounds) are in its file system, and the loop runs until the
// game quits.
#include <emscripten.h>

#include <cstddef>
#include <string>

#include "ranking/ranking.h"
#include "shell/shell.h"

// For the page's upload: 1 when the bytes are a ranking file as the game
// writes one (read as a table, they are written back to the same bytes), so
// that anything else is refused before the stored ranking is touched. The
// reader alone takes nearly any bytes with the right number of commas.
extern "C" EMSCRIPTEN_KEEPALIVE int sumibara_is_ranking(const unsigned char* data, int size) {
  if (data == nullptr || size <= 0 || size > kRankingTextMax) return 0;
  RankingTableFields table{};
  const auto n = static_cast<std::size_t>(size);
  if (DecodeRankingFile(data, n, table) != RankingParse::kOk || table.count < 1) return 0;
  return EncodeRankingFile(table) == std::string(reinterpret_cast<const char*>(data), n) ? 1 : 0;
}

int main() { return SumibaraMain(); }
