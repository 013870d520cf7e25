// Where the "file://" addresses of a published configuration file lead: each spelling is
// resolved as Windows resolves a path before it is compared with the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/code_page.h"
#include "platform/utf8.h"
#include "platform/windows_path.h"
#include "server/file_address.h"
#include "server/published_folder.h"
#include "support/case_name.h"
#include "support/replace_all.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::CaseName;
using testing::ReplaceAll;
using testing::TempFolder;

TEST(FileAddressesTest, RunToTheLineEndAQuoteOrTheNextAddress) {
    const struct {
        const wchar_t* line;
        // The views point into the string literals of the table, which live as long as the
        // program.
        std::vector<std::wstring_view> addresses;
    } cases[] = {
        {L"URL=file://\\\\srv\\Software Updates\\App\\",
         {L"file://\\\\srv\\Software Updates\\App\\"}},
        {L"URL=file://C:\\x\\ \t", {L"file://C:\\x\\"}},
        {L"URL=\"file://C:\\x\\\" y", {L"file://C:\\x\\"}},
        {L"URL='file://C:\\O'Brien\\'", {L"file://C:\\O"}},
        {L"URL=file://C:\\O'Brien\\", {L"file://C:\\O'Brien\\"}},
        {L"<url>file://C:\\x\\</url>", {L"file://C:\\x\\"}},
        {L"Mirror=file://C:\\a b\\ FILE://\\\\srv\\x\\",
         {L"file://C:\\a b\\", L"FILE://\\\\srv\\x\\"}},
        {L"Mirror=file://C:\\x\\ http://upd.example/", {L"file://C:\\x\\"}},
        {L"Mirror=http://upd.example/ File://C:\\x\\", {L"File://C:\\x\\"}},
        {L"M=\"file://C:\\a\\\" \"file://C:\\b\\\"", {L"file://C:\\a\\", L"file://C:\\b\\"}},
        {L"M='file://C:\\a\\ http://x/ file://C:\\b\\", {L"file://C:\\a\\", L"file://C:\\b\\"}},
        {L"M=file://C:\\a\\\tftp://x/ \t ", {L"file://C:\\a\\"}},
        {L"M=file://C:\\a b\\ 1://x/ \t ", {L"file://C:\\a b\\ 1://x/"}},
        {L"; URL=file://C:\\x\\", {}},
        {L"  # file://C:\\x\\", {}},
        {L"URL=http://upd.example/app/", {}},
        {L"", {}},
    };
    for (const auto& sample : cases) {
        EXPECT_EQ(FileAddressesIn(sample.line), sample.addresses)
            << ::testing::PrintToString(std::wstring(sample.line));
    }
}

TEST(FileAddressesTest, ResolveEscapesAndTheLongPrefix) {
    // Escapes are decoded before dot parts are resolved: %20 gives "a b", %2e%2e gives "..", which
    // takes that part away again, and the UTF-8 bytes C3 BC become the one letter U+00FC.
    EXPECT_EQ(ResolveFileAddress(L"file://C:\\a%20b\\%2e%2e\\%C3%BCx"), L"C:\\\xFCx");
    EXPECT_EQ(ResolveFileAddress(L"file://\\\\?\\UNC\\srv\\share\\x\\"), L"\\\\srv\\share\\x\\");
    // A percent sign without two hexadecimal digits after it is an ordinary character of the name.
    EXPECT_EQ(ResolveFileAddress(L"file://C:\\100%\\"), L"C:\\100%\\");
    // A relative path has no folder to start from, so there is no result.
    EXPECT_EQ(ResolveFileAddress(L"file://x\\y"), std::nullopt);
}

enum class Leads { kInto, kElsewhere, kNeither };

struct SpellingCase {
    const char* name;
    std::wstring line;  // {F}: the folder, {N}: without its final "\", {P}: its parent
    Leads leads;
};

// A folder with a blank in its name, as set-up publishes it, beside a folder "Other".
class AddressFolderTest : public ::testing::Test {
  protected:
    AddressFolderTest() : files_(CreateSystemFileSystem()) {
        root_.MakeSubfolder(L"Software Updates");
        root_.MakeSubfolder(L"Other");
        folder_ = root_.Path() + L"Software Updates\\";
    }

    void WriteConfig(const std::wstring& line) const {
        // Binary mode keeps "\r\n" as written, where text mode on Windows would add a second "\r".
        // The stream is a temporary, so the file is closed before anything reads it.
        std::ofstream(root_.Native(L"Software Updates") / "update.ini", std::ios::binary)
            << utf8::Encode(Expand(line) + L"\r\n").value();
    }

    std::wstring Expand(const std::wstring& text) const {
        const std::wstring named = folder_.substr(0, folder_.size() - 1);
        return ReplaceAll(ReplaceAll(ReplaceAll(text, L"{F}", folder_), L"{N}", named), L"{P}",
                          root_.Path());
    }

    TempFolder root_;
    std::wstring folder_;
    std::unique_ptr<FileSystem> files_;
};

class AddressSpellingTest : public AddressFolderTest,
                            public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(AddressSpellingTest, LeadsIntoTheFolderOrElsewhere) {
    // Expanded here only for the failure message; WriteConfig expands the raw line itself.
    const std::wstring line = Expand(GetParam().line);
    WriteConfig(GetParam().line);
    auto config = ReadPublishedConfig(*files_, folder_, L"update.ini", kCodePageUtf8);
    ASSERT_TRUE(config.ok()) << ::testing::PrintToString(config.error().description);
    // One address that leads elsewhere outweighs any that lead into the folder:
    // ASecondAddressInCapitals has one of each and counts as kElsewhere.
    const Leads leads = !config.value().otherAddress.empty()   ? Leads::kElsewhere
                        : config.value().addressesOfFolder > 0 ? Leads::kInto
                                                               : Leads::kNeither;
    EXPECT_EQ(leads, GetParam().leads) << ::testing::PrintToString(line);
    if (leads == Leads::kInto) {
        // Holds also where the address names a file, such as update.xml: what is reported is the
        // folder around it.
        EXPECT_TRUE(IsSameFileName(config.value().folderAsWritten, folder_));
    }
}

// Only the folder itself and files directly in it count as inside; a subfolder is already
// elsewhere. Paths are resolved as text, so the part "x" in "x/../update.xml" need not exist. A
// doubled separator counts as one: after {F}, "\..\Other\" climbs out to the neighbour Other.
// "Software" is not taken for "Software Updates" although the latter begins with it. An address
// that cannot be resolved, relative or with "*", counts as elsewhere and is not passed over.
INSTANTIATE_TEST_SUITE_P(
    Spellings, AddressSpellingTest,
    ::testing::Values(
        SpellingCase{"AsSetUpWritesIt", L"URL=file://{F}", Leads::kInto},
        SpellingCase{"AFileInIt", L"URL=file://{F}update.xml", Leads::kInto},
        SpellingCase{"WithoutFinalSeparator", L"URL=file://{N}", Leads::kInto},
        SpellingCase{"SchemeInCapitals", L"URL=FILE://{F}", Leads::kInto},
        SpellingCase{"Quoted", L"URL=\"file://{F}\" ; x", Leads::kInto},
        SpellingCase{"SlashesForSeparators", L"URL=file://{F}x/../update.xml", Leads::kInto},
        SpellingCase{"DotParts", L"URL=file://{F}.\\.\\update.xml", Leads::kInto},
        SpellingCase{"TrailingDotsAndBlanks", L"URL=file://{N}. .\\update.xml", Leads::kInto},
        SpellingCase{"Escaped", L"URL=file://{N}%5C%75pdate.xml", Leads::kInto},
        SpellingCase{"ThroughItsParent", L"URL=file://{P}Other\\..\\Software Updates\\",
                     Leads::kInto},
        SpellingCase{"LongPathPrefix", L"URL=file://\\\\?\\{F}", Leads::kInto},
        SpellingCase{"UpAndOut", L"URL=file://{F}..\\Other\\", Leads::kElsewhere},
        SpellingCase{"DoubledSeparatorUp", L"URL=file://{F}\\..\\Other\\", Leads::kElsewhere},
        SpellingCase{"EscapedDots", L"URL=file://{F}%2e%2e\\Other\\", Leads::kElsewhere},
        SpellingCase{"ASubfolder", L"URL=file://{F}app/", Leads::kElsewhere},
        SpellingCase{"AFileInASubfolder", L"URL=file://{F}app\\update.xml", Leads::kElsewhere},
        SpellingCase{"TheParent", L"URL=file://{P}", Leads::kElsewhere},
        SpellingCase{"ABlankCutsNothing", L"URL=file://{P}Software", Leads::kElsewhere},
        SpellingCase{"ASecondAddressInCapitals", L"URL=file://{F}\r\nM=FILE://\\\\other\\x\\",
                     Leads::kElsewhere},
        SpellingCase{"Relative", L"URL=file://update.xml", Leads::kElsewhere},
        SpellingCase{"NoPathAtAll", L"URL=file://{F}a*b", Leads::kElsewhere},
        SpellingCase{"OnlyInAComment", L"; URL=file://{F}\r\nURL=http://upd.example/",
                     Leads::kNeither},
        SpellingCase{"ElsewhereInAComment", L"URL=file://{F}\r\n# file://{P}Other\\", Leads::kInto},
        SpellingCase{"OtherSchemes", L"URL=\\\\other\\x\\ http://upd.example/", Leads::kNeither}),
    CaseName());

// A spelling of the folder that compares unlike it by name (a link to it) leads into it when
// it is the same folder by identity; its own spelling is what the file gives.
TEST_F(AddressFolderTest, AnotherSpellingOfTheSameFolderLeadsIntoIt) {
    // The overload with an error code does not throw where the account may not create links, so
    // the test can skip instead of failing.
    std::error_code error;
    std::filesystem::create_directory_symlink(root_.Native(L"Software Updates"),
                                              root_.Native(L"Link"), error);
    if (error) GTEST_SKIP() << "no link to a folder can be made here: " << error.message();
    WriteConfig(L"URL=file://{P}Link\\");
    auto config = ReadPublishedConfig(*files_, folder_, L"update.ini", kCodePageUtf8);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value().addressesOfFolder, 1u);
    // The link's own name is reported, not the folder it points to.
    EXPECT_EQ(config.value().folderAsWritten, root_.Path() + L"Link\\");
}

}  // namespace
}  // namespace tarnwick
