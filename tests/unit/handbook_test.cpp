// The handbook's table of messages ("Fehlermeldungen") quotes every message of the programs'
// text tables, so that the two never drift apart. The tables are read as they stand in the
// sources: every *texts.h under src/, every wide text constant in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Constants of the text tables that are no messages: captions and labels of the window, the
// labels and words of status's report, names of settings and files, and markers.
const std::set<std::string> kNotMessages = {
    // the window's captions, labels and texts
    "kWindowCaption",
    "kDefaultTitle",
    "kInstallerMarker",
    "kFrameCaption",
    "kFolderLabel",
    "kBrowseCaption",
    "kInfo0",
    "kInfo1",
    "kInfo2",
    "kInfo3",
    "kSetupCaption",
    "kResetCaption",
    "kCopyCaption",
    "kCancelCaption",
    "kProgressSetupTitle",
    "kProgressExtractTitle",
    // names of settings and files
    "kProbeFileName",
    "kSettingsSection",
    "kLocalUpdateUrlKey",
    "kUpdaterConfigFileKey",
    // the labels and words of status's report, and --version's
    "kStatusInstalled",
    "kStatusLocalUrl",
    "kStatusConfigFile",
    "kStatusConfigPresent",
    "kStatusInstaller",
    "kStatusConfigCurrent",
    "kStatusInstallerCurrent",
    "kStatusTemporaryFiles",
    "kStatusKeptFile",
    "kStatusLockFile",
    "kStatusInstallerVersion",
    "kStatusPublishedVersion",
    "kStatusInstallerSigner",
    "kStatusPublishedSignature",
    "kStatusFolderWritable",
    "kStatusFolderInvalid",
    "kSameSigner",
    "kOtherSigner",
    "kInvalidSignature",
    "kUnsigned",
    "kUntrustedSignature",
    "kStatusPublishedUnreadable",
    "kNotReadableBecause",
    "kYes",
    "kNo",
    "kPresent",
    "kMissing",
    "kFromInternet",
    "kUnknown",
    "kComparedByMetadata",
    "kComparedByContent",
    "kTemporaryFilesAfter",
    "kToolVersionBefore",
    // the fleet overview's states, headings, columns and words
    "kStateCurrent",
    "kStatePending",
    "kStateNotConnected",
    "kStateProblem",
    "kStateSilent",
    "kReasonSeparator",
    "kOverviewHeadBefore",
    "kOverviewHeadMiddle",
    "kOverviewHeadPairs",
    "kOverviewHeadAfter",
    "kFolderColumn",
    "kShareColumn",
    "kNoFolder",
    "kComputerColumn",
    "kUserColumn",
    "kStateColumn",
    "kReasonColumn",
    "kLastReportColumn",
    "kUnknownTime",
    "kNoShare",
    "kPageTitle",
    "kPageMadeAt",
    "kPageAttention",
    "kPageCount",
    // words that other texts of a message take in, shown in their rows
    "kInProgramFolder",
    "kInTargetFolder",
    "kInFolder",
    "kQuotedNameAfter",
    "kExtractFailedAfter",
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A C++ string literal's contents with its escapes resolved.
std::string Unescaped(const std::string& literal) {
    std::string text;
    for (std::size_t at = 0; at < literal.size(); ++at) {
        if (literal[at] != '\\' || at + 1 == literal.size()) {
            text += literal[at];
            continue;
        }
        const char escaped = literal[++at];
        text += escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    return text;
}

struct Message {
    std::string name;
    std::string text;  // UTF-8, as the sources hold it
};

std::vector<Message> TextTableMessages() {
    static const std::regex constant(
        R"re(inline\s+constexpr\s+wchar_t\s+(k\w+)\[\]\s*=((?:\s*L"(?:[^"\\]|\\.)*")+)\s*;)re");
    static const std::regex literal(R"re(L"((?:[^"\\]|\\.)*)")re");
    std::vector<Message> messages;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(TARNWICK_SOURCE_DIR) / "src")) {
        const std::string file = entry.path().filename().string();
        if (file.size() < 7 || file.compare(file.size() - 7, 7, "texts.h") != 0) continue;
        const std::string source = ReadFile(entry.path());
        for (std::sregex_iterator match(source.begin(), source.end(), constant), end; match != end;
             ++match) {
            if (kNotMessages.count((*match)[1].str()) != 0) continue;
            const std::string literals = (*match)[2].str();
            std::string text;
            for (std::sregex_iterator part(literals.begin(), literals.end(), literal);
                 part != std::sregex_iterator(); ++part) {
                text += Unescaped((*part)[1].str());
            }
            messages.push_back({(*match)[1].str(), text});
        }
    }
    return messages;
}

// The lines of `text` without surrounding blanks, the empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The handbook's section "Fehlermeldungen", up to the next heading of its level.
std::string MessageSection() {
    const std::string handbook = ReadFile(fs::path(TARNWICK_SOURCE_DIR) / "docs" / "handbuch.md");
    const std::size_t start = handbook.find("\n## Fehlermeldungen\n");
    if (start == std::string::npos) return {};
    const std::size_t end = handbook.find("\n## ", start + 1);
    return handbook.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(HandbookTest, TheMessageTableQuotesEveryMessageOfTheTextTables) {
    const std::string section = MessageSection();
    ASSERT_FALSE(section.empty()) << "docs/handbuch.md has a section \"## Fehlermeldungen\"";
    const std::vector<Message> messages = TextTableMessages();
    ASSERT_GT(messages.size(), 10u) << "the text tables were found";
    for (const Message& message : messages) {
        for (const std::string& line : Lines(message.text)) {
            EXPECT_NE(section.find(line), std::string::npos)
                << message.name << ": \"" << line << "\" is missing from the table";
        }
    }
}

}  // namespace
}  // namespace tarnwick
