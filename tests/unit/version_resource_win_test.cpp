// The version read from the headers agrees with the system's own reader on the system's
// libraries, PE32+ images.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/installer_examiner.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

// The four numbers in the form the examiner is expected to give, or "none" if the system reports
// no version.
std::wstring SystemVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> data(size);
    void* fixed = nullptr;
    UINT length = 0;
    // The order matters: the size is checked before the buffer is used, and the query runs only on
    // data that was read. The backslash asks for the root block, the VS_FIXEDFILEINFO, and the
    // pointer it gives leads into data.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", &fixed, &length)) {
        return L"none";
    }
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return std::to_wstring(HIWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(info.dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionLS));
}

TEST(VersionResourceWinTest, AgreesWithTheSystemOnItsLibraries) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    auto examiner = CreateSystemInstallerExaminer();
    auto files = CreateSystemFileSystem();
    for (const wchar_t* name : {L"kernel32.dll", L"version.dll", L"wintrust.dll", L"crypt32.dll"}) {
        const std::wstring path = std::wstring(system) + L"\\" + name;
        const std::wstring expected = SystemVersion(path);
        // Without this check, a version missing on both sides would compare equal as "none" below
        // and pass.
        ASSERT_NE(expected, L"none") << name;
        auto file = files->OpenForReading(path);
        ASSERT_TRUE(file.ok()) << name;
        // A missing version becomes "none", which cannot equal the expected text here, so it
        // fails.
        EXPECT_EQ(examiner->FileVersion(path, *file.value()).value_or(L"none"), expected) << name;
    }
}

}  // namespace
}  // namespace tarnwick
