// What Windows itself reads from sumibara.exe: Explorer and the taskbar show
// its first icon group, the file's properties its version block. The icons
// there must be the ones the game gives its window (the embedded table).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resource_table.h"

namespace {

std::wstring ProgramPath() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"sumibara.exe";
}

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open sumibara.exe beside the test";
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  std::vector<unsigned char> Bytes(LPCWSTR type, LPCWSTR name) const {
    HRSRC r = FindResourceW(module_, name, type);
    if (!r) return {};
    HGLOBAL g = LoadResource(module_, r);
    const auto* p = static_cast<const unsigned char*>(LockResource(g));
    return p ? std::vector<unsigned char>(p, p + SizeofResource(module_, r))
             : std::vector<unsigned char>{};
  }
  HMODULE module_ = nullptr;
};

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int>*>(out)->push_back(
        static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

TEST_F(ProgramResources, IconGroupsAreTheTablesAnd261ComesFirst) {
  std::vector<int> groups;
  EnumResourceNamesW(module_, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, &CollectName,
                     reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_FALSE(groups.empty()) << "sumibara.exe carries no icon group";
  EXPECT_EQ(groups.front(), 261) << "Explorer shows the first group";
  for (int g : groups) {
    EXPECT_NE(plat::FindResourceEntry(plat::kEmbeddedResources, std::to_string(g).c_str(),
                                      plat::ResourceKind::kIcon),
              nullptr)
        << "group " << g << " is not in the embedded table";
  }
  const plat::ResourceTable& table = plat::kEmbeddedResources;
  for (std::size_t i = 0; i < table.count; ++i) {
    const plat::ResourceEntry& e = table.entries[i];
    if (e.kind != plat::ResourceKind::kIcon) continue;
    EXPECT_NE(std::find(groups.begin(), groups.end(), std::atoi(e.name)), groups.end())
        << "group " << e.name << " missing from the program's resources";
  }
}

TEST_F(ProgramResources, WindowIconIsTheEmbeddedOne) {
  const plat::ResourceEntry* ico =
      plat::FindResourceEntry(plat::kEmbeddedResources, "261", plat::ResourceKind::kIcon);
  ASSERT_NE(ico, nullptr);
  // An .ico file: a 6-byte header, 16-byte entries (size at 8, offset at 12).
  ASSERT_GE(ico->size, 22u);
  std::uint32_t size = 0, offset = 0;
  std::memcpy(&size, ico->data + 6 + 8, 4);
  std::memcpy(&offset, ico->data + 6 + 12, 4);
  ASSERT_LE(std::uint64_t{offset} + size, ico->size);

  std::vector<unsigned char> group = Bytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(261));
  ASSERT_FALSE(group.empty());
  const int id = LookupIconIdFromDirectoryEx(group.data(), TRUE, 32, 32, LR_DEFAULTCOLOR);
  ASSERT_GT(id, 0);
  std::vector<unsigned char> image = Bytes(MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(id));
  ASSERT_EQ(image.size(), size);
  EXPECT_EQ(std::memcmp(image.data(), ico->data + offset, size), 0);
  HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                        0x00030000, 32, 32, LR_DEFAULTCOLOR);
  EXPECT_NE(icon, nullptr) << "the system cannot make an icon of it";
  if (icon) DestroyIcon(icon);
}

TEST_F(ProgramResources, VersionBlockNamesTheGame) {
  const std::wstring path = ProgramPath();
  DWORD unused = 0;
  const DWORD n = GetFileVersionInfoSizeW(path.c_str(), &unused);
  ASSERT_GT(n, 0u);
  std::vector<unsigned char> block(n);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, n, block.data()));
  auto value = [&](const wchar_t* key) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\041103A4\\") + key;
    wchar_t* text = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &len) ||
        !text)
      return std::wstring();
    return std::wstring(text);
  };
  EXPECT_EQ(value(L"ProductName"), L"Sumibara");
  EXPECT_EQ(value(L"OriginalFilename"), L"sumibara.exe");
  const std::string version = SUMIBARA_VERSION;
  EXPECT_EQ(value(L"ProductVersion"), std::wstring(version.begin(), version.end()));
}

}  // namespace
