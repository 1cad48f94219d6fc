// The resource table: the embedding tool run over a script of every form it
// accepts, the lookup by name, the tool's refusals, and the program's own
// resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "platform/bmp.h"
#include "platform/platform.h"
#include "platform/resource_table.h"
#include "tests/test_os.h"

extern const plat::ResourceTable kFixtureResources;

namespace {

namespace fs = std::filesystem;
using plat::ResourceKind;

struct SurfaceDeleter {
  void operator()(plat::Surface* s) const { plat::DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<plat::Surface, SurfaceDeleter>;

const fs::path kFixtureDir = fs::path(SUMIBARA_SOURCE_DIR) / "tests/platform_draw/fixture";

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string BytesOf(const plat::ResourceEntry* e) {
  return std::string(reinterpret_cast<const char*>(e->data), e->size);
}

TEST(ResourceTable, HoldsEveryLineOfTheScriptWithTheFilesBytes) {
  ASSERT_EQ(kFixtureResources.count, 4u);
  EXPECT_EQ(kFixtureResources.entries[4].name, nullptr);  // the end marker
  const struct {
    const char* name;
    ResourceKind kind;
    const char* file;
  } want[] = {
      {"Small", ResourceKind::kBitmap, "small.bmp"},
      {"261", ResourceKind::kIcon, "sub/every byte.bin"},
      {"262", ResourceKind::kIcon, "small.bmp"},  // written 0262
      {"SMALL", ResourceKind::kIcon, "small.bmp"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const plat::ResourceEntry& e = kFixtureResources.entries[i];
    EXPECT_STREQ(e.name, want[i].name);
    EXPECT_EQ(e.kind, want[i].kind) << e.name;
    EXPECT_EQ(BytesOf(&e), ReadFile(kFixtureDir / want[i].file)) << e.name;
  }
}

TEST(ResourceTable, LookupIgnoresAsciiCaseAndReadsNumbers) {
  const plat::ResourceEntry* small = &kFixtureResources.entries[0];
  const plat::ResourceEntry* icon261 = &kFixtureResources.entries[1];
  const plat::ResourceEntry* icon262 = &kFixtureResources.entries[2];
  const struct {
    const char* name;
    const plat::ResourceEntry* any;     // first match of any kind
    const plat::ResourceEntry* bitmap;  // match among bitmaps
  } cases[] = {
      {"Small", small, small},
      {"SMALL", small, small},
      {"sMaLl", small, small},
      {"261", icon261, nullptr},
      {"#261", icon261, nullptr},
      {"#0262", icon262, nullptr},
      {"262", icon262, nullptr},
      {"0262", nullptr, nullptr},  // a name, not a number, without '#'
      {"smal", nullptr, nullptr},
      {"smallx", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"#", nullptr, nullptr},
      {"#99999999999999999999", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::FindResourceEntry(kFixtureResources, c.name), c.any) << c.name;
    EXPECT_EQ(plat::FindResourceEntry(kFixtureResources, c.name, ResourceKind::kBitmap), c.bitmap)
        << c.name;
  }
  EXPECT_EQ(plat::FindResourceEntry(kFixtureResources, nullptr), nullptr);
  EXPECT_EQ(plat::FindResourceEntry(kFixtureResources, "smALL", ResourceKind::kIcon),
            &kFixtureResources.entries[3]);
}

TEST(ResourceTable, EmbeddedBitmapDecodes) {
  const plat::ResourceEntry* e = plat::FindResourceEntry(kFixtureResources, "small");
  ASSERT_NE(e, nullptr);
  SurfacePtr s(plat::DecodeBmp(e->data, e->size));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(plat::GetPixel(s.get(), 0, 0), plat::Rgb(255, 0, 0));
  EXPECT_EQ(plat::GetPixel(s.get(), 1, 0), plat::Rgb(0, 255, 0));
  EXPECT_EQ(plat::GetPixel(s.get(), 0, 1), plat::Rgb(0, 0, 255));
  EXPECT_EQ(plat::GetPixel(s.get(), 1, 1), plat::Rgb(255, 255, 255));
}

// ------------------------------------------------------------------ the tool

struct ToolRun {
  int status = -1;
  std::string errors;
  std::string output;
};

ToolRun RunTool(const std::string& script, const std::string& tag) {
  // A folder of this run's own: other build trees run the same cases at once.
  const fs::path dir = testos::MakeTempDir("embed_" + tag + "_");
  ToolRun r;
  if (dir.empty()) return r;
  fs::create_directories(dir / "pics");
  std::ofstream(dir / "pics/a.bmp", std::ios::binary) << "AB";
  std::ofstream(dir / "b.ico", std::ios::binary) << "C";
  std::ofstream(dir / "test.rc", std::ios::binary) << script;
  const std::string cmd = std::string("'") + EMBED_RESOURCES_TOOL + "' '" +
                          (dir / "test.rc").string() + "' '" + (dir / "out.cpp").string() +
                          "' 2> '" + (dir / "errors.txt").string() + "'";
  r.status = std::system(cmd.c_str());
  r.errors = ReadFile(dir / "errors.txt");
  r.output = ReadFile(dir / "out.cpp");
  fs::remove_all(dir);
  return r;
}

struct ScriptCase {
  const char* what;
  const char* script;
  const char* error;  // null: accepted; else a part of the message
};

const ScriptCase kScriptCases[] = {
    {"empty script", "", nullptr},
    {"comments only", "// nothing\n/* nothing\n either */\n\n", nullptr},
    {"every form",
     "\xEF\xBB\xBF#pragma code_page(932)\r\nA BITMAP \"pics\\\\a.bmp\"\r\n"
     "7 icon PRELOAD DISCARDABLE b.ico // the icon\r\nA ICON b.ico\r\n",
     nullptr},
    {"missing file", "A BITMAP pics/a.bmp\nB BITMAP \"pics/nothing.bmp\"\n", "test.rc:2:"},
    {"missing file named", "B BITMAP \"pics/nothing.bmp\"\n", "nothing.bmp"},
    {"a folder", "B BITMAP pics\n", "test.rc:1:"},
    {"two words", "A BITMAP\n", "test.rc:1:"},
    {"unknown type", "A CURSOR b.ico\n", "CURSOR"},
    {"text after the file", "A BITMAP b.ico extra\n", "test.rc:1:"},
    {"open quote", "A BITMAP \"b.ico\n", "quote"},
    {"bad name", "A-1 BITMAP b.ico\n", "A-1"},
    {"quoted name", "\"A\" BITMAP b.ico\n", "test.rc:1:"},
    {"number too big", "65536 ICON b.ico\n", "65536"},
    {"number zero", "0 ICON b.ico\n", "test.rc:1:"},
    {"duplicate in another case", "A BITMAP b.ico\na BITMAP b.ico\n", "twice"},
    {"duplicate number", "7 ICON b.ico\n007 ICON b.ico\n", "test.rc:2:"},
    {"other directive", "#include \"resource.h\"\n", "#pragma"},
    {"unterminated comment", "/* open\nA BITMAP b.ico\n", "test.rc:1:"},
};

class EmbedToolTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(EmbedToolTest, AcceptsOrRefusesWithALocatedMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "the embedding tool is a build-machine program, not a Windows one";
#endif
  const ScriptCase& c = GetParam();
  const ToolRun r = RunTool(c.script, CaseName(c.what));
  if (!c.error) {
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
    EXPECT_NE(r.output.find("ResourceTable"), std::string::npos) << c.what;
  } else {
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.what << ": " << r.errors;
    EXPECT_NE(r.errors.find("error"), std::string::npos) << c.what << ": " << r.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, EmbedToolTest, testing::ValuesIn(kScriptCases),
                         [](const auto& testCase) { return CaseName(testCase.param.what); });

// ------------------------------------------------------------------ the game's own

TEST(ProgramResources, EveryEmbeddedPictureDecodes) {
  const plat::ResourceTable& t = plat::kEmbeddedResources;
  if (t.count == 0) GTEST_SKIP() << "resources/sumibara.rc lists nothing yet";
  for (std::size_t i = 0; i < t.count; ++i) {
    const plat::ResourceEntry& e = t.entries[i];
    const plat::ResourceBytes raw = plat::FindResource(e.name);
    EXPECT_EQ(raw.data, e.data) << e.name;
    if (e.kind == ResourceKind::kBitmap) {
      SurfacePtr s(plat::LoadBitmapResource(e.name));
      EXPECT_NE(s, nullptr) << e.name << " is not a BMP we can read";
    } else {
      SurfacePtr s(plat::DecodeIcoFirstImage(e.data, e.size, nullptr));
      EXPECT_NE(s, nullptr) << e.name << " is not an icon we can read";
    }
  }
}

TEST(ProgramResources, UnknownNamesGiveNothing) {
  EXPECT_EQ(plat::FindResource("NO_SUCH_RESOURCE").data, nullptr);
  EXPECT_EQ(plat::FindResource("NO_SUCH_RESOURCE").size, 0u);
  EXPECT_EQ(plat::LoadBitmapResource("NO_SUCH_RESOURCE"), nullptr);
  EXPECT_EQ(plat::LoadBitmapResource(nullptr), nullptr);
}

}  // namespace
