// Folders longer than the 259 characters of a plain Windows path, through every command of
// both programs: the folder holds the two published files and nothing of Tarnwick's own.
#include <algorithm>
#include <string>
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"
#include "support/case_name.h"
#include "support/long_folder_win.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

struct LongFolderCase {
    const char* name;
    std::size_t length;  // of the folder, its final "\" included
};

class LongFolderTest : public ToolScenario, public ::testing::WithParamInterface<LongFolderCase> {
  protected:
    // The names in `folder`, sorted as Listing sorts them.
    static std::wstring Listing(const std::wstring& folder) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        const UniqueFind search(FindFirstFileW((L"\\\\?\\" + folder + L"*").c_str(), &entry));
        if (!search) return L"(no listing)";
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search.get(), &entry));
        std::sort(names.begin(), names.end());
        std::wstring listing;
        for (const std::wstring& name : names) listing += (listing.empty() ? L"" : L" ") + name;
        return listing;
    }

    ToolRun Connect(const std::wstring& folder) {
        return Tool({L"connect", maker_, kApplication, kConfigName, folder});
    }
};

TEST_P(LongFolderTest, EveryCommandWorksAndLeavesOnlyThePublishedFiles) {
    Prepare();
    const testing::LongFolder longFolder(target_.Path(), GetParam().length);
    const std::wstring& folder = longFolder.Path();
    ASSERT_EQ(folder.size(), GetParam().length);

    const ToolRun setup = Setup(folder);
    EXPECT_EQ(setup.exitCode, 0) << setup.errors;
    EXPECT_EQ(setup.errors, "");
    EXPECT_EQ(Listing(folder), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder);

    const ToolRun status = StatusJson();
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_NE(status.output.find("\"configFilePresent\":true,\"installerFileName\":"
                                 "\"DemoSetup.exe\",\"installerPresent\":true,"
                                 "\"temporaryFiles\":[],\"installerCurrent\":true,"
                                 "\"configCurrent\":true,\"configFileUnreadable\":null,"
                                 "\"lockFileProblem\":null,\"temporaryFilesKept\":[]"),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("\"localUpdateFolderValid\":true}"), std::string::npos);

    const ToolRun extract = Extract(folder);
    EXPECT_EQ(extract.exitCode, 0) << extract.errors;
    EXPECT_EQ(Listing(folder), L"DemoSetup.exe DemoUpdate.ini");

    ASSERT_EQ(Reset().exitCode, 0);
    const ToolRun connect = Connect(folder);
    EXPECT_EQ(connect.exitCode, 0) << connect.errors;
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder);

    // The window's probe passes there and leaves no probe file behind.
    auto process = Start(Arguments());
    ASSERT_NE(process->WaitForWindow(), nullptr);
    process->Type(kTxtUpdateFolder, folder);
    EXPECT_TRUE(process->WaitForSetUpAndExtract(true, true));
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(Listing(folder), L"DemoSetup.exe DemoUpdate.ini");
}

// Wine opens files by their Unix path, which Linux limits to 4,096 bytes: 3,800 characters
// below the test's temporary folder are about the longest folder it can hold.
INSTANTIATE_TEST_SUITE_P(Lengths, LongFolderTest,
                         ::testing::Values(LongFolderCase{"JustBeyondAPlainPath", 259},
                                           LongFolderCase{"ThreeHundred", 300},
                                           LongFolderCase{"OneThousand", 1000},
                                           LongFolderCase{"AsLongAsWineHolds", 3800}),
                         testing::CaseName());

}  // namespace
}  // namespace tarnwick::e2e
