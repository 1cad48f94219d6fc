#include "platform/win32/font_choice.h"

#include <algorithm>
#include <span>

namespace w32 {
namespace {

// In the order of preference; a face is listed under each of the names
// GDI may give it (its English and its Japanese family name).
constexpr const char* kMinchos[] = {
    "ＭＳ 明朝",     "MS Mincho",           "游明朝",
    "Yu Mincho",     "IPAMincho",           "IPA明朝",
    "IPAexMincho",   "IPAex明朝",           "Noto Serif CJK JP",
    "Noto Serif JP", "Source Han Serif JP", "源ノ明朝",
};
constexpr const char* kGothics[] = {
    "ＭＳ ゴシック",    "MS Gothic",    "游ゴシック",   "Yu Gothic",   "メイリオ",
    "Meiryo",           "IPAGothic",    "IPAゴシック",  "IPAexGothic", "IPAexゴシック",
    "Noto Sans CJK JP", "Noto Sans JP", "MS UI Gothic",
};

// GDI's face names ignore the case of Latin letters.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool Installed(const std::string& name, const std::vector<std::string>& installed) {
  return std::any_of(installed.begin(), installed.end(),
                     [&](const std::string& i) { return SameName(i, name); });
}

bool Listed(const std::string& name, std::span<const char* const> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* n) { return SameName(n, name); });
}

}  // namespace

std::string ChooseFace(const std::string& wanted, const std::vector<std::string>& installed) {
  if (Installed(wanted, installed)) return wanted;
  const bool mincho = Listed(wanted, kMinchos);
  if (!mincho && !Listed(wanted, kGothics)) return wanted;
  using List = std::span<const char* const>;
  const List same = mincho ? List(kMinchos) : List(kGothics);
  const List other = mincho ? List(kGothics) : List(kMinchos);
  for (const List list : {same, other}) {
    for (const char* name : list) {
      if (Installed(name, installed)) return name;
    }
  }
  return wanted;
}

}  // namespace w32
