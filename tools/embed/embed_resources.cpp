// embed_resources: reads the resource script the Windows resource compiler
// also reads (resources/sumibara.rc) and writes one C++ source holding every
// listed file's bytes and the table platform/resource_table.h declares.
//
//   embed_resources <script.rc> <out.cpp> [--symbol NAME] [--depfile FILE]
//
// --symbol names the table variable (default plat::kEmbeddedResources);
// --depfile writes the files read, for the build to track.
//
// The script may hold, one per line:
//   NAME TYPE [option...] FILE
// with NAME an identifier or a number, TYPE BITMAP or ICON, the memory
// options of old scripts (PRELOAD, DISCARDABLE, ...) and FILE a path,
// quoted or not, relative to the script's folder. Blank lines, // and /* */
// comments and "#pragma code_page(...)" are allowed. Anything else, a
// duplicate, or a file that cannot be read stops the build with a message.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;  // identifier as written, or the number in plain decimal
  std::string kind;  // "kBitmap" or "kIcon"
  fs::path file;
  std::string bytes;
};

struct Token {
  std::string text;
  bool quoted = false;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Script {
 public:
  Script(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

  // False after printing the first error.
  bool Parse(std::vector<Entry>& out) {
    if (text_.rfind("\xEF\xBB\xBF", 0) == 0) text_.erase(0, 3);  // UTF-8 byte order mark
    if (!StripBlockComments()) return false;
    std::istringstream lines(text_);
    std::string line;
    int number = 0;
    std::set<std::pair<std::string, std::string>> seen;
    while (std::getline(lines, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<Token> tokens;
      std::string error;
      if (!Tokenize(line, tokens, error)) return Fail(number, error);
      if (tokens.empty()) continue;
      if (!tokens[0].quoted && tokens[0].text[0] == '#') {
        if (IsCodePagePragma(line)) continue;
        return Fail(number, "only #pragma code_page(...) is understood among directives");
      }
      Entry e;
      if (!ParseLine(tokens, e, error)) return Fail(number, error);
      const auto key = std::make_pair(e.kind, Upper(e.name));
      if (!seen.insert(key).second) return Fail(number, "resource " + e.name + " listed twice");
      e.file = fs::path(path_).parent_path() / e.file;
      std::ifstream in(e.file, std::ios::binary);
      if (!in || fs::is_directory(e.file)) {
        return Fail(number, "cannot read " + e.file.string() + " (does the file exist?)");
      }
      e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) return Fail(number, "error reading " + e.file.string());
      if (e.bytes.size() > 0xFFFFFFFFu) return Fail(number, e.file.string() + " is too large");
      out.push_back(std::move(e));
    }
    return true;
  }

 private:
  bool Fail(int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: error: %s\n", path_.c_str(), line, what.c_str());
    return false;
  }

  // Replaces /* ... */ by spaces, keeping line breaks so line numbers hold;
  // quoted text is left alone.
  bool StripBlockComments() {
    bool inString = false;
    int line = 1;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\n') {
        ++line;
        inString = false;  // an open quote is reported by the tokenizer
        continue;
      }
      if (c == '"') inString = !inString;
      if (inString) continue;
      if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '/') {  // to the end of line
        while (i < text_.size() && text_[i] != '\n') ++i;
        --i;
        continue;
      }
      if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '*') {
        const int start = line;
        std::size_t j = i + 2;
        while (j + 1 < text_.size() && !(text_[j] == '*' && text_[j + 1] == '/')) ++j;
        if (j + 1 >= text_.size()) return Fail(start, "unterminated /* comment");
        for (std::size_t k = i; k < j + 2; ++k) {
          if (text_[k] == '\n') {
            ++line;
          } else {
            text_[k] = ' ';
          }
        }
        i = j + 1;
      }
    }
    return true;
  }

  static bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (std::isspace(c)) {
        ++i;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        break;
      } else if (c == '"') {
        Token t;
        t.quoted = true;
        ++i;
        for (;;) {
          if (i >= line.size()) {
            error = "missing closing quote";
            return false;
          }
          if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {  // "" is a quote
              t.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
            t.text += '\\';
            i += 2;
            continue;
          }
          t.text += line[i++];
        }
        tokens.push_back(std::move(t));
      } else {
        Token t;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
               line[i] != '"') {
          t.text += line[i++];
        }
        tokens.push_back(std::move(t));
      }
    }
    return true;
  }

  static bool IsCodePagePragma(const std::string& line) {
    std::string compact;
    for (char c : line) {
      if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    }
    return compact.rfind("#pragmacode_page(", 0) == 0 && compact.back() == ')';
  }

  static std::optional<std::string> Name(const std::string& s) {
    if (s.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
      unsigned long v = 0;
      for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + static_cast<unsigned long>(c - '0');
        if (v > 65535) return std::nullopt;  // resource ids are 16-bit
      }
      if (v == 0) return std::nullopt;
      return std::to_string(v);
    }
    for (char c : s) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
    }
    return s;
  }

  static bool ParseLine(const std::vector<Token>& tokens, Entry& e, std::string& error) {
    if (tokens.size() < 3) {
      error = "expected NAME TYPE FILE";
      return false;
    }
    const auto name = tokens[0].quoted ? std::nullopt : Name(tokens[0].text);
    if (!name) {
      error = "bad resource name '" + tokens[0].text + "' (an identifier or a number 1-65535)";
      return false;
    }
    e.name = *name;
    const std::string type = tokens[1].quoted ? "" : Upper(tokens[1].text);
    if (type == "BITMAP") {
      e.kind = "kBitmap";
    } else if (type == "ICON") {
      e.kind = "kIcon";
    } else {
      error = "unsupported resource type '" + tokens[1].text + "' (BITMAP or ICON)";
      return false;
    }
    static const std::set<std::string> kOptions = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                                   "MOVEABLE", "DISCARDABLE", "PURE",
                                                   "IMPURE",   "SHARED",      "NONSHARED"};
    for (std::size_t i = 2; i + 1 < tokens.size(); ++i) {
      if (tokens[i].quoted || !kOptions.contains(Upper(tokens[i].text))) {
        error = "unexpected '" + tokens[i].text + "' before the file name";
        return false;
      }
    }
    std::string file = tokens.back().text;
    if (file.empty()) {
      error = "empty file name";
      return false;
    }
    for (char& c : file) {
      if (c == '\\') c = '/';  // scripts are written on Windows
    }
    e.file = file;
    return true;
  }

  std::string path_;
  std::string text_;
};

// Bytes as a string literal: printable ASCII as is, the rest as three-digit
// octal escapes (so a following digit cannot extend them). String literals
// compile far faster than brace lists of numbers.
void AppendLiteral(std::string& out, const std::string& bytes) {
  static const char kOct[] = "01234567";
  out += "    \"";
  std::size_t column = 0;
  for (unsigned char b : bytes) {
    if (column >= 100) {
      out += "\"\n    \"";
      column = 0;
    }
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
      out += static_cast<char>(b);
      ++column;
    } else {
      out += '\\';
      out += kOct[b >> 6];
      out += kOct[(b >> 3) & 7];
      out += kOct[b & 7];
      column += 4;
    }
  }
  out += "\"";
}

std::string Generate(const std::string& rcPath, const std::vector<Entry>& entries,
                     const std::string& symbol) {
  std::string out;
  out += "// Generated by embed_resources from " + rcPath + ". Do not edit.\n";
  out += "#include \"platform/resource_table.h\"\n\n";
  out +=
      "#if defined(__GNUC__)\n#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n#endif\n\n";
  out += "namespace {\n\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += "// " + entries[i].name + ": " + entries[i].file.filename().string() + "\n";
    out += "const unsigned char kData" + std::to_string(i) + "[] =\n";
    AppendLiteral(out, entries[i].bytes);
    out += ";\n\n";
  }
  out += "const plat::ResourceEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += "    {\"" + entries[i].name + "\", plat::ResourceKind::" + entries[i].kind + ", kData" +
           std::to_string(i) + ", " + std::to_string(entries[i].bytes.size()) + "u},\n";
  }
  out += "    {nullptr, plat::ResourceKind::kBitmap, nullptr, 0u},\n};\n\n}  // namespace\n\n";
  std::string ns, name = symbol;
  if (const auto colons = symbol.rfind("::"); colons != std::string::npos) {
    ns = symbol.substr(0, colons);
    name = symbol.substr(colons + 2);
  }
  const std::string type = ns.empty() ? "plat::ResourceTable" : "::plat::ResourceTable";
  if (!ns.empty()) out += "namespace " + ns + " {\n";
  out += "extern const " + type + " " + name + ";\n";
  out += "const " + type + " " + name + " = {kEntries, " + std::to_string(entries.size()) + "u};\n";
  if (!ns.empty()) out += "}  // namespace " + ns + "\n";
  return out;
}

std::string DepfilePath(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) {
    std::fprintf(stderr, "embed_resources: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: embed_resources <script.rc> <out.cpp> [--symbol NAME] [--depfile FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string symbol = "plat::kEmbeddedResources";
  std::string depfile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--symbol" || a == "--depfile") && i + 1 < argc) {
      (a == "--symbol" ? symbol : depfile) = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Usage();
  const std::string& rcPath = positional[0];
  const std::string& outPath = positional[1];

  std::ifstream in(rcPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_resources: cannot read %s\n", rcPath.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Entry> entries;
  Script script(rcPath, std::move(text));
  if (!script.Parse(entries)) return 1;

  if (!WriteFile(outPath, Generate(rcPath, entries, symbol))) return 1;
  if (!depfile.empty()) {
    std::string deps = DepfilePath(outPath) + ":";
    deps += " \\\n  " + DepfilePath(rcPath);
    for (const Entry& e : entries) deps += " \\\n  " + DepfilePath(e.file.string());
    deps += "\n";
    if (!WriteFile(depfile, deps)) return 1;
  }
  return 0;
}
