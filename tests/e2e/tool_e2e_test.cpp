/*
 * Runs the command-line program as a child process and compares its exit code, its two output
 * streams, the files in the target folder and the stored settings with what is expected. A test
 * that needs an installation calls Prepare first and then issues commands whose effects build on
 * one another, so their order matters. Expected texts are wide strings turned into UTF-8 before
 * the comparison, because the program writes bytes into a pipe. The last test reads a real console
 * window instead, since a pipe cannot show how umlauts come out there.
 */
#include <filesystem>
#include <functional>

#include "e2e/child_process.h"
#include "e2e/tool_scenario.h"
#include "platform/error.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {
namespace {

constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).\r\n";

class ToolTest : public ToolScenario {};

// Takes one installation through the full cycle. Each step starts from what the one before it left
// behind, so a step cannot be moved or dropped without changing the expectations after it.
TEST_F(ToolTest, StatusSetupStatusResetStatus) {
    Prepare();
    ToolRun status = StatusText();
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_EQ(status.output, Utf8(L"Installiert:            ja\r\n"
                                  L"LocalUpdateURL:         (leer: Updates aus dem Internet)\r\n"
                                  L"UpdaterConfigFile:      \r\n"));
    // Without a LocalUpdateURL there is no folder to look into, so the fields after
    // updaterConfigFile are null. That is not the same as false: null means not examined.
    EXPECT_EQ(
        StatusJson().output,
        "{\"installed\":true,\"localUpdateURL\":\"\",\"updaterConfigFile\":\"\","
        "\"configFilePresent\":null,\"installerFileName\":null,\"installerPresent\":null,"
        "\"temporaryFiles\":null,\"installerCurrent\":null,\"configCurrent\":null,"
        "\"configFileUnreadable\":null,\"lockFileProblem\":null,\"temporaryFilesKept\":null,"
        "\"installerVersion\":null,\"publishedInstallerVersion\":null,\"installerSigner\":null,"
        "\"publishedInstallerSignature\":null,\"folderWritableByUsers\":null,"
        "\"publishedInstallerUnreadable\":null,\"localUpdateFolderValid\":null}\r\n");

    const ToolRun setup = Setup(TypedTarget());
    EXPECT_EQ(setup.exitCode, 0);
    EXPECT_EQ(setup.output,
              Utf8(L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n"
                   L"Version der Installationsdatei \"" +
                   target_.Path() + kInstallerName + L"\": keine Versionsangabe\r\n"));
    EXPECT_EQ(setup.errors, "");
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
    EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
    EXPECT_EQ(Setting(L"UpdaterConfigFile"), kConfigName);

    status = StatusText();
    EXPECT_EQ(status.output, Utf8(L"Installiert:            ja\r\n"
                                  L"LocalUpdateURL:         " +
                                  target_.Path() +
                                  L"\r\n"
                                  L"UpdaterConfigFile:      DemoUpdate.ini\r\n"
                                  L"Konfigurationsdatei:    vorhanden\r\n"
                                  L"Installationsprogramm:  DemoSetup.exe, vorhanden\r\n"
                                  L"Konfiguration aktuell:  ja\r\n"
                                  L"Update-Datei aktuell:   ja (verglichen mit dem "
                                  L"Programmverzeichnis nach Größe und Änderungszeit)\r\n"
                                  L"Alle dürfen schreiben:  nein\r\n"));
    // The path passes through Json because its backslashes are doubled inside a JSON string. The
    // version fields stay null although both installers are present, in line with the "keine
    // Versionsangabe" that set-up printed.
    EXPECT_EQ(
        StatusJson().output,
        "{\"installed\":true,\"localUpdateURL\":\"" + Json(target_.Path()) +
            "\",\"updaterConfigFile\":\"DemoUpdate.ini\",\"configFilePresent\":true,"
            "\"installerFileName\":\"DemoSetup.exe\",\"installerPresent\":true,"
            "\"temporaryFiles\":[],\"installerCurrent\":true,\"configCurrent\":true,"
            "\"configFileUnreadable\":null,\"lockFileProblem\":null,\"temporaryFilesKept\":[],"
            "\"installerVersion\":null,\"publishedInstallerVersion\":null,\"installerSigner\":null,"
            "\"publishedInstallerSignature\":null,\"folderWritableByUsers\":false,"
            "\"publishedInstallerUnreadable\":null,\"localUpdateFolderValid\":true}\r\n");

    const ToolRun reset = Reset();
    EXPECT_EQ(reset.exitCode, 0);
    EXPECT_EQ(reset.output, Utf8(L"Der (lokale) Update-Server wurde zurückgesetzt!\r\n"))
        << "umlauts reach a pipe as UTF-8";
    // An empty string, not std::nullopt: reset leaves the value in place and blanks it. The
    // console test below waits for just this difference.
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
    EXPECT_EQ(
        StatusJson().output,
        "{\"installed\":true,\"localUpdateURL\":\"\",\"updaterConfigFile\":\"DemoUpdate.ini\","
        "\"configFilePresent\":null,\"installerFileName\":null,\"installerPresent\":null,"
        "\"temporaryFiles\":null,\"installerCurrent\":null,\"configCurrent\":null,"
        "\"configFileUnreadable\":null,\"lockFileProblem\":null,\"temporaryFilesKept\":null,"
        "\"installerVersion\":null,\"publishedInstallerVersion\":null,\"installerSigner\":null,"
        "\"publishedInstallerSignature\":null,\"folderWritableByUsers\":null,"
        "\"publishedInstallerUnreadable\":null,\"localUpdateFolderValid\":null}\r\n");
}

// Extract differs from set-up in two ways that are checked here: it copies no configuration file
// and it leaves the settings alone.
TEST_F(ToolTest, ExtractCopiesTheInstallerOnly) {
    Prepare();
    const ToolRun extract = Extract(target_.Path());
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.output,
              Utf8(L"Die Installationsdatei für die Aktualisierung wurde extrahiert!\r\n"
                   L"Version der Installationsdatei \"" +
                   target_.Path() + kInstallerName + L"\": keine Versionsangabe\r\n"));
    EXPECT_EQ(target_.Listing(), kInstallerName);
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

// Works through a table of failing calls. Each row arranges its own state, runs one command and is
// cleaned up afterwards, so rows can be added or reordered.
TEST_F(ToolTest, FailuresGoToStandardErrorWithExitCodeOne) {
    struct Failure {
        const char* name;
        std::function<void()> prepare;
        std::function<ToolRun()> run;
        std::wstring errors;
        const wchar_t* targetListing;
    };
    // Has no trailing backslash, whereas the expected message shows the folder with one: the tool
    // adds it before it reports.
    const std::wstring missing = target_.Path() + L"missing";
    // The lambdas capture by reference, so they may be called only while the fixture and `missing`
    // live.
    const std::vector<Failure> failures = {
        {"not installed", [] {}, [&] { return Setup(target_.Path()); }, kNotInstalled, L""},
        {"reset not installed", [] {}, [&] { return Reset(); }, kNotInstalled, L""},
        {"folder not writable", [&] { Prepare(); }, [&] { return Setup(missing); },
         L"Im Verzeichnis \"" + missing + L"\\\" können keine Dateien angelegt werden: " +
             DescribeSystemError(ERROR_PATH_NOT_FOUND) + L".\r\n",
         L""},
        {"no installer entry", [&] { Prepare(kConfigWithoutEntry); },
         [&] { return Setup(target_.Path()); },
         std::wstring(kNoInstallerReason) + L" (Kopieren der Update-Datei).\r\n", L""},
        {"installer missing", [&] { Prepare(kConfigWithEntry, false); },
         [&] { return Extract(target_.Path()); },
         L"Fehler beim Extrahieren der Installationsdatei (" +
             DescribeSystemError(ERROR_FILE_NOT_FOUND) + L": \"" + program_.Path() +
             kInstallerName + L"\").\r\n",
         L""},
        {"program folder as target", [&] { Prepare(); }, [&] { return Setup(program_.Path()); },
         L"Zielverzeichnis und Programmverzeichnis sind identisch (Kopieren der "
         L"Konfigurationsdatei).\r\n",
         L""},
    };
    for (const Failure& failure : failures) {
        failure.prepare();
        const ToolRun run = failure.run();
        EXPECT_EQ(run.exitCode, 1) << failure.name;
        EXPECT_EQ(run.output, "") << failure.name;
        EXPECT_EQ(run.errors, Utf8(failure.errors)) << failure.name;
        EXPECT_EQ(target_.Listing(), failure.targetListing) << failure.name;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << failure.name;
        RemoveRegistryKeys();
        for (const wchar_t* name : {kConfigName, kInstallerName}) {
            // Removing a file that is not there returns false and throws nothing, so rows that
            // created fewer files need no special case.
            std::filesystem::remove(program_.Native(name));
            std::filesystem::remove(target_.Native(name));
        }
    }
}

TEST_F(ToolTest, ResetWhoseSettingsCannotBeWrittenFails) {
    Prepare();
    LockSettings();
    const ToolRun reset = Reset();
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_EQ(reset.output, "");
    EXPECT_EQ(reset.errors,
              Utf8(L"Unerwarteter Fehler: " + DescribeSystemError(ERROR_ACCESS_DENIED) + L"\r\n"));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

// What a folder's files are: name, identity, size and last-write time of each.
std::wstring FolderFacts(const std::wstring& folder) {
    std::wstring facts;
    WIN32_FIND_DATAW found{};
    // `folder` must end in a backslash, because the pattern is formed by appending `*` to it.
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return facts;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // An access of 0 asks for the file's attributes and not its content, and the full sharing
        // keeps this handle out of the way of others.
        const UniqueFile file(CreateFileW((folder + name).c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION information{};
        GetFileInformationByHandle(file.get(), &information);
        // The file index tells a file rewritten in place from one replaced by another of the same
        // name, even when size and time agree. The size is its low 32 bits, which is the full size
        // for files below 4 GiB.
        facts += name + L" " + std::to_wstring(information.nFileIndexHigh) + L":" +
                 std::to_wstring(information.nFileIndexLow) + L" " +
                 std::to_wstring(information.nFileSizeLow) + L" " +
                 std::to_wstring(information.ftLastWriteTime.dwHighDateTime) + L":" +
                 std::to_wstring(information.ftLastWriteTime.dwLowDateTime) + L"\n";
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return facts;
}

// Covers three outcomes of --if-changed in turn: an up-to-date folder is left alone, a damaged one
// is repaired, and a new build is published.
TEST_F(ToolTest, IfChangedLeavesACurrentFolderAloneAndPublishesANewBuild) {
    Prepare();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const std::wstring published = FolderFacts(target_.Path());
    Sleep(1100);  // a rewritten file would get another last-write time
    {
        // Another run's lock: a run that took it would fail at once with --wait=0.
        const UniqueFile lock(CreateFileW((target_.Path() + L"~tarnwick.lock").c_str(),
                                          GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                          CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        // CREATE_NEW fails when the file exists, so this also shows that set-up left no lock
        // behind. The handle deletes the file when the block ends.
        ASSERT_TRUE(lock);
        const std::wstring current = L"Das Verzeichnis \"" + target_.Path() +
                                     L"\" enthält bereits, was veröffentlicht würde; nichts "
                                     L"geändert.\r\n";
        // Both runs are finished before the loop body starts, as the list is built first. They
        // take the two options in opposite order, and both orders must work.
        for (const ToolRun& run : {Setup(target_.Path(), {L"--if-changed", L"--wait=0"}),
                                   Tool({L"extract", maker_, kApplication, kConfigName,
                                         target_.Path(), L"--wait=0", L"--if-changed"})}) {
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(run.output, Utf8(current));
            EXPECT_EQ(run.errors, "");
        }
    }
    // Stands after the block, because the lock file would otherwise appear among the folder's
    // facts.
    EXPECT_EQ(FolderFacts(target_.Path()), published) << "no file written, moved or touched";

    // A byte changed in place, with the size and the last-write time kept: judged by content,
    // the folder is repaired.
    {
        const std::wstring path = target_.Path() + kInstallerName;
        const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        FILETIME lastWrite{};
        ASSERT_TRUE(GetFileTime(file.get(), nullptr, nullptr, &lastWrite));
        DWORD written = 0;
        // Overwrites the first byte: the handle is fresh, so its position is 0, and the length
        // stays the same.
        ASSERT_TRUE(WriteFile(file.get(), "N", 1, &written, nullptr));
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &lastWrite));
    }
    // Secures the premise of the next call: if the facts differed, a repair would not prove that
    // the content was read.
    ASSERT_EQ(FolderFacts(target_.Path()), published) << "size and time as before";
    const ToolRun repaired = Setup(target_.Path(), {L"--if-changed"});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.errors;
    EXPECT_NE(repaired.output.find("erfolgreich festgelegt"), std::string::npos) << repaired.output;
    EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);

    program_.Write(kInstallerName, "MZ demo installer, build 2");
    const ToolRun newBuild = Setup(target_.Path(), {L"--if-changed"});
    EXPECT_EQ(newBuild.exitCode, 0) << newBuild.errors;
    EXPECT_EQ(newBuild.output,
              Utf8(L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n"
                   L"Version der Installationsdatei \"" +
                   target_.Path() + kInstallerName + L"\": keine Versionsangabe\r\n"));
    EXPECT_EQ(target_.Read(kInstallerName), "MZ demo installer, build 2");
    EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
}

// Needs no installation: a wrong call is turned down for its arguments and ends with 2, where a
// failed command ends with 1.
TEST_F(ToolTest, UsageErrorsAndHelp) {
    for (const std::vector<std::wstring>& call :
         std::vector<std::vector<std::wstring>>{{}, {L"setup", maker_}, {L"status"}, {L"copy"}}) {
        const ToolRun run = Tool(call);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find(Utf8(L"Rückgabewerte: 0 Erfolg")), std::string::npos);
    }
    // Help that was asked for is a success and goes to standard output; after a wrong call the
    // usage goes to standard error.
    const ToolRun help = Tool({L"/?"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("TarnwickCmd status  <Hersteller> <Anwendung> [--json]"),
              std::string::npos);
    EXPECT_EQ(help.errors, "");
}

// Checks output that goes to a console instead of a pipe. The command after /k is wrapped in an
// extra pair of quotes, because cmd.exe strips the outer pair when there are more than two quotes.
TEST_F(ToolTest, AConsoleShowsTheUmlauts) {
    Prepare();
    // A command prompt of its own runs the tool and keeps its console open afterwards.
    const std::wstring commandLine = L"cmd.exe /k \"\"" + program_.Path() +
                                     L"TarnwickCmd.exe\" reset " + maker_ + L" \"" + kApplication +
                                     L"\" " + kConfigName + L"\"";
    STARTUPINFOW startup{};
    const ChildProcess console =
        StartChildProcess(nullptr, commandLine, false, CREATE_NEW_CONSOLE, startup);
    ASSERT_TRUE(console.process);
    // Prepare leaves the value absent and reset writes it empty, so its appearance shows that the
    // tool has got as far as the settings.
    ASSERT_TRUE(Eventually([&] { return Setting(L"LocalUpdateURL").has_value(); }));
    std::wstring text;
    Eventually([&] {
        text = ConsoleText(console.processId);
        return text.find(L"zurückgesetzt") != std::wstring::npos;
    });
    TerminateProcess(console.process.get(), 0);
    EXPECT_NE(text.find(L"Der (lokale) Update-Server wurde zurückgesetzt!"), std::wstring::npos)
        << Utf8(text.substr(0, 400));
}

}  // namespace
}  // namespace tarnwick::e2e
