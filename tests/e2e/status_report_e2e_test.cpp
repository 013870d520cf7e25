// Workstations reporting into a report folder with `status --report=`: each run is one
// computer and user, named as the system keeps the names. Under Wine the computer's NetBIOS
// name is the value ComputerName of the key ActiveComputerName below
// HKLM\System\CurrentControlSet\Control\ComputerName, and the user is
// "<computer>\<the Unix user of the Wine process>", so the tests change the computer's name
// there and keep the user.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "e2e/shares.h"
#include "e2e/tarnwick_process.h"
#include "e2e/tool_scenario.h"
#include "e2e/unix_side.h"
#include "platform/error.h"
#include "platform/unique_handle_win.h"

namespace tarnwick::e2e {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kActiveComputerName[] =
    L"System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
constexpr wchar_t kNotRegular[] =
    L"Keine gewöhnliche Datei (sondern ein Verzeichnis, ein Gerät, eine Pipe oder eine "
    L"Verknüpfung)";

std::wstring ReadComputerName() {
    wchar_t name[256] = {};
    DWORD size = sizeof name;
    RegGetValueW(HKEY_LOCAL_MACHINE, kActiveComputerName, L"ComputerName", RRF_RT_REG_SZ, nullptr,
                 name, &size);
    return name;
}

void WriteComputerName(const std::wstring& name) {
    UniqueKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kActiveComputerName, 0, KEY_SET_VALUE, key.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), L"ComputerName", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// The computer's name for as long as it lives; the earlier one afterwards.
class ComputerNamed {
  public:
    explicit ComputerNamed(const std::wstring& name) : earlier_(ReadComputerName()) {
        WriteComputerName(name);
    }
    ComputerNamed(const ComputerNamed&) = delete;
    ComputerNamed& operator=(const ComputerNamed&) = delete;
    ~ComputerNamed() { WriteComputerName(earlier_); }

  private:
    std::wstring earlier_;
};

// The logon name of the Wine process's user, without a domain.
std::wstring UnixUser() {
    wchar_t name[256] = {};
    DWORD size = static_cast<DWORD>(std::size(name));
    GetUserNameW(name, &size);
    return name;
}

std::wstring RecordName(const std::wstring& computer) {
    return UnixUser() + L"@" + computer + L".json";
}

// Whether `text` is a UTC time to the second, "YYYY-MM-DDThh:mm:ssZ", between `from` and
// `to` (the same form compares as text).
bool IsTimeBetween(const std::string& text, const std::string& from, const std::string& to) {
    if (text.size() != 20 || text[4] != '-' || text[10] != 'T' || text.back() != 'Z') return false;
    return from <= text && text <= to;
}

std::string UtcNow() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

class StatusReportTest : public ToolScenario {
  protected:
    ToolRun Report(const std::wstring& folder, const std::vector<std::wstring>& options = {}) {
        std::vector<std::wstring> arguments{L"status", maker_, kApplication, L"--report=" + folder};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Tool(arguments);
    }

    // Checks that the record of `computer` in `folder` holds what `status --json` shows now
    // and then who reported, written between `from` and now.
    void ExpectRecord(const testing::TempFolder& folder, const std::wstring& computer,
                      const std::string& from) {
        const std::string json = StatusJson().output;
        ASSERT_GT(json.size(), 3u);
        const std::string record = folder.Read(RecordName(computer));
        const std::string fields = json.substr(0, json.size() - 3);
        ASSERT_EQ(record.substr(0, fields.size()), fields) << record;
        const std::string sender = Utf8(L",\"computer\":\"" + computer + L"\",\"user\":\"" +
                                        computer + L"\\\\" + UnixUser() + L"\",\"reportedAt\":\"");
        ASSERT_EQ(record.substr(fields.size(), sender.size()), sender) << record;
        const std::size_t time = fields.size() + sender.size();
        EXPECT_TRUE(IsTimeBetween(record.substr(time, 20), from, UtcNow())) << record;
        EXPECT_EQ(record.substr(time + 20), "\",\"tarnwickVersion\":\"1.0.0\",\"schema\":1}\r\n");
    }

    testing::TempFolder reports_;
};

// Three workstations in three states: connected and current, updating from the internet,
// connected to a folder whose build is not the one they run.
TEST_F(StatusReportTest, EachWorkstationWritesItsOwnRecord) {
    Prepare();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const std::string from = UtcNow();
    {
        const ComputerNamed computer(L"PC-AKTUELL");
        const ToolRun shown = StatusText();
        const ToolRun reported = Report(reports_.Path());
        EXPECT_EQ(reported.exitCode, 0) << reported.errors;
        EXPECT_EQ(reported.output, shown.output) << "the status is shown as without --report";
        EXPECT_EQ(reported.errors, "");
        ExpectRecord(reports_, L"PC-AKTUELL", from);
    }
    {
        const ComputerNamed computer(L"PC-WARTET");
        program_.Write(kInstallerName, "MZ a newer build");
        const ToolRun reported = Report(reports_.Path(), {L"--json"});
        EXPECT_EQ(reported.exitCode, 0) << reported.errors;
        EXPECT_EQ(reported.output, StatusJson().output);
        ExpectRecord(reports_, L"PC-WARTET", from);
        EXPECT_NE(reports_.Read(RecordName(L"PC-WARTET")).find("\"installerCurrent\":false,"),
                  std::string::npos);
    }
    {
        const ComputerNamed computer(L"PC-INTERNET");
        ASSERT_EQ(Reset().exitCode, 0);
        const ToolRun reported = Report(reports_.Path());
        EXPECT_EQ(reported.exitCode, 0) << reported.errors;
        ExpectRecord(reports_, L"PC-INTERNET", from);
        EXPECT_NE(reports_.Read(RecordName(L"PC-INTERNET")).find("\"localUpdateURL\":\"\","),
                  std::string::npos);
    }
    EXPECT_EQ(reports_.Listing(), RecordName(L"PC-AKTUELL") + L" " + RecordName(L"PC-INTERNET") +
                                      L" " + RecordName(L"PC-WARTET"));
}

TEST_F(StatusReportTest, ANewerRecordReplacesTheEarlierOneOfThePair) {
    Prepare();
    const ComputerNamed computer(L"PC-ZWEIMAL");
    reports_.Write(RecordName(L"PC-ANDERER"), "another pair's record");
    ASSERT_EQ(Report(reports_.Path()).exitCode, 0);
    EXPECT_NE(reports_.Read(RecordName(L"PC-ZWEIMAL")).find("\"configFilePresent\":null,"),
              std::string::npos);
    const std::string from = UtcNow();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const ToolRun again = Report(reports_.Path());
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    ExpectRecord(reports_, L"PC-ZWEIMAL", from);
    EXPECT_EQ(reports_.Listing(), RecordName(L"PC-ANDERER") + L" " + RecordName(L"PC-ZWEIMAL"))
        << "no temporary file stays";
    EXPECT_EQ(reports_.Read(RecordName(L"PC-ANDERER")), "another pair's record");
}

// Two computers write into the same folder at once: on the slow share, the second starts
// while the first is writing its temporary file.
TEST_F(StatusReportTest, TwoPairsWriteAtOnce) {
    Prepare();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const auto share = Share(kSlowShare);
    const testing::TempFolder reports(share ? *share : fs::temp_directory_path());
    auto writing = [&reports] {
        WIN32_FIND_DATAW entry{};
        const UniqueFind search(FindFirstFileW((reports.Path() + L"*").c_str(), &entry));
        for (bool more = static_cast<bool>(search); more;
             more = FindNextFileW(search.get(), &entry)) {
            if (entry.cFileName[0] != L'.') return true;
        }
        return false;
    };
    std::unique_ptr<RunningTool> first;
    {
        const ComputerNamed computer(L"PC-EINS");
        first =
            std::make_unique<RunningTool>(program_.Path() + L"TarnwickCmd.exe",
                                          std::vector<std::wstring>{L"status", maker_, kApplication,
                                                                    L"--report=" + reports.Path()});
        ASSERT_TRUE(first->Started());
        // Its names are read before anything is written. Seen once is enough: a listing made
        // while the temporary file takes its final name can show neither name.
        ASSERT_TRUE(Eventually(writing, 1200));
    }
    const ComputerNamed computer(L"PC-ZWEI");
    const ToolRun second = Report(reports.Path());
    const ToolRun firstRun = first->Finish();
    EXPECT_EQ(firstRun.exitCode, 0) << firstRun.errors;
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(reports.Listing(), RecordName(L"PC-EINS") + L" " + RecordName(L"PC-ZWEI"));
    EXPECT_NE(reports.Read(RecordName(L"PC-EINS")).find("\"computer\":\"PC-EINS\""),
              std::string::npos);
    EXPECT_NE(reports.Read(RecordName(L"PC-ZWEI")).find("\"computer\":\"PC-ZWEI\""),
              std::string::npos);
    if (!share) GTEST_SKIP() << kNoSlowShare << "; the runs went on one after the other";
}

// Whatever keeps the record from being written: the status is shown, standard error names
// the record and the system's reason, the exit code is 1, and the folder holds what it held.
TEST_F(StatusReportTest, ARecordThatCannotBeWrittenFailsTheRunAfterTheStatus) {
    Prepare();
    const ComputerNamed computer(L"PC-FEHLER");
    const std::string shown = StatusText().output;
    const std::wstring name = RecordName(L"PC-FEHLER");
    auto expectRefused = [&](const std::wstring& folder, const std::wstring& reason) {
        const ToolRun run = Report(folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, shown);
        EXPECT_EQ(run.errors, Utf8(L"Der Bericht \"" + folder + name +
                                   L"\" konnte nicht geschrieben werden: " + reason + L".\r\n"));
    };

    expectRefused(reports_.Path() + L"fehlt\\", Reason(ERROR_PATH_NOT_FOUND));

    // A link at the record's name to a file outside, made from the Linux side as `ln -s`
    // makes it (Wine shows it as a plain file).
    testing::TempFolder outside;
    outside.Write(L"secret.txt", "outside the folder");
    ASSERT_TRUE(UnixLink(outside.Path() + L"secret.txt", reports_.Path() + name));
    expectRefused(reports_.Path(), kNotRegular);
    EXPECT_EQ(outside.Read(L"secret.txt"), "outside the folder");

    if (const auto small = Share(kSmallShare)) {
        const testing::TempFolder full(*small);
        full.Write(name, "earlier record");
        // Fills the share's disk.
        {
            UniqueFile filler(CreateFileW((full.Path() + L"filler").c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_ALWAYS, 0, nullptr));
            const std::string block(4096, 'x');
            DWORD written = 0;
            while (WriteFile(filler.get(), block.data(), static_cast<DWORD>(block.size()), &written,
                             nullptr) &&
                   written == block.size()) {
            }
        }
        expectRefused(full.Path(), Reason(ERROR_DISK_FULL));
        EXPECT_EQ(full.Read(name), "earlier record");
        EXPECT_EQ(full.Listing(), name < L"filler" ? name + L" filler" : L"filler " + name);
    } else {
        std::cout << kNoSmallShare << "\n";
    }

    const ReadOnlyLanShare readOnly;
    if (readOnly.Active()) {
        const std::wstring folder = std::wstring(kLanShare) + L"\\";
        expectRefused(folder, Reason(ERROR_ACCESS_DENIED));
    } else {
        std::cout << kNoReadOnlyShare << "\n";
    }
    EXPECT_EQ(reports_.Listing(), name) << "the link stays as it was";
}

TEST_F(StatusReportTest, NamesThatMakeNoUnambiguousFileNameAreRefused) {
    Prepare();
    for (const wchar_t* name : {L"PC@1", L"PC<1>", L"PC:1"}) {
        const ComputerNamed computer(name);
        const ToolRun run = Report(reports_.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors,
                  Utf8(L"Der Computername \"" + std::wstring(name) +
                       L"\" kann nicht Teil des Dateinamens eines Berichts sein (er ist leer oder "
                       L"zu lang, enthält \"@\" oder ein Zeichen, das Dateinamen nicht enthalten "
                       L"dürfen, endet mit Punkt oder Leerzeichen oder ist ein Gerätename); es "
                       L"wurde kein Bericht geschrieben.\r\n"));
    }
    EXPECT_EQ(reports_.Listing(), L"");
}

}  // namespace
}  // namespace tarnwick::e2e
