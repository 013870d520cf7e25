/*
 * Runs SetUpLocalServer, ExtractInstaller and ResetToInternet on real temporary folders and checks
 * the exact message, the files and the stored settings they leave behind. A shared fixture builds
 * the command context from a program folder as the source, a target folder as the destination, a
 * file system wrapper that counts operations and can make them fail, and a fake settings store.
 * Tests lay out files directly through the folders, arm a failure where they need one, run the
 * command and read the results back. Tables of parameters cover the failure stages, while loops
 * inside one test share a fixture and therefore restore their starting state between rounds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
using testing::Operation;
using testing::TempFolder;

// The context hands the commands this code page, yet Rewritten expects the folder in the file URL
// as UTF-8, so the two encodings are separate expectations.
constexpr unsigned kWindows1252 = 1252;
const std::wstring kConfig = L"update.ini";
const std::wstring kInstaller = L"setup.exe";
// The URL must match the last field of Context and the literal in Rewritten, and the quoted name
// must match kInstaller. Changing one of them alone breaks the expected file contents or the
// lookup of the installer.
const std::string kConfigWithEntry =
    "[Update]\r\nURL=http://upd.example.invalid/\r\nServerFileName=\"setup.exe\"\r\n";
// Still holds the URL line, so the missing ServerFileName entry is the one difference from
// kConfigWithEntry.
const std::string kConfigWithoutEntry = "[Update]\r\nURL=http://upd.example.invalid/\r\n";
// The length is given because the bytes contain a NUL: 6 leading bytes, a space and the 9 letters
// of "installer" make 16. Without it the string would end after "MZ", and a copy that stops at a
// NUL or alters high bytes would go unnoticed.
const std::string kInstallerBytes = std::string("MZ\0\x01\x02\xFF installer", 16);

// Set-up appends one of these two stages to its reason. ExtractInstaller has no stages and wraps
// the reason in its own sentence instead, so the tests build its messages separately.
constexpr wchar_t kStageConfig[] = L" (Kopieren der Konfigurationsdatei).";
constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).";
// Starts in mid-sentence: the tests put the quoted file name and the folder it lies in before it.
constexpr wchar_t kNotOrdinary[] =
    L" ist keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder eine Pipe";
constexpr wchar_t kNoInstaller[] =
    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag ServerFileName)";

// The description of a failure: the system's text, or Tarnwick's own for a file that names
// no installer.
std::wstring Reason(std::uint32_t code) {
    // Tarnwick's own code has to be picked out before the system is asked. The other codes that
    // the case tables pass in are win32_error values.
    return code == own_error::kNoInstaller ? kNoInstaller : DescribeSystemError(code);
}

// What a failure message names because the system's description does not.
enum class Missing { kNothing, kProgramConfig, kProgramInstaller, kTargetFolder };

using Command = CommandOutcome (*)(const CommandContext&);

// GoogleTest builds a new fixture for each test and each table row, so folders, operation counts
// and settings start fresh there. Within a loop in one test they carry over.
class CommandsTest : public ::testing::Test {
  protected:
    // Both settings start with values that no command writes, so an untouched setting can be told
    // from a written one. UnchangedSettings repeats these values and must be changed together with
    // them.
    CommandsTest() {
        settings_.values = {{L"Settings\\LocalUpdateURL", L"\\\\old\\"},
                            {L"Settings\\UpdaterConfigFile", L"old.ini"}};
    }

    // An empty folder argument selects the target folder, which lets a table row pass an empty
    // string for the ordinary case. A test that needs another destination passes a path ending in
    // a backslash, because file names are appended to it directly.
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
        // The configuration has to contain the URL: if find returns npos, replace throws
        // std::out_of_range. The parameter is a copy, so the shared constants stay as they are.
        config.replace(config.find(url), url.size(),
                       "file://" + EncodeText(kCodePageUtf8, target_.Path()).value());
        return config;
    }

    // ": "<path>"" for what a failure names as missing.
    std::wstring Naming(Missing missing, const std::wstring& targetFolder = {}) const {
        // The result goes between the reason and the stage or closing bracket, so it carries its
        // own colon and quotes and is empty when nothing is named.
        switch (missing) {
            case Missing::kProgramConfig:
                return L": \"" + program_.Path() + kConfig + L"\"";
            case Missing::kProgramInstaller:
                return L": \"" + program_.Path() + kInstaller + L"\"";
            // Only this case uses the argument, so callers whose rows never name the target folder
            // may leave it out.
            case Missing::kTargetFolder:
                return L": \"" + targetFolder + L"\"";
            case Missing::kNothing:
                break;
        }
        return L"";
    }

    std::map<std::wstring, std::wstring> UnchangedSettings() const {
        return {{L"Settings\\LocalUpdateURL", L"\\\\old\\"},
                {L"Settings\\UpdaterConfigFile", L"old.ini"}};
    }

    // Members are constructed in the order of declaration. system_ must come before files_, which
    // wraps it, and log_ before settings_, which is built from it; swapping either pair would hand
    // over an object that does not exist yet.
    TempFolder program_;
    TempFolder target_;
    std::unique_ptr<FileSystem> system_ = CreateSystemFileSystem();
    // Only what the commands do goes through this wrapper. Files that a test writes through the
    // folders are not counted, which is why a test can prepare files and still expect a total of 0
    // operations.
    FaultyFileSystem files_{*system_};
    CallLog log_;
    FakeSettingsStore settings_{log_};
};

TEST_F(CommandsTest, SetUpWritesBothFilesAndRecordsTheFolder) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    // The first round starts with an empty target. The second overwrites the files which the first
    // one published with old contents, so the same checks then prove that existing files are
    // replaced.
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
        // The published configuration differs from its source in the URL alone, whereas the
        // installer below must be identical to its source.
        EXPECT_EQ(target_.Read(kConfig), Rewritten(kConfigWithEntry));
        EXPECT_EQ(target_.Read(kInstaller), kInstallerBytes);
        EXPECT_EQ(settings_.values[L"Settings\\LocalUpdateURL"], target_.Path());
        EXPECT_EQ(settings_.values[L"Settings\\UpdaterConfigFile"], kConfig);
        // The URL is rewritten in the published copy, never in the program folder's own file.
        EXPECT_EQ(program_.Read(kConfig), kConfigWithEntry);
        EXPECT_EQ(files_.OpenFiles(), 0);
    }
}

// Rows are filled by position, so the order of the fields matters. The last field has a default
// and may be left out by rows whose message names no path.
struct SetupFailureCase {
    const char* name;
    std::optional<std::string> config;  // in the program folder
    bool installerThere;
    bool targetConfigReadOnly;
    bool folderVanished;
    // Counts the writes of one run from 1: write 1 is LocalUpdateURL and write 2 is
    // UpdaterConfigFile. A failure at 2 therefore leaves the first setting changed.
    int failingSettingsWrite;  // 0: none
    std::uint32_t code;
    const wchar_t* stage;
    const wchar_t* targetListing;  // what the target folder holds afterwards
    bool localUrlWritten;          // the first setting was written
    Missing missing = Missing::kNothing;
};

class SetupFailureTest : public CommandsTest,
                         public ::testing::WithParamInterface<SetupFailureCase> {};

// A failure of a settings write comes after both files are published, and neither the files nor an
// already written setting is taken back.
TEST_P(SetupFailureTest, NamesTheStageAndUndoesNothing) {
    const SetupFailureCase& scenario = GetParam();
    if (scenario.config) program_.Write(kConfig, *scenario.config);
    if (scenario.installerThere) program_.Write(kInstaller, kInstallerBytes);
    // Needs its own content, because the later check must tell a refused replacement from a
    // finished one.
    if (scenario.targetConfigReadOnly) {
        target_.Write(kConfig, "protected");
        target_.SetReadOnly(kConfig, true);
    }
    settings_.failWriteNumber = scenario.failingSettingsWrite;
    // This subfolder is never created, so to the command it looks like a folder that has
    // disappeared. The listing checked below is still that of its parent, which has to stay empty.
    const std::wstring folder = scenario.folderVanished ? target_.Path() + L"gone\\" : L"";

    const CommandOutcome outcome = SetUpLocalServer(Context(folder));

    EXPECT_FALSE(outcome.succeeded);
    // Reason, path and stage are joined without separators, since each part brings its own. For
    // InstallerMissing this gives the system's text for a missing file, then : "<program
    // folder>setup.exe", then the stage in brackets with its full stop.
    EXPECT_EQ(outcome.message,
              Reason(scenario.code) + Naming(scenario.missing, folder) + scenario.stage);
    EXPECT_EQ(outcome.icon, MessageIcon::kExclamation);
    EXPECT_EQ(target_.Listing(), scenario.targetListing);
    // A protected file must keep its old content. In the other rows a configuration file in the
    // target can only come from this run, so it must be the complete rewritten one.
    if (scenario.targetConfigReadOnly) {
        EXPECT_EQ(target_.Read(kConfig), "protected");
    } else if (target_.Exists(kConfig)) {
        EXPECT_EQ(target_.Read(kConfig), Rewritten(*scenario.config));
    }
    if (target_.Exists(kInstaller)) {
        EXPECT_EQ(target_.Read(kInstaller), kInstallerBytes);
    }
    auto expected = UnchangedSettings();
    // Applies to SecondSettingFails alone: the new folder is already stored while
    // UpdaterConfigFile still holds old.ini.
    if (scenario.localUrlWritten) expected[L"Settings\\LocalUpdateURL"] = target_.Path();
    EXPECT_EQ(settings_.values, expected);
    // Listing joins the names with one space, the installer before the configuration file. With
    // both present this gives "setup.exe update.ini", and with the installer missing just
    // "update.ini".
    std::wstring programFiles = scenario.installerThere ? kInstaller : L"";
    if (scenario.config) programFiles += programFiles.empty() ? kConfig : L" " + kConfig;
    EXPECT_EQ(program_.Listing(), programFiles) << "the program folder never changes";
    EXPECT_EQ(files_.OpenFiles(), 0);
}

// Rows follow the order of the run. The stage does not always match the file at fault: a missing
// installer entry and both settings failures are reported under the installer's stage. A read-only
// configuration file in the target also keeps the installer from being published, so its listing
// shows update.ini alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, SetupFailureTest,
    ::testing::Values(SetupFailureCase{"ConfigMissing", std::nullopt, true, false, false, 0,
                                       win32_error::kFileNotFound, kStageConfig, L"", false,
                                       Missing::kProgramConfig},
                      SetupFailureCase{"NoInstallerEntry", kConfigWithoutEntry, true, false, false,
                                       0, own_error::kNoInstaller, kStageInstaller, L"", false},
                      SetupFailureCase{"InstallerMissing", kConfigWithEntry, false, false, false, 0,
                                       win32_error::kFileNotFound, kStageInstaller, L"", false,
                                       Missing::kProgramInstaller},
                      SetupFailureCase{"TargetConfigReadOnly", kConfigWithEntry, true, true, false,
                                       0, win32_error::kAccessDenied, kStageConfig, L"update.ini",
                                       false},
                      SetupFailureCase{"TargetFolderVanished", kConfigWithEntry, true, false, true,
                                       0, win32_error::kFileNotFound, kStageConfig, L"", false,
                                       Missing::kTargetFolder},
                      SetupFailureCase{"FirstSettingFails", kConfigWithEntry, true, false, false, 1,
                                       win32_error::kAccessDenied, kStageInstaller,
                                       L"setup.exe update.ini", false},
                      SetupFailureCase{"SecondSettingFails", kConfigWithEntry, true, false, false,
                                       2, win32_error::kAccessDenied, kStageInstaller,
                                       L"setup.exe update.ini", true}),
    testing::CaseName());

// A set-up that fails before both files are complete publishes neither: the folder keeps
// its earlier pair byte for byte, which workstations go on reading.
struct EarlierPairCase {
    const char* name;
    std::string config;  // in the program folder
    bool installerThere;
    std::uint32_t copyFailure;  // of the installer copy; 0: none
    std::uint32_t code;
    Missing missing;
};

// Unlike SetupFailureTest, these rows start with both files already in the target, so a
// half-finished replacement would show up as a mixed pair.
class EarlierPairTest : public CommandsTest,
                        public ::testing::WithParamInterface<EarlierPairCase> {};

TEST_P(EarlierPairTest, StaysWhenTheInstallerFails) {
    const EarlierPairCase& scenario = GetParam();
    program_.Write(kConfig, scenario.config);
    if (scenario.installerThere) program_.Write(kInstaller, kInstallerBytes);
    target_.Write(kConfig, "earlier config");
    target_.Write(kInstaller, "earlier installer");
    // Copy number 1 is the installer's. The configuration file is rewritten on its way, so it does
    // not use up this ordinal.
    if (scenario.copyFailure != 0) files_.FailAt(Operation::kCopy, 1, scenario.copyFailure);

    const CommandOutcome outcome = SetUpLocalServer(Context());

    EXPECT_FALSE(outcome.succeeded);
    // The configuration file is handled first, but the run fails at the installer. The stage shows
    // how far it got, and the checks below show that the finished configuration was still held
    // back.
    EXPECT_EQ(outcome.message, Reason(scenario.code) + Naming(scenario.missing) + kStageInstaller);
    EXPECT_EQ(target_.Listing(), L"setup.exe update.ini");
    EXPECT_EQ(target_.Read(kConfig), "earlier config");
    EXPECT_EQ(target_.Read(kInstaller), "earlier installer");
    EXPECT_EQ(settings_.values, UnchangedSettings());
    EXPECT_EQ(files_.OpenFiles(), 0);
}

// The first two rows fail before any installer data can be copied, while DiskFull fails in the
// copy itself. That row names no path, because the system's text is expected to stand alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, EarlierPairTest,
    ::testing::Values(EarlierPairCase{"NoInstallerEntry", kConfigWithoutEntry, true, 0,
                                      own_error::kNoInstaller, Missing::kNothing},
                      EarlierPairCase{"InstallerMissing", kConfigWithEntry, false, 0,
                                      win32_error::kFileNotFound, Missing::kProgramInstaller},
                      EarlierPairCase{"DiskFull", kConfigWithEntry, true, win32_error::kDiskFull,
                                      win32_error::kDiskFull, Missing::kNothing}),
    testing::CaseName());

// Here source and destination are the same folder, so publishing would overwrite the program's own
// configuration with the rewritten one. Both commands must refuse before they write.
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
    // The target is a bare backslash, no folder of this test. Reset has no use for it and must
    // succeed all the same.
    const CommandOutcome outcome = ResetToInternet(Context(L"\\"));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"Der (lokale) Update-Server wurde zurückgesetzt!");
    EXPECT_EQ(outcome.icon, MessageIcon::kInformation);
    EXPECT_EQ(settings_.values[L"Settings\\LocalUpdateURL"], L"");
    EXPECT_EQ(settings_.values[L"Settings\\UpdaterConfigFile"], kConfig);
    // The count covers every operation that passes through the wrapper, reads included, so reset
    // may not even look at a file.
    EXPECT_EQ(files_.Total(), 0);
}

// Set-up turns a failed settings write into an outcome with a message, but reset lets the
// exception through, so its caller has to handle it.
TEST_F(CommandsTest, ResetLeavesASettingsFailureUncaught) {
    for (const int failing : {1, 2}) {
        // The write counter runs on across calls. Setting it back makes the failing number count
        // from the start of this round's reset.
        settings_.writes = 0;
        settings_.failWriteNumber = failing;
        EXPECT_THROW(ResetToInternet(Context()), UnexpectedError) << "write " << failing;
    }
}

// The configuration file must be in the program folder because it names the installer, but it must
// not turn up in the target.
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

// Has no field for a stage or a listing: extract reports no stage, and each failure here must
// leave the target empty.
struct ExtractFailureCase {
    const char* name;
    std::optional<std::string> config;
    bool installerThere;
    std::uint32_t code;
    Missing missing;
};

class ExtractFailureTest : public CommandsTest,
                           public ::testing::WithParamInterface<ExtractFailureCase> {};

TEST_P(ExtractFailureTest, ReportsTheReasonAndWritesNothing) {
    if (GetParam().config) program_.Write(kConfig, *GetParam().config);
    if (GetParam().installerThere) program_.Write(kInstaller, kInstallerBytes);
    const CommandOutcome outcome = ExtractInstaller(Context());
    EXPECT_FALSE(outcome.succeeded);
    // The path, if there is one, stands inside the brackets directly after the reason, and the
    // sentence ends after the bracket.
    EXPECT_EQ(outcome.message, L"Fehler beim Extrahieren der Installationsdatei (" +
                                   Reason(GetParam().code) + Naming(GetParam().missing) + L").");
    EXPECT_EQ(outcome.icon, MessageIcon::kExclamation);
    EXPECT_EQ(target_.Listing(), L"");
    EXPECT_EQ(settings_.values, UnchangedSettings());
    EXPECT_EQ(files_.OpenFiles(), 0);
}

// With the configuration file missing, the installer is present yet not found, because its name
// comes from that file alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExtractFailureTest,
    ::testing::Values(ExtractFailureCase{"InstallerMissing", kConfigWithEntry, false,
                                         win32_error::kFileNotFound, Missing::kProgramInstaller},
                      ExtractFailureCase{"ConfigMissing", std::nullopt, true,
                                         win32_error::kFileNotFound, Missing::kProgramConfig},
                      ExtractFailureCase{"NoInstallerEntry", kConfigWithoutEntry, true,
                                         own_error::kNoInstaller, Missing::kNothing}),
    testing::CaseName());

// Installer entries that reach outside the folder, name a device or a stream, hide a NUL or
// name the configuration file itself: both commands refuse them before anything is written.
TEST_F(CommandsTest, HostileInstallerEntriesAreRefusedBeforeAnythingIsWritten) {
    // The entry is what the configuration file contains, and shown is how the message must print
    // it. They differ only for the embedded NUL, which appears as U+FFFD. The length 10 keeps that
    // NUL in the string; without it the entry would be cut to "set". The last entries vary case
    // and add a trailing dot, since Windows treats such names as the same file.
    const struct {
        std::string entry;
        std::wstring shown;
    } cases[] = {
        {"..\\..\\evil.exe", L"..\\..\\evil.exe"},
        {"sub\\setup.exe", L"sub\\setup.exe"},
        {"C:setup.exe", L"C:setup.exe"},
        {"setup.exe:hidden", L"setup.exe:hidden"},
        {"..", L".."},
        {"CON", L"CON"},
        {"nul.exe", L"nul.exe"},
        {std::string("set\0up.exe", 10), L"set\uFFFDup.exe"},
        {"update.ini", L"update.ini"},
        {"UPDATE.INI", L"UPDATE.INI"},
        {"update.ini.", L"update.ini."},
    };
    program_.Write(kInstaller, kInstallerBytes);
    // If a command cut "..\..\evil.exe" down to its last part, it would find this file and copy
    // it. Its presence makes sure that the entry is refused for its form and not because nothing
    // was found.
    program_.Write(L"evil.exe", "not to be copied");
    for (const auto& hostile : cases) {
        const std::string context = ::testing::PrintToString(hostile.shown);
        program_.Write(kConfig, "[Update]\r\nURL=http://upd.example.invalid/\r\nServerFileName=\"" +
                                    hostile.entry + "\"\r\n");
        const std::wstring reason =
            L"Die Konfigurationsdatei nennt keine gültige Installationsdatei (\"" + hostile.shown +
            L"\")";
        const CommandOutcome setup = SetUpLocalServer(Context());
        EXPECT_FALSE(setup.succeeded) << context;
        // An unusable entry is reported under the configuration stage, while a missing entry is
        // reported under the installer's stage.
        EXPECT_EQ(setup.message, reason + kStageConfig) << context;
        const CommandOutcome extract = ExtractInstaller(Context());
        EXPECT_EQ(extract.message,
                  L"Fehler beim Extrahieren der Installationsdatei (" + reason + L").")
            << context;
        // Nothing is removed between the rounds, so a file written for one entry would also fail
        // the checks for those after it.
        EXPECT_EQ(target_.Listing(), L"") << context;
        EXPECT_EQ(program_.Listing(), L"evil.exe setup.exe update.ini") << context;
        EXPECT_EQ(settings_.values, UnchangedSettings()) << context;
    }
    EXPECT_EQ(files_.OpenFiles(), 0);
}

TEST_F(CommandsTest, AConfigurationFileNameWithFolderPartsIsRefused) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    // The names cover a parent folder, a subfolder, a path relative to a drive and a device. Each
    // is put in place of the configured file name, while valid files lie ready in the program
    // folder.
    for (const wchar_t* name : {L"..\\cfg.ini", L"sub\\update.ini", L"C:update.ini", L"NUL"}) {
        CommandContext context = Context();
        context.updateConfigFile = name;
        const std::wstring reason =
            L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"" +
            std::wstring(name) + L"\")";
        EXPECT_EQ(SetUpLocalServer(context).message, reason + kStageConfig);
        EXPECT_EQ(ExtractInstaller(context).message,
                  L"Fehler beim Extrahieren der Installationsdatei (" + reason + L").");
    }
    EXPECT_EQ(target_.Listing(), L"");
    // The total spans all rounds and both commands, so a single existence check before the refusal
    // would already show.
    EXPECT_EQ(files_.Total(), 0) << "refused before any file operation";
}

// A folder where a file would go is never moved aside or copied: set-up and extract refuse it
// before they write, and it keeps its contents.
TEST_F(CommandsTest, AFolderInPlaceOfAFileIsRefusedAndLeftAsItWas) {
    program_.Write(kConfig, kConfigWithEntry);
    // Set-up reports each of these under the configuration stage, even where the installer is
    // affected, because it checks the places of both files before it writes.
    const struct {
        const char* name;
        bool inProgram;
        std::wstring folderName;
        std::wstring setupMessage;
        std::wstring extractMessage;  // empty: extract does not look at it
    } cases[] = {
        {"installer in the target", false, kInstaller,
         L"\"setup.exe\" im Zielverzeichnis" + std::wstring(kNotOrdinary) + kStageConfig,
         L"Fehler beim Extrahieren der Installationsdatei (\"setup.exe\" im Zielverzeichnis" +
             std::wstring(kNotOrdinary) + L")."},
        {"configuration file in the target", false, kConfig,
         L"\"update.ini\" im Zielverzeichnis" + std::wstring(kNotOrdinary) + kStageConfig, L""},
        {"installer in the program folder", true, kInstaller,
         L"\"setup.exe\" im Programmverzeichnis" + std::wstring(kNotOrdinary) + kStageConfig,
         L"Fehler beim Extrahieren der Installationsdatei (\"setup.exe\" im Programmverzeichnis" +
             std::wstring(kNotOrdinary) + L")."},
    };
    for (const auto& scenario : cases) {
        const TempFolder& holder = scenario.inProgram ? program_ : target_;
        // With the folder in the target, the source must be complete, or the run would fail for a
        // missing installer instead. With the folder in the program directory, it takes the
        // installer's place.
        if (!scenario.inProgram) program_.Write(kInstaller, kInstallerBytes);
        holder.MakeSubfolder(scenario.folderName);
        const std::filesystem::path inside = holder.Native(scenario.folderName) / "inside.txt";
        // The temporary stream is closed at the end of this statement, so the text is on disk and
        // the file is no longer open when the command runs.
        std::ofstream(inside) << "kept";
        EXPECT_EQ(SetUpLocalServer(Context()).message, scenario.setupMessage) << scenario.name;
        if (!scenario.extractMessage.empty()) {
            EXPECT_EQ(ExtractInstaller(Context()).message, scenario.extractMessage)
                << scenario.name;
        }
        std::string kept;
        std::ifstream(inside) >> kept;
        EXPECT_EQ(kept, "kept") << scenario.name;
        // Folders are listed too, so the target must show exactly the one folder placed there, or
        // nothing if it was placed in the program directory.
        EXPECT_EQ(target_.Listing(), scenario.inProgram ? L"" : scenario.folderName)
            << scenario.name;
        EXPECT_EQ(settings_.values, UnchangedSettings()) << scenario.name;
        std::filesystem::remove_all(holder.Native(scenario.folderName));
        // Frees the name setup.exe for the last case, which creates a folder under it. In that
        // case itself the file is already gone, and remove accepts a path that does not exist.
        std::filesystem::remove(program_.Native(kInstaller));
    }
}

TEST_F(CommandsTest, NoInstallerEntryIsSaidAsSuch) {
    program_.Write(kInstaller, kInstallerBytes);
    // Three contents count as having no entry: an empty file, an unquoted entry with bare line
    // feeds, and text that starts with a UTF-16 byte order mark. The length 6 keeps the NUL bytes
    // of the last one.
    for (const std::string& config : {std::string(), std::string("[Update]\nServerFileName=x\n"),
                                      std::string("\xFF\xFE[\0U\0", 6)}) {
        program_.Write(kConfig, config);
        EXPECT_EQ(SetUpLocalServer(Context()).message,
                  std::wstring(kNoInstaller) + kStageInstaller);
        EXPECT_EQ(ExtractInstaller(Context()).message,
                  L"Fehler beim Extrahieren der Installationsdatei (" + std::wstring(kNoInstaller) +
                      L").");
    }
}

TEST_F(CommandsTest, TemporaryFilesOfKilledRunsAreRemovedAndNothingElse) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    // Set-up has to run first: its configuration file is deleted at the end of the round, so
    // extract's listing can show that extract publishes the installer alone.
    for (const Command command : {SetUpLocalServer, ExtractInstaller}) {
        // A temporary file is recognised by "~tarnwick", eight hexadecimal digits in either case
        // and ".tmp" at the very end. The next two names are near misses, one without the digits
        // and one with a further ending, and must survive.
        target_.Write(L"~tarnwick0123abcd.tmp", std::string(1000, 'x'));
        target_.Write(L"~tarnwickFEDCBA98.tmp", "");
        target_.Write(L"~tarnwick notes.tmp", "the administrator's own");
        target_.Write(L"~tarnwick0123abcd.tmp.bak", "the administrator's own");
        const CommandOutcome outcome = command(Context());
        ASSERT_TRUE(outcome.succeeded);
        EXPECT_TRUE(outcome.leftoverWarnings.empty());
        const std::wstring kept = L"~tarnwick notes.tmp ~tarnwick0123abcd.tmp.bak";
        EXPECT_EQ(target_.Listing(), command == SetUpLocalServer ? L"setup.exe update.ini " + kept
                                                                 : L"setup.exe " + kept);
        std::filesystem::remove(target_.Native(kConfig));
    }
}

// A leftover that cannot be removed stays and is named after the success, with the reason
// where the system gives one.
TEST_F(CommandsTest, ALeftoverThatCannotBeRemovedIsNamedAfterTheSuccess) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    const std::wstring leftover = L"~tarnwick0123abcd.tmp";
    const std::wstring before = L"Die temporäre Datei \"" + target_.Path() + leftover +
                                L"\" eines abgebrochenen Laufs konnte nicht entfernt werden";
    const std::wstring after = L". Bitte prüfen und von Hand entfernen.";
    // A refused removal gives an error code to report. An ignored one leaves the file in place
    // without an error, so the message must say that no reason was given. Nothing here switches
    // the ignoring off again, so the refused rounds come first.
    for (const bool refused : {true, false}) {
        for (const Command command : {SetUpLocalServer, ExtractInstaller}) {
            target_.Write(leftover, "killed run");
            if (refused) {
                // The ordinal counts from the start of the test, so the removals made so far are
                // added. After 3 removals, number 4 is armed, the first one of the coming run.
                files_.FailAt(Operation::kRemove, files_.Count(Operation::kRemove) + 1,
                              win32_error::kAccessDenied);
            } else {
                files_.IgnoreRemovals();
            }
            const CommandOutcome outcome = command(Context());
            EXPECT_TRUE(outcome.succeeded);
            const std::wstring why = refused
                                         ? L": " + DescribeSystemError(win32_error::kAccessDenied)
                                         : L" (das System nennt keinen Grund)";
            // Comparing the whole list also proves that no second warning is given, for example
            // for a temporary file of the run itself.
            EXPECT_EQ(outcome.leftoverWarnings, std::vector<std::wstring>{before + why + after});
            EXPECT_EQ(target_.Read(leftover), "killed run");
        }
    }
}

// Where the file system would not keep the earlier file's access rules on its replacement,
// nothing is published: both earlier files stay as they were, no temporary file is left, and
// the message names the earlier file whose rules could not be carried over.
TEST_F(CommandsTest, AReplacementThatCannotKeepTheEarlierAccessRulesPublishesNothing) {
    // The ordinal counts within one run, and before and after are the parts that each command puts
    // around the shared reason.
    struct Case {
        const char* name;
        Command command;
        Operation operation;
        int ordinal;
        std::wstring refusedFile;
        std::wstring before;
        std::wstring after;
    };
    // Set-up meets the refusal when it carries over the access rules, first for the configuration
    // file and then for the installer. Extract meets it at its first move. In the second row the
    // configuration file has already passed this step and must still not be published.
    const std::vector<Case> cases = {
        {"set-up, configuration file", SetUpLocalServer, Operation::kAccess, 1, kConfig, L"",
         kStageConfig},
        {"set-up, installer", SetUpLocalServer, Operation::kAccess, 2, kInstaller, L"",
         kStageInstaller},
        {"extract", ExtractInstaller, Operation::kMove, 1, kInstaller,
         L"Fehler beim Extrahieren der Installationsdatei (", L")."},
    };
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    for (const Case& test : cases) {
        // Both files are written anew in each round, so a replacement in one case cannot pass
        // unnoticed into the next.
        target_.Write(kConfig, "earlier config");
        target_.Write(kInstaller, "earlier installer");
        // The count so far turns the ordinal within the run into the one FailAt expects. With 2
        // such operations behind it, ordinal 2 arms number 4.
        files_.FailAt(test.operation, files_.Count(test.operation) + test.ordinal,
                      own_error::kAccessNotKept);
        const CommandOutcome outcome = test.command(Context());
        EXPECT_FALSE(outcome.succeeded) << test.name;
        EXPECT_EQ(outcome.message,
                  test.before + L"Die Zugriffsrechte der vorhandenen Datei \"" + target_.Path() +
                      test.refusedFile +
                      L"\" lassen sich auf diesem Laufwerk nicht auf die neue Datei übertragen; "
                      L"die neue Datei wäre womöglich für mehr Benutzer zugänglich. Es wurde "
                      L"nichts veröffentlicht. Geben Sie der vorhandenen Datei die Rechte, die "
                      L"neue Dateien in diesem Verzeichnis erhalten, oder löschen Sie sie" +
                      test.after)
            << test.name;
        EXPECT_EQ(target_.Listing(), L"setup.exe update.ini") << test.name;
        EXPECT_EQ(target_.Read(kConfig), "earlier config") << test.name;
        EXPECT_EQ(target_.Read(kInstaller), "earlier installer") << test.name;
        EXPECT_EQ(settings_.values, UnchangedSettings()) << test.name;
    }
}

TEST_F(CommandsTest, AFolderThatAnotherRunWritesIntoIsLeftAlone) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, kInstallerBytes);
    // The name fits the pattern of leftovers that are normally cleared away. It must survive here,
    // so clearing up may only start once the run holds the folder's lock.
    target_.Write(L"~tarnwick0123abcd.tmp", "another run is writing this");
    // The result has to stay in scope until the end of the test, because it stands for the other
    // run that holds the folder.
    auto otherRun = LockFolder(files_, target_.Path(), Waiting{});
    ASSERT_TRUE(otherRun.ok());
    const std::wstring busy = L"In das Verzeichnis \"" + target_.Path() +
                              L"\" schreibt gerade ein anderer Tarnwick-Lauf, auf diesem oder "
                              L"einem anderen Rechner";
    EXPECT_EQ(SetUpLocalServer(Context()).message, busy + kStageConfig);
    EXPECT_EQ(ExtractInstaller(Context()).message,
              L"Fehler beim Extrahieren der Installationsdatei (" + busy + L").");
    // The lock file belongs to the holder and shows up while the lock is held. The refused
    // commands must neither delete it nor add files of their own.
    EXPECT_EQ(target_.Listing(), L"~tarnwick.lock ~tarnwick0123abcd.tmp");
    EXPECT_EQ(target_.Read(L"~tarnwick0123abcd.tmp"), "another run is writing this");
    EXPECT_EQ(settings_.values, UnchangedSettings());
}

// A cancel leaves the folder exactly as it was: neither file is replaced, nothing is left.
TEST_F(CommandsTest, ACancelledCopyLeavesTheFolderAsItWas) {
    program_.Write(kConfig, kConfigWithEntry);
    // 3 << 20 is 3,145,728 bytes, enough for the copy to report progress more than once, which the
    // cancel below depends on.
    program_.Write(kInstaller, std::string(3 << 20, 'I'));
    target_.Write(kConfig, "earlier config");
    target_.Write(kInstaller, "earlier installer");
    CommandContext context = Context();
    int reports = 0;
    // Returning false cancels the copy. The first report gives 1 < 2 and goes on, the second gives
    // 2 < 2 and stops, so the cancel falls after the copy has begun.
    context.progress = [&reports](std::uint64_t, std::uint64_t) { return ++reports < 2; };
    EXPECT_EQ(SetUpLocalServer(context).message,
              L"Der Vorgang wurde abgebrochen" + std::wstring(kStageInstaller));
    EXPECT_EQ(target_.Listing(), L"setup.exe update.ini");
    EXPECT_EQ(target_.Read(kConfig), "earlier config");
    // EXPECT_TRUE on the comparison keeps a failure from printing the whole content, which could
    // be the 3 MiB installer.
    EXPECT_TRUE(target_.Read(kInstaller) == "earlier installer");
    EXPECT_EQ(settings_.values, UnchangedSettings());
    // The callback refers to this variable, so extract also gets one report that goes on. Left at
    // 2, it would be cancelled at its first report.
    reports = 0;
    EXPECT_EQ(ExtractInstaller(context).message,
              L"Fehler beim Extrahieren der Installationsdatei (Der Vorgang wurde abgebrochen).");
    EXPECT_TRUE(target_.Read(kInstaller) == "earlier installer");
    EXPECT_EQ(target_.Listing(), L"setup.exe update.ini");
}

// A folder that goes away while the installer is copied (a drive disconnected, a server
// gone): the copy finishes through its open files, the next step by name fails, and the
// message names the folder and the installer's step, which the run was in.
TEST_F(CommandsTest, AFolderThatGoesAwayDuringTheInstallersCopyIsNamed) {
    program_.Write(kConfig, kConfigWithEntry);
    program_.Write(kInstaller, std::string(3 << 20, 'I'));
    // The folder to lose lies inside the target, so it can be renamed without moving the fixture's
    // own folder away.
    target_.MakeSubfolder(L"drive");
    const std::wstring folder = target_.Path() + L"drive\\";
    CommandContext context = Context(folder);
    bool gone = false;
    context.progress = [&](std::uint64_t, std::uint64_t) {
        // Renaming happens once, at the first report, because the old name no longer exists
        // afterwards. The callback then returns true, so the run ends through the lost folder and
        // not through a cancel.
        if (!gone) std::filesystem::rename(target_.Native(L"drive"), target_.Native(L"gone"));
        gone = true;
        return true;
    };
    const std::wstring message = SetUpLocalServer(context).message;
    ASSERT_TRUE(gone);
    const std::wstring named = L": \"" + folder + L"\"" + kStageInstaller;
    // Guards the subtraction below, which would wrap around for a shorter message, and demands
    // that some reason stands before the path. That reason is left open, and only the folder and
    // the stage at the end are fixed.
    ASSERT_GT(message.size(), named.size());
    EXPECT_EQ(message.substr(message.size() - named.size()), named)
        << EncodeText(kCodePageUtf8, message).value_or("");
    // The settings are written after the files are published, so a run that loses its folder must
    // not record it.
    EXPECT_EQ(settings_.values, UnchangedSettings());
}

}  // namespace
}  // namespace tarnwick
