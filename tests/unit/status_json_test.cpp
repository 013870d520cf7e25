// The bytes of `status --json` are a contract with every script that reads them: field order,
// nulls and escapes stay exactly as they are.
#include <gtest/gtest.h>

#include <string>

#include "cmd/installation_status.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

// What TarnwickCmd writes into a pipe or a file for `text` (TextSink's conversion).
std::string OutputBytes(const std::wstring& text) {
    return utf8::Encode(utf8::WithoutLoneSurrogates(text)).value();
}

// Every control character, the two that JSON must escape, the one it may, DEL and C1
// controls, Latin and other scripts, the separators that JavaScript treats as line ends, a
// character beyond the basic plane and a lone surrogate.
std::wstring TrickyText() {
    std::wstring text;
    for (wchar_t control = 0; control < 0x20; ++control) text += control;
    text += L"\"\\/\x7f\x80\x9fü€\u2028\u2029\U0001F600";
    text += static_cast<wchar_t>(0xD800);
    return text + L"end";
}

constexpr char kTrickyJson[] =
    "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\u0008\\t\\n\\u000b\\u000c\\r"
    "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a"
    "\\u001b\\u001c\\u001d\\u001e\\u001f\\\"\\\\/\x7f\xc2\x80\xc2\x9f\xc3\xbc\xe2\x82\xac"
    "\xe2\x80\xa8\xe2\x80\xa9\xf0\x9f\x98\x80\xef\xbf\xbd"
    "end\"";

TEST(StatusJsonTest, EveryFieldAndEveryEscapeStayByteForByte) {
    InstallationStatus status;
    status.installed = true;
    status.localUpdateUrl = TrickyText();
    status.updaterConfigFile = L"u\"pdate.ini";
    status.configFilePresent = true;
    status.installerFileName = L"s€tup.exe";
    status.installerPresent = false;
    status.temporaryFiles = std::vector<std::wstring>{L"~tarnwick0123abcd.tmp", L"a\\b"};
    status.installerCurrent = false;
    status.installerComparedByContent = true;
    status.installerNotComparable = L"not in the JSON";
    status.configCurrent = true;
    status.configFileUnreadable = L"Zugriff verweigert";
    status.lockFileProblem = L"";
    status.temporaryFilesKept =
        std::vector<KeptFile>{{L"~tarnwickffffffff.tmp", L"Keine \"gewöhnliche\"\tDatei"}};
    status.installerVersion = L"2.5.0.17";
    status.installerSigner = L"CN=Ä, O=\"X\"";
    status.publishedInstallerSignature = PublishedSignature::kOtherSigner;
    status.folderWritableByUsers = true;
    EXPECT_EQ(OutputBytes(StatusAsJson(status)),
              std::string("{\"installed\":true,\"localUpdateURL\":") + kTrickyJson +
                  ",\"updaterConfigFile\":\"u\\\"pdate.ini\",\"configFilePresent\":true,"
                  "\"installerFileName\":\"s\xe2\x82\xactup.exe\",\"installerPresent\":false,"
                  "\"temporaryFiles\":[\"~tarnwick0123abcd.tmp\",\"a\\\\b\"],"
                  "\"installerCurrent\":false,\"configCurrent\":true,"
                  "\"configFileUnreadable\":\"Zugriff verweigert\",\"lockFileProblem\":null,"
                  "\"temporaryFilesKept\":[{\"name\":\"~tarnwickffffffff.tmp\",\"reason\":"
                  "\"Keine \\\"gew\xc3\xb6hnliche\\\"\\tDatei\"}],"
                  "\"installerVersion\":\"2.5.0.17\",\"publishedInstallerVersion\":null,"
                  "\"installerSigner\":\"CN=\xc3\x84, O=\\\"X\\\"\","
                  "\"publishedInstallerSignature\":\"otherSigner\","
                  "\"folderWritableByUsers\":true,\"publishedInstallerUnreadable\":null,"
                  "\"localUpdateFolderValid\":null}\r\n");
}

// Empty lists and the other names of a signature, each where a script reads it.
TEST(StatusJsonTest, EmptyListsAndEachSignatureName) {
    InstallationStatus status;
    status.installed = true;
    status.temporaryFiles = std::vector<std::wstring>();
    status.temporaryFilesKept = std::vector<KeptFile>();
    const struct {
        PublishedSignature signature;
        const char* name;
    } cases[] = {{PublishedSignature::kSameSigner, "\"sameSigner\""},
                 {PublishedSignature::kOtherSigner, "\"otherSigner\""},
                 {PublishedSignature::kInvalid, "\"invalid\""},
                 {PublishedSignature::kUnsigned, "\"unsigned\""}};
    for (const auto& test : cases) {
        status.publishedInstallerSignature = test.signature;
        EXPECT_EQ(OutputBytes(StatusAsJson(status)),
                  std::string("{\"installed\":true,\"localUpdateURL\":\"\","
                              "\"updaterConfigFile\":\"\",\"configFilePresent\":null,"
                              "\"installerFileName\":null,\"installerPresent\":null,"
                              "\"temporaryFiles\":[],\"installerCurrent\":null,"
                              "\"configCurrent\":null,\"configFileUnreadable\":null,"
                              "\"lockFileProblem\":null,\"temporaryFilesKept\":[],"
                              "\"installerVersion\":null,\"publishedInstallerVersion\":null,"
                              "\"installerSigner\":null,\"publishedInstallerSignature\":") +
                      test.name +
                      ",\"folderWritableByUsers\":null,\"publishedInstallerUnreadable\":null,"
                      "\"localUpdateFolderValid\":null}\r\n");
    }
}

}  // namespace
}  // namespace tarnwick
