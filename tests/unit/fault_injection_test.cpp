// Fails every file and settings operation of a whole command run in turn, the k-th for every
// k the run reaches, and checks after each that Tarnwick kept its promises: the program
// folder never changes, the target folder holds each file either as it was or complete, no
// setting changes before the settings step, no file stays open, and the message names the
// stage and the system's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "platform/code_page.h"
#include "server/commands.h"
#include "support/fakes.h"
#include "support/faulty_file_system.h"
#include "support/replace_all.h"
#include "support/temp_folder.h"
#include "support/trust_fakes.h"

namespace tarnwick {
namespace {

using testing::CallLog;
using testing::FakeSettingsStore;
using testing::FaultyFileSystem;
using testing::FaultySettingsStore;
using testing::Operation;
using testing::TempFolder;

constexpr unsigned kWindows1252 = 1252;
constexpr std::uint32_t kInjected = win32_error::kWriteFault;
const std::wstring kConfig = L"update.ini";
const std::wstring kInstaller = L"setup.exe";
const std::wstring kUrl = L"http://upd.example.invalid/";

// A configuration file large enough that reading and writing take several operations.
std::string LargeConfig() {
    std::string config = "[Update]\r\nServerFileName=\"setup.exe\"\r\n";
    for (int line = 0; config.size() < 700 * 1024; ++line) {
        config += "Mirror" + std::to_string(line) + "=http://upd.example.invalid/m\r\n";
    }
    return config;
}

std::string Rewritten(const std::string& config, const std::wstring& folder) {
    return testing::ReplaceAll(config, "http://upd.example.invalid/",
                               "file://" + EncodeText(kCodePageUtf8, folder).value());
}

using Command = CommandOutcome (*)(const CommandContext&);

struct RunResult {
    CommandOutcome outcome;
    bool unexpected = false;
    std::vector<Operation> history;
    std::map<std::wstring, std::wstring> settings;
    int openFiles = 0;
};

// One run of `command` on fresh folders, failing operation `failAt` (0: none).
class FaultRun {
  public:
    FaultRun() {
        program_.Write(kConfig, config_);
        program_.Write(kInstaller, installer_);
        target_.Write(kConfig, "earlier config\r\n");
        target_.Write(kInstaller, "earlier installer");
    }

    RunResult Execute(Command command, int failAt) {
        std::unique_ptr<FileSystem> system = CreateSystemFileSystem();
        FaultyFileSystem files(*system);
        files.FailNth(failAt, kInjected);
        CallLog log;
        FakeSettingsStore store(log);
        store.values = earlierSettings_;
        FaultySettingsStore settings(store, files);
        RunResult run;
        CommandContext context{files,          settings, kWindows1252, program_.Path(),
                               target_.Path(), kConfig,  kUrl};
        // The system's examiner checks only files the system's file layer opened itself.
        context.installers = std::make_shared<testing::FakeInstallerExaminer>();
        try {
            run.outcome = command(context);
        } catch (const UnexpectedError& failure) {
            run.unexpected = true;
            run.outcome.message = failure.error().description;
        }
        run.history = files.History();
        run.settings = store.values;
        run.openFiles = files.OpenFiles();
        return run;
    }

    // The promises that hold after every run, failed or not.
    void ExpectPromisesKept(const RunResult& run, const std::string& context) const {
        EXPECT_EQ(program_.Read(kConfig), config_) << context;
        EXPECT_EQ(program_.Read(kInstaller), installer_) << context;
        EXPECT_EQ(program_.Listing(), L"setup.exe update.ini") << context;
        EXPECT_EQ(target_.Listing(), L"setup.exe update.ini") << context << ": no temporary file";
        const std::string config = target_.Read(kConfig);
        EXPECT_TRUE(config == "earlier config\r\n" || config == Rewritten(config_, target_.Path()))
            << context << ": the configuration file is whole";
        const std::string installer = target_.Read(kInstaller);
        EXPECT_TRUE(installer == "earlier installer" || installer == installer_)
            << context << ": the installer is whole";
        EXPECT_EQ(run.openFiles, 0) << context;
    }

    const std::map<std::wstring, std::wstring>& EarlierSettings() const { return earlierSettings_; }
    const std::wstring& TargetFolder() const { return targetPath_; }

  private:
    TempFolder program_;
    TempFolder target_;
    std::string config_ = LargeConfig();
    std::string installer_ = std::string(300 * 1024, 'I');
    std::map<std::wstring, std::wstring> earlierSettings_ = {
        {L"Settings\\LocalUpdateURL", L"\\\\old\\"}, {L"Settings\\UpdaterConfigFile", L"old.ini"}};
    std::wstring targetPath_ = target_.Path();
};

// The 1-based place of the `n`-th `operation` in `history`, or -1.
int NthIndexOf(const std::vector<Operation>& history, Operation operation, int n) {
    for (std::size_t at = 0; at < history.size(); ++at) {
        if (history[at] == operation && --n == 0) return static_cast<int>(at) + 1;
    }
    return -1;
}

int FirstIndexOf(const std::vector<Operation>& history, Operation operation) {
    return NthIndexOf(history, operation, 1);
}

// Fails each of the operations that `clean` made, one per run on fresh folders, checks the
// promises after each and hands the run to `expect` for the command's own checks. Prints how
// many operations were tried.
template <typename Expect>
void FailEachOperation(Command command, const std::string& name, const RunResult& clean,
                       Expect expect) {
    const int operations = static_cast<int>(clean.history.size());
    for (int k = 1; k <= operations; ++k) {
        FaultRun fixture;
        const RunResult run = fixture.Execute(command, k);
        const std::string context = name + ", operation " + std::to_string(k);
        fixture.ExpectPromisesKept(run, context);
        expect(k, run, fixture, context);
    }
    std::cout << "[ fault    ] " << name << ": tried " << operations << " of " << operations
              << " operations\n";
}

TEST(FaultInjectionTest, SetUpSurvivesAFailureOfEveryOperation) {
    const RunResult clean = FaultRun().Execute(SetUpLocalServer, 0);
    ASSERT_TRUE(clean.outcome.succeeded);
    // Both files are staged before either is moved: the configuration file's writing, its
    // taking on the earlier file's access rules and its move are its stage; the opening of the
    // installer, the last file opened before its temporary file (the second file created),
    // begins the installer's stage.
    const int configAccess = FirstIndexOf(clean.history, Operation::kAccess);
    const int configMoved = FirstIndexOf(clean.history, Operation::kMove);
    int installerStaged = NthIndexOf(clean.history, Operation::kCreate, 2);
    while (installerStaged > 1 && clean.history[installerStaged - 1] != Operation::kOpen) {
        --installerStaged;
    }
    const int firstSettingsWrite = FirstIndexOf(clean.history, Operation::kSettingsWrite);
    ASSERT_GT(configAccess, installerStaged);
    ASSERT_GT(configMoved, configAccess);
    ASSERT_GT(installerStaged, 0);
    const std::wstring reason = DescribeSystemError(kInjected);
    FailEachOperation(
        SetUpLocalServer, "set-up", clean,
        [&](int k, const RunResult& run, const FaultRun& fixture, const std::string& context) {
            EXPECT_FALSE(run.outcome.succeeded) << context;
            const bool configStage = k < installerStaged || k == configAccess || k == configMoved;
            const wchar_t* stage = configStage ? L" (Kopieren der Konfigurationsdatei)."
                                               : L" (Kopieren der Update-Datei).";
            EXPECT_EQ(run.outcome.message, reason + stage) << context;
            if (k <= firstSettingsWrite) {
                EXPECT_EQ(run.settings, fixture.EarlierSettings()) << context;
            } else {
                EXPECT_EQ(run.settings.at(L"Settings\\LocalUpdateURL"), fixture.TargetFolder())
                    << context << ": only the second write failed";
            }
        });
}

TEST(FaultInjectionTest, ExtractSurvivesAFailureOfEveryOperation) {
    const RunResult clean = FaultRun().Execute(ExtractInstaller, 0);
    ASSERT_TRUE(clean.outcome.succeeded);
    const std::wstring expected = L"Fehler beim Extrahieren der Installationsdatei (" +
                                  DescribeSystemError(kInjected) + L").";
    FailEachOperation(
        ExtractInstaller, "extract", clean,
        [&](int, const RunResult& run, const FaultRun& fixture, const std::string& context) {
            EXPECT_FALSE(run.outcome.succeeded) << context;
            EXPECT_EQ(run.outcome.message, expected) << context;
            EXPECT_EQ(run.settings, fixture.EarlierSettings()) << context;
        });
}

TEST(FaultInjectionTest, ResetReportsAFailureOfEitherWriteAsUnexpected) {
    const RunResult clean = FaultRun().Execute(ResetToInternet, 0);
    ASSERT_TRUE(clean.outcome.succeeded);
    ASSERT_EQ(clean.history.size(), 2u) << "reset touches no file";
    FailEachOperation(
        ResetToInternet, "reset", clean,
        [&](int k, const RunResult& run, const FaultRun&, const std::string& context) {
            EXPECT_TRUE(run.unexpected) << context;
            EXPECT_EQ(run.outcome.message, DescribeSystemError(kInjected)) << context;
            EXPECT_EQ(run.settings.at(L"Settings\\LocalUpdateURL"), k == 1 ? L"\\\\old\\" : L"")
                << context;
        });
}

}  // namespace
}  // namespace tarnwick
