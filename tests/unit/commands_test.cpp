#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "server/commands.h"
#include "support/case_name.h"
#include "support/fakes.h"
#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::CallLog;
using testing::FakeSettingsStore;
using testing::FaultyFileSystem;
using testing::TempFolder;

constexpr unsigned kWindows1252 = 1252;
const std::wstring kConfig = L"update.ini";
const std::wstring kInstaller = L"setup.exe";
const std::string kConfigWithEntry =
    "[Update]\r\nURL=http://upd.example.invalid/\r\nServerFileName=\"setup.exe\"\r\n";
const std::string kConfigWithoutEntry = "[Update]\r\nURL=http://upd.example.invalid/\r\n";
const std::string kInstallerBytes = std::string("MZ\0\x01\x02\xFF installer", 16);

constexpr wchar_t kStageConfig[] = L" (Kopieren der Konfigurationsdatei).";
constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).";
constexpr wchar_t kNoInstaller[] =
    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag ServerFileName)";

// The description of a failure: the system's text, or Tarnwick's own for a file that names
// no installer.
std::wstring Reason(std::uint32_t code) {
    return code == own_error::kNoInstaller ? kNoInstaller : DescribeSystemError(code);
}

class CommandsTest : public ::testing::Test {
  protected:
    CommandsTest() {
        settings_.values = {{L"Settings\\LocalUpdateURL", L"\\\\old\\"},
                            {L"Settings\\UpdaterConfigFile", L"old.ini"}};
    }

    CommandContext Context(std::wstring updateFolder = {}) {
        return CommandContext{files_,
                              settings_,
                              kWindows1252,
                              program_.Path(),
                              updateFolder.empty() ? target_.Path() : updateFolder,
                              kConfig,
                              L"http://upd.example.invalid/"};
    }

    // The configuration file as set-up writes it into the target folder.
    std::string Rewritten(std::string config) const {
        const std::string url = "http://upd.example.invalid/";
        config.replace(config.find(url), url.size(),
                       "file://" + EncodeText(kCodePageUtf8, target_.Path()).value());
        return config;
    }

    std::map<std::wstring, std::wstring> UnchangedSettings() const {
        return {{L"Settings\\LocalUpdateURL", L"\\\\old\\"},
                {L"Settings\\UpdaterConfigFile", L"old.ini"}};
    }

    TempFolder program_;
    TempFolder target_;
    std::unique_ptr<FileSystem> system_ = CreateSystemFileSystem();
    FaultyFileSystem files_{*system_};
    CallLog log_;
    FakeSettingsStore settings_{log_};
};

TEST_F(CommandsTest, SetUpWritesBothFilesAndRecordsTheFolder) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    for (const bool filesThere : {false, true}) {
        if (filesThere) {
            target_.Write(kConfig, "old config");
            target_.Write(kInstaller, "old installer");
        }
        const CommandOutcome outcome = SetUpLocalServer(Context());
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.message, L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
        EXPECT_EQ(outcome.icon, MessageIcon::kInformation);
        EXPECT_EQ(target_.Listing(), L"setup.exe update.ini");
        EXPECT_EQ(target_.Read(kConfig), Rewritten(kConfigWithEntry));
        EXPECT_EQ(target_.Read(kInstaller), kInstallerBytes);
        EXPECT_EQ(settings_.values[L"Settings\\LocalUpdateURL"], target_.Path());
        EXPECT_EQ(settings_.values[L"Settings\\UpdaterConfigFile"], kConfig);
        EXPECT_EQ(program_.Read(kConfig), kConfigWithEntry);
        EXPECT_EQ(files_.OpenFiles(), 0);
    }
}

struct SetupFailureCase {
    const char* name;
    std::optional<std::string> config;  // in the program folder
    bool installerThere;
    bool targetConfigReadOnly;
    bool folderVanished;
    int failingSettingsWrite;  // 0: none
    std::uint32_t code;
    const wchar_t* stage;
    const wchar_t* targetListing;  // what the target folder holds afterwards
    bool localUrlWritten;          // the first setting was written
};

class SetupFailureTest : public CommandsTest,
                         public ::testing::WithParamInterface<SetupFailureCase> {};

TEST_P(SetupFailureTest, NamesTheStageAndUndoesNothing) {
    const SetupFailureCase& scenario = GetParam();
    if (scenario.config) program_.Write(kConfig, *scenario.config);
    if (scenario.installerThere) program_.Write(kInstaller, kInstallerBytes);
    if (scenario.targetConfigReadOnly) {
        target_.Write(kConfig, "protected");
        target_.SetReadOnly(kConfig, true);
    }
    settings_.failWriteNumber = scenario.failingSettingsWrite;
    const std::wstring folder = scenario.folderVanished ? target_.Path() + L"gone\\" : L"";

    const CommandOutcome outcome = SetUpLocalServer(Context(folder));

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message, Reason(scenario.code) + scenario.stage);
    EXPECT_EQ(outcome.icon, MessageIcon::kExclamation);
    EXPECT_EQ(target_.Listing(), scenario.targetListing);
    if (scenario.targetConfigReadOnly) {
        EXPECT_EQ(target_.Read(kConfig), "protected");
    } else if (target_.Exists(kConfig)) {
        EXPECT_EQ(target_.Read(kConfig), Rewritten(*scenario.config));
    }
    if (target_.Exists(kInstaller)) {
        EXPECT_EQ(target_.Read(kInstaller), kInstallerBytes);
    }
    auto expected = UnchangedSettings();
    if (scenario.localUrlWritten) expected[L"Settings\\LocalUpdateURL"] = target_.Path();
    EXPECT_EQ(settings_.values, expected);
    std::wstring programFiles = scenario.installerThere ? kInstaller : L"";
    if (scenario.config) programFiles += programFiles.empty() ? kConfig : L" " + kConfig;
    EXPECT_EQ(program_.Listing(), programFiles) << "the program folder never changes";
    EXPECT_EQ(files_.OpenFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SetupFailureTest,
    ::testing::Values(
        SetupFailureCase{"ConfigMissing", std::nullopt, true, false, false, 0,
                         win32_error::kFileNotFound, kStageConfig, L"", false},
        SetupFailureCase{"NoInstallerEntry", kConfigWithoutEntry, true, false, false, 0,
                         own_error::kNoInstaller, kStageInstaller, L"update.ini", false},
        SetupFailureCase{"InstallerMissing", kConfigWithEntry, false, false, false, 0,
                         win32_error::kFileNotFound, kStageInstaller, L"update.ini", false},
        SetupFailureCase{"TargetConfigReadOnly", kConfigWithEntry, true, true, false, 0,
                         win32_error::kAccessDenied, kStageConfig, L"update.ini", false},
        SetupFailureCase{"TargetFolderVanished", kConfigWithEntry, true, false, true, 0,
                         win32_error::kFileNotFound, kStageConfig, L"", false},
        SetupFailureCase{"FirstSettingFails", kConfigWithEntry, true, false, false, 1,
                         win32_error::kAccessDenied, kStageInstaller, L"setup.exe update.ini",
                         false},
        SetupFailureCase{"SecondSettingFails", kConfigWithEntry, true, false, false, 2,
                         win32_error::kAccessDenied, kStageInstaller, L"setup.exe update.ini",
                         true}),
    testing::CaseName());

TEST_F(CommandsTest, SetUpAndExtractRefuseTheProgramFolder) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    const std::wstring same = L"Zielverzeichnis und Programmverzeichnis sind identisch";
    EXPECT_EQ(SetUpLocalServer(Context(program_.Path())).message, same + kStageConfig);
    EXPECT_EQ(ExtractInstaller(Context(program_.Path())).message,
              L"Fehler beim Extrahieren der Installationsdatei (" + same + L").");
    EXPECT_EQ(program_.Read(kConfig), kConfigWithEntry);
    EXPECT_EQ(program_.Read(kInstaller), kInstallerBytes);
    EXPECT_EQ(program_.Listing(), L"setup.exe update.ini");
    EXPECT_EQ(settings_.values, UnchangedSettings());
}

TEST_F(CommandsTest, ResetWritesTheSettingsAndTouchesNoFile) {
    const CommandOutcome outcome = ResetToInternet(Context(L"\\"));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"Der (lokale) Update-Server wurde zurückgesetzt!");
    EXPECT_EQ(outcome.icon, MessageIcon::kInformation);
    EXPECT_EQ(settings_.values[L"Settings\\LocalUpdateURL"], L"");
    EXPECT_EQ(settings_.values[L"Settings\\UpdaterConfigFile"], kConfig);
    EXPECT_EQ(files_.Total(), 0);
}

TEST_F(CommandsTest, ResetLeavesASettingsFailureUncaught) {
    for (const int failing : {1, 2}) {
        settings_.writes = 0;
        settings_.failWriteNumber = failing;
        EXPECT_THROW(ResetToInternet(Context()), UnexpectedError) << "write " << failing;
    }
}

TEST_F(CommandsTest, ExtractCopiesOnlyTheInstaller) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    target_.Write(kInstaller, "older installer");
    const CommandOutcome outcome = ExtractInstaller(Context());
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"Die Installationsdatei für die Aktualisierung wurde extrahiert!");
    EXPECT_EQ(target_.Listing(), kInstaller);
    EXPECT_EQ(target_.Read(kInstaller), kInstallerBytes);
    EXPECT_EQ(settings_.values, UnchangedSettings());
    EXPECT_EQ(files_.OpenFiles(), 0);
}

struct ExtractFailureCase {
    const char* name;
    std::optional<std::string> config;
    bool installerThere;
    std::uint32_t code;
};

class ExtractFailureTest : public CommandsTest,
                           public ::testing::WithParamInterface<ExtractFailureCase> {};

TEST_P(ExtractFailureTest, ReportsTheReasonAndWritesNothing) {
    if (GetParam().config) program_.Write(kConfig, *GetParam().config);
    if (GetParam().installerThere) program_.Write(kInstaller, kInstallerBytes);
    const CommandOutcome outcome = ExtractInstaller(Context());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"Fehler beim Extrahieren der Installationsdatei (" +
                                   Reason(GetParam().code) + L").");
    EXPECT_EQ(outcome.icon, MessageIcon::kExclamation);
    EXPECT_EQ(target_.Listing(), L"");
    EXPECT_EQ(settings_.values, UnchangedSettings());
    EXPECT_EQ(files_.OpenFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ExtractFailureTest,
    ::testing::Values(
        ExtractFailureCase{"InstallerMissing", kConfigWithEntry, false, win32_error::kFileNotFound},
        ExtractFailureCase{"ConfigMissing", std::nullopt, true, win32_error::kFileNotFound},
        ExtractFailureCase{"NoInstallerEntry", kConfigWithoutEntry, true, own_error::kNoInstaller}),
    testing::CaseName());

}  // namespace
}  // namespace tarnwick
