/*
 * Runs the command-line tool inside the test process against a fake installation and compares exit
 * codes, the exact German messages, the files in the target folder and the stored settings.
 * Arguments go in through Run, reports come back in two string sinks, one for standard output and
 * one for standard error. `settings` is what a run finds at its start, and Store().values is what
 * it left behind; a test that needs one run to build on another copies the second into the first.
 * The last test formats a status directly, without a run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cmd/command_line_tool.h"
#include "cmd/installation_status.h"
#include "platform/utf8.h"
#include "server/folder_lock.h"
#include "support/fake_installation.h"
#include "support/faulty_file_system.h"
#include "support/string_sink.h"
#include "version.h"

namespace tarnwick {
namespace {

using testing::BrokenSink;
using testing::FaultyFileSystem;
using testing::Operation;
using testing::StringSink;

// Both sinks gather text over several runs, so a test that compares whole output puts a new
// StringSink in place before the next run.
class ToolTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    // Builds the services anew for each run, so changes a test makes to the fake installation
    // between two calls take effect. Without `signals`, both callbacks are empty: nothing
    // interrupts the run.
    int Run(std::vector<std::wstring> arguments, const ToolSignals& signals = {}) {
        return RunCommandLineTool(arguments, MakeServices(), output_, errors_, signals);
    }

    // The URL line is the one set-up replaces with the target folder's address; ServerFileName
    // names the installer to publish beside the configuration file.
    void PrepareProgram() {
        program.Write(L"u.ini", "URL=http://u/\r\nServerFileName=s.exe\r\n");
        program.Write(L"s.exe", "installer");
    }

    StringSink output_;
    StringSink errors_;
};

TEST_F(ToolTest, WrongUsageShowsTheUsageOnStandardError) {
    // Covers missing, surplus and empty arguments, options given twice, options of another
    // command, and values out of range: 86401 seconds is one more than a day. A --config value of
    // nothing but blanks, even inside quotes, counts as empty.
    const std::vector<std::vector<std::wstring>> calls = {
        {},
        {L"unknown"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini"},
        {L"reset", L"A", L"B"},
        {L"extract", L"A", L"B", L"u.ini", L"C:\\x", L"more"},
        {L"status", L"A"},
        {L"status", L"A", L"B", L"--xml"},
        {L"reset", L"A", L"", L"u.ini"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--wait=x"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--wait="},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--wait=-1"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--wait=86401"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--json"},
        {L"extract", L"A", L"B", L"u.ini", L"C:\\x", L"--wait=1", L"--wait=2"},
        {L"reset", L"A", L"B", L"u.ini", L"--wait=1"},
        {L"status", L"A", L"B", L"--wait=1"},
        {L"status", L"A", L"B", L"--retry=1"},
        {L"status", L"A", L"B", L"--verify", L"--verify"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--retry=x"},
        {L"extract", L"A", L"B", L"u.ini", L"C:\\x", L"--verify"},
        {L"connect", L"A", L"B", L"u.ini"},
        {L"connect", L"A", L"B", L"u.ini", L"C:\\x", L"--wait=1"},
        {L"connect", L"A", L"B", L"u.ini", L"C:\\x", L"--json"},
        {L"status", L"A", L"B", L"--config="},
        {L"status", L"A", L"B", L"--config= "},
        {L"status", L"A", L"B", L"--config=\" \t\""},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini", L"C:\\x", L"--config=C:\\y\\u.ini"},
        {L"status", L"A", L"B", L"--if-changed"},
        {L"reset", L"A", L"B", L"u.ini", L"--if-changed"},
        {L"connect", L"A", L"B", L"u.ini", L"C:\\x", L"--if-changed"},
        {L"extract", L"A", L"B", L"u.ini", L"C:\\x", L"--if-changed", L"--if-changed"},
    };
    for (const auto& call : calls) {
        errors_ = StringSink();
        output_ = StringSink();
        EXPECT_EQ(Run(call), kToolWrongUsage) << ::testing::PrintToString(call);
        EXPECT_NE(errors_.text().find(L"TarnwickCmd setup   <Hersteller>"), std::wstring::npos);
        EXPECT_EQ(output_.text(), L"");
    }
    // `log` is not cleared in the loop, so this one check covers every call above.
    EXPECT_TRUE(log.empty()) << "no check runs for a wrong call";
}

TEST_F(ToolTest, HelpGoesToStandardOutput) {
    for (const wchar_t* help : {L"/?", L"-h", L"--help"}) {
        output_ = StringSink();
        EXPECT_EQ(Run({help}), kToolSucceeded);
        EXPECT_NE(output_.text().find(L"Rückgabewerte"), std::wstring::npos);
    }
    // The error sink is never replaced in the loop, so it must have stayed empty through all three
    // spellings.
    EXPECT_EQ(errors_.text(), L"");
}

TEST_F(ToolTest, VersionGoesToStandardOutput) {
    for (const wchar_t* version : {L"--version", L"/version"}) {
        output_ = StringSink();
        EXPECT_EQ(Run({version}), kToolSucceeded);
        EXPECT_EQ(output_.text(), L"TarnwickCmd " TARNWICK_VERSION_TEXT "\r\n");
    }
    EXPECT_EQ(errors_.text(), L"");
    // The version option counts only when it stands alone; behind a command it is wrong usage like
    // any unknown option.
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--version"}), kToolWrongUsage);
    EXPECT_TRUE(log.empty()) << "the version needs no installation";
}

TEST_F(ToolTest, IfChangedWritesNothingIntoACurrentFolder) {
    PrepareProgram();
    const std::vector<std::wstring> setup = {L"setup", L"A",          L"B",           L"http://u/",
                                             L"u.ini", target.Path(), L"--if-changed"};
    const std::vector<std::wstring> extract = {L"extract", L"A",          L"B",
                                               L"u.ini",   target.Path(), L"--if-changed"};
    ASSERT_EQ(Run(setup), kToolSucceeded) << "a folder never published is published";
    EXPECT_EQ(target.Read(L"s.exe"), "installer");
    // Hands the settings the first run stored to the following ones. Without this, set-up would
    // find settings that do not name the target folder, which is itself a reason to publish again,
    // as the last change below shows.
    settings = Store().values;
    const std::wstring current =
        L"Das Verzeichnis \"" + target.Path() +
        L"\" enthält bereits, was veröffentlicht würde; nichts geändert.\r\n";

    for (const auto& call : {setup, extract}) {
        SCOPED_TRACE(call[0]);
        // Used here only to count: it passes the operations on to the real files and no fault is
        // set.
        FaultyFileSystem counting(*files);
        output_ = StringSink();
        EXPECT_EQ(RunCommandLineTool(call, MakeServices(counting), output_, errors_),
                  kToolSucceeded);
        EXPECT_EQ(output_.text(), current);
        EXPECT_EQ(errors_.text(), L"");
        // Locking is among the counted operations, so a current folder must be recognised before
        // the lock is taken, not just before the first file is written.
        for (const Operation writing : {Operation::kCreate, Operation::kWrite, Operation::kCopy,
                                        Operation::kMove, Operation::kRemove, Operation::kLock}) {
            EXPECT_EQ(counting.Count(writing), 0) << static_cast<int>(writing);
        }
        EXPECT_EQ(target.Listing(), L"s.exe u.ini");
    }

    // What makes a folder stale, each published again.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::vector<std::wstring> call;
    };
    // The changes build on one another: each is published before the next is made, so every run
    // has exactly one reason to write. Swapping or dropping an entry also changes the final
    // content checked after the loop.
    const std::vector<Change> changes = {
        {"a new installer", [&] { program.Write(L"s.exe", "installer, build 2"); }, extract},
        {"a new configuration file",
         [&] { program.Write(L"u.ini", "URL=http://u/\r\nServerFileName=s.exe\r\nX=2\r\n"); },
         setup},
        {"settings that name another folder",
         [&] { settings[L"Settings\\LocalUpdateURL"] = L"C:\\Other\\"; }, setup},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        output_ = StringSink();
        EXPECT_EQ(Run(change.call), kToolSucceeded);
        EXPECT_NE(output_.text(), current);
        EXPECT_EQ(target.Read(L"s.exe"), program.Read(L"s.exe"));
        // Again carries the stored settings over, so that the next change is the only difference
        // the next run can find.
        settings = Store().values;
    }
    // Set-up replaced the URL line and kept the rest, including the X=2 line added by the second
    // change. The last change had pointed the settings to another folder, and its run put them
    // back.
    EXPECT_EQ(target.Read(L"u.ini"), "URL=file://" + utf8::Encode(target.Path()).value() +
                                         "\r\nServerFileName=s.exe\r\nX=2\r\n");
    EXPECT_EQ(settings[L"Settings\\LocalUpdateURL"], target.Path());
}

TEST_F(ToolTest, IfChangedNeverTakesTheProgramFolderForCurrent) {
    PrepareProgram();
    // With source and target the same folder, each file equals itself and the settings match too,
    // so a comparison alone would report "current" and succeed. The check for identical folders
    // has to win.
    settings = {{L"Settings\\LocalUpdateURL", program.Path()},
                {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    EXPECT_EQ(Run({L"extract", L"A", L"B", L"u.ini", program.Path(), L"--if-changed"}),
              kToolFailed);
    EXPECT_NE(errors_.text().find(L"Zielverzeichnis und Programmverzeichnis sind identisch"),
              std::wstring::npos)
        << utf8::Encode(errors_.text()).value();
}

TEST_F(ToolTest, NotInstalledFailsWithTheWindowsMessage) {
    // A value of "0" counts as not installed, just as a missing value does in the status test
    // further down.
    installed = L"0";
    EXPECT_EQ(Run({L"reset", L"A", L"B", L"u.ini"}), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).\r\n");
    EXPECT_EQ(log.size(), 1u) << "the settings store is not attached";
}

TEST_F(ToolTest, NotAttachedFailsWithTheWindowsMessage) {
    attachable = false;
    EXPECT_EQ(Run({L"extract", L"A", L"B", L"u.ini", target.Path()}), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Anwendung konnte nicht angemeldet werden (Installationsfehler).\r\n");
}

TEST_F(ToolTest, SetUpProbesTheFolderFirst) {
    PrepareProgram();
    // Typed without a closing backslash; the message shows the folder with one, so the name is
    // completed before the folder is probed.
    const std::wstring missing = target.Path() + L"missing";
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", missing}), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Im Verzeichnis \"" + missing +
                                  L"\\\" können keine Dateien angelegt werden: " +
                                  DescribeSystemError(win32_error::kPathNotFound) + L".\r\n")
        << "the system's reason, not a guess";
    EXPECT_TRUE(Store().values.empty());

    // Only the error sink is renewed. The exact comparison of the output below therefore also
    // shows that the failed run wrote nothing to standard output.
    errors_ = StringSink();
    const std::wstring typed = target.Path().substr(0, target.Path().size() - 1);
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", typed}), kToolSucceeded);
    EXPECT_EQ(output_.text(),
              L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n"
              L"Version der Installationsdatei \"" +
                  target.Path() + L"s.exe\": keine Versionsangabe\r\n");
    EXPECT_EQ(errors_.text(), L"");
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], target.Path());
    // Neither the probe's file nor the lock file is left beside the published pair.
    EXPECT_EQ(target.Listing(), L"s.exe u.ini");
}

// A network drive's folder is published and stored under its share's name; the folder of a
// network drive whose share is unknown is refused before anything is written; a folder of
// this computer's drives is published as it is, with a warning.
TEST_F(ToolTest, FoldersAreNamedAsOtherWorkstationsReachThem) {
    PrepareProgram();
    target.MakeSubfolder(L"share");
    // The "share" is a real subfolder of the target, so files published under the share's name
    // land where the test can look, and files wrongly written under the drive's name would show up
    // one level higher.
    const std::wstring share = target.Path() + L"share\\";
    drives->kinds[target.Path()] = DriveKind::kNetwork;
    drives->shares[target.Path()] = share;
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path()}), kToolSucceeded)
        << errors_.text();
    // Compares only the first line, up to and including its line break; the usual success report
    // follows it.
    EXPECT_EQ(output_.text().substr(0, output_.text().find(L"\r\n") + 2),
              L"Das Verzeichnis \"" + target.Path() +
                  L"\" liegt auf einem Netzlaufwerk; Tarnwick verwendet seinen UNC-Namen \"" +
                  share + L"\", den alle Arbeitsplätze kennen.\r\n");
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], share);
    EXPECT_EQ(target.Read(L"share/u.ini"),
              "URL=file://" + utf8::Encode(share).value() + "\r\nServerFileName=s.exe\r\n");
    EXPECT_EQ(target.Listing(), L"share") << "nothing under the drive letter's name";

    struct Case {
        const char* name;
        std::vector<std::wstring> call;
    };
    const Case calls[] = {
        {"setup", {L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path() + L"share"}},
        {"extract", {L"extract", L"A", L"B", L"u.ini", target.Path() + L"share"}},
        {"connect", {L"connect", L"A", L"B", L"u.ini", target.Path() + L"share"}},
    };
    // The drive is still a network drive but its share is now unknown, which is the case that must
    // be refused.
    drives->shares.clear();
    const std::filesystem::path shareFolder = std::filesystem::path(target.Native()) / "share";
    // Removes what the first run published, so that an empty folder after each refused call proves
    // that the call wrote nothing.
    std::filesystem::remove_all(shareFolder);
    std::filesystem::create_directory(shareFolder);
    for (const Case& unmapped : calls) {
        SCOPED_TRACE(unmapped.name);
        output_ = StringSink();
        errors_ = StringSink();
        EXPECT_EQ(Run(unmapped.call), kToolFailed);
        EXPECT_EQ(errors_.text(),
                  L"Das Verzeichnis \"" + share +
                      L"\" liegt auf einem Netzlaufwerk, dessen Freigabe sich nicht ermitteln "
                      L"lässt. Andere Arbeitsplätze kennen diesen Laufwerksbuchstaben nicht. "
                      L"Bitte geben Sie das Verzeichnis in der Form \\\\Server\\Freigabe\\… "
                      L"an.\r\n");
        EXPECT_EQ(output_.text(), L"");
        EXPECT_TRUE(std::filesystem::is_empty(shareFolder)) << "nothing written";
        // The first run of this test did store a folder, so a count of 0 relies on Store() showing
        // the settings of the latest run, not a sum of all runs. count() is used because
        // operator[] would add the missing entry.
        EXPECT_EQ(Store().values.count(L"Settings\\LocalUpdateURL"), 0u) << "settings untouched";
    }

    // A local folder is allowed: the warning goes to standard error while the exit code stays that
    // of success, so scripts must not take text there for a failure.
    drives->kinds[target.Path()] = DriveKind::kLocal;
    for (const Case& local : calls) {
        SCOPED_TRACE(local.name);
        output_ = StringSink();
        errors_ = StringSink();
        EXPECT_EQ(Run(local.call), kToolSucceeded) << errors_.text();
        EXPECT_EQ(errors_.text().substr(0, errors_.text().find(L"\r\n") + 2),
                  L"Warnung: Das Verzeichnis \"" + share +
                      L"\" liegt auf einem Laufwerk dieses Computers. Andere Arbeitsplätze "
                      L"erreichen es nur, wenn es über eine Freigabe angegeben wird "
                      L"(\\\\Server\\Freigabe\\…).\r\n");
    }
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], share);
}

TEST_F(ToolTest, StatusReportsSettingsAndFolderContents) {
    settings = {{L"Settings\\LocalUpdateURL", target.Path()},
                {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    // The quotes around the file name are not part of it: the report below names s.exe. The
    // installer itself is still missing, which gives installerPresent false and not null.
    target.Write(L"u.ini", "ServerFileName=\"s.exe\"\r\n");
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    std::wstring folder;
    for (const wchar_t character : target.Path()) {
        folder += character == L'\\' ? L"\\\\" : std::wstring(1, character);
    }
    EXPECT_EQ(output_.text(),
              L"{\"installed\":true,\"localUpdateURL\":\"" + folder +
                  L"\",\"updaterConfigFile\":\"u.ini\",\"configFilePresent\":true,"
                  L"\"installerFileName\":\"s.exe\",\"installerPresent\":false,"
                  L"\"temporaryFiles\":[],\"installerCurrent\":null,"
                  L"\"configCurrent\":null,\"configFileUnreadable\":null,"
                  L"\"lockFileProblem\":null,\"temporaryFilesKept\":[],"
                  L"\"installerVersion\":null,"
                  L"\"publishedInstallerVersion\":null,\"installerSigner\":null,"
                  L"\"publishedInstallerSignature\":null,"
                  L"\"folderWritableByUsers\":false,\"publishedInstallerUnreadable\":null,"
                  L"\"localUpdateFolderValid\":true}\r\n");
    output_ = StringSink();
    // Now the installer exists and the readable form is asked for. Unlike JSON, which lists every
    // key, it has no lines for values that are null or for empty lists.
    target.Write(L"s.exe", "installer");
    EXPECT_EQ(Run({L"status", L"A", L"B"}), kToolSucceeded);
    EXPECT_EQ(output_.text(),
              L"Installiert:            ja\r\n"
              L"LocalUpdateURL:         " +
                  target.Path() +
                  L"\r\n"
                  L"UpdaterConfigFile:      u.ini\r\n"
                  L"Konfigurationsdatei:    vorhanden\r\n"
                  L"Installationsprogramm:  s.exe, vorhanden\r\n"
                  L"Alle dürfen schreiben:  nein\r\n");
}

TEST_F(ToolTest, StatusOfAnUninstalledApplication) {
    installed = std::nullopt;
    // An application that is not installed is a finding for status, not an error, so the run
    // succeeds, while reset fails in a similar case. Every key stays in the JSON; the two lists
    // are null here, not empty, because no folder was looked at.
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    EXPECT_EQ(
        output_.text(),
        L"{\"installed\":false,\"localUpdateURL\":null,\"updaterConfigFile\":"
        L"null,\"configFilePresent\":null,\"installerFileName\":null,"
        L"\"installerPresent\":null,\"temporaryFiles\":null,\"installerCurrent\":null,"
        L"\"configCurrent\":null,\"configFileUnreadable\":null,\"lockFileProblem\":null,"
        L"\"temporaryFilesKept\":null,\"installerVersion\":null,\"publishedInstallerVersion\":null,"
        L"\"installerSigner\":null,\"publishedInstallerSignature\":null,"
        L"\"folderWritableByUsers\":null,\"publishedInstallerUnreadable\":null,"
        L"\"localUpdateFolderValid\":null}\r\n");
}

// A relative folder is taken from the current folder, as command-line programs take it,
// and the full path is what the configuration file and the settings get.
TEST_F(ToolTest, ARelativeFolderIsResolvedAgainstTheCurrentFolder) {
    PrepareProgram();
    target.MakeSubfolder(L"out");
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back straight after the run,
    // before the checks, so that later tests do not inherit it and the temporary folder is not in
    // use when it is removed.
    std::filesystem::current_path(target.Native());
    // Quotes, a forward slash and a trailing blank come together here, and all of them must be
    // gone from the folder that is stored.
    const int exitCode = Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", L"\"out/\" "});
    std::filesystem::current_path(before);
    EXPECT_EQ(exitCode, kToolSucceeded) << errors_.text();
    const std::wstring folder = target.Path() + L"out\\";
    EXPECT_EQ(Store().values[L"Settings\\LocalUpdateURL"], folder);
    EXPECT_EQ(target.Read(L"out/u.ini"),
              "URL=file://" + utf8::Encode(folder).value() + "\r\nServerFileName=s.exe\r\n");
}

TEST_F(ToolTest, ABusyFolderIsWaitedForWithinTheLimitAndThenRefused) {
    PrepareProgram();
    // Held until the end of the test, so the tool's own attempts to lock the folder cannot
    // succeed.
    auto otherRun = LockFolder(*files, target.Path(), Waiting{});
    ASSERT_TRUE(otherRun.ok());
    int slept = 0;
    // The first member, left empty, asks whether to stop; the second replaces sleeping. It only
    // counts, so the test does not really wait.
    ToolSignals signals{{}, [&slept](std::chrono::milliseconds) { ++slept; }};
    EXPECT_EQ(
        Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path(), L"--wait=2"}, signals),
        kToolFailed);
    // Eight sleeps for 2 seconds make steps of 250 ms. As the fake sleep takes no time, the limit
    // must be reached by counting the steps; a run that watched the clock would sleep far more
    // often.
    EXPECT_EQ(slept, 8);
    EXPECT_EQ(errors_.text(),
              L"In das Verzeichnis \"" + target.Path() +
                  L"\" schreibt gerade ein anderer Tarnwick-Lauf; warte bis zu 2 Sekunden darauf "
                  L"…\r\n"
                  L"In das Verzeichnis \"" +
                  target.Path() +
                  L"\" schreibt gerade ein anderer Tarnwick-Lauf, auf diesem oder einem anderen "
                  L"Rechner (Kopieren der Konfigurationsdatei).\r\n");
    // The one file is the lock of the other run. The refused run left nothing of its own and
    // stored no settings.
    EXPECT_EQ(target.Listing(), L"~tarnwick.lock");
    EXPECT_TRUE(Store().values.empty());
}

TEST_F(ToolTest, AnInterruptionStopsTheCopyCleanly) {
    PrepareProgram();
    target.Write(L"s.exe", "earlier installer");
    // Asks to stop at every question, from the first on. The sleep callback may stay empty because
    // no other run holds the folder.
    ToolSignals signals{[] { return true; }, {}};
    EXPECT_EQ(Run({L"extract", L"A", L"B", L"u.ini", target.Path()}, signals), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Fehler beim Extrahieren der Installationsdatei (Der Vorgang wurde "
              L"abgebrochen).\r\n");
    // No temporary or lock file remains, and the earlier installer keeps its content: a stopped
    // copy never replaces the published file.
    EXPECT_EQ(target.Listing(), L"s.exe");
    EXPECT_EQ(target.Read(L"s.exe"), "earlier installer");
}

// Ctrl+C, a closed console, a log-off or a shut-down before the run starts to write: set-up
// stops before its first step and leaves the earlier pair and the settings as they were.
TEST_F(ToolTest, AnInterruptionStopsASetUpBeforeItWrites) {
    PrepareProgram();
    target.Write(L"u.ini", "earlier configuration");
    target.Write(L"s.exe", "earlier installer");
    ToolSignals signals{[] { return true; }, {}};
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path()}, signals),
              kToolFailed);
    // The step named in brackets is the configuration file's, the first thing set-up would write,
    // which shows that it stopped ahead of both files.
    EXPECT_EQ(errors_.text(),
              L"Der Vorgang wurde abgebrochen (Kopieren der Konfigurationsdatei).\r\n");
    EXPECT_EQ(target.Listing(), L"s.exe u.ini");
    EXPECT_EQ(target.Read(L"u.ini"), "earlier configuration");
    EXPECT_EQ(target.Read(L"s.exe"), "earlier installer");
    EXPECT_TRUE(Store().values.empty());
}

TEST_F(ToolTest, AReportThatCannotBeWrittenFailsTheRun) {
    // A caller that reads the report must not take a lost one for success, so a failing output
    // sink alone turns the exit code into failure, for status as well as for a command that
    // publishes.
    BrokenSink broken;
    EXPECT_EQ(
        RunCommandLineTool({L"status", L"A", L"B", L"--json"}, MakeServices(), broken, errors_),
        kToolFailed);
    PrepareProgram();
    EXPECT_EQ(RunCommandLineTool({L"extract", L"A", L"B", L"u.ini", target.Path()}, MakeServices(),
                                 broken, errors_),
              kToolFailed);
}

TEST_F(ToolTest, StatusListsTemporaryFilesOfKilledRuns) {
    settings = {{L"Settings\\LocalUpdateURL", target.Path()},
                {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    // The folder holds neither a configuration file nor an installer. Status must still succeed
    // and list the leftover, in the readable form as well as in JSON.
    target.Write(L"~tarnwick0123abcd.tmp", "half an installer");
    EXPECT_EQ(Run({L"status", L"A", L"B"}), kToolSucceeded);
    EXPECT_NE(output_.text().find(L"Temporäre Dateien:      ~tarnwick0123abcd.tmp (von "
                                  L"abgebrochenen Läufen; der nächste setup oder extract "
                                  L"versucht, sie zu entfernen)\r\n"),
              std::wstring::npos)
        << ::testing::PrintToString(output_.text());
    output_ = StringSink();
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    EXPECT_NE(output_.text().find(L"\"temporaryFiles\":[\"~tarnwick0123abcd.tmp\"],"),
              std::wstring::npos);
}

TEST(InstallationStatusTest, JsonEscapesWhatItMust) {
    InstallationStatus status;
    status.installed = true;
    status.localUpdateUrl = L"\\\\srv\\\"q\"\t\u0001ü\\";
    EXPECT_NE(StatusAsJson(status).find(L"\"\\\\\\\\srv\\\\\\\"q\\\"\\t\\u0001ü\\\\\""),
              std::wstring::npos)
        << ::testing::PrintToString(StatusAsJson(status));
}

}  // namespace
}  // namespace tarnwick
