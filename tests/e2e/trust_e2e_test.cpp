// Signed installers under Wine: set-up and extract refuse one whose signature does not hold,
// status and connect compare the published installer's signer with the program folder's, and
// a folder every user may write is reported. The installers are signed at test time
// (sign_installers.sh) by the maker and by someone else, both issued by a test root that the
// suite puts among the prefix's trusted roots, and by a twin of the maker's certificate that
// no trusted root stands behind.
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/win/control_ids.h"
#include "e2e/tool_scenario.h"
#include "platform/error.h"
#include "support/case_name.h"

namespace tarnwick::e2e {
namespace {

// This and the next two texts have no full stop, because the messages go on with ". Es wurde
// nichts veröffentlicht." or ". Die Einstellungen wurden nicht geändert."
constexpr wchar_t kBadDigestText[] = L"Die Datei wurde nach dem Signieren verändert (0x80096010)";
constexpr wchar_t kMalformedText[] =
    L"Die Signatur ist beschädigt oder deckt nicht die ganze Datei (etwa weil nach dem Signieren "
    L"Daten angehängt wurden) (0x80096011)";
constexpr wchar_t kUntrustedRootText[] =
    L"Das Zertifikat des Herausgebers führt zu keinem Stammzertifikat, dem dieser Computer "
    L"vertraut (0x800B0109)";
// The twin certificate without a trusted root carries this subject too, so the subject alone does
// not tell the maker's signature from the twin's.
constexpr wchar_t kMakerSubject[] = L"CN=Tarnwick Test Maker, O=Maker GmbH";
constexpr wchar_t kOtherSubject[] = L"CN=Tarnwick Test Other, O=Other GmbH";

// A file that sign_installers.sh made, as a Windows path.
std::string SignedFolderFile(const std::string& name) {
    // Wine shows the Unix root as drive Z:, so `/build/Maker.exe` becomes `Z:\build\Maker.exe`.
    // The macro is expected to hold an absolute path.
    std::string path = std::string("Z:") + TARNWICK_SIGNED_INSTALLERS + "/" + name;
    for (char& character : path) {
        if (character == '/') character = '\\';
    }
    return path;
}

// The bytes of one of the installers that sign_installers.sh made.
std::string SignedInstaller(const std::string& name) {
    const std::string path = SignedFolderFile(name);
    std::ifstream file(path, std::ios::binary);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // one. A missing file is recorded as a failure and gives an empty string.
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lets Everyone write into `folder`; under Wine this gives the folder mode 777.
void OpenToEveryone(const std::wstring& folder) {
    // Owns the memory the conversion allocates. `dacl` below points into it, so it has to live
    // until SetNamedSecurityInfoW has returned.
    UniqueAny<LocalMemoryTraits<PSECURITY_DESCRIPTOR>> descriptor;
    // One entry: allow (A) full file access (FA) to Everyone (WD), inherited by files and
    // subfolders (OICI).
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, descriptor.put(), nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
    std::wstring path = folder;
    // Replaces the access list alone; owner and group are passed as null and stay. Nothing here
    // undoes the change, so a test that also needs the closed folder must use that first.
    ASSERT_EQ(SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
}

// Puts the test root among the prefix's trusted roots, as an administrator's import would.
void TrustTheTestRoot() {
    const std::string reg = SignedFolderFile("root.reg");
    // Widening character by character is right for ASCII paths. CreateProcessW may write into the
    // command line, so the string is not const.
    std::wstring command = L"regedit.exe /S \"" + std::wstring(reg.begin(), reg.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    // The import has to be complete before the first run checks a signature; two minutes are the
    // limit.
    ASSERT_EQ(WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0);
}

// Adds to ToolScenario what a signature test needs: a program folder with a signed installer,
// connect, status with --verify and the expected tail of its report. Signatures are judged against
// the prefix's roots, so the root is imported before the tests run.
class TrustE2eTest : public ToolScenario {
  protected:
    // GoogleTest runs this once for each suite. The two parameterised fixtures inherit it, so the
    // import is repeated for them.
    static void SetUpTestSuite() { TrustTheTestRoot(); }

    // The program folder holds the maker's signed installer.
    void PrepareSigned(const std::string& installer = "Maker.exe") {
        // Prepare writes its own installer bytes first; the next line replaces them. The file
        // keeps the name kInstallerName whichever signed file supplies the content, so the
        // configuration's entry still fits.
        Prepare();
        program_.Write(kInstallerName, SignedInstaller(installer));
    }

    ToolRun Connect() {
        return Tool({L"connect", maker_, kApplication, kConfigName, target_.Path()});
    }
    // --verify has the published installer's signature checked; without it the report gives null
    // for it.
    ToolRun VerifiedStatus(const std::vector<std::wstring>& options = {}) {
        std::vector<std::wstring> arguments{L"status", maker_, kApplication, L"--json",
                                            L"--verify"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Tool(arguments);
    }

    std::wstring PublishedInstaller() const { return target_.Path() + kInstallerName; }
    std::wstring VersionLine() const {
        return L"Version der Installationsdatei \"" + PublishedInstaller() + L"\": 1.2.3.4\r\n";
    }
    // The end of the JSON report, from the version fields to the closing brace. `signature` goes
    // in as it is, so the caller passes either a quoted word or a bare null.
    std::string TrustFields(const std::string& signature, bool writable) const {
        return "\"installerVersion\":\"1.2.3.4\",\"publishedInstallerVersion\":\"1.2.3.4\","
               "\"installerSigner\":\"" +
               Utf8(kMakerSubject) + "\",\"publishedInstallerSignature\":" + signature +
               ",\"folderWritableByUsers\":" + (writable ? "true" : "false") +
               ",\"publishedInstallerUnreadable\":null,\"localUpdateFolderValid\":true}\r\n";
    }
};

struct PublishedCase {
    const char* name;
    const char* installer;
    const char* signature;
    // The word "invalid" is a marker and not text: the test then expects the message about a bad
    // signature.
    std::wstring refusal;  // after the installer's quoted path; empty: connect takes it
};

class PublishedInstallerTest : public TrustE2eTest,
                               public ::testing::WithParamInterface<PublishedCase> {};

// The program folder keeps the maker's installer while the published one is exchanged, so what
// varies between the cases is the published side of the comparison.
TEST_P(PublishedInstallerTest, StatusAndConnectJudgeIt) {
    const PublishedCase& test = GetParam();
    PrepareSigned();
    const ToolRun setup = Setup(target_.Path());
    ASSERT_EQ(setup.exitCode, 0) << setup.errors;
    EXPECT_EQ(setup.output, Utf8(L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n" +
                                 VersionLine()));
    // Written straight into the folder after a good set-up, because set-up itself would refuse
    // some of these files.
    target_.Write(kInstallerName, SignedInstaller(test.installer));

    const std::string fields = TrustFields(std::string("\"") + test.signature + "\"", false);
    const ToolRun status = VerifiedStatus();
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_NE(status.output.find(fields), std::string::npos) << status.output;
    // Without --verify the versions and the maker's subject are still reported, but the signature
    // field is null whatever the case.
    const ToolRun quick = Tool({L"status", maker_, kApplication, L"--json"});
    EXPECT_NE(quick.output.find(TrustFields("null", false)), std::string::npos) << quick.output;

    // Clears the stored folder. Status must then find it through --config, and connect starts from
    // an empty setting, which makes its effect visible.
    ASSERT_EQ(Reset().exitCode, 0);
    const ToolRun published = VerifiedStatus({L"--config=" + target_.Path() + kConfigName});
    EXPECT_NE(published.output.find(fields), std::string::npos) << published.output;

    const ToolRun connect = Connect();
    if (test.refusal.empty()) {
        EXPECT_EQ(connect.exitCode, 0) << connect.errors;
        EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
        return;
    }
    EXPECT_EQ(connect.exitCode, 1);
    EXPECT_EQ(connect.output, "");
    // Two sentence forms: a broken signature is reported with its reason, while the other refusals
    // continue the sentence about the file with the case's own text.
    const std::wstring message =
        test.refusal == L"invalid"
            ? L"Die Signatur der Installationsdatei \"" + PublishedInstaller() +
                  L"\" ist ungültig: " + kBadDigestText
            : L"Die Installationsdatei \"" + PublishedInstaller() + test.refusal;
    EXPECT_EQ(connect.errors, Utf8(message + L". Die Einstellungen wurden nicht geändert.\r\n"));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"") << "the settings stay as reset left them";
}

INSTANTIATE_TEST_SUITE_P(
    Installers, PublishedInstallerTest,
    ::testing::Values(
        PublishedCase{"SignedByTheMaker", "Maker.exe", "sameSigner", L""},
        PublishedCase{"SignedByAnother", "Other.exe", "otherSigner",
                      std::wstring(L"\" ist von einem anderen Herausgeber signiert (\"") +
                          kOtherSubject + L"\") als die im Programmverzeichnis (\"" +
                          kMakerSubject + L"\")"},
        PublishedCase{"AlteredAfterSigning", "altered.exe", "invalid", L"invalid"},
        PublishedCase{"MakersSubjectFromAnUntrustedRoot", "untrusted.exe", "untrusted",
                      std::wstring(L"\" ist signiert, aber ihrem Herausgeber vertraut dieser "
                                   L"Computer nicht: ") +
                          kUntrustedRootText},
        PublishedCase{"Unsigned", "unsigned.exe", "unsigned",
                      std::wstring(L"\" ist nicht signiert, die im Programmverzeichnis aber "
                                   L"schon (\"") +
                          kMakerSubject + L"\")"}),
    testing::CaseName());

// A refusal must leave the folder untouched: the earlier files and the absent setting are the
// evidence.
TEST_F(TrustE2eTest, SetUpAndExtractRefuseAnInstallerAlteredAfterSigning) {
    PrepareSigned("altered.exe");
    target_.Write(kConfigName, "earlier configuration");
    target_.Write(kInstallerName, "earlier installer");
    const std::wstring message = L"Die Signatur der Installationsdatei \"" + program_.Path() +
                                 kInstallerName + L"\" ist ungültig: " + kBadDigestText +
                                 L". Es wurde nichts veröffentlicht.\r\n";
    // Extract may follow set-up without new preparation, because a refused set-up leaves
    // everything as it was.
    for (const bool setup : {true, false}) {
        const ToolRun run = setup ? Setup(target_.Path()) : Extract(target_.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, Utf8(message));
        EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini");
        EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
        EXPECT_EQ(target_.Read(kConfigName), "earlier configuration");
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
    }
}

// Both installers held open for writing and deleting, sharing them, as a publisher that
// replaces one holds it: status still reads their versions and signer and verifies the
// published one, and connect accepts the folder.
TEST_F(TrustE2eTest, InstallersHeldForWritingAreStillExamined) {
    PrepareSigned();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    ASSERT_EQ(Reset().exitCode, 0);
    std::vector<UniqueFile> holders;
    for (const std::wstring& path : {program_.Path() + kInstallerName, PublishedInstaller()}) {
        // Others may open the file too, but since this handle has write and delete access, a
        // reader must itself allow sharing of both. One that allowed reading alone would get a
        // sharing violation.
        holders.emplace_back(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holders.back());
    }
    const ToolRun status = VerifiedStatus({L"--config=" + target_.Path() + kConfigName});
    EXPECT_NE(status.output.find(TrustFields("\"sameSigner\"", false)), std::string::npos)
        << status.output;
    const ToolRun connect = Connect();
    EXPECT_EQ(connect.exitCode, 0) << connect.errors;
    EXPECT_EQ(Setting(L"LocalUpdateURL"), target_.Path());
}

// A missing signature is not a broken one. The program folder's installer names no signer either,
// so the file goes out with the usual success message.
TEST_F(TrustE2eTest, AnUnsignedInstallerIsPublishedAsBefore) {
    PrepareSigned("unsigned.exe");
    const ToolRun extract = Extract(target_.Path());
    EXPECT_EQ(extract.exitCode, 0) << extract.errors;
    EXPECT_EQ(extract.output,
              Utf8(L"Die Installationsdatei für die Aktualisierung wurde extrahiert!\r\n" +
                   VersionLine()));
    EXPECT_EQ(target_.Read(kInstallerName), SignedInstaller("unsigned.exe"));
}

TEST_F(TrustE2eTest, AFolderEveryoneMayWriteIsWarnedAbout) {
    PrepareSigned();
    const std::wstring warning =
        L"Warnung: Alle Benutzer dürfen in das Verzeichnis \"" + target_.Path() +
        L"\" schreiben. Wer dort schreiben kann, kann die Update-Datei austauschen, die alle "
        L"Arbeitsplätze ausführen. Geben Sie den Benutzern nur Leserechte.\r\n";
    // Closed first, open second: OpenToEveryone is not undone within the test, so the order cannot
    // be turned round.
    for (const bool open : {false, true}) {
        if (open) OpenToEveryone(target_.Path());
        for (const bool setup : {true, false}) {
            const ToolRun run = setup ? Setup(target_.Path()) : Extract(target_.Path());
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.errors, open ? Utf8(warning) : "");
        }
        const ToolRun status = VerifiedStatus();
        EXPECT_NE(status.output.find(TrustFields("\"sameSigner\"", open)), std::string::npos)
            << status.output;
    }
}

// One window goes through both halves: a refused set-up must leave it usable for the extract that
// follows.
TEST_F(TrustE2eTest, TheWindowRefusesAnAlteredInstallerAndWarnsAfterItsSuccessMessage) {
    auto process = StartWindow();
    // Exchanged after the window has opened, so the signature has to be judged as the file is now
    // and not as it was at the start.
    program_.Write(kInstallerName, SignedInstaller("altered.exe"));
    process->Type(controls::kTxtUpdateFolder, TypedTarget());
    // Clicking earlier would meet a disabled button; it is enabled once the typed folder has been
    // probed.
    ASSERT_TRUE(process->WaitForEnabled(controls::kCmdSetup, true)) << "the probe never passed";
    process->Click(controls::kCmdSetup);
    const MessageBoxContent refusal = process->ExpectMessageBox();
    EXPECT_EQ(refusal.text, L"Die Signatur der Installationsdatei \"" + program_.Path() +
                                kInstallerName + L"\" ist ungültig: " + kBadDigestText +
                                L". Es wurde nichts veröffentlicht.");
    EXPECT_EQ(refusal.icon, BoxIcon::kExclamation);
    EXPECT_FALSE(process->HasEnded());
    EXPECT_EQ(target_.Listing(), L"");

    program_.Write(kInstallerName, SignedInstaller("Maker.exe"));
    OpenToEveryone(target_.Path());
    process->Click(controls::kCmdCopy);
    // The order is part of the expectation: success first, then the warning, in a box of its own
    // that appears after the first has been answered.
    const MessageBoxContent success = process->ExpectMessageBox();
    EXPECT_EQ(success.text, L"Die Installationsdatei für die Aktualisierung wurde extrahiert!");
    const MessageBoxContent warning = process->ExpectMessageBox();
    EXPECT_EQ(warning.text,
              L"Alle Benutzer dürfen in das Verzeichnis \"" + target_.Path() +
                  L"\" schreiben. Wer dort schreiben kann, kann die Update-Datei austauschen, "
                  L"die alle Arbeitsplätze ausführen. Geben Sie den Benutzern nur Leserechte.");
    EXPECT_EQ(warning.icon, BoxIcon::kExclamation);
    EXPECT_EQ(process->WaitForExit(), 0);
    EXPECT_EQ(target_.Listing(), kInstallerName);
}

// Hostile installers. Each is offered by the program folder to set-up and extract, and stands
// published beside a configuration file that set-up wrote, for status --verify and connect.
struct HostileCase {
    const char* name;
    std::string bytes;
    std::wstring reason;          // why set-up and extract refuse it; empty: they publish it
    const char* signature;        // publishedInstallerSignature of status --verify
    std::wstring connectRefusal;  // after the published installer's quoted path
};

// Place puts the same bytes either into the program folder, where set-up and extract meet them, or
// into the target folder, where status and connect do.
class HostileInstallerTest : public TrustE2eTest,
                             public ::testing::WithParamInterface<HostileCase> {
  protected:
    // Extends `installer` in `folder` to 8 GiB without writing the zeros: a sparse file.
    static void PadTo8GiB(const testing::TempFolder& folder) {
        const std::wstring path = folder.Path() + kInstallerName;
        const UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end{};
        // 8 shifted left by 30 is 8,589,934,592, which does not fit into 32 bits; the ll suffix
        // makes the shift 64 bits wide.
        end.QuadPart = 8ll << 30;
        // SetEndOfFile puts the end at the current position, so the pointer has to be moved first.
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    void Place(const testing::TempFolder& folder, const HostileCase& test) {
        folder.Write(kInstallerName, test.bytes);
        // The padding is chosen by the case's name, so the name here and in the table below must
        // stay the same; otherwise the file would remain the maker's valid installer.
        if (std::string(test.name) == "PaddedTo8GiBAfterSigning") PadTo8GiB(folder);
    }
};

// Runs in two halves. First the file is offered as a source to set-up and extract; then, after a
// sound set-up, it takes the place of the published installer for status and connect.
TEST_P(HostileInstallerTest, IsJudgedAlikeBySetUpExtractStatusAndConnect) {
    const HostileCase& test = GetParam();
    PrepareSigned();
    Place(program_, test);
    target_.Write(kConfigName, "earlier configuration");
    target_.Write(kInstallerName, "earlier installer");
    for (const bool setup : {true, false}) {
        const ToolRun run = setup ? Setup(target_.Path()) : Extract(target_.Path());
        // Files without any signature are published, so the earlier files are gone and the checks
        // for a refusal do not apply.
        if (test.reason.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(target_.Read(kInstallerName), test.bytes);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, Utf8(L"Die Signatur der Installationsdatei \"" + program_.Path() +
                                   kInstallerName + L"\" ist ungültig: " + test.reason +
                                   L". Es wurde nichts veröffentlicht.\r\n"));
        EXPECT_EQ(target_.Listing(), L"DemoSetup.exe DemoUpdate.ini") << "nothing staged stays";
        EXPECT_EQ(target_.Read(kInstallerName), "earlier installer");
        EXPECT_EQ(target_.Read(kConfigName), "earlier configuration");
        EXPECT_EQ(Setting(L"LocalUpdateURL"), std::nullopt);
    }

    // Published by a sound set-up, then replaced by the hostile file.
    program_.Write(kInstallerName, SignedInstaller("Maker.exe"));
    // Must succeed, as it supplies the configuration file that --config names below and replaces
    // whatever the first half left in the folder.
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    ASSERT_EQ(Reset().exitCode, 0);
    Place(target_, test);
    const ToolRun status = VerifiedStatus({L"--config=" + target_.Path() + kConfigName});
    EXPECT_EQ(status.exitCode, 0);
    // The search text spans three neighbouring fields, so it also requires that the file could be
    // read: null in the last one means there was no reading error.
    EXPECT_NE(
        status.output.find(std::string("\"publishedInstallerSignature\":\"") + test.signature +
                           "\",\"folderWritableByUsers\":false,"
                           "\"publishedInstallerUnreadable\":null,"),
        std::string::npos)
        << status.output;
    const ToolRun connect = Connect();
    if (test.connectRefusal.empty()) {
        EXPECT_EQ(connect.exitCode, 0) << connect.errors;
        return;
    }
    EXPECT_EQ(connect.exitCode, 1);
    // The reason is the one set-up and extract gave, so both ways of looking at a file must come
    // to the same finding.
    const std::wstring refusal =
        test.connectRefusal == L"invalid"
            ? L"Die Signatur der Installationsdatei \"" + PublishedInstaller() +
                  L"\" ist ungültig: " + test.reason
            : L"Die Installationsdatei \"" + PublishedInstaller() + test.connectRefusal;
    EXPECT_EQ(connect.errors, Utf8(refusal + L". Die Einstellungen wurden nicht geändert.\r\n"));
    EXPECT_EQ(Setting(L"LocalUpdateURL"), L"");
}

// Begins with the quote that closes the path, since the test joins it directly to the path.
const std::wstring kUnsignedRefusal =
    std::wstring(L"\" ist nicht signiert, die im Programmverzeichnis aber schon (\"") +
    kMakerSubject + L"\")";

// An empty reason stands for a file with no signature, which set-up publishes; connect still
// refuses it because the program folder's installer is signed. In "TableSizeChangedAndCodeAltered"
// both kinds of damage are present and the one to the table is reported.
// "PaddedTo8GiBAfterSigning" begins as the maker's good file and is extended by Place.
INSTANTIATE_TEST_SUITE_P(
    Installers, HostileInstallerTest,
    ::testing::Values(
        HostileCase{"AlteredCode", SignedInstaller("altered.exe"), kBadDigestText, "invalid",
                    L"invalid"},
        HostileCase{"BytesAppendedAfterSigning", SignedInstaller("appended.exe"), kMalformedText,
                    "invalid", L"invalid"},
        HostileCase{"CertificateTableSizeChanged", SignedInstaller("tablesize.exe"), kMalformedText,
                    "invalid", L"invalid"},
        HostileCase{"TableSizeChangedAndCodeAltered", SignedInstaller("tablesize-altered.exe"),
                    kMalformedText, "invalid", L"invalid"},
        HostileCase{"PaddedTo8GiBAfterSigning", SignedInstaller("Maker.exe"), kMalformedText,
                    "invalid", L"invalid"},
        HostileCase{"MakersSubjectFromAnUntrustedRoot", SignedInstaller("untrusted.exe"),
                    std::wstring(L"") + kUntrustedRootText, "untrusted",
                    std::wstring(L"\" ist signiert, aber ihrem Herausgeber vertraut dieser "
                                 L"Computer nicht: ") +
                        kUntrustedRootText},
        HostileCase{"Empty", "", L"", "unsigned", kUnsignedRefusal},
        HostileCase{"OneByte", "M", L"", "unsigned", kUnsignedRefusal},
        HostileCase{"TwoBytes", "MZ", L"", "unsigned", kUnsignedRefusal},
        HostileCase{"ThreeBytes", "MZ\x90", L"", "unsigned", kUnsignedRefusal},
        HostileCase{"NotAProgram", "[Update]\r\nnot a program at all\r\n", L"", "unsigned",
                    kUnsignedRefusal}),
    testing::CaseName());

// What a run finds before it holds the folder may change while it waits: the installer it
// copies, and the name the configuration file gives, are read once it holds the folder, and
// what it copies is what it checks.
TEST_F(TrustE2eTest, WhatIsSwappedWhileARunWaitsForTheFolderIsCheckedAfterTheWait) {
    for (const bool swapEntry : {false, true}) {
        for (const bool setup : {true, false}) {
            const std::string context =
                std::string(swapEntry ? "entry" : "installer") + (setup ? ", setup" : ", extract");
            PrepareSigned();
            // Altered but not referred to yet; it counts once the configuration names it.
            program_.Write(L"Other.exe", SignedInstaller("altered.exe"));
            const std::wstring lockPath = target_.Path() + L"~tarnwick.lock";
            UniqueFile otherRun(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                            0, nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE,
                                            nullptr));
            ASSERT_TRUE(otherRun);
            std::vector<std::wstring> arguments =
                setup ? SetupArguments(target_.Path(), {L"--wait=300"})
                      : std::vector<std::wstring>{L"extract",  maker_,         kApplication,
                                                  kConfigName, target_.Path(), L"--wait=300"};
            RunningTool run(program_.Path() + L"TarnwickCmd.exe", arguments);
            // The message shows that the run is past its first look and waiting; a swap before
            // that would prove nothing. 6000 polls of 50 ms make 300 seconds, as long as
            // --wait=300 lets the run wait.
            ASSERT_TRUE(Eventually(
                [&] {
                    return run.ErrorsSoFar().find("schreibt gerade ein anderer Tarnwick-Lauf") !=
                           std::string::npos;
                },
                6000))
                << context;
            if (swapEntry) {
                program_.Write(kConfigName,
                               "[Update]\r\nURL=http://updates.example.invalid/demo/\r\n"
                               "ServerFileName=\"Other.exe\"\r\n");
            } else {
                program_.Write(kInstallerName, SignedInstaller("altered.exe"));
            }
            // Closing the handle also deletes the lock file and lets the run go on.
            otherRun.reset();
            const ToolRun finished = run.Finish();
            EXPECT_EQ(finished.exitCode, 1) << context << ": " << finished.errors;
            const std::wstring refused =
                program_.Path() + (swapEntry ? L"Other.exe" : kInstallerName);
            // Searched for and not compared, because the notice about the waiting stands in the
            // same stream.
            EXPECT_NE(finished.errors.find(Utf8(L"Die Signatur der Installationsdatei \"" +
                                                refused + L"\" ist ungültig: " + kBadDigestText +
                                                L". Es wurde nichts veröffentlicht.")),
                      std::string::npos)
                << context << ": " << finished.errors;
            EXPECT_EQ(target_.Listing(), L"") << context;
            program_.Write(kConfigName, kConfigWithEntry);
        }
    }
}

// A published installer that cannot be opened says nothing about its signature: status names
// the system's reason instead of "invalid", and connect refuses with it.
TEST_F(TrustE2eTest, AnInstallerThatCannotBeReadIsUnreadableNotInvalid) {
    PrepareSigned();
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    ASSERT_EQ(Reset().exitCode, 0);
    // A share mode of 0 makes a further attempt to read the file fail with a sharing violation
    // while `holder` lives.
    const UniqueFile holder(CreateFileW(PublishedInstaller().c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    const std::wstring reason = DescribeSystemError(ERROR_SHARING_VIOLATION);
    const ToolRun status = VerifiedStatus({L"--config=" + target_.Path() + kConfigName});
    EXPECT_EQ(status.exitCode, 0);
    // The signature is null and the reason stands in publishedInstallerUnreadable: being unable to
    // look is kept apart from a bad finding.
    EXPECT_NE(status.output.find("\"publishedInstallerSignature\":null,\"folderWritableByUsers\":"
                                 "false,\"publishedInstallerUnreadable\":\"" +
                                 Json(reason) + "\","),
              std::string::npos)
        << status.output;
    const ToolRun text = Tool({L"status", maker_, kApplication, L"--verify",
                               L"--config=" + target_.Path() + kConfigName});
    EXPECT_NE(text.output.find(Utf8(L"Update-Datei lesbar:    nein (" + reason + L")\r\n")),
              std::string::npos)
        << text.output;
    const ToolRun connect = Connect();
    EXPECT_EQ(connect.exitCode, 1);
    EXPECT_EQ(connect.errors, Utf8(L"Die Installationsdatei \"" + PublishedInstaller() +
                                   L"\" kann nicht gelesen werden: " + reason +
                                   L". Die Einstellungen wurden nicht geändert.\r\n"));
}

// A reader during publishes never mixes two builds: while extract replaces the folder's
// installer by the maker's or another signer's build in turn, each report of status --verify
// gives the comparison and the signature of one and the same file.
TEST_F(TrustE2eTest, AReaderDuringPublishesNeverMixesTwoBuilds) {
    PrepareSigned();
    // A second program folder with its own copy of the tool and another signer's installer. The
    // target is thus fed from two sources, while status runs from program_ and compares with the
    // maker's build.
    testing::TempFolder other;
    std::filesystem::copy_file(program_.Native(L"TarnwickCmd.exe"),
                               other.Native(L"TarnwickCmd.exe"));
    other.Write(kConfigName, kConfigWithEntry);
    other.Write(kInstallerName, SignedInstaller("Other.exe"));
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    const std::string makers = "\"installerCurrent\":true,";
    const std::string others = "\"installerCurrent\":false,";
    for (int round = 1; round <= 6; ++round) {
        // Odd rounds publish the other signer's build and even rounds the maker's, so each round
        // exchanges the file.
        const testing::TempFolder& source = round % 2 == 1 ? other : program_;
        // Goes on in the background while status reads, which is the overlap under test.
        RunningTool publish(source.Path() + L"TarnwickCmd.exe",
                            {L"extract", maker_, kApplication, kConfigName, target_.Path()});
        const ToolRun status = VerifiedStatus({L"--config=" + target_.Path() + kConfigName});
        const ToolRun published = publish.Finish();
        EXPECT_EQ(published.exitCode, 0) << published.errors;
        const bool current = status.output.find(makers) != std::string::npos;
        // Either answer is right, as status may look before or after the exchange. What must fit
        // is the pair: true with sameSigner, false with otherSigner.
        EXPECT_TRUE(current || status.output.find(others) != std::string::npos) << status.output;
        EXPECT_NE(status.output.find(std::string("\"publishedInstallerSignature\":") +
                                     (current ? "\"sameSigner\"" : "\"otherSigner\"")),
                  std::string::npos)
            << "round " << round << ": " << status.output;
    }
}

// Another build of an installer: its fixed file version set to 9.9.9.9 and a few bytes
// more, so that neither its size nor its version is the original's.
std::string AnotherBuild(std::string installer) {
    // Finds the start of the fixed version block by its signature, stored low byte first.
    const std::size_t fixedInfo = installer.find("\xBD\x04\xEF\xFE");
    EXPECT_NE(fixedInfo, std::string::npos) << "the installer has a version resource";
    // EXPECT does not stop the function, and npos plus 8 would wrap round to 7, so the replacement
    // would land near the beginning of the file.
    if (fixedInfo == std::string::npos) return installer;
    // dwFileVersionMS and dwFileVersionLS follow the signature and the structure's version.
    for (const std::size_t field : {fixedInfo + 8, fixedInfo + 12}) {
        // Each field holds two 16-bit numbers, low byte first, so 09 00 09 00 reads 9.9 and both
        // fields together 9.9.9.9. The length 4 is given because the bytes contain zeros, at which
        // a plain literal would end.
        installer.replace(field, 4, std::string("\x09\x00\x09\x00", 4));
    }
    return installer + "another build";
}

// The same without --verify: the published installer's size, time and version come from one
// open file, so that the version reported is always the one of the build compared.
TEST_F(TrustE2eTest, AQuickStatusDuringPublishesNeverMixesTwoBuilds) {
    Prepare();
    // An unsigned file, so that AnotherBuild can change its bytes without breaking a signature,
    // and extract accepts both builds.
    const std::string installer = SignedInstaller("unsigned.exe");
    program_.Write(kInstallerName, installer);
    testing::TempFolder other;
    std::filesystem::copy_file(program_.Native(L"TarnwickCmd.exe"),
                               other.Native(L"TarnwickCmd.exe"));
    other.Write(kConfigName, kConfigWithEntry);
    other.Write(kInstallerName, AnotherBuild(installer));
    ASSERT_EQ(Setup(target_.Path()).exitCode, 0);
    for (int round = 1; round <= 8; ++round) {
        const testing::TempFolder& source = round % 2 == 1 ? other : program_;
        RunningTool publish(source.Path() + L"TarnwickCmd.exe",
                            {L"extract", maker_, kApplication, kConfigName, target_.Path()});
        const ToolRun status = Tool({L"status", maker_, kApplication, L"--json",
                                     L"--config=" + target_.Path() + kConfigName});
        const ToolRun published = publish.Finish();
        EXPECT_EQ(published.exitCode, 0) << published.errors;
        const bool current = status.output.find("\"installerCurrent\":true,") != std::string::npos;
        EXPECT_TRUE(current ||
                    status.output.find("\"installerCurrent\":false,") != std::string::npos)
            << status.output;
        EXPECT_NE(status.output.find(std::string("\"publishedInstallerVersion\":") +
                                     (current ? "\"1.2.3.4\"" : "\"9.9.9.9\"")),
                  std::string::npos)
            << "round " << round << ": " << status.output;
    }
}

// The event viewer formats an event with the message table of the file registered as the
// source's EventMessageFile: either program.
TEST(EventMessagesTest, BothProgramsCarryTheTextOfEveryEvent) {
    // The position in the array is what the message table's insert numbers refer to, so the order
    // matters: the first text is insert 1.
    const wchar_t* const texts[] = {
        L"Anna",          L"PC-7",    L"Demosoft", L"Demo App", L"\\\\lanserver\\updates\\App\\",
        L"DemoSetup.exe", L"1.2.3.4", L"CN=Maker"};
    // FORMAT_MESSAGE_ARGUMENT_ARRAY expects an array of pointer-sized values instead of a va_list.
    DWORD_PTR inserts[std::size(texts)];
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        inserts[i] = reinterpret_cast<DWORD_PTR>(texts[i]);
    }
    const std::pair<DWORD, std::wstring> events[] = {
        {1, L"Der lokale Update-Server wurde festgelegt."},
        {2, L"Der Update-Server wurde zurückgesetzt (Updates aus dem Internet)."},
        {3, L"Die Installationsdatei wurde extrahiert."},
        {4, L"Die Einstellungen verweisen jetzt auf das Verzeichnis des lokalen Update-Servers."}};
    for (const wchar_t* program : {L"Tarnwick.exe", L"TarnwickCmd.exe"}) {
        // Loaded as data: the messages can be read without running any of the program's code.
        const HMODULE module =
            LoadLibraryExW((DriverFolder() + program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        for (const auto& [id, headline] : events) {
            wchar_t text[1024] = {};
            const DWORD length = FormatMessageW(
                FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id, 0, text,
                static_cast<DWORD>(std::size(text)), reinterpret_cast<va_list*>(inserts));
            // A length of 0 means that formatting failed, for instance because the program has no
            // text for this id. ASSERT ends the test, as there is nothing to compare.
            ASSERT_NE(length, 0u) << id;
            const std::wstring message(text, length);
            EXPECT_EQ(message.substr(0, headline.size()), headline) << id;
            EXPECT_NE(message.find(L"\r\nBenutzer: Anna\r\nComputer: PC-7\r\nHersteller: "
                                   L"Demosoft\r\nAnwendung: Demo App"),
                      std::wstring::npos)
                << Utf8(message);
            // Set-up and extract publish a file, so their events name its version and signer; for
            // events 2 and 4 the test requires those lines to be absent, although the inserts are
            // supplied.
            const bool published = id == 1 || id == 3;
            EXPECT_EQ(
                message.find(L"Version: 1.2.3.4\r\nSigniert von: CN=Maker") != std::wstring::npos,
                published)
                << Utf8(message);
        }
        FreeLibrary(module);
    }
}

}  // namespace
}  // namespace tarnwick::e2e
