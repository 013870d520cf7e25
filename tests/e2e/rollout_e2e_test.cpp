// Roll-out to many users: an administrator publishes the folder on a server once, every user
// (who may only read the share) connects to it, and status tells who is current.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "platform/unique_handle_win.h"
#include "support/replace_all.h"

namespace tarnwick::e2e {
namespace {

// Returns `part` when `text` holds it and the whole `text` otherwise. Compared with `part` by
// EXPECT_EQ, a miss therefore prints the complete output instead of a bare "false".
std::string Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? part : text;
}

class RolloutTest : public ToolScenario {
  protected:
    ToolRun Connect(const std::wstring& folder) {
        return Tool({L"connect", maker_, kApplication, kConfigName, folder});
    }

    // The user's own settings, before anyone connected them: updates from the internet.
    void StartAsNewUser() {
        // The tests call this after Setup, under the same maker: whatever the publisher's run left
        // in LocalUpdateURL is cleared, so a folder found there later comes from a later run.
        StoreSetting(L"LocalUpdateURL", L"");
        StoreSetting(L"UpdaterConfigFile", kConfigName);
    }

    // `folder` without its final "\", as an administrator types it into a script.
    static std::wstring Typed(const testing::TempFolder& folder) {
        const std::wstring path = folder.Path();
        return path.substr(0, path.size() - 1);
    }
};

TEST_F(RolloutTest, AUserWhoMayOnlyReadTheShareConnectsToWhatTheAdministratorPublished) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    const testing::TempFolder folder(*share);
    Prepare();
    const ToolRun published = Setup(Typed(folder));
    ASSERT_EQ(published.exitCode, 0) << published.errors;

    StartAsNewUser();
    const ToolRun before = StatusJson();
    EXPECT_EQ(before.exitCode, 0);
    EXPECT_EQ(Contains(before.output, "\"localUpdateURL\":\"\""), "\"localUpdateURL\":\"\"");
    EXPECT_EQ(Contains(before.output, "\"installerCurrent\":null,\"configCurrent\":null,"),
              "\"installerCurrent\":null,\"configCurrent\":null,");

    // Publishing needs write access, so it comes before this. Being declared after `folder`,
    // `readOnly` is also destroyed before it; keep that order, because removing the folder needs a
    // writable share.
    const ReadOnlyLanShare readOnly;
    if (!readOnly.Active()) GTEST_SKIP() << kNoReadOnlyShare;
    const ToolRun publishAsUser = Setup(Typed(folder));
    EXPECT_EQ(publishAsUser.exitCode, 1) << "the user cannot write to the share";
    EXPECT_EQ(Contains(publishAsUser.errors, Utf8(Reason(ERROR_ACCESS_DENIED))),
              Utf8(Reason(ERROR_ACCESS_DENIED)));

    // The folder is typed without its final "\", yet the message and the stored setting below
    // carry it: connect brings the path into that form.
    const ToolRun connected = Connect(Typed(folder));
    EXPECT_EQ(connected.exitCode, 0) << connected.errors;
    EXPECT_EQ(connected.output,
              Utf8(L"Die Anwendung bezieht ihre Updates jetzt aus dem Verzeichnis \"" +
                   folder.Path() + L"\".\r\n"));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), folder.Path());
    EXPECT_EQ(Setting(L"UpdaterConfigFile"), kConfigName);

    // Both rounds expect the same JSON but for one field: with --verify `options.size()` is 2 and
    // publishedInstallerSignature is "unsigned"; with --json alone the size is 1 and the field is
    // null.
    for (const std::vector<std::wstring>& options :
         {std::vector<std::wstring>{L"--json"},
          std::vector<std::wstring>{L"--json", L"--verify"}}) {
        std::vector<std::wstring> call = {L"status", maker_, kApplication};
        call.insert(call.end(), options.begin(), options.end());
        const ToolRun after = Tool(call);
        EXPECT_EQ(after.exitCode, 0);
        EXPECT_EQ(after.output,
                  "{\"installed\":true,\"localUpdateURL\":\"" + Json(folder.Path()) +
                      "\",\"updaterConfigFile\":\"DemoUpdate.ini\","
                      "\"configFilePresent\":true,\"installerFileName\":"
                      "\"DemoSetup.exe\",\"installerPresent\":true,"
                      "\"temporaryFiles\":[],\"installerCurrent\":true,"
                      "\"configCurrent\":true,\"configFileUnreadable\":null,"
                      "\"lockFileProblem\":null,\"temporaryFilesKept\":[],"
                      "\"installerVersion\":null,"
                      "\"publishedInstallerVersion\":null,\"installerSigner\":null,"
                      "\"publishedInstallerSignature\":" +
                      (options.size() == 2 ? "\"unsigned\"" : "null") +
                      ",\"folderWritableByUsers\":false,\"publishedInstallerUnreadable\":null,"
                      "\"localUpdateFolderValid\":true}\r\n");
    }

    // Now with the final "\": it counts as the same folder as the first call's spelling, so
    // connect changes nothing and still ends with 0.
    const ToolRun again = Connect(folder.Path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output, Utf8(L"Die Einstellungen verweisen bereits auf das Verzeichnis \"" +
                                 folder.Path() + L"\"; nichts geändert.\r\n"));
    EXPECT_EQ(folder.Listing(), L"DemoSetup.exe DemoUpdate.ini");
}

using Publish = std::function<void(const std::wstring& folder)>;

// One folder that connect must refuse. `prepare` is a plain function pointer, so its lambdas
// cannot capture anything; what they need of the fixture reaches them as `publish`.
struct RefusedFolder {
    const char* name;
    // Makes the folder as the case has it, while the share is still writable; `publish`
    // runs set-up into a folder.
    void (*prepare)(const Publish& publish, const testing::TempFolder& folder,
                    const testing::TempFolder& other);
    std::wstring message;  // "{F}" stands for the folder, "{O}" for the other folder
};

class RefusedFolderTest : public RolloutTest, public ::testing::WithParamInterface<RefusedFolder> {
  public:
    ToolRun PublicSetup(const std::wstring& folder) { return Setup(folder); }
};

TEST_P(RefusedFolderTest, IsRefusedWithItsReasonAndTheSettingsStayAsTheyWere) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share);
    const testing::TempFolder folder(*share);
    const testing::TempFolder other(*share);
    Prepare();
    // ASSERT_EQ may only stand in a function returning void, as this lambda does. A failure is
    // recorded and leaves the lambda alone, while the test body runs on.
    GetParam().prepare([this](const std::wstring& target) { ASSERT_EQ(Setup(target).exitCode, 0); },
                       folder, other);
    StartAsNewUser();
    const ReadOnlyLanShare readOnly;
    if (!readOnly.Active()) GTEST_SKIP() << kNoReadOnlyShare;

    const ToolRun refused = Connect(folder.Path());
    EXPECT_EQ(refused.exitCode, 1);
    // Path() ends in "\", so `{F}DemoUpdate.ini` needs no separator; a message without {O} passes
    // the outer call unchanged.
    const std::wstring message = testing::ReplaceAll(
        testing::ReplaceAll(GetParam().message, L"{F}", folder.Path()), L"{O}", other.Path());
    EXPECT_EQ(refused.errors, Utf8(message) + "\r\n");
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolderTest,
    ::testing::Values(
        RefusedFolder{
            "NeverSetUp",
            [](const Publish&, const testing::TempFolder& folder, const testing::TempFolder&) {
                folder.Write(kConfigName, kConfigWithEntry);
                folder.Write(kInstallerName, kInstallerBytes);
            },
            L"Die Konfigurationsdatei \"{F}DemoUpdate.ini\" wurde nicht für einen "
            L"lokalen Update-Server eingerichtet (sie enthält keine Adresse "
            L"\"file://\"). Bitte veröffentlichen Sie das Verzeichnis zuerst mit "
            L"setup."},
        RefusedFolder{"SetUpForAnotherFolder",
                      [](const Publish& publish, const testing::TempFolder& folder,
                         const testing::TempFolder& other) {
                          // Copying the published pair gives a complete folder whose configuration
                          // file still names `other`, as when a published folder is copied by
                          // hand.
                          publish(other.Path());
                          folder.Write(kConfigName, other.Read(kConfigName));
                          folder.Write(kInstallerName, other.Read(kInstallerName));
                      },
                      L"Die Konfigurationsdatei \"{F}DemoUpdate.ini\" wurde für ein anderes "
                      L"Verzeichnis eingerichtet (\"file://{O}\"). Bitte geben Sie das "
                      L"Verzeichnis so an, wie es dort steht, oder veröffentlichen Sie es erneut "
                      L"mit setup."},
        RefusedFolder{"InstallerMissing",
                      [](const Publish& publish, const testing::TempFolder& folder,
                         const testing::TempFolder&) {
                          publish(folder.Path());
                          std::filesystem::remove(folder.Native(kInstallerName));
                      },
                      L"Im Verzeichnis \"{F}\" fehlt die Installationsdatei \"DemoSetup.exe\"."},
        RefusedFolder{"NothingThere",
                      [](const Publish&, const testing::TempFolder&, const testing::TempFolder&) {},
                      L"Im Verzeichnis \"{F}\" fehlt die Konfigurationsdatei \"DemoUpdate.ini\". "
                      L"Bitte veröffentlichen Sie das Verzeichnis zuerst mit setup."}),
    [](const ::testing::TestParamInfo<RefusedFolder>& parameter) {
        return std::string(parameter.param.name);
    });

// What a reader found when it read a file whole while the publisher replaced it: "old",
// "new", or what else it found.
std::string ReadWhole(const std::wstring& path, const std::string& before,
                      const std::string& after) {
    // FILE_SHARE_DELETE lets the publisher replace the file while this handle is open; without it
    // the reader itself could make publishing fail. FILE_SHARE_WRITE is left out, so a file that
    // someone has open for writing is not opened here: the result would be "not opened: 32", a
    // sharing violation.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "not opened: " + std::to_string(GetLastError());
    std::string bytes;
    char block[64 * 1024];
    DWORD read = 0;
    BOOL ok = TRUE;
    // ReadFile reports the end of the file as success with 0 bytes and an error as FALSE. Both end
    // the loop, and `ok` tells them apart afterwards. The old installer of 8 MiB takes at least
    // 128 blocks of 64 KiB, so a replacement can fall between two reads.
    while ((ok = ReadFile(file.get(), block, sizeof block, &read, nullptr)) && read > 0) {
        bytes.append(block, read);
    }
    if (!ok) {
        return "read failed after " + std::to_string(bytes.size()) +
               " bytes: " + std::to_string(GetLastError());
    }
    if (bytes == before) return "old";
    if (bytes == after) return "new";
    return std::to_string(bytes.size()) + " other bytes";
}

// One administrator publishes a new build while twenty users' connect and status runs, and
// two updaters reading the files, go through the folder. Readers take no lock: one between
// the two replacements may see the new configuration file with the old installer.
TEST_F(RolloutTest, TwentyReadersWhileThePublisherReplacesThePair) {
    const auto share = Share(kLanShare);
    ASSERT_TRUE(share);
    const testing::TempFolder folder(*share);
    Prepare();
    // The two installers differ in letter and length (8 MiB of 'o', 12 MiB of 'n'), so a truncated
    // or mixed read equals neither.
    const std::string oldInstaller(8 << 20, 'o');
    program_.Write(kInstallerName, oldInstaller);
    ASSERT_EQ(Setup(folder.Path()).exitCode, 0);
    const std::string oldConfig = folder.Read(kConfigName);
    const std::string newSource = std::string(kConfigWithEntry) + "Version=2\r\n";
    const std::string newConfig =
        testing::ReplaceAll(newSource, Utf8(kDefaultUrl), "file://" + Utf8(folder.Path()));
    const std::string newInstaller(12 << 20, 'n');
    program_.Write(kConfigName, newSource);
    program_.Write(kInstallerName, newInstaller);
    StartAsNewUser();

    // An inventory names the published file: the user's settings lead to it only once
    // connected.
    auto Inventory = [&] {
        return Tool({L"status", maker_, kApplication, L"--json",
                     L"--config=" + folder.Path() + kConfigName});
    };
    constexpr int kReaders = 20;
    constexpr int kMostRunsEach = 3;
    std::atomic<bool> publishing{true};
    // Sized before the threads start and not resized, so each reader appends to its own element
    // without a lock; the elements are read only after the joins.
    std::vector<std::vector<ToolRun>> runs(kReaders);
    std::vector<std::thread> readers;
    for (int reader = 0; reader < kReaders; ++reader) {
        // `reader` is captured by value because the loop changes it while the threads run; the
        // rest is captured by reference and outlives the threads, which are joined below.
        readers.emplace_back([&, reader] {
            // Each reader runs at least once, even when publishing is already over, and at most
            // three times: 20 readers make 20 to 60 runs.
            do {
                runs[reader].push_back(reader % 2 == 0 ? Connect(folder.Path()) : Inventory());
            } while (publishing && runs[reader].size() < kMostRunsEach);
        });
    }
    std::vector<std::string> configsFound;
    std::vector<std::string> installersFound;
    // Updaters read the pair now and then, not without a pause.
    std::thread updater([&] {
        while (publishing) {
            configsFound.push_back(ReadWhole(folder.Path() + kConfigName, oldConfig, newConfig));
            installersFound.push_back(
                ReadWhole(folder.Path() + kInstallerName, oldInstaller, newInstaller));
            Sleep(100);
        }
    });
    // This thread is the publisher. Its exit code is checked only after the joins: an ASSERT that
    // returned here would destroy std::thread objects not yet joined, which ends the process.
    const ToolRun published = Setup(folder.Path());
    // Must come before the joins: the updater loops until the flag is false, so joining it first
    // would wait forever.
    publishing = false;
    updater.join();
    for (std::thread& reader : readers) reader.join();

    EXPECT_EQ(published.exitCode, 0) << published.errors;
    for (const auto& found : {configsFound, installersFound}) {
        for (const std::string& what : found) {
            EXPECT_TRUE(what == "old" || what == "new") << "never missing or partial: " << what;
        }
    }
    for (int reader = 0; reader < kReaders; ++reader) {
        for (const ToolRun& run : runs[reader]) {
            ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
            if (reader % 2 == 0) {
                // The connect runs share one user's settings, so which comes first is open: one
                // that makes the change reports it, later ones find it made. Comparing find with 0
                // demands that the output begins with the sentence.
                EXPECT_TRUE(run.output.find("Die Anwendung bezieht") == 0 ||
                            run.output.find("Die Einstellungen verweisen bereits") == 0)
                    << run.output;
            } else {
                // Only presence is asked for: whether the copies are current can change from run
                // to run during the replacement.
                EXPECT_NE(run.output.find("\"configFilePresent\":true,\"installerFileName\":"
                                          "\"DemoSetup.exe\",\"installerPresent\":true"),
                          std::string::npos)
                    << run.output;
            }
        }
    }
    EXPECT_EQ(folder.Listing(), L"DemoSetup.exe DemoUpdate.ini") << "nothing left behind";
    // Compared inside EXPECT_TRUE, so that a failure does not print both contents, which for the
    // installer would be up to 12 MiB each.
    EXPECT_TRUE(folder.Read(kConfigName) == newConfig);
    EXPECT_TRUE(folder.Read(kInstallerName) == newInstaller);
    const ToolRun status = StatusJson();
    // Both are true because the program folder holds the new pair that was published and the
    // connect runs have led the settings to the folder.
    EXPECT_NE(status.output.find("\"installerCurrent\":true,\"configCurrent\":true"),
              std::string::npos)
        << status.output;
}

}  // namespace
}  // namespace tarnwick::e2e
