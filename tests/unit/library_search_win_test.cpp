// Libraries planted beside the program or in the current folder are not loaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/library_search.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

// Copies a library of the system into `folder` under `name`, as a planted one would lie there.
void Plant(const testing::TempFolder& folder, const wchar_t* name) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::filesystem::copy_file(std::filesystem::path(system) / L"version.dll", folder.Native(name));
}

TEST(LibrarySearchTest, APlantedLibraryInTheCurrentFolderIsNotLoaded) {
    testing::TempFolder folder;
    Plant(folder, L"planted_before.dll");
    Plant(folder, L"planted_after.dll");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(folder.Path().c_str());

    HMODULE unrestricted = LoadLibraryW(L"planted_before.dll");
    LoadLibrariesFromSystemFolderOnly();
    HMODULE restricted = LoadLibraryW(L"planted_after.dll");
    const DWORD error = GetLastError();
    HMODULE byFullPath = LoadLibraryW((folder.Path() + L"planted_after.dll").c_str());
    SetCurrentDirectoryW(before);

    EXPECT_NE(unrestricted, nullptr) << "the system would have loaded it before";
    EXPECT_EQ(restricted, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(byFullPath, nullptr) << "a library named by its full path still loads";
    for (HMODULE module : {unrestricted, restricted, byFullPath}) {
        if (module != nullptr) FreeLibrary(module);
    }
}

}  // namespace
}  // namespace tarnwick
