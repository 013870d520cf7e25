/*
 * Runs the tool's status command against a program folder and a published folder and checks what
 * it says about whether the published installer and configuration are current. The fixture fills
 * the program folder; Publish runs set-up and hands the settings it stored to later runs, so it
 * has to come before a change to either folder that status is meant to notice. Status then cuts
 * the comparison fields out of the JSON. Some tests skip Publish and write the settings by hand,
 * or call the tool directly to see its text and errors. Comparison by size and time and comparison
 * by content (--verify) are both covered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "cmd/command_line_tool.h"
#include "platform/utf8.h"
#include "support/case_name.h"
#include "support/fake_installation.h"
#include "support/string_sink.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::StringSink;
using testing::TempFolder;

constexpr char kConfig[] = "URL=http://u/app.xml\r\nServerFileName=s.exe\r\n";

// One change and the two answers expected after it. The change is made once and both runs of
// status see the same folders, so a difference between the answers comes from the way of
// comparing.
struct CurrencyCase {
    const char* name;
    // Changes the program folder or the published folder after set-up published it.
    void (*change)(const TempFolder& program, const TempFolder& published);
    const wchar_t* byMetadata;  // the JSON fields "installerCurrent" and "configCurrent"
    const wchar_t* byContent;   // the same with --verify
};

// Adds an hour to the time the file has, instead of setting the present: a file written right
// after set-up could otherwise carry a time too close to the published copy's to count as
// different. Half a second, for one, counts as equal in a case below.
void Touch(const TempFolder& folder, const wchar_t* name) {
    const auto path = folder.Native(name);
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
}

// The tests with TEST_F share this fixture but have no parameter, so they must not call GetParam.
class StatusCurrencyTest : public ::testing::Test,
                           protected testing::FakeInstallation,
                           public ::testing::WithParamInterface<CurrencyCase> {
  protected:
    StatusCurrencyTest() {
        program.Write(L"u.ini", kConfig);
        program.Write(L"s.exe", "installer 1.0");
    }

    // Publishes the program folder into `target` as an administrator would; the settings of
    // the next runs are the ones set-up wrote.
    void Publish() {
        StringSink output;
        StringSink errors;
        // ASSERT_EQ leaves only this function. After a failed set-up the settings stay as they
        // were and the calling test goes on.
        ASSERT_EQ(RunCommandLineTool({L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path()},
                                     MakeServices(), output, errors),
                  kToolSucceeded);
        // What set-up stored becomes what later runs read; without this step status would not
        // learn of the published folder.
        settings = Store().values;
    }

    std::wstring Status(std::vector<std::wstring> options) {
        StringSink output;
        StringSink errors;
        std::vector<std::wstring> call = {L"status", L"A", L"B", L"--json"};
        call.insert(call.end(), options.begin(), options.end());
        EXPECT_EQ(RunCommandLineTool(call, MakeServices(), output, errors), kToolSucceeded);
        const std::wstring& json = output.text();
        // The fields of the comparison, up to those that report problems.
        const std::size_t fields = json.find(L"\"installerCurrent\"");
        const std::size_t after = json.find(L",\"configFileUnreadable\"");
        if (fields == std::wstring::npos || after == std::wstring::npos) return json;
        return json.substr(fields, after - fields) + L"}\r\n";
    }
};

TEST_P(StatusCurrencyTest, ComparesThePublishedFolderWithTheProgramFolder) {
    Publish();
    GetParam().change(program, target);
    EXPECT_EQ(Status({}), GetParam().byMetadata + std::wstring(L"}\r\n"));
    EXPECT_EQ(Status({L"--verify"}), GetParam().byContent + std::wstring(L"}\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StatusCurrencyTest,
    ::testing::Values(
        CurrencyCase{"NoneAfterSetUp", [](const TempFolder&, const TempFolder&) {},
                     L"\"installerCurrent\":true,\"configCurrent\":true",
                     L"\"installerCurrent\":true,\"configCurrent\":true"},
        CurrencyCase{"ANewBuildOfTheSameSize",
                     [](const TempFolder& program, const TempFolder&) {
                         // As long as the build before, 13 characters, so the size tells nothing.
                         // The time has to give it away in the quick comparison and the bytes in
                         // the other.
                         program.Write(L"s.exe", "installer 2.0");
                         Touch(program, L"s.exe");
                     },
                     L"\"installerCurrent\":false,\"configCurrent\":true",
                     L"\"installerCurrent\":false,\"configCurrent\":true"},
        CurrencyCase{"TheSameBytesTouched",
                     [](const TempFolder& program, const TempFolder&) { Touch(program, L"s.exe"); },
                     L"\"installerCurrent\":false,\"configCurrent\":true",
                     L"\"installerCurrent\":true,\"configCurrent\":true"},
        CurrencyCase{"ATimeKeptMoreCoarselyOnTheShare",
                     [](const TempFolder& program, const TempFolder& published) {
                         // The published time is half a second behind, as on a file system that
                         // stores times in coarser steps. Size and time must still count as equal.
                         std::filesystem::last_write_time(
                             published.Native(L"s.exe"),
                             std::filesystem::last_write_time(program.Native(L"s.exe")) -
                                 std::chrono::milliseconds(500));
                     },
                     L"\"installerCurrent\":true,\"configCurrent\":true",
                     L"\"installerCurrent\":true,\"configCurrent\":true"},
        CurrencyCase{"APublishedInstallerCorruptedInPlace",
                     [](const TempFolder& program, const TempFolder& published) {
                         // Again 13 characters, and the times are made equal below, so size and
                         // time see nothing. Only --verify, which compares the content, reports
                         // the difference.
                         published.Write(L"s.exe", "installer 6.6");
                         // Both times set alike, as precise as this library sets them.
                         const auto time =
                             std::filesystem::last_write_time(program.Native(L"s.exe"));
                         std::filesystem::last_write_time(program.Native(L"s.exe"), time);
                         std::filesystem::last_write_time(published.Native(L"s.exe"), time);
                     },
                     L"\"installerCurrent\":true,\"configCurrent\":true",
                     L"\"installerCurrent\":false,\"configCurrent\":true"},
        CurrencyCase{"APublishedInstallerMissing",
                     [](const TempFolder&, const TempFolder& published) {
                         // False and not null: the program folder still has an installer to
                         // compare with, and the published side lacks it.
                         std::filesystem::remove(published.Native(L"s.exe"));
                     },
                     L"\"installerCurrent\":false,\"configCurrent\":true",
                     L"\"installerCurrent\":false,\"configCurrent\":true"},
        CurrencyCase{"ANewConfiguration",
                     [](const TempFolder& program, const TempFolder&) {
                         program.Write(L"u.ini", std::string(kConfig) + "Channel=beta\r\n");
                     },
                     L"\"installerCurrent\":true,\"configCurrent\":false",
                     L"\"installerCurrent\":true,\"configCurrent\":false"},
        CurrencyCase{"ANewInstallerName",
                     [](const TempFolder& program, const TempFolder&) {
                         // The new entry names t.exe, which exists in the program folder only. The
                         // s.exe still published no longer counts, although it equals the program
                         // folder's s.exe.
                         program.Write(L"u.ini",
                                       "URL=http://u/app.xml\r\nServerFileName=t.exe\r\n");
                         program.Write(L"t.exe", "installer 2.0");
                     },
                     L"\"installerCurrent\":false,\"configCurrent\":false",
                     L"\"installerCurrent\":false,\"configCurrent\":false"},
        // Set up with a default URL shorter than the file's, "…/app/" became "file://…\\app/":
        // the rewrite matches the program folder's file but leads below the folder.
        CurrencyCase{"ARewriteFromAShorterDefaultUrl",
                     [](const TempFolder& program, const TempFolder& published) {
                         // Only the part that equals the default URL is replaced, so the rest,
                         // app/, stays behind the folder's path. Both files are written by hand to
                         // give that state; the installer entry is the same in both, so the
                         // installer stays current.
                         program.Write(L"u.ini", "URL=http://u/app/\r\nServerFileName=s.exe\r\n");
                         published.Write(L"u.ini", "URL=file://" +
                                                       utf8::Encode(published.Path()).value() +
                                                       "app/\r\nServerFileName=s.exe\r\n");
                     },
                     L"\"installerCurrent\":true,\"configCurrent\":false",
                     L"\"installerCurrent\":true,\"configCurrent\":false"},
        CurrencyCase{"NothingInTheProgramFolderToCompareWith",
                     [](const TempFolder& program, const TempFolder&) {
                         // Without files in the program folder there is no answer, which is null;
                         // false would claim a difference.
                         std::filesystem::remove(program.Native(L"s.exe"));
                         std::filesystem::remove(program.Native(L"u.ini"));
                     },
                     L"\"installerCurrent\":null,\"configCurrent\":null",
                     L"\"installerCurrent\":null,\"configCurrent\":null"}),
    CaseName());

// The replace of an earlier installer keeps the new copy's last-write time, which is the
// program folder's.
TEST_F(StatusCurrencyTest, ASecondSetUpOverTheFirstIsCurrentAgain) {
    for (const char* build : {"installer 1.0", "installer 2.0"}) {
        program.Write(L"s.exe", build);
        // Gives each build a time of its own, an hour past the one it is written with. The last
        // check can then only succeed if set-up carried that time over to the copy.
        Touch(program, L"s.exe");
        Publish();
    }
    EXPECT_EQ(target.Read(L"s.exe"), "installer 2.0");
    EXPECT_EQ(Status({}), L"\"installerCurrent\":true,\"configCurrent\":true}\r\n");
}

// An administrator checks a machine against the published folder, whatever the account that
// runs the check has in its own settings.
TEST_F(StatusCurrencyTest, AGivenConfigurationFileIsCheckedInsteadOfTheOneInTheSettings) {
    Publish();
    settings.clear();
    // The path is given in quotation marks, which must be taken off before the file is looked for;
    // the run below gives it without them.
    EXPECT_EQ(Status({L"--config=\"" + target.Path() + L"u.ini\""}),
              L"\"installerCurrent\":true,\"configCurrent\":true}\r\n");
    StringSink output;
    StringSink errors;
    EXPECT_EQ(RunCommandLineTool(
                  {L"status", L"A", L"B", L"--json", L"--config=" + target.Path() + L"u.ini"},
                  MakeServices(), output, errors),
              kToolSucceeded);
    EXPECT_NE(output.text().find(L"\"localUpdateURL\":\"\",\"updaterConfigFile\":\"\","
                                 L"\"configFilePresent\":true,\"installerFileName\":\"s.exe\","
                                 L"\"installerPresent\":true"),
              std::wstring::npos)
        << "the settings as they are, the folder fields of the given file's folder";
    output = StringSink();
    errors = StringSink();
    // CON is a device name on Windows and not a file, so it is refused. The message quotes the
    // last part of the path alone.
    EXPECT_EQ(RunCommandLineTool({L"status", L"A", L"B", L"--config=" + target.Path() + L"CON"},
                                 MakeServices(), output, errors),
              kToolFailed);
    EXPECT_EQ(errors.text(),
              L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"CON\").\r\n");
    errors = StringSink();
    EXPECT_EQ(
        RunCommandLineTool({L"status", L"A", L"B", L"--config=" + target.Path() + L"u\x01.ini"},
                           MakeServices(), output, errors),
        kToolFailed);
    EXPECT_EQ(
        errors.text(),
        L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"u\uFFFD.ini\").\r\n")
        << "a control character shows as U+FFFD";
    errors = StringSink();
    EXPECT_EQ(
        RunCommandLineTool({L"status", L"A", L"B", L"--config=\\"}, MakeServices(), output, errors),
        kToolFailed);
    EXPECT_EQ(errors.text(),
              L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"\\\").\r\n")
        << "what was typed, not the root it leads to";
}

// A publisher puts another build under the published installer's name just after status
// opened it and read its version: the open file moved aside and deleted (which its sharing
// allows), the other build moved in. The comparison, by size and time or by content, is of the
// file whose version is reported, never of what stands at the name by then.
TEST_F(StatusCurrencyTest, TheComparisonIsOfTheInstallerWhoseVersionIsReported) {
    // In the first case the opened file is current and the later one is not; in the second it is
    // the other way round. Looking at the name again for the comparison would turn both answers
    // over. The older build has 21 characters against 13, so size alone settles it without
    // --verify.
    const struct {
        const char* name;
        const char* publishedBefore;  // nullptr: the program folder's, as set-up published it
        bool currentMovedIn;          // else another build of another size is moved in
        const wchar_t* expected;
    } cases[] = {
        {"AnotherBuildOverTheCurrentOne", nullptr, false, L"\"installerCurrent\":true,"},
        {"TheCurrentBuildOverAnOlderOne", "installer 0.9 (older)", true,
         L"\"installerCurrent\":false,"},
    };
    const std::wstring published = target.Path() + L"s.exe";
    for (const auto& sample : cases) {
        for (const bool verify : {false, true}) {
            SCOPED_TRACE(std::string(sample.name) + (verify ? " --verify" : ""));
            Publish();
            if (sample.publishedBefore != nullptr) target.Write(L"s.exe", sample.publishedBefore);
            // Called when status reads a file's version, which is the moment for the swap. The
            // function holds references to variables of this loop and must not outlive the turn.
            examiner->onFileVersion = [&](const std::wstring& path) {
                if (path != published) return;
                if (sample.currentMovedIn) {
                    // Written under another name and not over s.exe, which would change the very
                    // file that status holds open.
                    target.Write(L"next.tmp", program.Read(L"s.exe"));
                    // With size and time both those of the program folder's file, a second look at
                    // the name would wrongly find it current.
                    std::filesystem::last_write_time(
                        target.Native(L"next.tmp"),
                        std::filesystem::last_write_time(program.Native(L"s.exe")));
                } else {
                    target.Write(L"next.tmp", "installer 2.0 of another size");
                }
                // The open file goes aside first and keeps its content under old.tmp; s.exe then
                // names the other build.
                std::filesystem::rename(target.Native(L"s.exe"), target.Native(L"old.tmp"));
                std::filesystem::rename(target.Native(L"next.tmp"), target.Native(L"s.exe"));
                std::filesystem::remove(target.Native(L"old.tmp"));
            };
            const std::wstring status = Status(verify ? std::vector<std::wstring>{L"--verify"}
                                                      : std::vector<std::wstring>{});
            // Taken off before the next Publish, so that set-up cannot start a swap.
            examiner->onFileVersion = nullptr;
            EXPECT_EQ(status.substr(0, std::wcslen(sample.expected)), sample.expected) << status;
            EXPECT_EQ(target.Listing(), L"s.exe u.ini") << "the build was moved in";
        }
    }
}

TEST_F(StatusCurrencyTest, UpdatesFromTheInternetHaveNothingToCompare) {
    // Written by hand, without Publish. An empty LocalUpdateURL names no folder, so even --verify
    // has no published file to read and both answers are null.
    settings = {{L"Settings\\LocalUpdateURL", L""}, {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    EXPECT_EQ(Status({L"--verify"}), L"\"installerCurrent\":null,\"configCurrent\":null}\r\n");
}

TEST_F(StatusCurrencyTest, TheTextSaysHowTheInstallerWasCompared) {
    Publish();
    StringSink output;
    StringSink errors;
    for (const bool verify : {false, true}) {
        output = StringSink();
        std::vector<std::wstring> call = {L"status", L"A", L"B"};
        if (verify) call.push_back(L"--verify");
        EXPECT_EQ(RunCommandLineTool(call, MakeServices(), output, errors), kToolSucceeded);
        // One text over both lines checks their order too. The verdict is the same in both turns;
        // only the words for the way of comparing change.
        const std::wstring expected =
            std::wstring(
                L"Konfiguration aktuell:  ja\r\n"
                L"Update-Datei aktuell:   ja (verglichen mit dem Programmverzeichnis ") +
            (verify ? L"Byte für Byte" : L"nach Größe und Änderungszeit") + L")\r\n";
        EXPECT_NE(output.text().find(expected), std::wstring::npos)
            << ::testing::PrintToString(output.text());
    }
}

// An installer entry with control characters (an escape sequence that would recolour a
// console) shows them as U+FFFD, as every message does.
TEST_F(StatusCurrencyTest, TheTextShowsControlCharactersOfTheInstallerEntryAsReplacements) {
    Publish();
    // Written straight into the published folder, as that is the file status reports on. The
    // escape and the delete character are replaced one for one while [31m stays, and no file has
    // that name, so it is missing.
    target.Write(L"u.ini", "URL=file://x\r\nServerFileName=s\x1b[31m\x7f.exe\r\n");
    StringSink output;
    StringSink errors;
    EXPECT_EQ(RunCommandLineTool({L"status", L"A", L"B"}, MakeServices(), output, errors),
              kToolSucceeded);
    EXPECT_NE(output.text().find(L"Installationsprogramm:  s\uFFFD[31m\uFFFD.exe, fehlt\r\n"),
              std::wstring::npos)
        << ::testing::PrintToString(output.text());
}

// A stored folder that no folder can be named (a quote, a control character, a line end, a
// path longer than Windows opens) holds nothing: its files are missing, not unreadable, no
// lock file keeps anyone out, and status says that the name is no folder's.
TEST_F(StatusCurrencyTest, AStoredFolderThatCannotExistHoldsNothing) {
    // The last case is as absent as the rest but has a possible name. It shares every expectation
    // except validity, so the two are kept apart. The long path passes the limit of 32767 with its
    // 32800 letters alone.
    const struct {
        const char* name;
        std::wstring folder;
        bool valid;
    } cases[] = {
        {"Quote", target.Path() + L"a\"b\\", false},
        {"ControlCharacter", target.Path() + L"a\x01b\\", false},
        {"LineEnd", target.Path() + L"Updates\r\n\\", false},
        {"Pipe", target.Path() + L"a|b\\", false},
        {"Wildcard", target.Path() + L"a*\\", false},
        {"LongerThanWindowsOpens", target.Path() + std::wstring(32800, L'a') + L"\\", false},
        {"AFolderThatIsMerelyMissing", target.Path() + L"missing\\", true},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.name);
        settings = {{L"Settings\\LocalUpdateURL", sample.folder},
                    {L"Settings\\UpdaterConfigFile", L"u.ini"}};
        StringSink output;
        StringSink errors;
        ASSERT_EQ(
            RunCommandLineTool({L"status", L"A", L"B", L"--json"}, MakeServices(), output, errors),
            kToolSucceeded);
        const std::wstring& json = output.text();
        // Missing shows as false and empty lists, not as null, and the two problem fields stay
        // null. The comparison fields between the two texts are left out.
        for (const wchar_t* field :
             {L"\"configFilePresent\":false,\"installerFileName\":\"\",\"installerPresent\":false,"
              L"\"temporaryFiles\":[]",
              L"\"configFileUnreadable\":null,\"lockFileProblem\":null,\"temporaryFilesKept\":["
              L"]"}) {
            EXPECT_NE(json.find(field), std::wstring::npos) << ::testing::PrintToString(json);
        }
        EXPECT_NE(json.find(std::wstring(L",\"localUpdateFolderValid\":") +
                            (sample.valid ? L"true" : L"false") + L"}\r\n"),
                  std::wstring::npos)
            << "the new field comes last";
        output = StringSink();
        ASSERT_EQ(RunCommandLineTool({L"status", L"A", L"B"}, MakeServices(), output, errors),
                  kToolSucceeded);
        const std::wstring& text = output.text();
        const std::wstring invalidLine =
            L"\r\nVerzeichnis:            ungültig (kein Verzeichnis kann so heißen: Zeichen wie "
            L"\" < > | ? * oder Steuerzeichen, oder länger als 32767 Zeichen)\r\n";
        // Holds both ways: the line must appear for an impossible name and must not for the
        // missing folder. The cut to 300 characters keeps the very long path from filling the
        // failure message.
        EXPECT_EQ(text.find(invalidLine) != std::wstring::npos, !sample.valid)
            << ::testing::PrintToString(text.substr(0, 300));
        EXPECT_NE(text.find(L"\r\nKonfigurationsdatei:    fehlt\r\n"), std::wstring::npos);
        EXPECT_EQ(text.find(L"Sperrdatei"), std::wstring::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'),
                  std::count(text.begin(), text.end(), L'\r'))
            << "a line end in the stored folder starts no line of its own";
    }
}

TEST_F(StatusCurrencyTest, WithoutALocalFolderTheFolderIsNeitherValidNorInvalid) {
    // No folder is set, so there is nothing to judge: null is a third answer besides true and
    // false.
    settings = {{L"Settings\\LocalUpdateURL", L""}, {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    StringSink output;
    StringSink errors;
    ASSERT_EQ(
        RunCommandLineTool({L"status", L"A", L"B", L"--json"}, MakeServices(), output, errors),
        kToolSucceeded);
    EXPECT_NE(output.text().find(L",\"localUpdateFolderValid\":null}"), std::wstring::npos);
}

}  // namespace
}  // namespace tarnwick
