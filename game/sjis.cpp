#include "game/sjis.h"

#include "game/state.h"
#include "platform/cp932.h"

const char* Sjis(const char* utf8Literal) {
  // Keyed by the literal's address: each call site converts once.
  auto it = SjisLiterals.find(utf8Literal);
  if (it == SjisLiterals.end()) {
    it = SjisLiterals.emplace(utf8Literal, plat::Utf8ToCp932(utf8Literal)).first;
  }
  return it->second.c_str();
}
