#include <gtest/gtest.h>

#include "cmd/command_line_tool.h"
#include "cmd/installation_status.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::CallLog;
using testing::FakeRegistryReader;
using testing::FakeSettingsStore;
using testing::TempFolder;

class StringSink final : public TextSink {
  public:
    void Write(std::wstring_view text) override { text_ += text; }
    const std::wstring& text() const { return text_; }

  private:
    std::wstring text_;
};

class ToolTest : public ::testing::Test {
  protected:
    int Run(std::vector<std::wstring> arguments) {
        Services services{[this] { return std::make_unique<FakeRegistryReader>(log_, installed_); },
                          [this] {
                              auto store = std::make_unique<FakeSettingsStore>(log_);
                              store->attachable = attachable_;
                              store->values = settings_;
                              lastStore_ = store.get();
                              stores_.push_back(std::move(store));
                              return std::make_unique<ForwardingStore>(*lastStore_);
                          },
                          *files_, 1252, program_.Path()};
        return RunCommandLineTool(arguments, services, output_, errors_);
    }

    // Keeps the fake alive after the tool is done, so that the test can read its values.
    class ForwardingStore final : public SettingsStore {
      public:
        explicit ForwardingStore(FakeSettingsStore& inner) : inner_(inner) {}
        void Attach(const std::wstring& h, const std::wstring& a) override { inner_.Attach(h, a); }
        bool IsAttached() const override { return inner_.IsAttached(); }
        Result<std::wstring> ReadSetting(const std::wstring& s, const std::wstring& k) override {
            return inner_.ReadSetting(s, k);
        }
        Status WriteSetting(const std::wstring& s, const std::wstring& k,
                            const std::wstring& v) override {
            return inner_.WriteSetting(s, k, v);
        }

      private:
        FakeSettingsStore& inner_;
    };

    std::optional<std::wstring> installed_ = L"1";
    bool attachable_ = true;
    std::map<std::wstring, std::wstring> settings_;
    TempFolder program_;
    TempFolder target_;
    std::unique_ptr<FileSystem> files_ = CreateSystemFileSystem();
    CallLog log_;
    std::vector<std::unique_ptr<FakeSettingsStore>> stores_;
    FakeSettingsStore* lastStore_ = nullptr;
    StringSink output_;
    StringSink errors_;
};

TEST_F(ToolTest, WrongUsageShowsTheUsageOnStandardError) {
    const std::vector<std::vector<std::wstring>> calls = {
        {},
        {L"unknown"},
        {L"setup", L"A", L"B", L"http://u/", L"u.ini"},
        {L"reset", L"A", L"B"},
        {L"extract", L"A", L"B", L"u.ini", L"C:\\x", L"more"},
        {L"status", L"A"},
        {L"status", L"A", L"B", L"--xml"},
        {L"reset", L"A", L"", L"u.ini"},
    };
    for (const auto& call : calls) {
        errors_ = StringSink();
        output_ = StringSink();
        EXPECT_EQ(Run(call), kToolWrongUsage) << ::testing::PrintToString(call);
        EXPECT_NE(errors_.text().find(L"TarnwickCmd setup   <Hersteller>"), std::wstring::npos);
        EXPECT_EQ(output_.text(), L"");
    }
    EXPECT_TRUE(log_.empty()) << "no check runs for a wrong call";
}

TEST_F(ToolTest, HelpGoesToStandardOutput) {
    for (const wchar_t* help : {L"/?", L"-h", L"--help"}) {
        output_ = StringSink();
        EXPECT_EQ(Run({help}), kToolSucceeded);
        EXPECT_NE(output_.text().find(L"Rückgabewerte"), std::wstring::npos);
    }
    EXPECT_EQ(errors_.text(), L"");
}

TEST_F(ToolTest, NotInstalledFailsWithTheWindowsMessage) {
    installed_ = L"0";
    EXPECT_EQ(Run({L"reset", L"A", L"B", L"u.ini"}), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).\r\n");
    EXPECT_EQ(log_.size(), 1u) << "the settings store is not attached";
}

TEST_F(ToolTest, NotAttachedFailsWithTheWindowsMessage) {
    attachable_ = false;
    EXPECT_EQ(Run({L"extract", L"A", L"B", L"u.ini", target_.Path()}), kToolFailed);
    EXPECT_EQ(errors_.text(),
              L"Anwendung konnte nicht angemeldet werden (Installationsfehler).\r\n");
}

TEST_F(ToolTest, SetUpProbesTheFolderFirst) {
    program_.Write(L"u.ini", "URL=http://u/\r\nServerFileName=s.exe\r\n");
    program_.Write(L"s.exe", "installer");
    const std::wstring missing = target_.Path() + L"missing";
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", missing}), kToolFailed);
    EXPECT_EQ(errors_.text(), L"Im Verzeichnis \"" + missing +
                                  L"\\\" können keine Dateien angelegt werden: es fehlt oder ist "
                                  L"schreibgeschützt.\r\n");
    EXPECT_TRUE(lastStore_->values.empty());

    errors_ = StringSink();
    const std::wstring typed = target_.Path().substr(0, target_.Path().size() - 1);
    EXPECT_EQ(Run({L"setup", L"A", L"B", L"http://u/", L"u.ini", typed}), kToolSucceeded);
    EXPECT_EQ(output_.text(), L"Der (lokale) Update-Server wurde erfolgreich festgelegt!\r\n");
    EXPECT_EQ(errors_.text(), L"");
    EXPECT_EQ(lastStore_->values[L"Settings\\LocalUpdateURL"], target_.Path());
    EXPECT_EQ(target_.Listing(), L"s.exe u.ini");
}

TEST_F(ToolTest, StatusReportsSettingsAndFolderContents) {
    settings_ = {{L"Settings\\LocalUpdateURL", target_.Path()},
                 {L"Settings\\UpdaterConfigFile", L"u.ini"}};
    target_.Write(L"u.ini", "ServerFileName=\"s.exe\"\r\n");
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    std::wstring folder;
    for (const wchar_t character : target_.Path()) {
        folder += character == L'\\' ? L"\\\\" : std::wstring(1, character);
    }
    EXPECT_EQ(output_.text(),
              L"{\"installed\":true,\"localUpdateURL\":\"" + folder +
                  L"\",\"updaterConfigFile\":\"u.ini\",\"configFilePresent\":true,"
                  L"\"installerFileName\":\"s.exe\",\"installerPresent\":false}\r\n");
    output_ = StringSink();
    target_.Write(L"s.exe", "installer");
    EXPECT_EQ(Run({L"status", L"A", L"B"}), kToolSucceeded);
    EXPECT_EQ(output_.text(),
              L"Installiert:            ja\r\n"
              L"LocalUpdateURL:         " +
                  target_.Path() +
                  L"\r\n"
                  L"UpdaterConfigFile:      u.ini\r\n"
                  L"Konfigurationsdatei:    vorhanden\r\n"
                  L"Installationsprogramm:  s.exe, vorhanden\r\n");
}

TEST_F(ToolTest, StatusOfAnUninstalledApplication) {
    installed_ = std::nullopt;
    EXPECT_EQ(Run({L"status", L"A", L"B", L"--json"}), kToolSucceeded);
    EXPECT_EQ(output_.text(),
              L"{\"installed\":false,\"localUpdateURL\":null,\"updaterConfigFile\":"
              L"null,\"configFilePresent\":null,\"installerFileName\":null,"
              L"\"installerPresent\":null}\r\n");
}

TEST(InstallationStatusTest, JsonEscapesWhatItMust) {
    InstallationStatus status;
    status.installed = true;
    status.localUpdateUrl = L"\\\\srv\\\"q\"\t\u0001ü\\";
    EXPECT_NE(StatusAsJson(status).find(L"\"\\\\\\\\srv\\\\\\\"q\\\"\\t\\u0001ü\\\\\""),
              std::wstring::npos)
        << ::testing::PrintToString(StatusAsJson(status));
}

}  // namespace
}  // namespace tarnwick
