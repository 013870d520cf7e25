// Messages that name what failed: an installer that is no ordinary file (a FIFO, a link to a
// device, a folder) is named by every command that meets it, a drive that goes away during
// the installer's copy is named with that step, and status --config= quotes what was typed.
// FIFOs, links and drive letters are made from the Linux side, as Win32 cannot make them.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/shares.h"
#include "e2e/tool_scenario.h"
#include "e2e/unix_side.h"

namespace tarnwick::e2e {
namespace {

constexpr wchar_t kNotOrdinary[] =
    L" ist keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder eine Pipe";
constexpr wchar_t kStageConfig[] = L" (Kopieren der Konfigurationsdatei).";
constexpr wchar_t kStageInstaller[] = L" (Kopieren der Update-Datei).";

bool Listed(const testing::TempFolder& folder, const std::wstring& name) {
    WIN32_FIND_DATAW entry{};
    const UniqueFind search(FindFirstFileW((folder.Path() + name).c_str(), &entry));
    return static_cast<bool>(search);
}

// What stands at the installer's name instead of a file, made as the Linux side makes it.
struct Unusual {
    const char* name;
    std::function<bool(const testing::TempFolder& folder)> make;
};

bool Link(const testing::TempFolder& folder, const std::wstring& device) {
    return RunUnix(L"\\bin\\ln", {L"-s", device, UnixPath(folder.Path() + kInstallerName)},
                   [&] { return Listed(folder, kInstallerName); });
}

const std::vector<Unusual> kUnusual = {
    {"FIFO",
     [](const testing::TempFolder& folder) {
         return RunUnix(L"\\usr\\bin\\mkfifo", {UnixPath(folder.Path() + kInstallerName)},
                        [&] { return Listed(folder, kInstallerName); });
     }},
    {"link to /dev/zero",
     [](const testing::TempFolder& folder) { return Link(folder, L"/dev/zero"); }},
    {"link to /dev/null",
     [](const testing::TempFolder& folder) { return Link(folder, L"/dev/null"); }},
    {"folder",
     [](const testing::TempFolder& folder) {
         folder.MakeSubfolder(kInstallerName);
         return true;
     }},
};

class UnusualFilesTest : public ToolScenario {
  protected:
    // Removes the installer's name from the Linux side: Win32 would act on a link's target.
    static void RemoveInstaller(const testing::TempFolder& folder) {
        ASSERT_TRUE(RunUnix(L"\\bin\\rm", {L"-rf", UnixPath(folder.Path() + kInstallerName)},
                            [&] { return !Listed(folder, kInstallerName); }));
    }
    ToolRun Connect() {
        return Tool({L"connect", maker_, kApplication, kConfigName, target_.Path()});
    }
};

// Each kind where each command meets it: the message names the installer and the folder it
// lies in, and says that it is no ordinary file; nothing is written, nothing is read without
// end.
TEST_F(UnusualFilesTest, AnInstallerThatIsNoOrdinaryFileIsNamed) {
    if (UnixPath(target_.Path()).empty()) GTEST_SKIP() << "not under Wine: no Linux side";
    const std::wstring name = std::wstring(L"\"") + kInstallerName + L"\"";
    for (const Unusual& unusual : kUnusual) {
        SCOPED_TRACE(unusual.name);
        Prepare();
        // The published installer, for connect.
        ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
        ASSERT_EQ(Reset().exitCode, 0);
        RemoveInstaller(target_);
        ASSERT_TRUE(unusual.make(target_));
        const ToolRun connect = Connect();
        EXPECT_EQ(connect.exitCode, 1);
        EXPECT_EQ(connect.errors, Utf8(name + L" im Verzeichnis" + kNotOrdinary + L".\r\n"));
        EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");

        // The same in the target folder, where set-up would replace it.
        const std::string earlierConfig = target_.Read(kConfigName);
        const ToolRun overTarget = Setup(target_.Path());
        EXPECT_EQ(overTarget.exitCode, 1);
        EXPECT_EQ(overTarget.errors,
                  Utf8(name + L" im Zielverzeichnis" + kNotOrdinary + kStageConfig + L"\r\n"));
        EXPECT_TRUE(Listed(target_, kInstallerName)) << "it stays as it was";
        EXPECT_EQ(target_.Read(kConfigName), earlierConfig);
        RemoveInstaller(target_);

        // The program folder's installer, for set-up and extract.
        RemoveInstaller(program_);
        ASSERT_TRUE(unusual.make(program_));
        const ToolRun setup = Setup(target_.Path());
        EXPECT_EQ(setup.exitCode, 1);
        EXPECT_EQ(setup.errors,
                  Utf8(name + L" im Programmverzeichnis" + kNotOrdinary + kStageConfig + L"\r\n"));
        const ToolRun extract = Extract(target_.Path());
        EXPECT_EQ(extract.exitCode, 1);
        EXPECT_EQ(extract.errors, Utf8(L"Fehler beim Extrahieren der Installationsdatei (" + name +
                                       L" im Programmverzeichnis" + kNotOrdinary + L").\r\n"));
        EXPECT_FALSE(Listed(target_, kInstallerName)) << "nothing published";
        RemoveInstaller(program_);
        RemoveRegistryKeys();
    }
}

// status --config= with a path that names no file: the refusal quotes what was typed, never
// the drive the path resolved to.
TEST_F(UnusualFilesTest, StatusQuotesTheConfigurationFileAsTyped) {
    Prepare();
    const struct {
        std::wstring typed;
        std::wstring quoted;
    } cases[] = {
        {L"\\", L"\\"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:"},
        {target_.Path() + L"CON", L"CON"},
    };
    for (const auto& test : cases) {
        const ToolRun status = Tool({L"status", maker_, kApplication, L"--config=" + test.typed});
        EXPECT_EQ(status.exitCode, 1) << Utf8(test.typed);
        EXPECT_EQ(status.errors,
                  Utf8(L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"" +
                       test.quoted + L"\").\r\n"));
    }
}

// A drive letter that leads to a folder on the slow share and goes away while set-up copies
// the installer: the run fails in the installer's step and names the folder that went away.
// The copy itself goes on through its open files; the first look by name after it fails.
TEST_F(UnusualFilesTest, ADriveThatGoesAwayDuringTheInstallersCopyIsNamed) {
    const auto slow = Share(kSlowShare);
    if (!slow) GTEST_SKIP() << kNoSlowShare;
    const std::wstring drives = UnixPath(L"C:\\");
    ASSERT_NE(drives.find(L"/c:/"), std::wstring::npos) << Utf8(drives);
    std::wstring letter;
    for (const wchar_t candidate : std::wstring(L"pqrstuvw")) {
        if (GetDriveTypeW((std::wstring(1, candidate) + L":\\").c_str()) == DRIVE_NO_ROOT_DIR) {
            letter = std::wstring(1, candidate);
            break;
        }
    }
    ASSERT_FALSE(letter.empty()) << "no free drive letter";
    // Wine's drives are the links "dosdevices/<letter>:" of its prefix.
    const std::wstring link = drives.substr(0, drives.rfind(L"/c:/") + 1) + letter + L":";
    const std::wstring drive = letter + L":\\";
    const testing::TempFolder target(*slow);
    ASSERT_TRUE(RunUnix(L"\\bin\\ln", {L"-s", UnixPath(target.Path()), link}, [&] {
        return GetFileAttributesW(drive.c_str()) != INVALID_FILE_ATTRIBUTES;
    }));
    Prepare();
    // Its copy takes seconds on the slow share, whatever the machine.
    program_.Write(kInstallerName, std::string(16 << 20, 'K'));
    RunningTool setup(program_.Path() + L"TarnwickCmd.exe", SetupArguments(drive));
    ASSERT_TRUE(setup.Started());
    // The installer's temporary file is the larger of the two once its copy has begun.
    const bool copying = Eventually([&] {
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator(target.Native(), failed)) {
            if (entry.path().filename().wstring().rfind(L"~tarnwick", 0) == 0 &&
                entry.file_size(failed) > (1u << 20)) {
                return true;
            }
        }
        return false;
    });
    const bool removed = RunUnix(L"\\bin\\rm", {link}, [&] {
        return GetFileAttributesW(drive.c_str()) == INVALID_FILE_ATTRIBUTES;
    });
    const ToolRun run = setup.Finish();
    ASSERT_TRUE(copying) << "the copy never began";
    ASSERT_TRUE(removed);
    EXPECT_EQ(run.exitCode, 1);
    // The system's reason, then the folder and the step.
    const std::string named = Utf8(L": \"" + drive + L"\"" + kStageInstaller + L"\r\n");
    EXPECT_GT(run.errors.size(), named.size());
    EXPECT_EQ(run.errors.substr(run.errors.size() - std::min(run.errors.size(), named.size())),
              named)
        << run.errors;
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::e2e
