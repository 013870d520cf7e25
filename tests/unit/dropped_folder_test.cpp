// The folder that a drop onto the folder field puts into it.
#include <gtest/gtest.h>

#include "app/dropped_folder.h"

namespace tarnwick {
namespace {

// Runs FolderOfDrop over a table of drops, each item a path with a flag that is true for a folder.
// A folder wins even over a file before it, so D:\A\setup.exe followed by E:\B gives E:\B. Without
// one, the first file's parent counts.
TEST(DroppedFolderTest, TakesTheFirstFolderOrTheFolderOfAFile) {
    const struct {
        const char* name;
        std::vector<DroppedItem> items;
        // No value means the drop names no folder: it is empty, or its file has no folder part.
        std::optional<std::wstring> folder;
    } cases[] = {
        {"a folder", {{L"D:\\Updates", true}}, L"D:\\Updates"},
        {"a share", {{L"\\\\server\\share\\Updates", true}}, L"\\\\server\\share\\Updates"},
        {"a file", {{L"D:\\Updates\\setup.exe", false}}, L"D:\\Updates"},
        {"a file in a drive's root", {{L"D:\\setup.exe", false}}, L"D:\\"},
        {"a file in a share's root",
         {{L"\\\\server\\share\\setup.exe", false}},
         L"\\\\server\\share"},
        {"a file, then a folder", {{L"D:\\A\\setup.exe", false}, {L"E:\\B", true}}, L"E:\\B"},
        {"two folders", {{L"D:\\A", true}, {L"E:\\B", true}}, L"D:\\A"},
        {"two files", {{L"D:\\A\\one.exe", false}, {L"E:\\B\\two.exe", false}}, L"D:\\A"},
        {"nothing", {}, std::nullopt},
        {"a file without a folder", {{L"setup.exe", false}}, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FolderOfDrop(each.items), each.folder) << each.name;
    }
}

}  // namespace
}  // namespace tarnwick
