// Drive letters mean something else, or nothing, on other workstations. Wine cannot name the
// share of a network drive: its Y: (scripts/wine-prefix.sh) is refused; a folder on C: is
// published with a warning. Renaming a network drive's folder to its share is shown by the
// unit tests, behind the drive lookup.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"

namespace tarnwick::e2e {
namespace {

// The final backslash is needed: Empty and NetworkFolderFiles append a file name or "*" straight
// to it, and the refusal quotes the folder in this form.
constexpr wchar_t kNetworkFolder[] = L"Y:\\Updates\\";

// Gives the refusal without a line break. The message box shows exactly this text, while the
// commands' error output adds "\r\n" to it.
std::wstring NoShareMessage(const std::wstring& folder) {
    return L"Das Verzeichnis \"" + folder +
           L"\" liegt auf einem Netzlaufwerk, dessen Freigabe sich nicht ermitteln lässt. Andere "
           L"Arbeitsplätze kennen diesen Laufwerksbuchstaben nicht. Bitte geben Sie das "
           L"Verzeichnis in der Form \\\\Server\\Freigabe\\… an.";
}

class DriveTest : public ToolScenario {
  protected:
    // The folder outlives the tests, so on later runs CreateDirectoryW fails because it already
    // exists, and that result is ignored. Emptying here as well as in the destructor covers a run
    // that ended before its destructor could.
    DriveTest() {
        CreateDirectoryW(kNetworkFolder, nullptr);
        Empty();
    }
    ~DriveTest() override { Empty(); }

    // The network drive's folder holds nothing, whatever a run before left there.
    static void Empty() {
        for (const std::wstring& name : NetworkFolderFiles()) {
            DeleteFileW((std::wstring(kNetworkFolder) + name).c_str());
        }
    }

    // A folder that cannot be searched gives the same empty list as one that holds nothing.
    static std::vector<std::wstring> NetworkFolderFiles() {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((std::wstring(kNetworkFolder) + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            // A search for "*" in a subfolder also finds "." and "..". Left in, they would keep
            // the list from ever equalling the empty one the tests expect.
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }
};

TEST_F(DriveTest, TheCommandsRefuseANetworkDriveWithoutItsShare) {
    Prepare();
    ASSERT_EQ(GetDriveTypeW(L"Y:\\"), static_cast<UINT>(DRIVE_REMOTE))
        << "scripts/wine-prefix.sh declares Y: a network drive";
    // An empty value is stored first so that the check after each call proves the setting was
    // neither changed nor removed: a missing value would not equal L"".
    StoreSetting(L"LocalUpdateURL", L"");
    // The folder is passed without its final backslash, yet the expected message holds it:
    // "Y:\Updates" is reported as "Y:\Updates\".
    const std::vector<std::vector<std::wstring>> calls = {
        SetupArguments(L"Y:\\Updates"),
        SetupArguments(L"Y:\\Updates", {L"--if-changed"}),
        {L"extract", maker_, kApplication, kConfigName, L"Y:\\Updates"},
        {L"connect", maker_, kApplication, kConfigName, L"Y:\\Updates"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call[0]);
        const ToolRun run = Tool(call);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, Utf8(NoShareMessage(kNetworkFolder) + L"\r\n"));
        EXPECT_EQ(NetworkFolderFiles(), std::vector<std::wstring>{}) << "not even the probe";
        EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
    }
}

TEST_F(DriveTest, TheWindowRefusesANetworkDriveWithoutItsShareAtTheClick) {
    auto process = StartWindow();
    process->Type(controls::kTxtUpdateFolder, kNetworkFolder);
    // The probe only asks whether the folder can be used, so set-up becomes available here. The
    // missing share is noticed at the click.
    ASSERT_TRUE(process->WaitForEnabled(controls::kCmdSetup, true)) << "the probe passes";
    process->Click(controls::kCmdSetup);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, NoShareMessage(kNetworkFolder));
    EXPECT_EQ(box.title, kDefaultTitle);
    EXPECT_EQ(box.icon, BoxIcon::kCritical);
    // The refusal leaves the window open with the typed folder still in the field, and Cancel
    // afterwards is a normal end with exit code 0.
    EXPECT_FALSE(process->HasEnded());
    EXPECT_EQ(process->Text(controls::kTxtUpdateFolder), kNetworkFolder);
    process->Click(controls::kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(NetworkFolderFiles(), std::vector<std::wstring>{});
    // This test stores no setting beforehand, so a missing value counts as empty too.
    EXPECT_EQ(Setting(L"LocalUpdateURL").value_or(L""), L"");
}

TEST_F(DriveTest, AFolderOnThisComputersDriveIsPublishedWithAWarning) {
    Prepare();
    // GetDriveTypeW wants the root with its backslash, which is the first three characters:
    // "C:\Temp\" gives "C:\".
    ASSERT_EQ(GetDriveTypeW(target_.Path().substr(0, 3).c_str()), static_cast<UINT>(DRIVE_FIXED));
    const ToolRun run = Setup(target_.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.localDriveWarning,
              Utf8(L"Warnung: Das Verzeichnis \"" + target_.Path() +
                   L"\" liegt auf einem Laufwerk dieses Computers. Andere Arbeitsplätze "
                   L"erreichen es nur, wenn es über eine Freigabe angegeben wird "
                   L"(\\\\Server\\Freigabe\\…).\r\n"));
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
}

}  // namespace
}  // namespace tarnwick::e2e
