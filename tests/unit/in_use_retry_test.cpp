/*
 * Runs the command line tool in process against a target folder in which one file is held open for
 * a set number of tries. Each case becomes a command line, a file system that fails those tries,
 * and signals that count sleeps instead of sleeping. The exit code, the error text and the files
 * in the target then show whether the tool waited as long as it should. Success replaces what the
 * command covers; failure must leave the old pair untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd/command_line_tool.h"
#include "support/case_name.h"
#include "support/fake_installation.h"
#include "support/faulty_file_system.h"
#include "support/string_sink.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::FaultyFileSystem;
using testing::StringSink;

struct InUseCase {
    const char* name;
    const wchar_t* command;  // "setup" or "extract"
    const wchar_t* heldFile;
    int heldAttempts;             // tries to replace or check the file that fail
    const wchar_t* retry;         // the option, or nullptr for the default
    bool interruptedWhenWaiting;  // Ctrl+C as soon as the run says that it waits
    bool succeeds;
    int sleeps;
};

// A workstation's updater reads the published installer or configuration file while the
// administrator publishes a new pair.
class InUseRetryTest : public ::testing::Test,
                       protected testing::FakeInstallation,
                       public ::testing::WithParamInterface<InUseCase> {
  protected:
    // The program folder holds the new pair and the target the old one. Their contents differ, so
    // a later read tells which version is in place.
    InUseRetryTest() {
        program.Write(L"u.ini", "URL=http://u/\r\nServerFileName=s.exe\r\n");
        program.Write(L"s.exe", "installer 2.0");
        target.Write(L"u.ini", "old configuration\r\n");
        target.Write(L"s.exe", "installer 1.0");
    }
};

TEST_P(InUseRetryTest, TriesAgainForABoundedTimeAndNeverBreaksThePair) {
    const InUseCase& test = GetParam();
    FaultyFileSystem reader(*files);
    reader.HoldOpen(target.Path() + test.heldFile, test.heldAttempts);
    std::vector<std::wstring> call = {test.command, L"A", L"B"};
    // Only setup takes the URL, and it goes before the configuration file's name and the target
    // folder.
    if (std::wstring(test.command) == L"setup") call.push_back(L"http://u/");
    call.insert(call.end(), {L"u.ini", target.Path()});
    if (test.retry) call.push_back(test.retry);
    int sleeps = 0;
    StringSink output;
    StringSink errors;
    // The cancel signal watches the error output, so it fires once the notice of waiting has been
    // written and not before. It refers to errors, which therefore has to be declared first.
    ToolSignals signals{[&] {
                            return test.interruptedWhenWaiting &&
                                   errors.text().find(L"geöffnet") != std::wstring::npos;
                        },
                        [&sleeps](std::chrono::milliseconds) { ++sleeps; }};

    const int exitCode = RunCommandLineTool(call, MakeServices(reader), output, errors, signals);

    EXPECT_EQ(exitCode, test.succeeds ? kToolSucceeded : kToolFailed)
        << ::testing::PrintToString(errors.text());
    EXPECT_EQ(sleeps, test.sleeps);
    // Stops before the length of the wait, which differs between the cases.
    const std::wstring notice = L"Die Datei \"" + target.Path() + test.heldFile +
                                L"\" ist gerade von einem anderen Programm geöffnet; neuer "
                                L"Versuch bis zu ";
    const std::size_t noticed = errors.text().find(notice);
    // The interrupted case never sleeps but must still have said that it waits. With --retry=0
    // neither condition holds, so no notice may appear.
    EXPECT_EQ(noticed != std::wstring::npos, test.sleeps > 0 || test.interruptedWhenWaiting)
        << ::testing::PrintToString(errors.text());
    if (noticed != std::wstring::npos) {
        EXPECT_EQ(errors.text().find(notice, noticed + 1), std::wstring::npos) << "said once";
    }
    const bool setup = std::wstring(test.command) == L"setup";
    if (test.succeeds) {
        EXPECT_EQ(target.Read(L"s.exe"), "installer 2.0");
        // Works in both directions: setup must have replaced the configuration, while extract must
        // have left the old one alone.
        EXPECT_EQ(target.Read(L"u.ini") == "old configuration\r\n", !setup);
    } else {
        EXPECT_EQ(target.Read(L"s.exe"), "installer 1.0") << "the earlier pair stays whole";
        EXPECT_EQ(target.Read(L"u.ini"), "old configuration\r\n");
        EXPECT_TRUE(Store().values.empty()) << "no setting written";
        // An interrupted run ends because of the signal, so the sharing violation is not required
        // in its output.
        if (!test.interruptedWhenWaiting) {
            EXPECT_NE(errors.text().find(DescribeSystemError(win32_error::kSharingViolation) +
                                         L": \"" + target.Path() + test.heldFile + L"\""),
                      std::wstring::npos)
                << "the system's reason, naming the file";
        }
    }
    EXPECT_EQ(target.Listing(), L"s.exe u.ini") << "no temporary file remains";
}

// A file held for 3 tries costs 3 sleeps, and the fourth try succeeds. A count of 1000 outlasts
// the limits used here: --retry=2 ends after 4 sleeps and --retry=1 after 2. With --retry=0 a
// single failed try is final, although a second would have succeeded. In the last case the signal
// has to be noticed between the notice and the first sleep, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Readers, InUseRetryTest,
    ::testing::Values(
        InUseCase{"SetUpWaitsForAReaderOfTheInstaller", L"setup", L"s.exe", 3, nullptr, false, true,
                  3},
        InUseCase{"SetUpWaitsForAReaderOfTheConfiguration", L"setup", L"u.ini", 2, nullptr, false,
                  true, 2},
        InUseCase{"ExtractWaitsForAReaderOfTheInstaller", L"extract", L"s.exe", 5, nullptr, false,
                  true, 5},
        InUseCase{"SetUpGivesUpAfterItsLimit", L"setup", L"s.exe", 1000, L"--retry=2", false, false,
                  4},
        InUseCase{"ExtractGivesUpAfterItsLimit", L"extract", L"s.exe", 1000, L"--retry=1", false,
                  false, 2},
        InUseCase{"NoRetryFailsAtOnce", L"setup", L"s.exe", 1, L"--retry=0", false, false, 0},
        InUseCase{"CtrlCEndsTheWait", L"setup", L"s.exe", 1000, nullptr, true, false, 0}),
    CaseName());

}  // namespace
}  // namespace tarnwick
