// What stands at the folder's names in the hostile case: links under Tarnwick's own names
// made from the Linux side (under Wine they show as plain files), a folder where the lock
// file belongs, leftovers that resist, a reader's file that another process holds, and a
// configuration file that never ends.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"
#include "e2e/unix_side.h"
#include "platform/error.h"
#include "support/long_folder_win.h"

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

class OwnNamesTest : public ToolScenario {
  protected:
    OwnNamesTest() { outside_.Write(L"secret.txt", kOutsideBytes); }

    // Whether the folder lists `name`, whatever stands there.
    bool Listed(const std::wstring& name) const {
        WIN32_FIND_DATAW entry{};
        const UniqueFind search(FindFirstFileW((target_.Path() + name).c_str(), &entry));
        return static_cast<bool>(search);
    }
    // A symbolic link at `name` in the target folder, made as `ln -s` makes it.
    void Link(const std::wstring& name, const std::wstring& unixTarget) {
        ASSERT_TRUE(RunUnix(L"\\bin\\ln", {L"-s", unixTarget, UnixPath(target_.Path() + name)},
                            [&] { return Listed(name); }));
    }
    // Whether `name` leads elsewhere: its final path is not the folder's and its name.
    bool IsLink(const std::wstring& name) const {
        auto finalPath = [](const std::wstring& path) {
            const UniqueFile file(
                CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            wchar_t buffer[MAX_PATH * 4] = {};
            GetFinalPathNameByHandleW(file.get(), buffer, MAX_PATH * 4, 0);
            return std::wstring(buffer);
        };
        const std::wstring folder = finalPath(target_.Path());
        return !folder.empty() && finalPath(target_.Path() + name) != folder + L"\\" + name;
    }
    // Empties the target folder from the Linux side: Win32 would act on a link's target.
    void Clear() {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        const UniqueFind search(FindFirstFileW((target_.Path() + L"*").c_str(), &entry));
        for (bool more = static_cast<bool>(search); more;
             more = FindNextFileW(search.get(), &entry)) {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        }
        for (const std::wstring& name : names) {
            ASSERT_TRUE(RunUnix(L"\\bin\\rm", {L"-rf", UnixPath(target_.Path() + name)},
                                [&] { return !Listed(name); }));
        }
    }
    // Whether the file at `name` may be deleted, as chattr +i forbids.
    bool Deletable(const std::wstring& name) const {
        const UniqueFile file(CreateFileW((target_.Path() + name).c_str(),
                                          DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        return static_cast<bool>(file);
    }
    std::wstring OutsideFile() const { return UnixPath(outside_.Path() + L"secret.txt"); }

    // What a Linux shell command prints, without its line end; it runs with its output going
    // to a file outside the target folder, which appears once the command is done.
    std::wstring Shell(const std::wstring& command) {
        const std::wstring report = outside_.Path() + L"shell.txt";
        DeleteFileW(report.c_str());
        const std::wstring unixReport = UnixPath(report);
        const bool done =
            RunUnix(L"\\bin\\sh",
                    {L"-c", L"\"" + command + L" > '" + unixReport + L".part' && mv '" +
                                unixReport + L".part' '" + unixReport + L"'\""},
                    [&] { return outside_.Exists(L"shell.txt"); });
        if (!done) return std::wstring();
        std::wstring output;
        for (const char character : outside_.Read(L"shell.txt")) {
            if (character != '\n') output.push_back(static_cast<unsigned char>(character));
        }
        return output;
    }
    // The Unix mode of `name` in the target folder ("644"), as the Linux side sees it.
    std::wstring ModeOf(const std::wstring& name) {
        return Shell(L"stat -c %a '" + UnixPath(target_.Path() + name) + L"'");
    }
    // Sets it; true once it is set.
    bool SetMode(const std::wstring& name, const std::wstring& mode) {
        const std::wstring path = UnixPath(target_.Path() + name);
        return Shell(L"chmod " + mode + L" '" + path + L"' && stat -c %a '" + path + L"'") == mode;
    }

    std::wstring LockNotAFile() const {
        return L"Unter dem Namen der Sperrdatei \"" + target_.Path() + kLock +
               L"\" steht keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder "
               L"eine Verknüpfung; Tarnwick lässt sie unangetastet und schreibt nicht in das "
               L"Verzeichnis. Bitte entfernen Sie sie";
    }

    // The warning for the leftover kLeftover that a run could not remove, with the reason
    // where the system gave one.
    std::wstring LeftoverStays(const std::wstring& reason) const {
        return L"Die temporäre Datei \"" + target_.Path() + kLeftover +
               L"\" eines abgebrochenen Laufs konnte nicht entfernt werden" +
               (reason.empty() ? L" (das System nennt keinen Grund)" : L": " + reason) +
               L". Bitte prüfen und von Hand entfernen.";
    }

    // The refusal of a replacement whose earlier file `name` has rules that the new file
    // could not be given.
    std::wstring AccessNotKept(const std::wstring& name) const {
        return L"Die Zugriffsrechte der vorhandenen Datei \"" + target_.Path() + name +
               L"\" lassen sich auf diesem Laufwerk nicht auf die neue Datei übertragen; die "
               L"neue Datei wäre womöglich für mehr Benutzer zugänglich. Es wurde nichts "
               L"veröffentlicht. Geben Sie der vorhandenen Datei die Rechte, die neue Dateien in "
               L"diesem Verzeichnis erhalten, oder löschen Sie sie";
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
    // The second line of a success names the published installer's version.
    const std::wstring version = L"\r\nVersion der Installationsdatei \"" + target_.Path() +
                                 L"DemoSetup.exe\": keine Versionsangabe\r\n";
    // The run names the link that it left alone.
    const std::wstring leftAlone = L"Warnung: " + LeftoverStays(kNotRegular) + L"\r\n";
    const std::vector<Case> cases = {
        {"set-up, leftover", kLeftover, false, 0, kSetupSucceeded + version, leftAlone,
         L"DemoSetup.exe DemoUpdate.ini ~tarnwick00c0ffee.tmp"},
        {"extract, leftover", kLeftover, true, 0, kExtractSucceeded + version, leftAlone,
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
        EXPECT_EQ(Setting(L"LocalUpdateURL"), test.exitCode == 0 && !test.extract
                                                  ? std::optional(target_.Path())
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
        Clear();
    }
}

// In a folder too long for the system to name a handle's final path (Wine), a link under the
// lock's name is still told from a file of its own, and stops the writers.
TEST_F(OwnNamesTest, ALinkUnderTheLocksNameInALongFolderStopsTheWriters) {
    Prepare();
    const testing::LongFolder longFolder(target_.Path(), 1000);
    const std::wstring& folder = longFolder.Path();
    auto listed = [&] {
        WIN32_FIND_DATAW entry{};
        return static_cast<bool>(
            UniqueFind(FindFirstFileW((L"\\\\?\\" + folder + kLock).c_str(), &entry)));
    };
    const std::wstring link = UnixPath(folder + kLock);
    ASSERT_FALSE(link.empty());
    ASSERT_TRUE(RunUnix(L"\\bin\\ln", {L"-s", OutsideFile(), link}, listed));
    const ToolRun run = Setup(folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(Utf8(L"Unter dem Namen der Sperrdatei \"" + folder + kLock +
                                   L"\" steht keine gewöhnliche Datei")),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(outside_.Read(L"secret.txt"), kOutsideBytes);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
    ASSERT_TRUE(RunUnix(L"\\bin\\rm", {L"-f", link}, [&] { return !listed(); }));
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
        Clear();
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
    std::string json;  // the text as a JSON string holds it: quotes escaped too
    for (const char character : Json(LockNotAFile())) {
        json += character == '"' ? std::string("\\\"") : std::string(1, character);
    }
    EXPECT_NE(StatusJson().output.find("\"lockFileProblem\":\"" + json + "\""), std::string::npos);
}

// Makes a file immutable from the Linux side (chattr +i) for as long as it lives, and mutable
// again when it ends, also when a test fails on the way: an immutable file would outlive the
// test's folder.
class Immutable {
  public:
    Immutable(std::wstring path, std::function<bool()> deletable)
        : path_(std::move(path)), deletable_(std::move(deletable)) {
        made_ = Set(true);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    ~Immutable() {
        if (made_) {
            EXPECT_TRUE(Set(false)) << "so that the folder can be removed";
        }
    }
    bool Made() const { return made_; }

  private:
    bool Set(bool immutable) {
        return RunUnix(L"\\usr\\bin\\chattr", {immutable ? L"+i" : L"-i", path_},
                       [&] { return deletable_() != immutable; });
    }

    std::wstring path_;
    std::function<bool()> deletable_;
    bool made_ = false;
};

// A read-only leftover is removed; one that cannot be removed at all (immutable) stays, the
// run succeeds and names it on standard error, and status does not promise its removal.
TEST_F(OwnNamesTest, AReadOnlyLeftoverIsRemovedAndOneThatResistsIsNamed) {
    struct Case {
        const char* name;
        bool extract;
        std::wstring output;
        std::wstring listing;
    };
    const std::wstring version = L"\r\nVersion der Installationsdatei \"" + target_.Path() +
                                 L"DemoSetup.exe\": keine Versionsangabe\r\n";
    const std::vector<Case> cases = {
        {"set-up", false, kSetupSucceeded + version,
         L"DemoSetup.exe DemoUpdate.ini ~tarnwick00c0ffee.tmp"},
        {"extract", true, kExtractSucceeded + version, L"DemoSetup.exe ~tarnwick00c0ffee.tmp"},
    };
    for (const Case& test : cases) {
        Prepare();
        target_.Write(L"~tarnwick0000beef.tmp", "read-only leftover");
        target_.SetReadOnly(L"~tarnwick0000beef.tmp", true);
        target_.Write(kLeftover, "immutable leftover");
        {
            const Immutable immutable(UnixPath(target_.Path() + kLeftover),
                                      [&] { return Deletable(kLeftover); });
            if (!immutable.Made()) {
                GTEST_SKIP() << "chattr +i is not possible here (needs root and ext4)";
            }
            const ToolRun run = test.extract ? Extract(target_.Path()) : Setup(target_.Path());
            EXPECT_EQ(run.exitCode, 0) << test.name;
            EXPECT_EQ(run.output, Utf8(test.output)) << test.name;
            // Under Wine the file opens for deletion; its deletion is then refused.
            EXPECT_EQ(run.errors,
                      Utf8(L"Warnung: " + LeftoverStays(DescribeSystemError(ERROR_ACCESS_DENIED)) +
                           L"\r\n"))
                << test.name;
            EXPECT_EQ(target_.Listing(), test.listing) << test.name;
            EXPECT_EQ(target_.Read(kLeftover), "immutable leftover") << test.name;
            StoreSetting(L"LocalUpdateURL", target_.Path());
            StoreSetting(L"UpdaterConfigFile", kConfigName);
            const ToolRun status = StatusText();
            EXPECT_NE(status.output.find(Utf8(L"Temporäre Dateien:      ~tarnwick00c0ffee.tmp (von "
                                              L"abgebrochenen Läufen; der nächste setup oder "
                                              L"extract versucht, sie zu entfernen)\r\n")),
                      std::string::npos)
                << status.output;
        }
        RemoveRegistryKeys();
        Clear();
    }
}

// Whether the mode `after` lets nobody read or write who could not under `before` (both
// octal, as "644"). Execute bits do not count: Wine marks every file executable that takes a
// name ending in ".exe", and running a file gives nothing that reading it does not.
bool GrantsNoMore(const std::wstring& after, const std::wstring& before) {
    if (after.empty() || before.empty()) return false;
    return (std::stoi(after, nullptr, 8) & ~std::stoi(before, nullptr, 8) & 0666) == 0;
}

// Wine keeps no access rules but maps them to the Unix mode: any allow-only set of rules gives
// 775. A replacement keeps its earlier file's rules where the new file has them already (644
// here), and is refused, leaving both earlier files as they were, where they would have to be
// set; no mode is ever wider afterwards than before.
TEST_F(OwnNamesTest, AReplacementNeverWidensTheEarlierFilesAccess) {
    struct Case {
        const char* name;
        bool extract;
        const wchar_t* configMode;  // of the earlier configuration file; none for extract
        const wchar_t* installerMode;
        const wchar_t* refused;  // the earlier file named in the refusal; none: published
    };
    const std::vector<Case> cases = {
        {"set-up, 644 and 644", false, L"644", L"644", nullptr},
        {"set-up, 755 and 664", false, L"755", L"664", nullptr},
        {"set-up, 600 and 644", false, L"600", L"644", kConfigName},
        {"set-up, 644 and 640", false, L"644", L"640", kInstallerName},
        {"set-up, 640 and 600", false, L"640", L"600", kConfigName},
        {"extract, 644", true, nullptr, L"644", nullptr},
        {"extract, 755", true, nullptr, L"755", nullptr},
        {"extract, 600", true, nullptr, L"600", kInstallerName},
        {"extract, 640", true, nullptr, L"640", kInstallerName},
    };
    const std::wstring version = L"\r\nVersion der Installationsdatei \"" + target_.Path() +
                                 L"DemoSetup.exe\": keine Versionsangabe\r\n";
    for (const Case& test : cases) {
        Prepare();
        std::vector<std::wstring> names{kInstallerName};
        if (test.configMode != nullptr) names.push_back(kConfigName);
        std::map<std::wstring, std::wstring> modes;
        for (const std::wstring& name : names) {
            target_.Write(name, "earlier " + Utf8(name));
            modes[name] = name == kConfigName ? test.configMode : test.installerMode;
            if (!SetMode(name, modes[name])) {
                GTEST_SKIP() << "the Unix mode cannot be set from the Linux side";
            }
        }
        const ToolRun run = test.extract ? Extract(target_.Path()) : Setup(target_.Path());
        if (test.refused == nullptr) {
            EXPECT_EQ(run.exitCode, 0) << test.name;
            EXPECT_EQ(run.output,
                      Utf8((test.extract ? kExtractSucceeded : kSetupSucceeded) + version))
                << test.name;
            EXPECT_EQ(run.errors, "") << test.name;
            EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes) << test.name;
        } else {
            const std::wstring refusal = AccessNotKept(test.refused);
            const std::wstring stage = test.refused == std::wstring(kConfigName)
                                           ? L" (Kopieren der Konfigurationsdatei)."
                                           : L" (Kopieren der Update-Datei).";
            EXPECT_EQ(run.exitCode, 1) << test.name;
            EXPECT_EQ(run.output, "") << test.name;
            EXPECT_EQ(run.errors,
                      Utf8((test.extract ? L"Fehler beim Extrahieren der Installationsdatei (" +
                                               refusal + L")."
                                         : refusal + stage) +
                           L"\r\n"))
                << test.name;
            for (const std::wstring& name : names) {
                EXPECT_EQ(target_.Read(name), "earlier " + Utf8(name)) << test.name;
                EXPECT_EQ(ModeOf(name), modes[name]) << test.name << ", " << Utf8(name);
            }
        }
        EXPECT_EQ(target_.Listing(),
                  test.extract ? L"DemoSetup.exe" : L"DemoSetup.exe DemoUpdate.ini")
            << test.name << ": no temporary file is left";
        for (const std::wstring& name : names) {
            EXPECT_TRUE(GrantsNoMore(ModeOf(name), modes[name]))
                << test.name << ", " << Utf8(name) << ": " << Utf8(ModeOf(name)) << " after "
                << Utf8(modes[name]);
        }
        EXPECT_EQ(Setting(L"LocalUpdateURL"), test.refused == nullptr && !test.extract
                                                  ? std::optional(target_.Path())
                                                  : std::nullopt)
            << test.name;
        RemoveRegistryKeys();
        Clear();
    }
}

// The window refuses such a replacement with the same message and leaves both earlier files.
TEST_F(OwnNamesTest, TheWindowsSetUpNeverWidensTheEarlierFilesAccess) {
    target_.Write(kConfigName, "earlier config");
    target_.Write(kInstallerName, "earlier installer");
    if (!SetMode(kConfigName, L"600") || !SetMode(kInstallerName, L"644")) {
        GTEST_SKIP() << "the Unix mode cannot be set from the Linux side";
    }
    auto process = StartWindow();
    process->Type(kTxtUpdateFolder, target_.Path());
    ASSERT_TRUE(process->WaitForEnabled(kCmdSetup, true));
    process->Click(kCmdSetup);
    EXPECT_EQ(process->ExpectMessageBox().text,
              AccessNotKept(kConfigName) + L" (Kopieren der Konfigurationsdatei).");
    if (!process->HasEnded()) process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kConfigName), "earlier config");
    EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
    EXPECT_EQ(ModeOf(kConfigName), L"600");
    EXPECT_EQ(ModeOf(kInstallerName), L"644");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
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
        const ToolRun connect =
            Tool({L"connect", maker_, kApplication, kConfigName, target_.Path()});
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
             ASSERT_TRUE(RunUnix(L"\\usr\\bin\\mkfifo", {UnixPath(target_.Path() + kConfigName)},
                                 [&] { return Listed(kConfigName); }));
         }},
    };
    Prepare();
    const std::wstring config = target_.Path() + kConfigName;
    for (const Case& test : cases) {
        Clear();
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
        Clear();
    }
}

}  // namespace
}  // namespace tarnwick::e2e
