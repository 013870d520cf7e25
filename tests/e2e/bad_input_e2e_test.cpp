// Bad input from the command line, the folder field and the registry: each is answered by a
// message the program has for it, and nothing is written.
#include <filesystem>
#include <functional>
#include <tuple>

#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/tool_run.h"
#include "support/replace_all.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;
using testing::ReplaceAll;

constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).";

class BadInputTest : public Scenario {
  protected:
    void Prepare() {
        Install(L"1");
        program_.Write(kConfigName, kConfigWithEntry);
        program_.Write(kInstallerName, kInstallerBytes);
    }

    ToolRun Setup(const std::wstring& folder) {
        return RunTool(program_.Path() + L"TarnwickCmd.exe",
                       {L"setup", maker_, kApplication, kDefaultUrl, kConfigName, folder});
    }

    // Nothing was written: the program folder as prepared, the settings untouched.
    void ExpectNothingWritten(const std::string& context) {
        EXPECT_EQ(program_.Listing(), L"DemoSetup.exe DemoUpdate.ini Tarnwick.exe TarnwickCmd.exe")
            << context;
        EXPECT_EQ(program_.Read(kConfigName), kConfigWithEntry) << context;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt) << context;
    }
};

// Folders in which no file can be created: the probe refuses them before anything is written.
TEST_F(BadInputTest, FoldersThatCannotTakeFilesAreRefused) {
    Prepare();
    const std::wstring base = TypedTarget();
    const std::wstring tooLong = base + L"\\" + std::wstring(120, L'a') + L"\\" +
                                 std::wstring(120, L'b') + L"\\" + std::wstring(40, L'c');
    for (const std::wstring& folder :
         {tooLong, base + L"\\CON", base + L"\\NUL", base + L"\\COM1", std::wstring(L"NUL"),
          base + L"\\a<b", base + L"\\a|b", base + L"\\a*b", base + L"\\a?b", base + L"\\a\"b",
          std::wstring(L"\\\\"), std::wstring(L"Z:\\proc")}) {
        const std::string context = Utf8(folder);
        const ToolRun run = Setup(folder);
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_EQ(run.output, "") << context;
        EXPECT_NE(run.errors.find(Utf8(L"können keine Dateien angelegt werden")), std::string::npos)
            << context << ": " << run.errors;
        ExpectNothingWritten(context);
        EXPECT_EQ(target_.Listing(), L"") << context;
    }
}

// A path through ".." or with a trailing dot that reaches the program folder is still the
// program folder.
TEST_F(BadInputTest, ProgramFolderSpelledOtherwiseIsRefused) {
    Prepare();
    const std::wstring program = program_.Path().substr(0, program_.Path().size() - 1);
    const std::wstring programName = program.substr(program.find_last_of(L'\\') + 1);
    for (const std::wstring& folder :
         {TypedTarget() + L"\\..\\" + programName, program + L".", program + L"\\.\\"}) {
        const std::string context = Utf8(folder);
        const ToolRun run = Setup(folder);
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_EQ(run.errors,
                  Utf8(L"Zielverzeichnis und Programmverzeichnis sind identisch (Kopieren der "
                       L"Konfigurationsdatei).\r\n"))
            << context;
        ExpectNothingWritten(context);
    }
    // Windows drops a trailing blank and refuses the program folder; Wine keeps it and finds
    // no such folder. Either way the answer comes before anything is written.
    const ToolRun run = Setup(program + L" ");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.errors.empty());
    ExpectNothingWritten("trailing blank");
}

TEST_F(BadInputTest, UncPathWithoutShareIsRefused) {
    Prepare();
    const ToolRun run = Setup(L"\\\\nohost.invalid");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(Utf8(L"können keine Dateien angelegt werden")), std::string::npos);
    ExpectNothingWritten("unc");
}

TEST_F(BadInputTest, ArgumentsThatNameNoInstallation) {
    Install(L"1");
    // As long as a command line may be: 32767 characters with the program's own path.
    const std::wstring huge(30 * 1024, L'M');
    const std::wstring rest = L" \"Demo App\" http://u/ u.ini";
    for (const std::wstring& arguments :
         {huge + rest, L"\"" + maker_ + L"\"x" + rest, maker_ + L"\"" + rest, L"A\"B\"C" + rest}) {
        auto process = Start(arguments);
        const MessageBoxContent box = process->ExpectMessageBox();
        EXPECT_EQ(box.text, kNotInstalled) << Utf8(arguments.substr(0, 80));
        EXPECT_EQ(process->WaitForExit(), 1);
    }
    EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
}

TEST_F(BadInputTest, InstalledStoredAsBinaryOrMultiStringIsNotInstalled) {
    const BYTE binary[] = {1, 0, 0, 0};
    const wchar_t multi[] =
        L"1\0"
        L"1\0";
    for (const auto& [type, data, size] :
         {std::tuple<DWORD, const void*, DWORD>{REG_BINARY, binary, sizeof(binary)},
          std::tuple<DWORD, const void*, DWORD>{REG_MULTI_SZ, multi, sizeof(multi)}}) {
        StoreInstalled(type, data, size);
        auto process = Start(Arguments());
        EXPECT_EQ(process->ExpectMessageBox().text, kNotInstalled) << type;
        EXPECT_EQ(process->WaitForExit(), 1);
    }
}

// Large configuration files are read and rewritten in pieces, whole and unchanged.
TEST_F(BadInputTest, LargeConfigurationFiles) {
    Install(L"1");
    program_.Write(kInstallerName, kInstallerBytes);
    std::string manyLines = "ServerFileName=\"DemoSetup.exe\"\r\n";
    while (manyLines.size() < 100u * 1024 * 1024) {
        manyLines += "Mirror=http://updates.example.invalid/demo/ and some more text\r\n";
    }
    const std::string longLine =
        "ServerFileName=\"DemoSetup.exe\"\r\nList=" + std::string(10u * 1024 * 1024, 'x') + "\r\n";
    for (const std::string& config : {std::cref(manyLines), std::cref(longLine)}) {
        program_.Write(kConfigName, config);
        auto process = Start(Arguments());
        ASSERT_NE(process->WaitForWindow(), nullptr);
        EXPECT_NE(process->Text(kLblInfo0 + 3).find(L"(DemoSetup.exe)"), std::wstring::npos)
            << "the start-up scan read the whole file";
        process->Click(kCmdCancel);
        EXPECT_EQ(process->WaitForExit(), 0);

        const ToolRun run = Setup(target_.Path());
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(target_.Read(kConfigName) == ReplaceAll(config,
                                                            "http://updates.example.invalid/demo/",
                                                            Utf8(L"file://" + target_.Path())))
            << "the rewritten file differs";
        EXPECT_EQ(target_.Read(kInstallerName), kInstallerBytes);
    }
}

}  // namespace
}  // namespace tarnwick::e2e
