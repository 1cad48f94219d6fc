// Readable names for parameterised cases: the case's description with
// everything but letters and digits turned into '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string CaseName(const std::string& what) {
  std::string out;
  for (char c : what) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}
