// The Win32 file layer's own promises.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

TEST(Win32FileSystemTest, SameFolderIsFoundWhateverTheSpelling) {
    TempFolder folder;
    TempFolder other;
    auto files = CreateSystemFileSystem();
    const std::wstring path = folder.Path();
    const std::wstring withoutSlash = path.substr(0, path.size() - 1);
    for (const std::wstring& spelling :
         {path, withoutSlash, Lower(path), L"\\\\?\\" + path, path + L"."}) {
        auto same = files->IsSameFolder(path, spelling);
        ASSERT_TRUE(same.ok()) << ::testing::PrintToString(spelling);
        EXPECT_TRUE(same.value()) << ::testing::PrintToString(spelling);
    }
    EXPECT_FALSE(files->IsSameFolder(path, other.Path()).value());
}

TEST(Win32FileSystemTest, MoveIntoPlaceRefusesAReadOnlyFileAndKeepsIt) {
    TempFolder folder;
    auto files = CreateSystemFileSystem();
    folder.Write(L"new.tmp", "new");
    folder.Write(L"final.ini", "old");
    folder.SetReadOnly(L"final.ini", true);
    auto failure = files->MoveIntoPlace(folder.Path() + L"new.tmp", folder.Path() + L"final.ini");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    folder.SetReadOnly(L"final.ini", false);
    EXPECT_EQ(folder.Read(L"final.ini"), "old");

    EXPECT_FALSE(files->MoveIntoPlace(folder.Path() + L"new.tmp", folder.Path() + L"final.ini"));
    EXPECT_EQ(folder.Read(L"final.ini"), "new");
    EXPECT_EQ(folder.Listing(), L"final.ini");
}

TEST(Win32FileSystemTest, DescriptionsHaveNoFinalPeriodOrLineEnd) {
    const std::wstring description = DescribeSystemError(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(description.empty());
    EXPECT_NE(description.back(), L'.');
    EXPECT_EQ(description.find_first_of(L"\r\n"), std::wstring::npos);
}

}  // namespace
}  // namespace tarnwick
