// Libraries loaded on demand come from the system folder alone: a name with folder parts is
// refused, and a library of the same name beside the program or in the current folder is
// never the one loaded.
#include "platform/system_library_win.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <winnetwk.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace tarnwick {
namespace {

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The folder of the module that holds `address`, as the system names it.
std::wstring FolderOfModuleAt(const void* address) {
    // With FROM_ADDRESS the second argument is an address inside the module and not a name, hence
    // the cast. UNCHANGED_REFCOUNT leaves the reference count alone, so the handle must not be
    // freed here.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<const wchar_t*>(address), &module)) {
        // An address outside every loaded module gives an empty folder, which SameFolder does not
        // match with the system folder.
        return {};
    }
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().wstring();
}

bool SameFolder(const std::wstring& first, const std::wstring& second) {
    // Windows paths can differ in case alone, so the comparison is ordinal and ignores case. The
    // lengths of -1 mean that both texts end at their null character.
    return CompareStringOrdinal(first.c_str(), -1, second.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Where a library planted beside the test program lies, removed again afterwards.
class PlantedBesideProgram {
  public:
    // Copies a real library under the given name, so that a loader that looked beside the program
    // would find a file it can load. An existing file of that name is overwritten, which covers a
    // copy left by an interrupted run.
    explicit PlantedBesideProgram(const std::wstring& name) {
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        path_ = std::filesystem::path(program).parent_path() / name;
        std::filesystem::copy_file(std::filesystem::path(SystemFolder()) / L"version.dll", path_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Two objects with the same path would both remove the file, the first of them while the other
    // still counts on it.
    PlantedBesideProgram(const PlantedBesideProgram&) = delete;
    PlantedBesideProgram& operator=(const PlantedBesideProgram&) = delete;
    ~PlantedBesideProgram() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    std::wstring Path() const { return path_.wstring(); }

  private:
    std::filesystem::path path_;
};

// Runs with `folder` as the current folder and restores the earlier one.
class InCurrentFolder {
  public:
    // The earlier folder is read before the switch, since the destructor needs it to go back.
    // Declare this object after the TempFolder it points to: it is then destroyed first, and
    // Windows does not delete a folder that is still the current one.
    explicit InCurrentFolder(const std::wstring& folder) {
        GetCurrentDirectoryW(MAX_PATH, before_);
        SetCurrentDirectoryW(folder.c_str());
    }
    InCurrentFolder(const InCurrentFolder&) = delete;
    InCurrentFolder& operator=(const InCurrentFolder&) = delete;
    ~InCurrentFolder() { SetCurrentDirectoryW(before_); }

  private:
    wchar_t before_[MAX_PATH] = {};
};

// Goes through the ways a name can carry more than a plain file name: full paths, relative parts
// with either slash, a drive prefix and a stream suffix, and also the empty name. Some of them
// lead to a file that exists, such as the planted copy, so the expected ERROR_INVALID_NAME shows a
// refusal of the name and not a failed search.
TEST(SystemLibraryTest, RefusesANameWithFolderPartsWithoutLoadingIt) {
    testing::TempFolder folder;
    const std::wstring planted = folder.Path() + L"tarnwick_planted.dll";
    std::filesystem::copy_file(std::filesystem::path(SystemFolder()) / L"version.dll",
                               std::filesystem::path(planted));
    const InCurrentFolder current(folder.Path());
    for (const std::wstring& name :
         {planted, SystemFolder() + L"\\version.dll", std::wstring(L".\\tarnwick_planted.dll"),
          std::wstring(L"sub/tarnwick_planted.dll"), std::wstring(L"..\\tarnwick_planted.dll"),
          std::wstring(L"C:tarnwick_planted.dll"), std::wstring(L"version.dll:stream"),
          std::wstring(L"")}) {
        const SystemLibrary library(name);
        EXPECT_FALSE(library) << ::testing::PrintToString(name);
        EXPECT_EQ(library.MissingError(), static_cast<DWORD>(ERROR_INVALID_NAME))
            << ::testing::PrintToString(name);
    }
    // A null handle for the full path shows that the planted file was not left mapped into the
    // process by any of the attempts.
    EXPECT_EQ(GetModuleHandleW(planted.c_str()), nullptr);
}

// The names here are plain ones, so they pass the name check and the search itself has to fail,
// with ERROR_MOD_NOT_FOUND instead of ERROR_INVALID_NAME.
TEST(SystemLibraryTest, ALibraryBesideTheProgramOrInTheCurrentFolderIsNotLoaded) {
    testing::TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(SystemFolder()) / L"version.dll",
                               folder.Native(L"tarnwick_current.dll"));
    const PlantedBesideProgram besideProgram(L"tarnwick_beside.dll");
    const InCurrentFolder current(folder.Path());
    for (const wchar_t* name : {L"tarnwick_current.dll", L"tarnwick_beside.dll"}) {
        const SystemLibrary library(name);
        EXPECT_FALSE(library) << ::testing::PrintToString(name);
        EXPECT_EQ(library.MissingError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND))
            << ::testing::PrintToString(name);
        // The planted copies come from version.dll, which exports this function, so a null result
        // also shows that no copy is in use. Find has to cope with a library that did not load.
        EXPECT_EQ(library.Find<void (*)()>("GetFileVersionInfoW"), nullptr);
    }
}

// A library planted under a system library's own name, in the current folder and beside the
// program: the system's one is loaded, and its functions are found.
TEST(SystemLibraryTest, LoadsTheSystemLibraryOfThatName) {
    testing::TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(SystemFolder()) / L"version.dll",
                               folder.Native(L"mpr.dll"));
    const PlantedBesideProgram besideProgram(L"mpr.dll");
    const InCurrentFolder current(folder.Path());
    const SystemLibrary library(L"mpr.dll");
    ASSERT_TRUE(library) << library.MissingError();
    const auto getUniversalName = TARNWICK_SYSTEM_FUNCTION(library, WNetGetUniversalNameW);
    ASSERT_NE(getUniversalName, nullptr) << "the planted copy has no such function";
    // A function's address belongs to the module it was loaded from, so the folder of that module
    // tells which of the three files named mpr.dll was taken.
    EXPECT_TRUE(SameFolder(FolderOfModuleAt(reinterpret_cast<const void*>(getUniversalName)),
                           SystemFolder()));
    // A failed lookup leaves its own error in MissingError, although the library itself did load.
    EXPECT_EQ(library.Find<void (*)()>("NoSuchFunctionInMpr"), nullptr);
    EXPECT_EQ(library.MissingError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

// Covers both moves. Construction leaves the source empty, and assignment replaces an object whose
// own load failed; the function lookups show that the handle still works after each hand-over.
TEST(SystemLibraryTest, MovingHandsTheLibraryOn) {
    SystemLibrary first(L"mpr.dll");
    ASSERT_TRUE(first);
    SystemLibrary second(std::move(first));
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    EXPECT_NE(TARNWICK_SYSTEM_FUNCTION(second, WNetGetUniversalNameW), nullptr);
    SystemLibrary missing(L"tarnwick_no_such_library.dll");
    missing = std::move(second);
    EXPECT_TRUE(missing);
    EXPECT_NE(TARNWICK_SYSTEM_FUNCTION(missing, WNetGetUniversalNameW), nullptr);
}

TEST(SystemLibraryTest, TheProcessKeepsOneCopyOfEachLibrary) {
    // Equal addresses mean that both calls return the same object and not two that each loaded the
    // library.
    EXPECT_EQ(&system_libraries::Wintrust(), &system_libraries::Wintrust());
    for (const SystemLibrary* library :
         {&system_libraries::Crypt32(), &system_libraries::Imagehlp(), &system_libraries::Mpr(),
          &system_libraries::Wintrust()}) {
        EXPECT_TRUE(*library) << library->MissingError();
    }
}

}  // namespace
}  // namespace tarnwick
