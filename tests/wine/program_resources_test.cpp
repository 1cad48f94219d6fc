// What Windows itself reads from sumibara.exe: Explorer and the taskbar show
// its first icon group, the file's properties its version block, the loader
// its manifest. The icons there must be the ones the game gives its window
// (the embedded table).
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

// At every size the system asks for, it picks from group 261 the 32-bit image
// of that size, byte for byte one of the embedded icon's (the window's own).
TEST_F(ProgramResources, WindowIconIsTheEmbeddedOneAtEverySize) {
  const plat::ResourceEntry* ico =
      plat::FindResourceEntry(plat::kEmbeddedResources, "261", plat::ResourceKind::kIcon);
  ASSERT_NE(ico, nullptr);
  // An .ico file: a 6-byte header, 16-byte entries (width at 0, bit count at
  // 6, size at 8, offset at 12).
  ASSERT_GE(ico->size, 22u);
  std::uint16_t count = 0;
  std::memcpy(&count, ico->data + 4, 2);
  ASSERT_GE(ico->size, 6u + 16u * count);
  std::vector<unsigned char> group = Bytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(261));
  ASSERT_FALSE(group.empty());
  for (int want : {16, 24, 32, 48}) {
    const int id = LookupIconIdFromDirectoryEx(group.data(), TRUE, want, want, LR_DEFAULTCOLOR);
    ASSERT_GT(id, 0) << want;
    std::vector<unsigned char> image =
        Bytes(MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(id));
    int width = 0, bits = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      const unsigned char* e = ico->data + 6 + 16 * i;
      std::uint32_t size = 0, offset = 0;
      std::memcpy(&size, e + 8, 4);
      std::memcpy(&offset, e + 12, 4);
      ASSERT_LE(std::uint64_t{offset} + size, ico->size);
      if (size == image.size() && std::memcmp(image.data(), ico->data + offset, size) == 0) {
        width = e[0] ? e[0] : 256;
        bits = e[6] | (e[7] << 8);
      }
    }
    EXPECT_EQ(width, want) << "the system's pick for " << want << " is not that size of ours";
    EXPECT_EQ(bits, 32) << "the system's pick for " << want;
    HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                          0x00030000, want, want, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << "the system cannot make an icon of it at " << want;
    if (icon) DestroyIcon(icon);
  }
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
  // Explorer's details show these; blank they look like a stray file.
  EXPECT_EQ(value(L"CompanyName"), L"Sumibara team");
  EXPECT_EQ(value(L"LegalCopyright"), L"Copyright (C) Sumibara team");
  EXPECT_EQ(value(L"OriginalFilename"), L"sumibara.exe");
  const std::string version = SUMIBARA_VERSION;
  EXPECT_EQ(value(L"ProductVersion"), std::wstring(version.begin(), version.end()));
}

// The loader reads the manifest as Windows does: asInvoker (no elevation and
// no VirtualStore), every Windows from Vista to 11 named, and the window's
// scaling its own on every screen.
TEST_F(ProgramResources, ManifestAsInvokerKnowsVistaTo11AndScalesItself) {
  ASSERT_FALSE(Bytes(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1)).empty())
      << "no application manifest";
  const std::wstring path = ProgramPath();
  ACTCTXW desc{};
  desc.cbSize = sizeof desc;
  desc.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  desc.lpSource = path.c_str();
  desc.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE ctx = CreateActCtxW(&desc);
  ASSERT_NE(ctx, INVALID_HANDLE_VALUE) << "the loader refuses the manifest: " << GetLastError();

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  SIZE_T got = 0;
  ASSERT_TRUE(QueryActCtxW(0, ctx, nullptr, RunlevelInformationInActivationContext, &level,
                           sizeof level, &got));
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level.UiAccess, 0u);

  std::vector<unsigned char> compat(4096);
  ASSERT_TRUE(QueryActCtxW(0, ctx, nullptr, CompatibilityInformationInActivationContext,
                           compat.data(), compat.size(), &got));
  // Windows 10's layout, which the toolchain's header predates: the count,
  // then elements of a GUID, the type and a 64-bit version, 8-aligned.
  struct Element {
    GUID id;
    DWORD type;
    ULONGLONG maxVersionTested;
  };
  DWORD count = 0;
  std::memcpy(&count, compat.data(), sizeof count);
  ASSERT_LE(8 + count * sizeof(Element), got);
  std::vector<std::wstring> systems;
  for (DWORD i = 0; i < count; ++i) {
    Element e{};
    std::memcpy(&e, compat.data() + 8 + i * sizeof(Element), sizeof e);
    if (e.type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
    wchar_t text[64] = {};
    StringFromGUID2(e.id, text, 64);
    systems.emplace_back(text);
  }
  const std::vector<std::wstring> expected = {
      L"{E2011457-1546-43C5-A5FE-008DEEE3D3F0}",  // Vista
      L"{35138B9A-5D96-4FBD-8E2D-A2440225F93A}",  // 7
      L"{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}",  // 8
      L"{1F676C76-80E1-4239-95BB-83D0F6D0DA78}",  // 8.1
      L"{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}",  // 10 and 11
  };
  EXPECT_EQ(systems, expected);

  auto setting = [&](const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = {};
    SIZE_T n = 0;
    if (!QueryActCtxSettingsW(0, ctx, space, name, value, 64, &n)) return std::wstring();
    return std::wstring(value);
  };
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm");
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2,PerMonitor");

  // Common Controls 6: inside the program's context comctl32 is the
  // version-6 assembly's (the message boxes in the system's look).
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(ctx, &cookie));
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof found;
  const bool redirected = FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                                   ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                                   L"comctl32.dll", &found) != 0;
  DeactivateActCtx(0, cookie);
  ASSERT_TRUE(redirected) << "the manifest names no Common Controls";
  std::vector<unsigned char> detail(4096);
  DWORD index = found.ulAssemblyRosterIndex;
  ASSERT_TRUE(QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                           detail.data(), detail.size(), &got));
  const auto* assembly =
      reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(detail.data());
  const std::wstring identity = assembly->lpAssemblyEncodedAssemblyIdentity
                                    ? assembly->lpAssemblyEncodedAssemblyIdentity
                                    : L"";
  EXPECT_NE(identity.find(L"Microsoft.Windows.Common-Controls"), std::wstring::npos);
  EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos)
      << std::string(identity.begin(), identity.end());
  if (found.hActCtx) ReleaseActCtx(found.hActCtx);
  ReleaseActCtx(ctx);
}

}  // namespace
