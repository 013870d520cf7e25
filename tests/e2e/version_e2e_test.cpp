// Both programs carry the project's one version: in their version resources, and
// TarnwickCmd on request.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e/scenario.h"
#include "e2e/tool_run.h"
#include "version.h"

namespace tarnwick::e2e {
namespace {

// Checks the built programs from the outside against TARNWICK_VERSION_TEXT, which the empty wide
// literal in front widens by concatenation. The first two tests read the executables as data:
// VersionResource fetches the block that VersionString then searches, and Manifest copies out the
// embedded manifest. The last test runs the command-line program and compares its exit code and
// output.
const std::wstring kVersion = L"" TARNWICK_VERSION_TEXT;

// A value of the German string table of `exe`'s version resource; empty when missing.
std::wstring VersionString(const std::vector<BYTE>& resource, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The key is a language and a code page in hex: 0407 is German, 04B0 is 1200, UTF-16.
    const std::wstring path = L"\\StringFileInfo\\040704B0\\" + name;
    if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0) return {};
    // For a string, the length counts characters with the closing NUL: "1.2.3" reports 6 and 5 are
    // kept. The zero check above keeps the subtraction from wrapping.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

std::vector<BYTE> VersionResource(const std::wstring& exe) {
    DWORD ignored = 0;
    // A size of 0 means failure, so the vector stays empty and callers must test for that before
    // querying it.
    std::vector<BYTE> resource(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    if (resource.empty() ||
        !GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(resource.size()),
                             resource.data())) {
        return {};
    }
    return resource;
}

// The application manifest that `exe` carries, as its bytes.
std::string Manifest(const std::wstring& exe) {
    // Mapping the file as data runs none of its code.
    const HMODULE module = LoadLibraryExW(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string text;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const HGLOBAL loaded = LoadResource(module, found);
        // The size is passed because resource data need not end in NUL. The copy must come before
        // FreeLibrary, which ends the mapping.
        text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(VersionTest, BothProgramsCarryTheProjectVersion) {
    for (const std::wstring program : {L"Tarnwick.exe", L"TarnwickCmd.exe"}) {
        SCOPED_TRACE(Utf8(program));
        const std::vector<BYTE> resource = VersionResource(DriverFolder() + program);
        ASSERT_FALSE(resource.empty());
        // The query points this into `resource`, which must therefore outlive it.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // Each half holds one part: 0x00010002 and 0x00030000 give "1.2.3". The fourth part, the
        // low word of dwFileVersionLS, is left out of the comparison.
        const std::wstring fixedVersion = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                          std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                          std::to_wstring(HIWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(fixedVersion, kVersion);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(VersionString(resource, L"FileVersion"), kVersion);
        EXPECT_EQ(VersionString(resource, L"ProductVersion"), kVersion);
        EXPECT_EQ(VersionString(resource, L"OriginalFilename"), program);
        EXPECT_EQ(VersionString(resource, L"ProductName"), L"Tarnwick");
    }
}

TEST(VersionTest, BothProgramsRunAsInvokerOnWindows10And11) {
    for (const std::wstring program : {L"Tarnwick.exe", L"TarnwickCmd.exe"}) {
        SCOPED_TRACE(Utf8(program));
        const std::string manifest = Manifest(DriverFolder() + program);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
        EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
        EXPECT_NE(manifest.find("version=\"" + Utf8(kVersion) + ".0\""), std::string::npos);
    }
    EXPECT_NE(Manifest(DriverFolder() + L"TarnwickCmd.exe")
                  .find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                        "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
}

TEST(VersionTest, TarnwickCmdNamesItsVersion) {
    for (const wchar_t* spelling : {L"--version", L"/version"}) {
        const ToolRun run = RunTool(DriverFolder() + L"TarnwickCmd.exe", {spelling});
        EXPECT_EQ(run.exitCode, 0) << Utf8(spelling);
        EXPECT_EQ(run.output, "TarnwickCmd " + Utf8(kVersion) + "\r\n");
        EXPECT_EQ(run.errors, "");
    }
    const ToolRun extra = RunTool(DriverFolder() + L"TarnwickCmd.exe", {L"--version", L"x"});
    EXPECT_EQ(extra.exitCode, 2) << "more than the option is a wrong call";
}

}  // namespace
}  // namespace tarnwick::e2e
