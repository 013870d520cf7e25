/*
 * Drives the program's window through its set-up, extract and reset commands and checks what each
 * one leaves behind: the message box, the exit code, the files in both folders and the stored
 * settings. A typical test starts the window, lets ChooseTarget type a folder and wait for the
 * probe, clicks the command and reads the message box. After a success the program must end by
 * itself with code 0. After a failure that set-up or extract reports, the window must stay open,
 * and ExpectWindowStillOpen closes it before the folders are examined.
 */
#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "platform/error.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";
// The stages are appended straight to a reason, hence the leading blank and the closing full stop.
constexpr wchar_t kStageConfig[] = L" (Kopieren der Konfigurationsdatei).";
constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).";
// Has no full stop of its own: set-up appends a stage to it, extract puts it in brackets.
constexpr wchar_t kSameFolder[] = L"Zielverzeichnis und Programmverzeichnis sind identisch";

class CommandsTest : public Scenario {
  protected:
    // The configuration file as set-up writes it into the target folder.
    std::string RewrittenConfig() const {
        std::string folder;
        // Keeps one byte per character, so the expected text holds for a target path in plain
        // ASCII.
        for (const wchar_t character : target_.Path())
            folder.push_back(static_cast<char>(character));
        return "[Update]\r\nURL=file://" + folder + "\r\nServerFileName=\"DemoSetup.exe\"\r\n";
    }

    // Types the target folder into the empty field and waits until a tick has probed it:
    // set-up is disabled for the empty field and enabled once the folder passed the probe.
    void ChooseTarget(TarnwickProcess& process, const std::wstring& folder, int button) {
        // Were set-up enabled already, the wait below would pass before the typed folder had been
        // probed. ASSERT_TRUE and ASSERT_FALSE return from the function they stand in, which is
        // why this helper returns void.
        ASSERT_FALSE(process.IsEnabled(kCmdSetup));
        process.Type(kTxtUpdateFolder, folder);
        ASSERT_TRUE(process.WaitForEnabled(kCmdSetup, true)) << "the probe never passed";
        // Matters for a button other than set-up, such as kCmdCopy; for kCmdSetup it repeats the
        // condition just met.
        ASSERT_TRUE(process.WaitForEnabled(button, true));
    }

    // After a failure the window stays open; Abbrechen then ends the program normally.
    static void ExpectWindowStillOpen(TarnwickProcess& process) {
        EXPECT_FALSE(process.HasEnded());
        EXPECT_TRUE(IsWindowVisible(process.Window()));
        process.Click(kCmdCancel);
        // A failure already reported does not change the exit code. The process is gone from here
        // on, so callers can look only at files and settings.
        EXPECT_EQ(process.WaitForExit(), 0);
    }
};

// The field gets TypedTarget(), yet the URL line and the stored setting must both hold the folder
// as target_.Path() spells it.
TEST_F(CommandsTest, SetUpIntoAnEmptyFolderTypedWithoutItsBackslash) {
    auto process = StartWindow();
    ChooseTarget(*process, TypedTarget(), kCmdSetup);
    process->Click(kCmdSetup);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, kSetupSucceeded);
    EXPECT_EQ(box.title, kDefaultTitle);
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    // Nothing is clicked after the message box: a successful set-up closes the window itself.
    EXPECT_EQ(process->WaitForExit(), 0);
    // The listing is compared as a whole, so a leftover temporary file would fail the test too.
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kConfigName), RewrittenConfig());
    EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
    EXPECT_EQ(Setting(L"UpdaterConfigFile"), kConfigName);
    // Only the copy in the target folder gets the new URL; the program folder's configuration
    // stays as it was.
    EXPECT_EQ(program_.Read(kConfigName), kConfigWithEntry);
}

// The old contents differ from the new ones, so reading both files back proves that they were
// replaced and not merely found there.
TEST_F(CommandsTest, SetUpReplacesBothFilesInTheFolder) {
    target_.Write(kConfigName, "older configuration");
    target_.Write(kInstallerName, "older installer");
    auto process = StartWindow();
    ChooseTarget(*process, target_.Path(), kCmdSetup);
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text, kSetupSucceeded);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kConfigName), RewrittenConfig());
    EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);
}

// One way for set-up to fail: the state to prepare, and the message and target folder expected
// afterwards.
struct SetupFailure {
    // Becomes the last part of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    const char* config;  // null: no configuration file in the program folder
    bool installerThere;
    bool targetConfigReadOnly;
    DWORD code;
    const wchar_t* stage;
    const wchar_t* targetListing;
    const wchar_t* missing;  // the program folder's file that the message names; null: none
};

class SetupFailureTest : public CommandsTest, public ::testing::WithParamInterface<SetupFailure> {};

TEST_P(SetupFailureTest, ShowsTheReasonWithItsStageAndStaysOpen) {
    const SetupFailure& failure = GetParam();
    // The rows need incomplete program folders, so the test places the files itself and does not
    // use StartWindow.
    Install(L"1");
    if (failure.config != nullptr) program_.Write(kConfigName, failure.config);
    if (failure.installerThere) program_.Write(kInstallerName, kInstallerBytes);
    if (failure.targetConfigReadOnly) {
        target_.Write(kConfigName, "protected");
        target_.SetReadOnly(kConfigName, true);
    }
    auto process = Start(Arguments());
    ASSERT_NE(process->WaitForWindow(), nullptr);
    ChooseTarget(*process, TypedTarget(), kCmdSetup);
    process->Click(kCmdSetup);
    const MessageBoxContent box = process->ExpectMessageBox();
    // With the program folder C:\p\, the row InstallerMissing expects the reason, then :
    // "C:\p\DemoSetup.exe" and then the stage.
    const std::wstring named =
        failure.missing == nullptr ? L"" : L": \"" + program_.Path() + failure.missing + L"\"";
    EXPECT_EQ(box.text, Reason(failure.code) + named + failure.stage);
    EXPECT_EQ(box.title, kDefaultTitle);
    EXPECT_EQ(box.icon, BoxIcon::kExclamation);
    // Comes before the listing because it ends the process: a window still open keeps probing the
    // folder and may have its probe file there.
    ExpectWindowStillOpen(*process);
    EXPECT_EQ(target_.Listing(), failure.targetListing);
    if (failure.targetConfigReadOnly) {
        // Windows does not delete a read-only file, so the attribute has to come off before the
        // folder can be removed.
        target_.SetReadOnly(kConfigName, false);
        EXPECT_EQ(target_.Read(kConfigName), "protected");
    }
    // std::nullopt means that the value does not exist, which is not the empty text that reset
    // stores.
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
    EXPECT_EQ(Setting(L"UpdaterConfigFile"), std::nullopt);
}

// The first three rows expect an empty target: a configuration file must not stay there without
// its installer. The last row lists only the file that the test itself put there.
INSTANTIATE_TEST_SUITE_P(
    Failures, SetupFailureTest,
    ::testing::Values(SetupFailure{"ConfigMissing", nullptr, true, false, ERROR_FILE_NOT_FOUND,
                                   kStageConfig, L"", kConfigName},
                      SetupFailure{"NoInstallerEntry", kConfigWithoutEntry, true, false,
                                   kNoInstallerCode, kStageInstaller, L"", nullptr},
                      SetupFailure{"InstallerMissing", kConfigWithEntry, false, false,
                                   ERROR_FILE_NOT_FOUND, kStageInstaller, L"", kInstallerName},
                      SetupFailure{"TargetConfigReadOnly", kConfigWithEntry, true, true,
                                   ERROR_ACCESS_DENIED, kStageConfig, L"DemoUpdate.ini", nullptr}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(CommandsTest, ResetWithAnEmptyField) {
    // Stored before the start, so that the empty value at the end can only come from the reset.
    StoreSetting(L"LocalUpdateURL", L"\\\\old.invalid\\share\\");
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, L"");
    process->Click(kCmdReset);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, L"Der (lokale) Update-Server wurde zurückgesetzt!");
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    EXPECT_EQ(process->WaitForExit(), 0);
    // Reset keeps the value and empties it; it does not delete it.
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
    EXPECT_EQ(Setting(L"UpdaterConfigFile"), kConfigName);
}

// The settings step of set-up fails: the message names the installer's stage, the window
// stays open, and the files already written stay.
TEST_F(CommandsTest, SetUpWhoseSettingsCannotBeWrittenStaysOpen) {
    auto process = StartWindow();
    // Locked only once the window is up, so that the command meets the failure and not the start.
    LockSettings();
    ChooseTarget(*process, TypedTarget(), kCmdSetup);
    process->Click(kCmdSetup);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, DescribeSystemError(ERROR_ACCESS_DENIED) + kStageInstaller);
    EXPECT_EQ(box.icon, BoxIcon::kExclamation);
    ExpectWindowStillOpen(*process);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

// Reset catches nothing: a settings failure is an unexpected error that ends the program.
TEST_F(CommandsTest, ResetWhoseSettingsCannotBeWrittenEndsWithAnUnexpectedError) {
    auto process = StartWindow();
    LockSettings();
    process->Click(kCmdReset);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, L"Unerwarteter Fehler: " + DescribeSystemError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(box.title, kDefaultTitle);
    EXPECT_EQ(box.icon, BoxIcon::kCritical);
    // Code 2 tells this end from a normal one, which gives 0, and no click on kCmdCancel is needed
    // to reach it.
    EXPECT_EQ(process->WaitForExit(), 2);
}

// Extract leaves no configuration file in the target and stores no update folder, which sets it
// apart from set-up.
TEST_F(CommandsTest, ExtractCopiesTheInstallerOnly) {
    auto process = StartWindow();
    ChooseTarget(*process, TypedTarget(), kCmdCopy);
    process->Click(kCmdCopy);
    const MessageBoxContent box = process->ExpectMessageBox();
    EXPECT_EQ(box.text, L"Die Installationsdatei für die Aktualisierung wurde extrahiert!");
    EXPECT_EQ(box.icon, BoxIcon::kInformation);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), kInstallerName);
    EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

TEST_F(CommandsTest, ExtractWithoutTheInstallerReportsIt) {
    auto process = StartWindow();
    // Deleted after StartWindow, which has put the installer into the program folder.
    DeleteFileW((program_.Path() + kInstallerName).c_str());
    ChooseTarget(*process, TypedTarget(), kCmdCopy);
    process->Click(kCmdCopy);
    const MessageBoxContent box = process->ExpectMessageBox();
    // The line breaks are taken out before the comparison, so the test does not fix where the
    // message wraps.
    EXPECT_EQ(WithoutLineBreaks(box.text), L"Fehler beim Extrahieren der Installationsdatei (" +
                                               DescribeSystemError(ERROR_FILE_NOT_FOUND) + L": \"" +
                                               program_.Path() + kInstallerName + L"\").");
    EXPECT_EQ(box.icon, BoxIcon::kExclamation);
    ExpectWindowStillOpen(*process);
    EXPECT_EQ(target_.Listing(), L"");
}

TEST_F(CommandsTest, ProgramFolderAsTargetIsRefused) {
    auto process = StartWindow();
    std::wstring programFolder = program_.Path();
    // In lower case the path differs from the program folder's own spelling, so a comparison that
    // minds case would miss that both are the same folder.
    CharLowerBuffW(programFolder.data(), static_cast<DWORD>(programFolder.size()));
    ChooseTarget(*process, programFolder, kCmdSetup);
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text, std::wstring(kSameFolder) + kStageConfig);
    // The same window serves both commands, so the second click waits until the first command has
    // given its button back.
    ASSERT_TRUE(process->WaitForEnabled(kCmdCopy, true));
    process->Click(kCmdCopy);
    EXPECT_EQ(
        process->ExpectMessageBox().text,
        L"Fehler beim Extrahieren der Installationsdatei (" + std::wstring(kSameFolder) + L").");
    ExpectWindowStillOpen(*process);
    // Neither refusal may leave a temporary file here or touch the two sources, which are also the
    // files a copy would write to.
    EXPECT_EQ(program_.Listing(), L"DemoSetup.exe DemoUpdate.ini Tarnwick.exe TarnwickCmd.exe");
    EXPECT_EQ(program_.Read(kConfigName), kConfigWithEntry);
    EXPECT_EQ(program_.Read(kInstallerName), kInstallerBytes);
}

}  // namespace
}  // namespace tarnwick::e2e
