// What stands at the folder's names in the hostile case: links under Tarnwick's own names
// made from the Linux side (under Wine they show as plain files), a folder where the lock
// file belongs, leftovers that resist, a reader's file that another process holds, and a
// configuration file that never ends.
#include <filesystem>
#include <functional>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"
#include "platform/error.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kSetupSucceeded[] = L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";
constexpr wchar_t kExtractSucceeded[] =
    L"Die Installationsdatei für die Aktualisierung wurde extrahiert!";
constexpr wchar_t kLeftover[] = L"~tarnwick00c0ffee.tmp";
constexpr wchar_t kLock[] = L"~tarnwick.lock";
constexpr wchar_t kNotRegular[] =
    L"Keine gewöhnliche Datei (sondern ein Verzeichnis, ein Gerät, eine Pipe oder eine "
    L"Verknüpfung)";
constexpr char kOutsideBytes[] = "a file outside the folder";

// The path of a Windows path on the Linux side, as Wine maps it.
std::wstring UnixPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (convert == nullptr) return std::wstring();
    char* unix = convert(path.c_str());
    if (unix == nullptr) return std::wstring();
    std::wstring wide;
    for (const char* character = unix; *character != '\0'; ++character) {
        wide.push_back(static_cast<unsigned char>(*character));
    }
    HeapFree(GetProcessHeap(), 0, unix);
    return wide;
}

class OwnNamesTest : public ToolScenario {
  protected:
    OwnNamesTest() { outside_.Write(L"secret.txt", kOutsideBytes); }

    // Runs a program of the Linux side (Wine starts one as it is); true when it succeeded.
    static bool Unix(const std::wstring& program, const std::vector<std::wstring>& arguments) {
        return RunTool(L"Z:" + program, arguments).exitCode == 0;
    }
    // A symbolic link at `name` in the target folder, made as `ln -s` makes it.
    void Link(const std::wstring& name, const std::wstring& unixTarget) {
        ASSERT_TRUE(Unix(L"\\bin\\ln", {L"-s", unixTarget, UnixPath(target_.Path() + name)}));
    }
    bool IsLink(const std::wstring& name) {
        return Unix(L"\\usr\\bin\\test", {L"-L", UnixPath(target_.Path() + name)});
    }
    std::wstring OutsideFile() const { return UnixPath(outside_.Path() + L"secret.txt"); }

    std::wstring LockNotAFile() const {
        return L"Unter dem Namen der Sperrdatei \"" + target_.Path() + kLock +
               L"\" steht keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder "
               L"eine Verknüpfung; Tarnwick lässt sie unangetastet und schreibt nicht in das "
               L"Verzeichnis. Bitte entfernen Sie sie";
    }

    // A run that must end on its own; one still going after a minute is ended and fails.
    ToolRun Bounded(const std::vector<std::wstring>& arguments) {
        RunningTool run(program_.Path() + L"TarnwickCmd.exe", arguments);
        if (WaitForSingleObject(run.Process(), 60000) != WAIT_OBJECT_0) {
            TerminateProcess(run.Process(), 99);
            ADD_FAILURE() << "the run did not end within a minute";
        }
        return run.Finish();
    }

    testing::TempFolder outside_;
};

// A link under a leftover's name is left alone, the command goes on; a link under the lock's
// name stops the writers with a message that names it. The file it leads to stays.
TEST_F(OwnNamesTest, ALinkUnderAnOwnNameNeverReachesTheFileItLeadsTo) {
    struct Case {
        const char* name;
        const wchar_t* link;
        bool extract;
        int exitCode;
        std::wstring output;
        std::wstring errors;
        std::wstring listing;
    };
    const std::vector<Case> cases = {
        {"set-up, leftover", kLeftover, false, 0, std::wstring(kSetupSucceeded) + L"\r\n", L"",
         L"DemoSetup.exe DemoUpdate.ini ~tarnwick00c0ffee.tmp"},
        {"extract, leftover", kLeftover, true, 0, std::wstring(kExtractSucceeded) + L"\r\n", L"",
         L"DemoSetup.exe ~tarnwick00c0ffee.tmp"},
        {"set-up, lock", kLock, false, 1, L"",
         LockNotAFile() + L" (Kopieren der Konfigurationsdatei).\r\n", L"~tarnwick.lock"},
        {"extract, lock", kLock, true, 1, L"",
         L"Fehler beim Extrahieren der Installationsdatei (" + LockNotAFile() + L").\r\n",
         L"~tarnwick.lock"},
    };
    for (const Case& test : cases) {
        Prepare();
        Link(test.link, OutsideFile());
        const ToolRun run = test.extract ? Extract(target_.Path()) : Setup(target_.Path());
        EXPECT_EQ(run.exitCode, test.exitCode) << test.name;
        EXPECT_EQ(run.output, Utf8(test.output)) << test.name;
        EXPECT_EQ(run.errors, Utf8(test.errors)) << test.name;
        EXPECT_EQ(target_.Listing(), test.listing) << test.name;
        EXPECT_TRUE(IsLink(test.link)) << test.name;
        EXPECT_EQ(outside_.Read(L"secret.txt"), kOutsideBytes) << test.name;
        EXPECT_EQ(Setting(L"LocalUpdateURL"),
                  test.exitCode == 0 && !test.extract ? std::optional(target_.Path())
                                                      : std::nullopt)
            << test.name;
        if (test.link == std::wstring(kLeftover) && !test.extract) {
            const ToolRun status = StatusText();
            EXPECT_NE(status.output.find(Utf8(L"Bleibt liegen:          ~tarnwick00c0ffee.tmp (" +
                                              std::wstring(kNotRegular) +
                                              L"; setup und extract entfernen sie nicht, bitte "
                                              L"prüfen und von Hand entfernen)\r\n")),
                      std::string::npos)
                << status.output;
            EXPECT_EQ(status.output.find("Tempor"), std::string::npos)
                << "no promise that the next run removes it";
        }
        RemoveRegistryKeys();
        std::filesystem::remove_all(target_.Native());
        std::filesystem::create_directory(target_.Native());
    }
}

TEST_F(OwnNamesTest, TheWindowsSetUpLeavesALinkAtTheLockAndItsTarget) {
    struct Case {
        const wchar_t* link;
        std::wstring message;
        std::wstring listing;
    };
    const std::vector<Case> cases = {
        {kLeftover, kSetupSucceeded, L"DemoSetup.exe DemoUpdate.ini ~tarnwick00c0ffee.tmp"},
        {kLock, LockNotAFile() + L" (Kopieren der Konfigurationsdatei).", L"~tarnwick.lock"},
    };
    for (const Case& test : cases) {
        Link(test.link, OutsideFile());
        auto process = StartWindow();
        process->Type(kTxtUpdateFolder, target_.Path());
        ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
        process->Click(kCmdSetup);
        EXPECT_EQ(process->ExpectMessageBox().text, test.message);
        if (!process->HasEnded()) process->Click(kCmdCancel);
        EXPECT_EQ(process->WaitForExit(), 0);
        EXPECT_EQ(target_.Listing(), test.listing);
        EXPECT_TRUE(IsLink(test.link));
        EXPECT_EQ(outside_.Read(L"secret.txt"), kOutsideBytes);
        RemoveRegistryKeys();
        std::filesystem::remove_all(target_.Native());
        std::filesystem::create_directory(target_.Native());
    }
}

// A folder at the lock's name keeps every writer out; the message and status name it.
TEST_F(OwnNamesTest, AFolderAtTheLockIsNamedByTheWritersAndByStatus) {
    Prepare();
    target_.MakeSubfolder(kLock);
    const ToolRun setup = Setup(target_.Path());
    EXPECT_EQ(setup.exitCode, 1);
    EXPECT_EQ(setup.errors, Utf8(LockNotAFile() + L" (Kopieren der Konfigurationsdatei).\r\n"));
    EXPECT_EQ(target_.Listing(), L"~tarnwick.lock");
    StoreSetting(L"LocalUpdateURL", target_.Path());
    StoreSetting(L"UpdaterConfigFile", kConfigName);
    const ToolRun status = StatusText();
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_NE(status.output.find(Utf8(L"Sperrdatei:             " + LockNotAFile() + L".\r\n")),
              std::string::npos)
        << status.output;
    EXPECT_NE(StatusJson().output.find("\"lockFileProblem\":\"" + Json(LockNotAFile()) + "\""),
              std::string::npos);
}

// A read-only leftover is removed; one that cannot be removed at all (immutable) stays, and
// status says why instead of promising that the next run removes it.
TEST_F(OwnNamesTest, ALeftoverThatResistsIsReportedWithItsReason) {
    Prepare();
    target_.Write(L"~tarnwick0000beef.tmp", "read-only leftover");
    target_.SetReadOnly(L"~tarnwick0000beef.tmp", true);
    target_.Write(kLeftover, "immutable leftover");
    const std::wstring immutable = UnixPath(target_.Path() + kLeftover);
    if (!Unix(L"\\usr\\bin\\chattr", {L"+i", immutable})) {
        GTEST_SKIP() << "chattr +i is not possible here (needs root and ext4)";
    }
    const ToolRun setup = Setup(target_.Path());
    Unix(L"\\usr\\bin\\chattr", {L"-i", immutable});  // so that the folder can be removed
    EXPECT_EQ(setup.exitCode, 0);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini ~tarnwick00c0ffee.tmp");
    ASSERT_TRUE(Unix(L"\\usr\\bin\\chattr", {L"+i", immutable}));
    const ToolRun status = StatusJson();
    Unix(L"\\usr\\bin\\chattr", {L"-i", immutable});
    EXPECT_NE(status.output.find("\"temporaryFiles\":[\"~tarnwick00c0ffee.tmp\"]"),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("\"temporaryFilesKept\":[{\"name\":\"~tarnwick00c0ffee.tmp\","
                                 "\"reason\":\"" +
                                 Utf8(DescribeSystemError(ERROR_ACCESS_DENIED)) + "\"}]"),
              std::string::npos)
        << status.output;
}

// Readers share the file with a process that holds it with DELETE access and every sharing,
// as a publisher's replace does; a file that is held so that nobody may read it is present,
// with the reason.
TEST_F(OwnNamesTest, ReadersShareTheFilesThatAPublisherHolds) {
    Prepare();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const std::wstring config = target_.Path() + kConfigName;
    {
        UniqueFile holder(CreateFileW(config.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        const ToolRun connect = Tool({L"connect", maker_, kApplication, kConfigName, target_.Path()});
        EXPECT_EQ(connect.exitCode, 0) << connect.errors;
        const ToolRun status = StatusJson();
        EXPECT_NE(status.output.find("\"configFilePresent\":true,\"installerFileName\":"
                                     "\"DemoSetup.exe\",\"installerPresent\":true"),
                  std::string::npos)
            << status.output;
    }
    UniqueFile exclusive(
        CreateFileW(config.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(exclusive);
    const ToolRun status = StatusJson();
    EXPECT_NE(status.output.find("\"configFilePresent\":true,\"installerFileName\":\"\""),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("\"configFileUnreadable\":\"" +
                                 Utf8(DescribeSystemError(ERROR_SHARING_VIOLATION)) + "\""),
              std::string::npos)
        << status.output;
}

// A configuration file that is a device or a pipe behind its name is refused at once, by
// connect and by status, instead of being read without end.
TEST_F(OwnNamesTest, AConfigurationFileThatNeverEndsIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"link to /dev/zero", [&] { Link(kConfigName, L"/dev/zero"); }},
        {"FIFO",
         [&] {
             ASSERT_TRUE(Unix(L"\\usr\\bin\\mkfifo", {UnixPath(target_.Path() + kConfigName)}));
         }},
    };
    Prepare();
    const std::wstring config = target_.Path() + kConfigName;
    for (const Case& test : cases) {
        test.make();
        const ToolRun connect =
            Bounded({L"connect", maker_, kApplication, kConfigName, target_.Path()});
        EXPECT_EQ(connect.exitCode, 1) << test.name;
        EXPECT_EQ(connect.errors, Utf8(L"Die Konfigurationsdatei \"" + config +
                                       L"\" kann nicht gelesen werden: " + kNotRegular + L".\r\n"))
            << test.name;
        const ToolRun status =
            Bounded({L"status", maker_, kApplication, L"--json", L"--config=" + config});
        EXPECT_EQ(status.exitCode, 0) << test.name;
        EXPECT_NE(status.output.find("\"configFilePresent\":true,"), std::string::npos)
            << test.name << status.output;
        EXPECT_NE(status.output.find("\"configFileUnreadable\":\"" + Utf8(kNotRegular) + "\""),
                  std::string::npos)
            << test.name << status.output;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << test.name;
        std::filesystem::remove(target_.Native(kConfigName));
    }
}

}  // namespace
}  // namespace tarnwick::e2e
