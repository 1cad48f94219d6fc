// Linux's fonts: fontconfig finds the file for a family.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/freetype/text_font_system.h"
#include "platform/posix/start_up_work.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUMIBARA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SUMIBARA_ASAN 1
#endif

#ifdef SUMIBARA_ASAN
// fontconfig 2.14 loses a block while parsing its configuration files, once
// per process; libdbus loses its error text when SDL finds no session bus and
// none can be launched (a bare X server). Neither is ours to free, so the
// leak checker is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
#endif

namespace plat::font_system {

namespace {

constexpr char kFallbackFamily[] = "IPAMincho";

// fontconfig's first call reads the configuration; Prepare makes that call
// at start-up, and the first lookup waits for it to end.
struct ConfigReading {
  std::mutex mutex;
  std::shared_ptr<posix::StartUpJob> job;
  bool started = false;
};

ConfigReading& Config() {
  static ConfigReading reading;
  return reading;
}

void WaitForConfig() {
  ConfigReading& c = Config();
  const std::lock_guard<std::mutex> lock(c.mutex);
  posix::WaitFor(c.job);
  c.job.reset();
}

FcPattern* JapanesePattern(const char* family) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return p;
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
      return true;
    }
  }
  return false;
}

bool CoversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

FontFace* Open(FcPattern* font, const OpenFace& open) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return open(reinterpret_cast<const char*>(file), index);
}

// fontconfig always answers with something; only a font of that family counts.
FontFace* MatchFamily(const std::string& family, const OpenFace& open) {
  FcPattern* p = JapanesePattern(family.c_str());
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  FontFace* face = nullptr;
  if (match != nullptr) {
    if (HasFamily(match, family)) face = Open(match, open);
    FcPatternDestroy(match);
  }
  return face;
}

// A serif (Mincho-like) font is preferred among those covering Japanese.
FontFace* AnyJapanese(const OpenFace& open) {
  FcPattern* p = JapanesePattern("serif");
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, p, FcTrue, nullptr, &result);
  FontFace* face = nullptr;
  if (set != nullptr) {
    for (int i = 0; i < set->nfont && face == nullptr; ++i) {
      FcPattern* font = FcFontRenderPrepare(nullptr, p, set->fonts[i]);
      if (font == nullptr) continue;
      if (CoversJapanese(font)) face = Open(font, open);
      FcPatternDestroy(font);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(p);
  return face;
}

FontFace* AnyFont(const OpenFace& open) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("serif"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  FontFace* face = nullptr;
  if (match != nullptr) {
    face = Open(match, open);
    FcPatternDestroy(match);
  }
  return face;
}

}  // namespace

void Prepare() {
  ConfigReading& c = Config();
  const std::lock_guard<std::mutex> lock(c.mutex);
  if (c.started) return;
  c.started = true;
  c.job = posix::RunAtStartUp([] { static_cast<void>(FcInit()); });
}

// The family itself when fontconfig has it, else IPAMincho, else the first
// font that covers Japanese, else any font.
FontFace* Resolve(const std::string& family, const OpenFace& open) {
  WaitForConfig();
  if (!FcInit()) return nullptr;
  for (const std::string& wanted : {family, std::string(kFallbackFamily)}) {
    if (wanted.empty()) continue;
    if (FontFace* f = MatchFamily(wanted, open)) return f;
  }
  if (FontFace* f = AnyJapanese(open)) return f;
  // Without any Japanese font, still one that draws Latin text: the game
  // then tells the player, readably, which package to install.
  return AnyFont(open);
}

const char* RestFile() { return nullptr; }

}  // namespace plat::font_system
