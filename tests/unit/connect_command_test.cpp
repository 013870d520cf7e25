/*
 * Runs the connect command through the command line entry point against a fake installation and
 * checks exit code, both output texts and the stored settings. A test usually has setup publish a
 * folder first, then changes the folder or the settings, and connects to it. Connect must only
 * read that folder: it checks the configuration and the installer there, then points two settings
 * at them. The refusal cases each spoil one thing in a published folder and expect a message that
 * names it, with the settings left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cmd/command_line_tool.h"
#include "support/case_name.h"
#include "support/fake_installation.h"
#include "support/faulty_file_system.h"
#include "support/string_sink.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::FaultyFileSystem;
using testing::Operation;
using testing::StringSink;
using testing::TempFolder;

constexpr char kConfig[] = "URL=http://u/app.xml\r\nServerFileName=s.exe\r\n";
const std::wstring kUrlKey = L"Settings\\LocalUpdateURL";
const std::wstring kFileKey = L"Settings\\UpdaterConfigFile";

// A folder that an administrator published with set-up, and a user who connects to it.
class ConnectTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    ConnectTest() {
        program.Write(L"u.ini", kConfig);
        // Setup needs the installer that the configuration names, so both files lie in the program
        // folder before any command runs.
        program.Write(L"s.exe", "installer");
    }

    int Run(std::vector<std::wstring> arguments) { return Run(std::move(arguments), *files); }
    // The file system is a parameter so that a test can put a counting one in front of the real
    // one.
    int Run(std::vector<std::wstring> arguments, FileSystem& through) {
        // New sinks for each run, so the texts checked afterwards come from the last command alone
        // and not from the setup before it.
        output_ = StringSink();
        errors_ = StringSink();
        return RunCommandLineTool(arguments, MakeServices(through), output_, errors_);
    }

    void Publish(const TempFolder& folder) {
        // ASSERT_EQ may only be used in a function returning void, and on failure it leaves just
        // this helper, not the test that called it.
        ASSERT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", folder.Path()}),
                  kToolSucceeded)
            << ::testing::PrintToString(errors_.text());
        // Settings left behind by setup could already point to the folder, and connect would then
        // report that nothing changed. The log is emptied so that later checks see only the calls
        // of connect.
        settings.clear();  // the user's own settings
        log.clear();
    }

    int Connect(const std::wstring& folder) {
        return Run({L"connect", L"A", L"B", L"u.ini", folder});
    }

    StringSink output_;
    StringSink errors_;
};

TEST_F(ConnectTest, PointsTheUsersSettingsAtThePublishedFolderAndWritesNothingThere) {
    Publish(target);
    // Taken after setup and before connect, so that the comparison at the end shows changes made
    // by connect alone.
    const std::wstring listing = target.Listing();
    const std::string published = target.Read(L"u.ini");
    // No fault is set here; the wrapper only counts the calls that pass through it.
    FaultyFileSystem counting(*files);
    EXPECT_EQ(Run({L"connect", L"A", L"B", L"u.ini", target.Path()}, counting), kToolSucceeded)
        << ::testing::PrintToString(errors_.text());
    EXPECT_EQ(output_.text(), L"Die Anwendung bezieht ihre Updates jetzt aus dem Verzeichnis \"" +
                                  target.Path() + L"\".\r\n");
    EXPECT_EQ(Store().values[kUrlKey], target.Path());
    EXPECT_EQ(Store().values[kFileKey], L"u.ini");
    // Even taking a lock counts as writing, so connect has to work for a user who may only read
    // the folder.
    for (Operation writing : {Operation::kCreate, Operation::kWrite, Operation::kCopy,
                              Operation::kMove, Operation::kRemove, Operation::kLock}) {
        EXPECT_EQ(counting.Count(writing), 0) << "a reader's command writes nothing";
    }
    EXPECT_EQ(target.Listing(), listing);
    EXPECT_EQ(target.Read(L"u.ini"), published);
}

TEST_F(ConnectTest, ARelativeOrUntidyFolderIsStoredAsTheFileSpellsIt) {
    Publish(target);
    const std::wstring path = target.Path();
    EXPECT_EQ(Connect(L" \"" + path.substr(0, path.size() - 1) + L"\" "), kToolSucceeded)
        << ::testing::PrintToString(errors_.text());
    EXPECT_EQ(Store().values[kUrlKey], path);
}

TEST_F(ConnectTest, RunningItAgainChangesNothingAndSaysSo) {
    Publish(target);
    // Both settings get exactly the values that connect would store, so there is nothing left for
    // it to do.
    settings[kUrlKey] = target.Path();
    settings[kFileKey] = L"u.ini";
    EXPECT_EQ(Connect(target.Path()), kToolSucceeded);
    EXPECT_EQ(output_.text(), L"Die Einstellungen verweisen bereits auf das Verzeichnis \"" +
                                  target.Path() + L"\"; nichts geändert.\r\n");
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::wstring& call) {
        // rfind with position 0 tests only the start of the text, so this finds the log entries
        // that begin with the name of the call.
        return call.rfind(L"WriteSetting", 0) == 0;
    })) << ::testing::PrintToString(log);
}

struct RefusalCase {
    const char* name;
    // A plain function pointer, to which only lambdas without captures convert. The folders are
    // therefore handed in as arguments.
    void (*prepare)(const TempFolder& published, const TempFolder& elsewhere);
    std::wstring message;  // "{F}" stands for the published folder
};

class ConnectRefusalTest : public ConnectTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectRefusalTest, SaysWhyAndLeavesTheSettingsAlone) {
    TempFolder elsewhere;
    Publish(target);
    GetParam().prepare(target, elsewhere);
    // The address is empty and the file name already right, so a refused connect that stored the
    // folder after all would show in the address.
    settings[kUrlKey] = L"";
    settings[kFileKey] = L"u.ini";

    EXPECT_EQ(Connect(target.Path()), kToolFailed);
    std::wstring expected = GetParam().message;
    // The position is assigned in the condition before it is used, and 3 is the length of the
    // placeholder. The loop ends because the inserted path does not contain the placeholder
    // itself.
    for (std::size_t at; (at = expected.find(L"{F}")) != std::wstring::npos;) {
        expected.replace(at, 3, target.Path());
    }
    for (std::size_t at; (at = expected.find(L"{E}")) != std::wstring::npos;) {
        expected.replace(at, 3, elsewhere.Path());
    }
    EXPECT_EQ(errors_.text(), expected + L"\r\n");
    EXPECT_EQ(output_.text(), L"");
    EXPECT_EQ(Store().values[kUrlKey], L"") << "settings unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ConnectRefusalTest,
    ::testing::Values(
        RefusalCase{"NeverSetUp",
                    [](const TempFolder& published, const TempFolder&) {
                        // Puts the original configuration with its http address back over the one
                        // that setup had changed.
                        published.Write(L"u.ini", kConfig);
                    },
                    L"Die Konfigurationsdatei \"{F}u.ini\" wurde nicht für einen lokalen "
                    L"Update-Server eingerichtet (sie enthält keine Adresse \"file://\"). Bitte "
                    L"veröffentlichen Sie das Verzeichnis zuerst mit setup."},
        RefusalCase{"SetUpForAnotherFolder",
                    [](const TempFolder& published, const TempFolder& elsewhere) {
                        published.Write(L"u.ini",
                                        "URL=file://D:\\Old\\app.xml\r\n"
                                        "ServerFileName=s.exe\r\n");
                        (void)elsewhere;
                    },
                    L"Die Konfigurationsdatei \"{F}u.ini\" wurde für ein anderes Verzeichnis "
                    L"eingerichtet (\"file://D:\\Old\\app.xml\"). Bitte geben Sie das "
                    L"Verzeichnis so an, wie es dort steht, oder veröffentlichen Sie es erneut "
                    L"mit setup."},
        RefusalCase{"ConfigurationMissing",
                    [](const TempFolder& published, const TempFolder&) {
                        std::filesystem::remove(published.Native(L"u.ini"));
                    },
                    L"Im Verzeichnis \"{F}\" fehlt die Konfigurationsdatei \"u.ini\". Bitte "
                    L"veröffentlichen Sie das Verzeichnis zuerst mit setup."},
        RefusalCase{"InstallerMissing",
                    [](const TempFolder& published, const TempFolder&) {
                        std::filesystem::remove(published.Native(L"s.exe"));
                    },
                    L"Im Verzeichnis \"{F}\" fehlt die Installationsdatei \"s.exe\"."},
        RefusalCase{"InstallerIsAFolder",
                    [](const TempFolder& published, const TempFolder&) {
                        // The name still exists afterwards, but as a folder, so a mere test for
                        // existence would let it pass.
                        std::filesystem::remove(published.Native(L"s.exe"));
                        published.MakeSubfolder(L"s.exe");
                    },
                    L"\"s.exe\" im Verzeichnis ist keine gewöhnliche Datei, sondern "
                    L"ein Verzeichnis, ein Gerät oder eine Pipe."},
        RefusalCase{"InstallerNameWithFolderPartsAndAControlCharacter",
                    [](const TempFolder& published, const TempFolder&) {
                        // Keeps everything before the installer entry, which includes the address
                        // written by setup. The folder check thus still passes and the new name is
                        // the only reason to refuse. The message shows the tab in that name as
                        // U+FFFD, so no control character reaches the output.
                        const std::string config = published.Read(L"u.ini");
                        published.Write(L"u.ini", config.substr(0, config.find("Server")) +
                                                      "ServerFileName=..\\s\t.exe\r\n");
                    },
                    L"Die Konfigurationsdatei nennt keine gültige Installationsdatei "
                    L"(\"..\\s\uFFFD.exe\")."},
        RefusalCase{"NoInstallerEntry",
                    [](const TempFolder& published, const TempFolder&) {
                        const std::string config = published.Read(L"u.ini");
                        // Only the address line remains, so the entry is absent rather than empty
                        // or invalid, and the message has no name to quote.
                        published.Write(L"u.ini", config.substr(0, config.find("Server")));
                    },
                    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag "
                    L"ServerFileName)."}),
    CaseName());

TEST_F(ConnectTest, ASettingThatCannotBeWrittenFailsWithTheSystemsReason) {
    Publish(target);
    // Set only after Publish, because the setup run in there has to succeed first.
    failSettingsWrite = 1;
    EXPECT_EQ(Connect(target.Path()), kToolFailed);
    // The system's description comes first and the step that failed follows in parentheses.
    EXPECT_EQ(errors_.text(), DescribeSystemError(win32_error::kAccessDenied) +
                                  L" (Speichern der Einstellungen).\r\n");
    EXPECT_EQ(output_.text(), L"");
}

TEST_F(ConnectTest, AMissingFolderGivesTheSystemsReason) {
    // Nothing is published, since the folder must not exist. The message passes on the system's
    // reason, unlike the case of an existing folder without the file, which has a text of its own.
    const std::wstring missing = target.Path() + L"nirgends\\";
    EXPECT_EQ(Connect(missing), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Die Konfigurationsdatei \"" + missing +
                                  L"u.ini\" kann nicht gelesen werden: " +
                                  DescribeSystemError(win32_error::kPathNotFound) + L".\r\n");
}

TEST_F(ConnectTest, AConfigurationNameWithFolderPartsIsRefused) {
    Publish(target);
    // The folder itself is properly published, so the name with its folder part is the only reason
    // for the refusal.
    EXPECT_EQ(Run({L"connect", L"A", L"B", L"..\\u.ini", target.Path()}), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"..\\u.ini\").\r\n");
}

}  // namespace
}  // namespace tarnwick
