#include "shell/sjis.h"

#include <map>
#include <string>

#include "platform/cp932.h"

const char* Sjis(const char* utf8Literal) {
  // Keyed by the literal's address: each call site converts once.
  static std::map<const char*, std::string> converted;
  auto it = converted.find(utf8Literal);
  if (it == converted.end()) {
    it = converted.emplace(utf8Literal, plat::Utf8ToCp932(utf8Literal)).first;
  }
  return it->second.c_str();
}
