// Messages about the target folder: a long path stays on the screen, a missing folder is
// named.
#include <filesystem>
#include <string>

#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "platform/error.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

// `segment` repeated below `root` until the path has at least `length` characters.
std::wstring DeepFolder(const std::wstring& root, const std::wstring& segment, std::size_t length) {
    // `root` must end in a backslash, which is dropped here because each round adds its own. With
    // 40 characters left and a segment of 21, eight rounds of 22 give 216, the first length of at
    // least 200.
    std::wstring folder = root.substr(0, root.size() - 1);
    while (folder.size() < length) folder += L"\\" + segment;
    // The result has no final backslash, so callers add one before a file name.
    return folder;
}

using MessagesTest = Scenario;

// Provokes an error message that quotes a path of 200 characters or more, once with many places to
// break the line and once with names of 90 letters that offer none, and checks that the box stays
// on the screen with the path complete.
TEST_F(MessagesTest, ALongFolderInTheMessageStaysWithinTheWorkArea) {
    const struct {
        const char* name;
        std::wstring segment;
    } cases[] = {
        {"many short folder names", L"Unterverzeichnis_2026"},
        {"folder names longer than a line", std::wstring(90, L'v')},
    };
    RECT workArea{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    for (const auto& scenario : cases) {
        const std::wstring folder = DeepFolder(target_.Path(), scenario.segment, 200);
        // create_directories returns true only if it made something, so a chain left by an earlier
        // case would fail here.
        ASSERT_TRUE(std::filesystem::create_directories(folder)) << scenario.name;
        // A folder at the lock's name: the set-up stops with a message that names the lock.
        ASSERT_TRUE(std::filesystem::create_directory(folder + L"\\~tarnwick.lock"));

        auto process = StartWindow();
        process->Type(kTxtUpdateFolder, folder);
        ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true)) << scenario.name;
        process->Click(kCmdSetup);
        const HWND box = process->WaitForMessageBox();
        ASSERT_NE(box, nullptr) << scenario.name;
        // The frame and the text are taken before the answer, which closes the box.
        RECT frame{};
        ASSERT_TRUE(GetWindowRect(box, &frame));
        const MessageBoxContent content = process->ReadMessageBox(box);
        process->AnswerMessageBox(box);

        EXPECT_GE(frame.left, workArea.left) << scenario.name;
        EXPECT_LE(frame.right, workArea.right) << scenario.name;
        EXPECT_GE(frame.top, workArea.top) << scenario.name;
        EXPECT_LE(frame.bottom, workArea.bottom) << scenario.name;
        // The message may be broken into lines inside the path, so the breaks are taken out before
        // the search.
        EXPECT_NE(WithoutLineBreaks(content.text).find(L"\"" + folder + L"\\~tarnwick.lock\""),
                  std::wstring::npos)
            << scenario.name << ": " << ::testing::PrintToString(content.text);
        process->Click(kCmdCancel);
        EXPECT_EQ(process->WaitForExit(), 0) << scenario.name;
        // The first segment below the target folder holds the whole chain, so removing it clears
        // everything for the next case.
        std::filesystem::remove_all(target_.Native(scenario.segment));
        RemoveRegistryKeys();
    }
}

// The folder passed the probe and was removed before the click: the message names it.
TEST_F(MessagesTest, AFolderRemovedBeforeTheClickIsNamed) {
    const std::wstring folder = target_.Path() + L"entfernt";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, folder);
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    // remove deletes only an empty folder and throws otherwise, so a file left there by the probe
    // would fail the test at this point.
    std::filesystem::remove(folder);
    process->Click(kCmdSetup);
    const std::wstring text = process->ExpectMessageBox().text;
    const std::wstring naming = L": \"" + folder + L"\\\" (Kopieren der Konfigurationsdatei).";
    // Either system error is accepted, since a missing folder can be reported as a missing file or
    // as a missing path.
    EXPECT_TRUE(text == Reason(win32_error::kFileNotFound) + naming ||
                text == Reason(win32_error::kPathNotFound) + naming)
        << ::testing::PrintToString(text);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    // The failed set-up must neither create the folder again nor store it as the update location.
    EXPECT_EQ(target_.Listing(), L"");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::e2e
