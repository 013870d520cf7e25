// The signature check's libraries (wintrust, crypt32, imagehlp), the network drives' (mpr)
// and the security providers behind a report's user name (secur32) are loaded only by a run
// that needs them: not by --version, a usage error, reset, or the commands that meet no
// signed installer and write no report, nor by the window's start. Watched as a
// debugger watches, which sees every library the process maps however it comes to load it.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/library_watch.h"
#include "e2e/tool_scenario.h"
#include "support/temp_folder.h"

namespace tarnwick::e2e {
namespace {

const std::vector<std::wstring> kOnDemand = {L"wintrust.dll", L"crypt32.dll", L"imagehlp.dll",
                                             L"mpr.dll", L"secur32.dll"};

// The on-demand libraries among those a run loaded.
std::vector<std::wstring> OnDemandAmong(const WatchedRun& run) {
    std::vector<std::wstring> loaded;
    for (const std::wstring& library : kOnDemand) {
        if (run.libraries.count(library) != 0) loaded.push_back(library);
    }
    return loaded;
}

// The visible top-level window of class `className` that the process `processId` shows.
HWND FindWindowOf(DWORD processId, const std::wstring& className) {
    struct Search {
        DWORD processId;
        const std::wstring& className;
        HWND found;
    } search{processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 256);
            if (owner != wanted.processId || !IsWindowVisible(window) || name != wanted.className) {
                return TRUE;
            }
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Listed(const WatchedRun& run) {
    std::wstring names;
    for (const std::wstring& library : run.libraries) names += library + L" ";
    return Utf8(names);
}

// The bytes of one of the installers that sign_installers.sh made.
std::string TestInstaller(const std::string& name) {
    std::string path = std::string("Z:") + TARNWICK_SIGNED_INSTALLERS + "/" + name;
    for (char& character : path) {
        if (character == '/') character = '\\';
    }
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class LoadedLibrariesTest : public ToolScenario {
  protected:
    WatchedRun WatchTool(const std::vector<std::wstring>& arguments) {
        LibraryWatch watch(program_.Path() + L"TarnwickCmd.exe", arguments);
        return watch.Finish();
    }
    std::vector<std::wstring> Connect() const {
        return {L"connect", maker_, kApplication, kConfigName, target_.Path()};
    }
    std::vector<std::wstring> Status(const std::vector<std::wstring>& options) const {
        std::vector<std::wstring> arguments{L"status", maker_, kApplication};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }
};

// Each installer that carries no signature, a PE image without one and a file that is no
// program at all, through the commands in an order that lets each do its whole work: set-up
// publishes, reset takes the settings back so that connect connects.
TEST_F(LoadedLibrariesTest, CommandsThatMeetNoSignatureLoadNone) {
    struct Step {
        const char* name;
        std::vector<std::wstring> arguments;
        DWORD exitCode;
    };
    const std::vector<Step> steps = {
        {"--version", {L"--version"}, 0},
        {"usage error", {L"copy"}, 2},
        {"no arguments", {}, 2},
        {"setup", SetupArguments(target_.Path()), 0},
        {"status", Status({}), 0},
        {"status --json --verify", Status({L"--json", L"--verify"}), 0},
        {"extract", {L"extract", maker_, kApplication, kConfigName, target_.Path()}, 0},
        {"reset", {L"reset", maker_, kApplication, kConfigName}, 0},
        {"connect", Connect(), 0},
    };
    for (const auto& [kind, installer] : {std::pair{"a PE image", TestInstaller("unsigned.exe")},
                                          std::pair{"no program", std::string(kInstallerBytes)}}) {
        Prepare();
        program_.Write(kInstallerName, installer);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + ", " + kind);
            const WatchedRun run = WatchTool(step.arguments);
            ASSERT_TRUE(run.started);
            EXPECT_EQ(run.exitCode, step.exitCode);
            EXPECT_NE(run.libraries.count(L"kernel32.dll"), 0u) << Listed(run);
            EXPECT_EQ(OnDemandAmong(run), std::vector<std::wstring>()) << Listed(run);
        }
        EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path()) << kind;
        RemoveRegistryKeys();
    }
}

// The same watch sees the libraries load where a run needs them: status reads the signer of
// a signed installer, connect checks the signature of the one published, and a report names
// its user. Whether connect then accepts the installer is for the signature tests to say.
TEST_F(LoadedLibrariesTest, RunsThatNeedThemLoadThem) {
    Prepare();
    program_.Write(kInstallerName, TestInstaller("Maker.exe"));
    const ToolRun setup = Setup(target_.Path());
    ASSERT_EQ(setup.exitCode, 0) << setup.errors;
    ASSERT_EQ(Reset().exitCode, 0);
    const testing::TempFolder reports;
    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        std::vector<const wchar_t*> loaded;
    } runs[] = {
        {"status",
         Status({L"--json", L"--config=" + target_.Path() + kConfigName}),
         {L"crypt32.dll", L"imagehlp.dll"}},
        {"connect", Connect(), {L"wintrust.dll", L"crypt32.dll", L"imagehlp.dll"}},
        {"status --report", Status({L"--report=" + reports.Path()}), {L"secur32.dll"}},
    };
    for (const auto& test : runs) {
        const WatchedRun run = WatchTool(test.arguments);
        ASSERT_TRUE(run.started) << test.name;
        for (const wchar_t* library : test.loaded) {
            EXPECT_NE(run.libraries.count(library), 0u)
                << test.name << ", " << Utf8(library) << ": " << Listed(run);
        }
        EXPECT_EQ(run.libraries.count(L"mpr.dll"), 0u) << test.name << ": " << Listed(run);
    }
}

// The window up to its first paint, and its close: none of them.
TEST_F(LoadedLibrariesTest, TheWindowStartsWithoutThem) {
    Prepare();
    LibraryWatch watch(program_.Path() + L"Tarnwick.exe",
                       {maker_, kApplication, kDefaultUrl, kConfigName});
    const DWORD processId = watch.ProcessId();
    ASSERT_NE(processId, 0u);
    HWND window = nullptr;
    ASSERT_TRUE(Eventually([&] {
        window = FindWindowOf(processId, L"TarnwickQuorvane");
        return window != nullptr;
    })) << "the window did not appear";
    PostMessageW(window, WM_CLOSE, 0, 0);
    const WatchedRun run = watch.Finish();
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.libraries.count(L"user32.dll") != 0) << Listed(run);
    EXPECT_EQ(OnDemandAmong(run), std::vector<std::wstring>()) << Listed(run);
}

}  // namespace
}  // namespace tarnwick::e2e
