// The trust checks as the commands apply them: set-up and extract refuse an installer whose
// signature does not verify and warn about a folder everyone may write, connect compares the
// folder's installer with the program folder's, status reports both.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/quorvane_form.h"
#include "cmd/command_line_tool.h"
#include "server/installer_trust.h"
#include "support/case_name.h"
#include "support/fake_installation.h"
#include "support/string_sink.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::InstallerFacts;
using testing::StringSink;

constexpr std::uint32_t kBadDigest = 0x80096010;  // TRUST_E_BAD_DIGEST
// Two signer names that differ, for the comparison between the installer in the program folder and
// the published one.
const std::wstring kMaker = L"CN=Maker, O=Maker GmbH";
const std::wstring kOther = L"CN=Someone, O=Elsewhere";
const std::wstring kUrlKey = L"Settings\\LocalUpdateURL";
const std::wstring kFileKey = L"Settings\\UpdaterConfigFile";

// Runs the commands against a fake installation with two folders: program holds the configuration
// and the installer, target is the folder published to. The tests set what the checks find through
// examiner->installers, keyed by full path, and folderAccess->acl, and read settings, events and
// the list examiner->verified afterwards. An installer without an entry counts as unsigned and
// without a version.
class TrustTest : public ::testing::Test, protected testing::FakeInstallation {
  protected:
    TrustTest() {
        // ServerFileName is what leads the commands from the configuration to s.exe. The short
        // contents let a test tell by reading the target whether a file was copied.
        program.Write(L"u.ini", "URL=http://u/app.xml\r\nServerFileName=s.exe\r\n");
        program.Write(L"s.exe", "installer");
    }

    int Run(std::vector<std::wstring> arguments) {
        // Both sinks start afresh with each run, so the comparisons with the whole text see the
        // last command alone.
        output_ = StringSink();
        errors_ = StringSink();
        return RunCommandLineTool(arguments, MakeServices(), output_, errors_);
    }
    // Set-up takes the address as an argument, which extract and connect do without. The three
    // helpers share the names A and B, u.ini and the target folder, so that their results can be
    // compared.
    int Publish() { return Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", target.Path()}); }
    int Extract() { return Run({L"extract", L"A", L"B", L"u.ini", target.Path()}); }
    int Connect() { return Run({L"connect", L"A", L"B", L"u.ini", target.Path()}); }

    std::wstring ProgramInstaller() const { return program.Path() + L"s.exe"; }
    std::wstring PublishedInstaller() const { return target.Path() + L"s.exe"; }

    StringSink output_;
    StringSink errors_;
};

TEST_F(TrustTest, SetUpAndExtractRefuseAnInstallerWhoseSignatureDoesNotVerify) {
    examiner->installers[ProgramInstaller()] = {kBadDigest, kMaker, L"1.0.0.0"};
    // Earlier files and settings are in place so that the checks below can show that a refusal
    // leaves them as they were, and not merely that nothing new appears.
    target.Write(L"u.ini", "earlier configuration");
    target.Write(L"s.exe", "earlier installer");
    settings = {{kUrlKey, L"\\\\old\\"}, {kFileKey, L"old.ini"}};
    // The two commands share the refusal and its message. Since the first run must change nothing,
    // the second starts from the same state without a reset.
    for (const bool setup : {true, false}) {
        EXPECT_EQ(setup ? Publish() : Extract(), kToolFailed);
        EXPECT_EQ(errors_.text(),
                  L"Die Signatur der Installationsdatei \"" + ProgramInstaller() +
                      L"\" ist ungültig: Die Datei wurde nach dem Signieren "
                      L"verändert (0x80096010). Es wurde nichts veröffentlicht.\r\n");
        EXPECT_EQ(output_.text(), L"");
        EXPECT_EQ(target.Listing(), L"s.exe u.ini") << "no copy, no lock file left";
        EXPECT_EQ(target.Read(L"s.exe"), "earlier installer");
        EXPECT_EQ(target.Read(L"u.ini"), "earlier configuration");
        EXPECT_EQ(Store().values[kUrlKey], L"\\\\old\\");
    }
}

struct PublishCase {
    const char* name;
    std::uint32_t trustResult;
    // Without a value, the output names "keine Versionsangabe" in place of a number.
    std::optional<std::wstring> version;
    std::wstring versionText;
};

class PublishTest : public TrustTest, public ::testing::WithParamInterface<PublishCase> {};

TEST_P(PublishTest, AnUnsignedOrVerifiedInstallerIsPublishedAndItsVersionNamed) {
    const PublishCase& test = GetParam();
    // The version named is that of the bytes copied, read from the program folder's file.
    examiner->installers[ProgramInstaller()] = {test.trustResult, std::nullopt, test.version};
    // Extract runs second and finds the installer that set-up has just published, so it also
    // covers replacing an existing file.
    for (const bool setup : {true, false}) {
        EXPECT_EQ(setup ? Publish() : Extract(), kToolSucceeded) << errors_.text();
        EXPECT_EQ(output_.text(),
                  std::wstring(setup ? L"Der (lokale) Update-Server wurde erfolgreich festgelegt!"
                                     : L"Die Installationsdatei für die Aktualisierung wurde "
                                       L"extrahiert!") +
                      L"\r\nVersion der Installationsdatei \"" + PublishedInstaller() + L"\": " +
                      test.versionText + L"\r\n");
        EXPECT_EQ(errors_.text(), L"");
        EXPECT_EQ(target.Read(L"s.exe"), "installer");
    }
}

// Besides a verified signature, three results let the installer through: no signature, a file form
// that cannot carry a known one, and no provider for it. None of them says that a signature was
// found and is wrong, as kBadDigest does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishTest,
    ::testing::Values(PublishCase{"Verified", trust_result::kVerified, L"2.5.0.17", L"2.5.0.17"},
                      PublishCase{"NoSignature", trust_result::kNoSignature, L"1.0.0.0",
                                  L"1.0.0.0"},
                      PublishCase{"NotAPeFile", trust_result::kSubjectFormUnknown, std::nullopt,
                                  L"keine Versionsangabe"},
                      PublishCase{"NoProvider", trust_result::kProviderUnknown, std::nullopt,
                                  L"keine Versionsangabe"}),
    CaseName());

// The warning goes to the error output while the exit code still reports success, so a script that
// looks at the code alone does not take it for a failure.
TEST_F(TrustTest, AFolderEveryoneMayWriteIsWarnedAboutWithoutFailing) {
    const std::wstring warning =
        L"Warnung: Alle Benutzer dürfen in das Verzeichnis \"" + target.Path() +
        L"\" schreiben. Wer dort schreiben kann, kann die Update-Datei austauschen, die alle "
        L"Arbeitsplätze ausführen. Geben Sie den Benutzern nur Leserechte.\r\n";
    // The second entry, with false and an empty list, must warn just as EveryoneMayWrite does,
    // while a default FolderAcl stays silent. If the access list cannot be read, there is no
    // warning either, and the command still succeeds.
    const std::pair<Result<FolderAcl>, std::wstring> cases[] = {
        {testing::EveryoneMayWrite(), warning},
        {FolderAcl{false, {}}, warning},
        {FolderAcl{}, L""},
        {SystemError(win32_error::kAccessDenied), L""},
    };
    for (const auto& [acl, expected] : cases) {
        folderAccess->acl = acl;
        for (const bool setup : {true, false}) {
            EXPECT_EQ(setup ? Publish() : Extract(), kToolSucceeded);
            EXPECT_EQ(errors_.text(), expected);
        }
    }
}

// The window gives the same warning as the command line but in a message of its own, so the
// "Warnung: " prefix and the line end are absent. The order matters: success comes first, then the
// warning with the exclamation icon, and the window closes all the same.
TEST_F(TrustTest, TheWindowShowsTheWarningAfterTheSuccessMessage) {
    folderAccess->acl = testing::EveryoneMayWrite();
    testing::FakeView view;
    frmQuorvane form(view, L"A B http://u/ u.ini", MakeServices());
    ASSERT_EQ(form.Form_Load(), LoadOutcome::kShowWindow);
    view.folder = target.Path();
    form.tmrHelp_Timer();
    form.cmdSetup_Click();
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0].text, L"Der (lokale) Update-Server wurde erfolgreich festgelegt!");
    EXPECT_EQ(view.messages[1].text,
              L"Alle Benutzer dürfen in das Verzeichnis \"" + target.Path() +
                  L"\" schreiben. Wer dort schreiben kann, kann die Update-Datei austauschen, "
                  L"die alle Arbeitsplätze ausführen. Geben Sie den Benutzern nur Leserechte.");
    EXPECT_EQ(view.messages[1].icon, MessageIcon::kExclamation);
    EXPECT_TRUE(view.closed);
}

struct ConnectCase {
    const char* name;
    // The signer of the installer in the program folder; without a value there is nothing to
    // compare the published one with.
    std::optional<std::wstring> programSigner;
    InstallerFacts published;
    // The value "invalid" is a marker and not a text: it selects the message about the invalid
    // signature, which begins differently from the other refusals.
    std::wstring refusal;  // after "Die Installationsdatei "<path>""; empty: connected
};

class ConnectTrustTest : public TrustTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTrustTest, RefusesWhatTheProgramFoldersInstallerDoesNotVouchFor) {
    const ConnectCase& test = GetParam();
    // Publishing fills the target folder while no installer has an entry yet, so it passes as
    // unsigned. The facts of the case are set only afterwards, since a bad digest on the program
    // folder's file would already stop this step.
    ASSERT_EQ(Publish(), kToolSucceeded);
    // Publishing has stored the folder in the settings. Without this, connect would find nothing
    // to change and would skip the check.
    settings.clear();
    examiner->installers[ProgramInstaller()] = {trust_result::kVerified, test.programSigner, {}};
    examiner->installers[PublishedInstaller()] = test.published;
    // Drops what publishing had verified, so that the list below shows the work of connect alone.
    examiner->verified.clear();
    const int exitCode = Connect();
    // Connect verifies the published installer only. The signer of the program folder's installer
    // is read for the comparison without verifying that file.
    EXPECT_EQ(examiner->verified, std::vector<std::wstring>{PublishedInstaller()});
    if (test.refusal.empty()) {
        EXPECT_EQ(exitCode, kToolSucceeded) << errors_.text();
        EXPECT_EQ(Store().values[kUrlKey], target.Path());
        return;
    }
    EXPECT_EQ(exitCode, kToolFailed);
    std::wstring refusal = test.refusal;
    if (refusal == L"invalid") {
        refusal = L"Die Signatur der Installationsdatei \"" + PublishedInstaller() +
                  L"\" ist ungültig: Die Datei wurde nach dem Signieren verändert (0x80096010)";
    } else {
        // The case holds the text from the closing quote of the path onwards, so the path, known
        // only at run time, is put in front of it here.
        refusal = L"Die Installationsdatei \"" + PublishedInstaller() + refusal;
    }
    EXPECT_EQ(errors_.text(), refusal + L". Die Einstellungen wurden nicht geändert.\r\n");
    // The settings were empty before connect ran, so the mere presence of either key would mean
    // that a refused connect had written something.
    EXPECT_EQ(Store().values.count(kUrlKey), 0u);
    EXPECT_EQ(Store().values.count(kFileKey), 0u);
}

// The signer's name alone does not decide: the maker's own name on a certificate from an untrusted
// root is refused. An unsigned installer is refused only if the program folder's one has a signer.
// With nothing to compare, a verified signer or an unsigned file will do, but an invalid signature
// or an untrusted root is still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTrustTest,
    ::testing::Values(
        ConnectCase{"SameSigner", kMaker, {trust_result::kVerified, kMaker, {}}, L""},
        ConnectCase{"OtherSigner",
                    kMaker,
                    {trust_result::kVerified, kOther, {}},
                    L"\" ist von einem anderen Herausgeber signiert (\"" + kOther +
                        L"\") als die im Programmverzeichnis (\"" + kMaker + L"\")"},
        ConnectCase{
            "Unsigned",
            kMaker,
            {trust_result::kNoSignature, {}, {}},
            L"\" ist nicht signiert, die im Programmverzeichnis aber schon (\"" + kMaker + L"\")"},
        ConnectCase{"Invalid", kMaker, {kBadDigest, kMaker, {}}, L"invalid"},
        ConnectCase{"MakersSubjectFromAnUntrustedRoot",
                    kMaker,
                    {trust_result::kUntrustedRoot, kMaker, {}},
                    L"\" ist signiert, aber ihrem Herausgeber vertraut dieser Computer nicht: Das "
                    L"Zertifikat des Herausgebers führt zu keinem Stammzertifikat, dem dieser "
                    L"Computer vertraut (0x800B0109)"},
        ConnectCase{"UntrustedWithNothingToCompare",
                    std::nullopt,
                    {trust_result::kUntrustedRoot, kOther, {}},
                    L"\" ist signiert, aber ihrem Herausgeber vertraut dieser Computer nicht: Das "
                    L"Zertifikat des Herausgebers führt zu keinem Stammzertifikat, dem dieser "
                    L"Computer vertraut (0x800B0109)"},
        ConnectCase{
            "NothingToCompareSigned", std::nullopt, {trust_result::kVerified, kOther, {}}, L""},
        ConnectCase{"NothingToCompareUnsigned",
                    std::nullopt,
                    {trust_result::kSubjectFormUnknown, {}, {}},
                    L""},
        ConnectCase{"NothingToCompareInvalid", std::nullopt, {kBadDigest, {}, {}}, L"invalid"}),
    CaseName());

// If the settings hold this folder and file already, connect has nothing to write and succeeds
// without looking at the signature. The bad digest is there to make a check show up: it would turn
// the result into a failure.
TEST_F(TrustTest, ConnectVerifiesNothingWhenTheSettingsHoldTheFolderAlready) {
    ASSERT_EQ(Publish(), kToolSucceeded);
    settings = {{kUrlKey, target.Path()}, {kFileKey, L"u.ini"}};
    examiner->installers[PublishedInstaller()] = {kBadDigest, kMaker, {}};
    examiner->verified.clear();
    EXPECT_EQ(Connect(), kToolSucceeded);
    EXPECT_TRUE(examiner->verified.empty());
}

TEST_F(TrustTest, StatusReportsVersionsSignersAndWhoMayWrite) {
    ASSERT_EQ(Publish(), kToolSucceeded);
    settings = {{kUrlKey, target.Path()}, {kFileKey, L"u.ini"}};
    // The quotes in the signer's name test the escaping in the JSON output, and the two versions
    // differ in the last part so that a mix-up of the files would show.
    examiner->installers[ProgramInstaller()] = {trust_result::kVerified, L"CN=\"M\"", L"1.2.3.4"};
    examiner->installers[PublishedInstaller()] = {trust_result::kVerified, L"CN=\"M\"", L"1.2.3.0"};
    folderAccess->acl = testing::EveryoneMayWrite();
    examiner->verified.clear();
    const std::wstring fields =
        L"\"installerVersion\":\"1.2.3.4\",\"publishedInstallerVersion\":\"1.2.3.0\","
        L"\"installerSigner\":\"CN=\\\"M\\\"\",\"publishedInstallerSignature\":";
    // Versions, signer and write access are reported without --verify. Only
    // publishedInstallerSignature needs the hashing, and it is null here.
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    // The search covers a run of neighbouring fields, so their order is part of what is checked,
    // but fields before that run may change freely.
    EXPECT_NE(
        output_.text().find(L"\"temporaryFilesKept\":[]," + fields +
                            L"null,\"folderWritableByUsers\":true,\"publishedInstallerUnreadable\":"
                            L"null,\"localUpdateFolderValid\":true}\r\n"),
        std::wstring::npos)
        << output_.text();
    EXPECT_TRUE(examiner->verified.empty()) << "without --verify no installer is hashed";
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json", L"--verify"}), kToolSucceeded);
    EXPECT_NE(
        output_.text().find(
            fields + L"\"sameSigner\",\"folderWritableByUsers\":true,"
                     L"\"publishedInstallerUnreadable\":null,\"localUpdateFolderValid\":true}"),
        std::wstring::npos)
        << output_.text();
    // The same facts as plain text, where the verdict "sameSigner" is written out as a sentence
    // and the quotes in the name are not escaped.
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--verify"}), kToolSucceeded);
    EXPECT_NE(output_.text().find(L"Version Programmverz.:  1.2.3.4\r\n"
                                  L"Version Update-Datei:   1.2.3.0\r\n"
                                  L"Signiert von:           CN=\"M\"\r\n"
                                  L"Signatur Update-Datei:  gültig, gleicher Herausgeber wie im "
                                  L"Programmverzeichnis\r\n"
                                  L"Alle dürfen schreiben:  ja\r\n"),
              std::wstring::npos)
        << output_.text();

    // Now the facts are lacking: no entries means no versions and no signer, and the published
    // file counts as "unsigned".
    examiner->installers.clear();
    // An access list that cannot be read gives null for folderWritableByUsers and not false, so
    // that "unknown" is not taken for "only some may write".
    folderAccess->acl = SystemError(win32_error::kAccessDenied);
    // The bytes now differ from those in the program folder, yet localUpdateFolderValid stays
    // true.
    target.Write(L"s.exe", "altered");
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json", L"--verify"}), kToolSucceeded);
    EXPECT_NE(output_.text().find(
                  L"\"installerVersion\":null,\"publishedInstallerVersion\":null,"
                  L"\"installerSigner\":null,\"publishedInstallerSignature\":"
                  L"\"unsigned\",\"folderWritableByUsers\":null,\"publishedInstallerUnreadable\":"
                  L"null,\"localUpdateFolderValid\":true}"),
              std::wstring::npos)
        << output_.text();
}

TEST_F(TrustTest, StatusWithoutALocalFolderReportsNoneOfIt) {
    // An empty address means that no local folder is set. All the fields about it are then null,
    // installerVersion and installerSigner included, although the program folder's installer has a
    // version and a signer to report.
    settings = {{kUrlKey, L""}, {kFileKey, L"u.ini"}};
    examiner->installers[ProgramInstaller()] = {trust_result::kVerified, kMaker, L"1.2.3.4"};
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json", L"--verify"}), kToolSucceeded);
    EXPECT_NE(
        output_.text().find(L"\"installerVersion\":null,\"publishedInstallerVersion\":null,"
                            L"\"installerSigner\":null,\"publishedInstallerSignature\":null,"
                            L"\"folderWritableByUsers\":null,\"publishedInstallerUnreadable\":null,"
                            L"\"localUpdateFolderValid\":null}"),
        std::wstring::npos)
        << output_.text();
    // Even with --verify there is no published file to hash.
    EXPECT_TRUE(examiner->verified.empty());
}

// The check reads the installer that the copy reads, while the copy reads it: the examiner
// is asked about the program folder's file, once, and never about the published copy; the
// copy is removed when the verdict refuses it.
TEST_F(TrustTest, TheCheckIsOfTheFileThatIsCopied) {
    for (const bool setup : {true, false}) {
        // One result that passes and two that refuse for different reasons, each tried with both
        // commands.
        for (const std::uint32_t result :
             {trust_result::kVerified, kBadDigest, trust_result::kUntrustedRoot}) {
            examiner->installers[ProgramInstaller()] = {result, kMaker, L"1.0.0.0"};
            examiner->verified.clear();
            const bool refused = result != trust_result::kVerified;
            EXPECT_EQ(setup ? Publish() : Extract(), refused ? kToolFailed : kToolSucceeded)
                << errors_.text();
            // Comparing the whole list checks three things at once: the path is that of the
            // source, it was verified once, and the published copy was not verified.
            EXPECT_EQ(examiner->verified, std::vector<std::wstring>{ProgramInstaller()});
            if (refused) {
                // The refusal must give the reason for this very result, in the same words that
                // TrustResultText has for it.
                EXPECT_NE(errors_.text().find(TrustResultText(result)), std::wstring::npos)
                    << errors_.text();
            }
            // A refusal leaves the folder empty. On success set-up writes the installer and the
            // configuration, while extract writes the installer alone.
            EXPECT_EQ(target.Listing(), refused ? L""
                                        : setup ? L"s.exe u.ini"
                                                : L"s.exe")
                << "no temporary file stays";
            // Empties the target for the next round, whose listing would otherwise show the files
            // of this one. The folder itself is made again because the commands are given its path
            // as the place to write to.
            std::filesystem::remove_all(target.Native());
            std::filesystem::create_directory(target.Native());
        }
    }
}

using Event = testing::FakeEventSink::Event;

TEST_F(TrustTest, EverySuccessfulChangeIsRecordedOnceWithItsFacts) {
    examiner->installers[ProgramInstaller()] = {trust_result::kVerified, kMaker, L"2.5.0.17"};
    // The published copy gets the same facts as its source, as connect examines that path, and an
    // entry with the maker's signature lets it through.
    examiner->installers[PublishedInstaller()] = {trust_result::kVerified, kMaker, L"2.5.0.17"};
    ASSERT_EQ(Publish(), kToolSucceeded);
    ASSERT_EQ(Extract(), kToolSucceeded);
    ASSERT_EQ(Run({L"reset", L"A", L"B", L"u.ini"}), kToolSucceeded);
    // Connect is recorded only if it changes something, so the settings must not hold the folder
    // already.
    settings.clear();
    ASSERT_EQ(Connect(), kToolSucceeded);
    // Set-up and extract record the same eight strings in the same order: two from the fake
    // installation, the two names from the command line, then folder, file name, version and
    // signer. Only the event's number tells the two apart.
    const std::vector<std::wstring> published{L"Anna",       L"PC-7",  L"A",        L"B",
                                              target.Path(), L"s.exe", L"2.5.0.17", kMaker};
    // Four commands and four events: none is recorded twice or left out. The numbers belong to the
    // kind of change and not to the order, so the sequence set-up, extract, reset, connect gives
    // 1, 3, 2, 4.
    ASSERT_EQ(events->events.size(), 4u);
    EXPECT_EQ(events->events[0].id, 1u);
    EXPECT_EQ(events->events[0].strings, published);
    EXPECT_EQ(events->events[1].id, 3u);
    EXPECT_EQ(events->events[1].strings, published);
    EXPECT_EQ(events->events[2].id, 2u);
    // Reset and connect concern no installer, so their strings end earlier: after the two names
    // for reset, after the folder for connect.
    EXPECT_EQ(events->events[2].strings, (std::vector<std::wstring>{L"Anna", L"PC-7", L"A", L"B"}));
    EXPECT_EQ(events->events[3].id, 4u);
    EXPECT_EQ(events->events[3].strings,
              (std::vector<std::wstring>{L"Anna", L"PC-7", L"A", L"B", target.Path()}));
}

TEST_F(TrustTest, AnUnsignedInstallerWithoutVersionIsRecordedAsSuch) {
    ASSERT_EQ(Extract(), kToolSucceeded);
    ASSERT_EQ(events->events.size(), 1u);
    // A missing version or signer is recorded in words and not left out, so the later strings keep
    // their places.
    EXPECT_EQ(events->events[0].strings,
              (std::vector<std::wstring>{L"Anna", L"PC-7", L"A", L"B", target.Path(), L"s.exe",
                                         L"keine Versionsangabe", L"nicht signiert"}));
}

TEST_F(TrustTest, FailuresAndChangesThatChangeNothingAreNotRecorded) {
    // The bad digest makes both commands fail before anything is published, which must leave no
    // event.
    examiner->installers[ProgramInstaller()] = {kBadDigest, kMaker, {}};
    EXPECT_EQ(Publish(), kToolFailed);
    EXPECT_EQ(Extract(), kToolFailed);
    // Without the entry the installer counts as unsigned, so this set-up succeeds and fills the
    // folder that connect needs.
    examiner->installers.clear();
    ASSERT_EQ(Publish(), kToolSucceeded);
    // Removes the event of that successful set-up. The list is therefore empty at the end only if
    // connect adds nothing, but an event from the failed runs above would be dropped here as well.
    events->events.clear();
    settings = {{kUrlKey, target.Path()}, {kFileKey, L"u.ini"}};
    EXPECT_EQ(Connect(), kToolSucceeded);
    EXPECT_TRUE(events->events.empty()) << "the settings held the folder already";
}

TEST_F(TrustTest, TheWindowRecordsItsChangesToo) {
    testing::FakeView view;
    frmQuorvane form(view, L"A B http://u/ u.ini", MakeServices());
    ASSERT_EQ(form.Form_Load(), LoadOutcome::kShowWindow);
    form.cmdReset_Click();
    // Reset in the window gives the same number and strings as the reset command, so a reader of
    // the events need not know which of the two was used.
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].id, 2u);
    EXPECT_EQ(events->events[0].strings, (std::vector<std::wstring>{L"Anna", L"PC-7", L"A", L"B"}));
}

}  // namespace
}  // namespace tarnwick
