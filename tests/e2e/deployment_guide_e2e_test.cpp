// The deployment guide's examples, run as they stand in docs/examples on an installation at
// the place they name: the batch files by cmd.exe, and the TarnwickCmd calls of the
// PowerShell scripts word for word (there is no PowerShell under Wine; the test reads the
// JSON fields that the scripts read).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/scenario.h"
#include "e2e/shares.h"
#include "e2e/tool_run.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {
namespace {

namespace fs = std::filesystem;

// Used under HKEY_CURRENT_USER for the settings and under HKEY_LOCAL_MACHINE for the installation,
// so one deletion in each clears everything the tests stored.
constexpr wchar_t kMakerKey[] = L"Software\\Demosoft";
// Must stay the folder that the examples name; Detected spells it out once more in its JSON form.
constexpr wchar_t kPublished[] = L"\\\\lanserver\\updates\\App\\";

std::wstring Environment(const wchar_t* name) {
    // _wgetenv gives null for an unset variable, from which no std::wstring may be built.
    const wchar_t* value = _wgetenv(name);
    return value == nullptr ? std::wstring() : value;
}

// A file of docs/examples, reached through Wine's drive for "/".
std::wstring Example(const wchar_t* name) {
    std::wstring path = L"Z:" + fs::path(TARNWICK_SOURCE_DIR).wstring() + L"/docs/examples/" + name;
    // cmd.exe takes a slash for the start of a switch, so /src/docs has to become Z:\src\docs.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string ReadText(const std::wstring& path) {
    // Binary mode keeps CRLF as it is, which the word-for-word comparison with the guide needs. A
    // file that cannot be opened reads as empty text.
    std::ifstream file(fs::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The words of a PowerShell command line: blanks separate them, single quotes hold blanks,
// and $env:NAME and $tool are replaced by their values.
std::vector<std::wstring> PowerShellWords(const std::wstring& line, const std::wstring& tool) {
    // With T for the tool, the line $tool connect 'C:\a b' | more gives the three words T, connect
    // and C:\a b.
    std::vector<std::wstring> words;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == L' ') {
            ++at;
            continue;
        }
        // What follows the pipe is PowerShell's own work on the output and no argument of the
        // tool.
        if (line[at] == L'|') break;
        std::size_t end = 0;
        // A quote counts only at the start of a word, and its closing quote must be on the same
        // line.
        if (line[at] == L'\'') {
            end = line.find(L'\'', at + 1);
            words.push_back(line.substr(at + 1, end - at - 1));
            ++end;
        } else {
            // The last word has no blank after it: find then gives npos, and min turns that into
            // the end of the line.
            end = std::min(line.find(L' ', at), line.size());
            words.push_back(line.substr(at, end - at));
        }
        // Replaces a word only when it is $tool as a whole, not where the name stands inside a
        // longer word.
        if (words.back() == L"$tool") words.back() = tool;
        at = end;
    }
    return words;
}

// The TarnwickCmd call of a PowerShell example: what follows "& $tool" on its line, with
// $tool as the script sets it.
std::vector<std::wstring> PowerShellCall(const wchar_t* name) {
    // The script must set $tool on a line before the call. If several lines call the tool, the
    // last one counts; if none does, the result is empty.
    const std::string text = ReadText(Example(name));
    std::wstring tool;
    std::vector<std::wstring> call;
    std::istringstream stream(text);
    for (std::string raw; std::getline(stream, raw);) {
        std::wstring line(raw.begin(), raw.end());
        // On a blank line the search gives npos, and erase then clears the whole line.
        line.erase(0, line.find_first_not_of(L' '));
        if (line.rfind(L"$tool = \"$env:ProgramFiles", 0) == 0) {
            // Takes what stands between the first backslash, included, and the last quote:
            // "$env:ProgramFiles\A\T.exe" becomes the variable's value followed by \A\T.exe.
            tool = Environment(L"ProgramFiles") +
                   line.substr(line.find(L'\\'), line.rfind(L'"') - line.find(L'\\'));
        } else if (const std::size_t at = line.find(L"& $tool "); at != std::wstring::npos) {
            // Skips the call operator and its blank but keeps $tool, so that the path of the
            // program becomes the first word.
            call = PowerShellWords(line.substr(at + 2), tool);
        }
    }
    return call;
}

// Installs the command-line tool, both update files and the registry mark under the real Program
// Files, since the examples name that place, and removes everything again afterwards.
class DeploymentGuideTest : public ::testing::Test {
  protected:
    DeploymentGuideTest() : program_(Environment(L"ProgramFiles") + L"\\Demosoft\\Demo App\\") {
        // A run that broke off may have left its files behind, and copy_file fails if the target
        // file exists.
        Clean();
        fs::create_directories(program_);
        fs::copy_file(DriverFolder() + L"TarnwickCmd.exe", program_ / L"TarnwickCmd.exe");
        // The stream is a temporary, closed at the end of its statement, so the file is complete
        // before a test reads it.
        std::ofstream(program_ / kConfigName, std::ios::binary) << kConfigWithEntry;
        std::ofstream(program_ / kInstallerName, std::ios::binary) << kInstallerBytes;
        UniqueKey key;
        const std::wstring general = std::wstring(kMakerKey) + L"\\Demo App\\General";
        // Asks for the 64-bit view of the registry, whatever the bitness of the test program;
        // Clean has to use the same view.
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, general.c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(), nullptr);
        // The size of a REG_SZ value counts the terminating null: two characters, 4 bytes.
        RegSetValueExW(key.get(), L"Installed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"),
                       2 * sizeof(wchar_t));
    }
    ~DeploymentGuideTest() override { Clean(); }

    static void Clean() {
        // With an error code remove_all reports failures without throwing, which matters because
        // the destructor runs this too.
        std::error_code ignored;
        fs::remove_all(fs::path(Environment(L"ProgramFiles") + L"\\Demosoft"), ignored);
        fs::remove_all(fs::path(kPublished), ignored);
        RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
        UniqueKey software;
        // RegDeleteTreeW takes no flag for the registry view, so the view comes from the parent
        // key opened here.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                          software.put()) == ERROR_SUCCESS) {
            RegDeleteTreeW(software.get(), L"Demosoft");
        }
    }

    static ToolRun Batch(const wchar_t* name) {
        // With /c, cmd.exe ends after the batch file and hands its exit code on.
        return RunTool(L"C:\\windows\\system32\\cmd.exe", {L"/c", Example(name)});
    }

    static ToolRun PowerShellExample(const wchar_t* name) {
        std::vector<std::wstring> call = PowerShellCall(name);
        // A usable call has the tool and at least one argument. Otherwise the failure is recorded
        // and an empty result returned, so the test goes on to its next checks.
        if (call.size() < 2) {
            ADD_FAILURE() << "no TarnwickCmd call in " << Utf8(name);
            return ToolRun{};
        }
        const std::wstring tool = call.front();
        call.erase(call.begin());
        return RunTool(tool, call);
    }

    // What detect.ps1 decides from the status JSON.
    static bool Detected(const std::string& json) {
        // Escaped twice, for C++ and for JSON: eight backslashes here are four in the output and
        // stand for the two before lanserver. The two flags must follow each other directly, as
        // the search covers them in one piece.
        return json.find("\"localUpdateURL\":\"\\\\\\\\lanserver\\\\updates\\\\App\\\\\"") !=
                   std::string::npos &&
               json.find("\"installerCurrent\":true,\"configCurrent\":true,") != std::string::npos;
    }

    fs::path program_;
};

TEST_F(DeploymentGuideTest, TheExamplesPublishConnectAndDetect) {
    ASSERT_TRUE(Share(kLanShare)) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    // Clean has removed the published folder, so there is nothing to connect to yet.
    const ToolRun early = Batch(L"connect.cmd");
    EXPECT_EQ(early.exitCode, 1) << "a refusal's exit code passes through the batch file";

    fs::create_directories(fs::path(kPublished));
    const ToolRun published = Batch(L"publish.cmd");
    // Stops the test on failure, because the steps after it need the published files.
    ASSERT_EQ(published.exitCode, 0) << published.output << published.errors;
    EXPECT_NE(published.output.find(
                  Utf8(L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n")),
              std::string::npos)
        << published.output;
    EXPECT_NE(published.output.find(Utf8(L"Update-Datei aktuell:   ja (verglichen mit dem "
                                         L"Programmverzeichnis Byte für Byte)")),
              std::string::npos)
        << published.output;

    // Every user starts without a local update server, and may only read the share.
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    // Declared only after publish.cmd, which has to write to the share. As a local it is destroyed
    // before the fixture's destructor deletes the folder there.
    const ReadOnlyLanShare readOnly;
    // The published files are in place, but this user's settings are gone, and that alone must
    // keep the check from succeeding.
    EXPECT_FALSE(Detected(PowerShellExample(L"detect.ps1").output));

    const ToolRun connected = Batch(L"connect.cmd");
    EXPECT_EQ(connected.exitCode, 0) << connected.errors;
    EXPECT_EQ(connected.output,
              Utf8(L"Die Anwendung bezieht ihre Updates jetzt aus dem Verzeichnis \"" +
                   std::wstring(kPublished) + L"\".\r\n"));
    // Connecting a second time is no error: the exit code stays 0 and the output says that it was
    // done before.
    const ToolRun again = PowerShellExample(L"connect.ps1");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.output.find("bereits"), std::string::npos) << again.output;
    const ToolRun detected = PowerShellExample(L"detect.ps1");
    EXPECT_TRUE(Detected(detected.output)) << detected.output;

    // The administrator's remoting session has settings of its own, which point nowhere.
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    const ToolRun fleet = PowerShellExample(L"fleet-status.ps1");
    EXPECT_EQ(fleet.exitCode, 0);
    EXPECT_NE(fleet.output.find("{\"installed\":true,"), std::string::npos) << fleet.output;
    // The user's settings have just been deleted, so this comparison cannot rest on a stored
    // update folder.
    EXPECT_NE(fleet.output.find("\"installerCurrent\":true,\"configCurrent\":true,"),
              std::string::npos)
        << fleet.output;
    // The installer is just the test's own bytes and carries no signature; the field shows that
    // the check was made at all.
    EXPECT_NE(fleet.output.find("\"publishedInstallerSignature\":\"unsigned\""), std::string::npos)
        << "the fleet check verifies: " << fleet.output;
}

// This workstation's record in the guide's report share, as `status --report=` names it.
fs::path RecordInReportShare() {
    wchar_t user[256] = {};
    DWORD userSize = static_cast<DWORD>(std::size(user));
    GetUserNameW(user, &userSize);
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = static_cast<DWORD>(std::size(computer));
    GetComputerNameExW(ComputerNameNetBIOS, computer, &computerSize);
    return fs::path(L"\\\\lanserver\\berichte") / (std::wstring(user) + L"@" + computer + L".json");
}

// The logon script of the overview connects the user, as connect.cmd does, and leaves this
// workstation's record in the report share.
TEST_F(DeploymentGuideTest, TheLogonScriptLeavesARecordInTheReportShare) {
    ASSERT_TRUE(Share(kLanShare)) << "scripts/test-shares.sh makes \\\\lanserver\\updates";
    ASSERT_TRUE(fs::is_directory(RecordInReportShare().parent_path()))
        << "scripts/test-shares.sh makes \\\\lanserver\\berichte";
    std::error_code ignored;
    // A record from an earlier run would otherwise pass for the one that report.cmd has to write.
    fs::remove(RecordInReportShare(), ignored);
    fs::create_directories(fs::path(kPublished));
    ASSERT_EQ(Batch(L"publish.cmd").exitCode, 0);
    // Takes away what publish.cmd stored for this user, so that the logon script has to make the
    // connection itself.
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);

    const ToolRun logon = Batch(L"report.cmd");
    EXPECT_EQ(logon.exitCode, 0) << logon.output << logon.errors;
    EXPECT_NE(logon.output.find(Utf8(L"Die Anwendung bezieht ihre Updates jetzt aus dem "
                                     L"Verzeichnis")),
              std::string::npos)
        << logon.output;
    const std::string record = ReadText(RecordInReportShare().wstring());
    // The record holds the same fields as the status output, so the same check serves for both.
    EXPECT_TRUE(Detected(record)) << record;
    EXPECT_NE(record.find("\"schema\":1}\r\n"), std::string::npos) << record;
    // The report share lies outside the folders that Clean removes.
    fs::remove(RecordInReportShare(), ignored);
}

// The guide shows each example as it stands in docs/examples.
TEST(DeploymentGuideText, QuotesEveryExampleWordForWord) {
    std::wstring guide =
        L"Z:" + fs::path(TARNWICK_SOURCE_DIR).wstring() + L"/docs/bereitstellung.md";
    std::replace(guide.begin(), guide.end(), L'/', L'\\');
    const std::string text = ReadText(guide);
    ASSERT_FALSE(text.empty());
    // The list is kept by hand: a new example is compared only once its name stands here.
    for (const wchar_t* name : {L"publish.cmd", L"connect.cmd", L"connect.ps1", L"detect.ps1",
                                L"fleet-status.ps1", L"report.cmd", L"overview.cmd"}) {
        const std::string example = ReadText(Example(name));
        // An empty text is found in any other, so without this check a missing example would pass.
        ASSERT_FALSE(example.empty()) << Utf8(name);
        EXPECT_NE(text.find(example), std::string::npos) << Utf8(name);
    }
}

}  // namespace
}  // namespace tarnwick::e2e
