// The entries of our dictionary, made from the scripture table as the round
// shows it: nothing here restates a line.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/content.h"
#include "dictionary/dictionary.h"
#include "platform/cp932.h"

namespace {

constexpr char32_t kLongMark = U'ー';

bool IsKana(char32_t c) {
  return (c >= U'ぁ' && c <= U'ゟ') || c == U'、' || c == U'。' || c == U'「' || c == U'」';
}
bool IsSmallKana(char32_t c) {
  return std::u32string_view(U"ぁぃぅぇぉっゃゅょゎ").find(c) != std::u32string_view::npos;
}

std::u32string FromCp932(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += plat::NextCp932(s, i);
  return out;
}
std::u32string FromUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += plat::NextUtf8(s, i);
  return out;
}
std::string ToUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) plat::AppendUtf8(out, c);
  return out;
}

// The vowel a kana ends in, as the kana of that vowel (あいうえお); 0 for none.
char32_t VowelOf(char32_t kana) {
  static constexpr std::u32string_view kRows[5] = {
      U"あかさたなはまやらわがざだばぱぁゃゎ", U"いきしちにひみりぎじぢびぴぃ",
      U"うくすつぬふむゆるぐずづぶぷぅゅ", U"えけせてねへめれげぜでべぺぇ",
      U"おこそとのほもよろをごぞどぼぽぉょ"};
  static constexpr char32_t kVowels[5] = {U'あ', U'い', U'う', U'え', U'お'};
  for (int v = 0; v < 5; ++v) {
    if (kRows[v].find(kana) != std::u32string_view::npos) return kVowels[v];
  }
  return 0;
}

// A character, or a run of kana carrying one reading entry, and what is typed
// for it.
struct Unit {
  std::u32string text;
  std::u32string reading;
};

// The units of a sutra line: a kanji typed as its shown reading without the
// long mark; a kana as it stands. A kanji whose whole reading is the long mark
// (応 of 是故応頂礼, chanted as the こ before it drawn out) is typed as that
// vowel drawn out in writing: おう. Empty when a kanji has no reading.
std::vector<Unit> SutraUnits(const ScriptureLine& line) {
  const std::u32string text = FromCp932(line.text);
  char pieces[kMaxReadings][kMaxReadingBytes + 1];
  const int count = SplitReadings(line.readings, pieces);
  std::vector<std::u32string> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) entries.push_back(FromCp932(pieces[k]));
  std::vector<Unit> units;
  std::size_t k = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = text[i];
    const std::u32string* e = k < entries.size() ? &entries[k] : nullptr;
    if (IsKana(c)) {
      if (e && e->size() > 1 && text.compare(i, e->size(), *e) == 0) {
        units.push_back({*e, *e});  // 被ちゅう械: one entry over a run of kana
        i += e->size();
      } else {
        units.push_back({std::u32string(1, c), std::u32string(1, c)});
        ++i;
      }
      if (e) ++k;
      continue;
    }
    std::u32string r;
    if (e) {
      for (char32_t ch : *e) {
        if (ch != kLongMark && ch != U' ') r += ch;
      }
      if (r.empty() && e->find(kLongMark) != std::u32string::npos && !units.empty() &&
          !units.back().reading.empty()) {
        const char32_t v = VowelOf(units.back().reading.back());
        if (v != 0) r = {v, v == U'お' || v == U'う' ? U'う' : v == U'え' ? U'い' : v};
      }
    }
    if (r.empty()) return {};
    units.push_back({std::u32string(1, c), r});
    ++i;
    ++k;
  }
  return units;
}

std::u32string VerseReading(int line) {
  std::u32string reading;
  const std::u32string phrases = FromUtf8(VersePhrases(line));
  std::u32string piece;
  auto take = [&] {
    const std::size_t slash = piece.find(U'/');
    reading += slash == std::u32string::npos ? piece : piece.substr(slash + 1);
    piece.clear();
  };
  for (char32_t c : phrases) {
    if (c == U'|') {
      take();
    } else {
      piece += c;
    }
  }
  take();
  return reading;
}

void AddUtf16(std::string& out, char32_t c) {
  auto unit = [&out](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    unit(0xD800 | (c >> 10));
    unit(0xDC00 | (c & 0x3FF));
  } else {
    unit(c);
  }
}

}  // namespace

std::string TypedReading(int block, int line) {
  if (block < 0 || block >= kBlocks || line < 0 || line >= kLinesPerBlock) return "";
  if (block == 4) return ToUtf8(VerseReading(line));
  std::u32string r;
  for (const Unit& u : SutraUnits(ScriptureTable[block][line])) r += u.reading;
  return ToUtf8(r);
}

std::vector<DictionaryEntry> GameDictionary() {
  std::vector<DictionaryEntry> out;
  std::set<std::string> lineReadings;
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::string word = plat::Cp932ToUtf8(ScriptureTable[b][i].text);
      const std::string reading = TypedReading(b, i);
      if (word.empty() || reading.empty()) continue;
      out.push_back({reading, word});
      lineReadings.insert(reading);
    }
  }
  // A piece read as a whole line is left out: 一一光 of 一一光明へん照 would
  // take the first place from the line 一一好.
  for (int b = 0; b < 4; ++b) {  // Mozc has the verse's everyday phrases already
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::vector<Unit> units = SutraUnits(ScriptureTable[b][i]);
      for (std::size_t s = 0; s < units.size(); ++s) {
        if (IsSmallKana(units[s].text.front())) continue;
        std::u32string text;
        std::u32string kana;
        bool hasKanji = false;
        for (std::size_t e = s; e < units.size(); ++e) {
          text += units[e].text;
          kana += units[e].reading;
          for (char32_t c : units[e].text) hasKanji = hasKanji || !IsKana(c);
          // A line is cut into a head and a tail: a piece in its middle
          // would only take the first place of more everyday words. Short
          // readings are everyday words' (ふく: 服, 福, 復).
          const bool headOrTail = s == 0 || e + 1 == units.size();
          if (!headOrTail || text.size() < 2 || !hasKanji || kana.size() < 3) continue;
          std::string reading = ToUtf8(kana);
          if (!lineReadings.contains(reading)) out.push_back({std::move(reading), ToUtf8(text)});
        }
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const DictionaryEntry& a, const DictionaryEntry& b) {
    return a.reading != b.reading ? a.reading < b.reading : a.word < b.word;
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const DictionaryEntry& a, const DictionaryEntry& b) {
                          return a.reading == b.reading && a.word == b.word;
                        }),
            out.end());
  return out;
}

std::string MozcImportText(const std::vector<DictionaryEntry>& entries) {
  std::string out =
      "# Sumibara: the game's lines and their pieces, under the readings the game shows.\n"
      "# reading\tword\tpart of speech\n";
  for (const DictionaryEntry& e : entries) out += e.reading + "\t" + e.word + "\t名詞\n";
  return out;
}

std::string MsImeImportText(const std::vector<DictionaryEntry>& entries) {
  std::string text = "!Microsoft IME Dictionary Tool\r\n!Format:WORDLIST\r\n\r\n";
  for (const DictionaryEntry& e : entries) text += e.reading + "\t" + e.word + "\t名詞\r\n";
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) AddUtf16(out, plat::NextUtf8(text, i));
  return out;
}
