// Reading a report folder on a real folder: hostile records, what is skipped, failures of the
// file system, and the grouping by published folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "report/overview.h"
#include "support/faulty_file_system.h"
#include "support/hostile_records.h"
#include "support/record_builder.h"
#include "support/temp_folder.h"

namespace tarnwick {
namespace {

using testing::FaultyFileSystem;
using testing::HostileRecord;
using testing::kHostileNow;
using testing::Operation;
using testing::RecordBuilder;
using testing::TempFolder;

// The moment of judging is a constant and not the clock, so the fixed timestamps in the records
// below are judged alike on whatever day the tests run.
const JudgingRules kRules{kHostileNow, 7};

// Compares the whole file name, case included. The pointer leads into overview.pairs, so it holds
// only while that overview lives and its rows stay put; nullptr means that the file got no row,
// which the tests also use as an answer.
const PairRow* Find(const Overview& overview, const std::wstring& file) {
    for (const PairRow& row : overview.pairs) {
        if (row.file == file) return &row;
    }
    return nullptr;
}

// Cuts each wide character down to one char, so only ASCII survives. That is enough for failure
// messages, and for a folder path as long as it has no other letters.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Each hostile record on its own in a folder, and all of them together: each is judged as the
// table says and the others are not disturbed by it.
TEST(ReportReadingTest, HostileRecordsAreRowsThatSayWhyOrAreSkipped) {
    const auto cases = testing::HostileRecords();
    const auto files = CreateSystemFileSystem();
    // Lives through the whole loop and so gathers the record of each case, while the folder made
    // inside the loop holds one record and goes with its turn.
    TempFolder together;
    for (const HostileRecord& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder alone;
        test.make(alone, test.file);
        // The file names have to differ between the cases: a repeated one would overwrite the
        // earlier record here, and fewer rows would come back than the cases list.
        test.make(together, test.file);
        auto overview = ReadReportFolder(*files, alone.Path(), kRules);
        ASSERT_TRUE(overview.ok()) << overview.error().description;
        const PairRow* row = Find(overview.value(), test.file);
        if (!test.listed) {
            EXPECT_TRUE(overview.value().pairs.empty());
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(overview.value().pairs.size(), 1u);
        EXPECT_EQ(Narrow(StateName(row->state)), Narrow(StateName(test.state)));
        EXPECT_NE(row->reason.find(test.reasonPart), std::wstring::npos) << Narrow(row->reason);
        EXPECT_LE(row->reason.size(), 2 * kLongestQuote);
    }
    auto overview = ReadReportFolder(*files, together.Path(), kRules);
    ASSERT_TRUE(overview.ok());
    const auto listed = std::count_if(cases.begin(), cases.end(),
                                      [](const HostileRecord& test) { return test.listed; });
    EXPECT_EQ(overview.value().pairs.size(), static_cast<std::size_t>(listed));
    for (const HostileRecord& test : cases) {
        const PairRow* row = Find(overview.value(), test.file);
        ASSERT_EQ(row != nullptr, test.listed) << test.name;
        if (row != nullptr) {
            EXPECT_EQ(row->state, test.state) << test.name;
        }
    }
}

// Five records fall into three groups: c alone, a and b together, and d and e, which belong to no
// folder. The groups with a folder come first and the one without comes last.
TEST(ReportReadingTest, PairsAreCountedPerPublishedFolderAsTheSettingsNameIt) {
    TempFolder reports;
    const std::string recent = "2026-12-16T08:00:00Z";
    reports.Write(L"a@PC1.json", RecordBuilder("PC1", "D\\a", recent).Json());
    // The raw string is JSON text and decodes to \\SRV\Updates, with capitals and without a final
    // backslash. The record must still share a group with a, which keeps the builder's own folder.
    reports.Write(L"b@PC2.json", RecordBuilder("PC2", "D\\b", recent)
                                     .Set("localUpdateURL", R"("\\\\SRV\\Updates")")
                                     .Set("installerCurrent", "false")
                                     .Json());
    reports.Write(
        L"c@PC3.json",
        RecordBuilder("PC3", "D\\c", recent).Set("localUpdateURL", R"("\\\\srv\\other\\")").Json());
    reports.Write(L"d@PC4.json",
                  RecordBuilder("PC4", "D\\d", recent).Set("localUpdateURL", R"("")").Json());
    reports.Write(L"e@PC5.json", "kaputt");
    const auto files = CreateSystemFileSystem();
    auto overview = ReadReportFolder(*files, reports.Path(), kRules);
    ASSERT_TRUE(overview.ok());
    const auto& folders = overview.value().folders;
    ASSERT_EQ(folders.size(), 3u);
    // The spelling of the first record that names a folder.
    EXPECT_EQ(folders[0].folder.value_or(L"-").size(), std::wstring(L"\\\\srv\\other\\").size());
    EXPECT_EQ(folders[0].Total(), 1u);
    // The sum leaves open which of the two states each record gets; together with Total() it shows
    // that no other state is counted here.
    EXPECT_EQ(folders[1].counts[IndexOf(PairState::kCurrent)] +
                  folders[1].counts[IndexOf(PairState::kPending)],
              2u);
    EXPECT_EQ(folders[1].Total(), 2u);
    EXPECT_FALSE(folders[2].folder.has_value());
    EXPECT_EQ(folders[2].counts[IndexOf(PairState::kNotConnected)], 1u);
    EXPECT_EQ(folders[2].counts[IndexOf(PairState::kProblem)], 1u);
    // A row's folder is an index into folders, so this follows each row to its group and checks
    // that just the two states without a folder lead to the nameless one.
    for (const PairRow& row : overview.value().pairs) {
        EXPECT_EQ(folders[row.folder].folder.has_value(),
                  row.state != PairState::kNotConnected && row.state != PairState::kProblem)
            << Narrow(row.file);
    }
}

TEST(ReportReadingTest, OnlyTheNamedPublishedFolderIsKept) {
    TempFolder reports;
    TempFolder published;
    const std::string recent = "2026-12-16T08:00:00Z";
    const std::string there = RecordBuilder::Quoted(Narrow(published.Path()));
    reports.Write(L"a@PC1.json",
                  RecordBuilder("PC1", "D\\a", recent).Set("localUpdateURL", there).Json());
    reports.Write(L"b@PC2.json", RecordBuilder("PC2", "D\\b", recent).Json());
    reports.Write(L"c@PC3.json",
                  RecordBuilder("PC3", "D\\c", recent).Set("localUpdateURL", R"("")").Json());
    const auto files = CreateSystemFileSystem();
    std::vector<std::wstring> spellings = {published.Path(), published.Path() + L".\\"};
#ifndef _WIN32
    // Another path to the same folder: through a link to its parent.
    std::filesystem::create_directory_symlink(published.Native().parent_path(),
                                              reports.Native(L"parent"));
    spellings.push_back(reports.Path() + L"parent\\" + published.Native().filename().wstring() +
                        L"\\");
#endif
    for (const std::wstring& spelling : spellings) {
        // KeepOnlyFolder changes the overview in place, so each spelling needs a fresh reading.
        auto overview = ReadReportFolder(*files, reports.Path(), kRules);
        ASSERT_TRUE(overview.ok());
        KeepOnlyFolder(overview.value(), *files, spelling);
        ASSERT_EQ(overview.value().folders.size(), 1u) << Narrow(spelling);
        EXPECT_EQ(overview.value().folders[0].folder, published.Path());
        ASSERT_EQ(overview.value().pairs.size(), 1u);
        EXPECT_EQ(overview.value().pairs[0].file, L"a@PC1.json");
        // With the other groups gone, the index has to point to the one that is left.
        EXPECT_EQ(overview.value().pairs[0].folder, 0u);
    }
    auto overview = ReadReportFolder(*files, reports.Path(), kRules);
    ASSERT_TRUE(overview.ok());
    // No record names this folder. The result is still one group, with the spelling as given and a
    // count of zero, and not an empty list.
    KeepOnlyFolder(overview.value(), *files, L"\\\\nirgends\\da\\");
    ASSERT_EQ(overview.value().folders.size(), 1u);
    EXPECT_EQ(overview.value().folders[0].folder, L"\\\\nirgends\\da\\");
    EXPECT_EQ(overview.value().folders[0].Total(), 0u);
    EXPECT_TRUE(overview.value().pairs.empty());
}

TEST(ReportReadingTest, AFolderThatCannotBeListedFailsWithTheSystemsReason) {
    TempFolder parent;
    const auto files = CreateSystemFileSystem();
    auto missing = ReadReportFolder(*files, parent.Path() + L"fehlt\\", kRules);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, win32_error::kFileNotFound);

    parent.Write(L"a@PC1.json", RecordBuilder("PC1", "D\\a", "2026-12-16T08:00:00Z").Json());
    parent.Write(L"b@PC2.json", RecordBuilder("PC2", "D\\b", "2026-12-16T08:00:00Z").Json());
    FaultyFileSystem faulty(*files);
    // The third step of the listing fails, not the first, so the listing breaks off after it
    // began. The whole reading must then fail: rows gathered so far would pass for the complete
    // folder.
    faulty.FailAt(Operation::kList, 3, win32_error::kGeneralFailure);
    auto cut = ReadReportFolder(faulty, parent.Path(), kRules);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().code, win32_error::kGeneralFailure);
    EXPECT_EQ(faulty.OpenFiles(), 0);
}

TEST(ReportReadingTest, ARecordThatCannotBeReadIsAProblemRowAndTheOthersGoOn) {
    TempFolder reports;
    reports.Write(L"a@PC1.json", RecordBuilder("PC1", "D\\a", "2026-12-16T08:00:00Z").Json());
    reports.Write(L"b@PC2.json", RecordBuilder("PC2", "D\\b", "2026-12-16T08:00:00Z").Json());
    const auto files = CreateSystemFileSystem();
    // Only the first open or read fails. Which record that hits depends on the order of the
    // listing, so the loop counts problem rows and asks for no file by name.
    for (const Operation operation : {Operation::kOpen, Operation::kRead}) {
        FaultyFileSystem faulty(*files);
        faulty.FailAt(operation, 1, win32_error::kAccessDenied);
        auto overview = ReadReportFolder(faulty, reports.Path(), kRules);
        ASSERT_TRUE(overview.ok());
        ASSERT_EQ(overview.value().pairs.size(), 2u);
        std::size_t problems = 0;
        for (const PairRow& row : overview.value().pairs) {
            if (row.state != PairState::kProblem) continue;
            ++problems;
            EXPECT_EQ(row.reason,
                      L"Bericht nicht lesbar: " + DescribeSystemError(win32_error::kAccessDenied));
            EXPECT_TRUE(row.aboutRecord);
            EXPECT_EQ(row.reportedAt, std::nullopt);
        }
        EXPECT_EQ(problems, 1u);
        EXPECT_EQ(faulty.OpenFiles(), 0);
    }
}

// A record removed between the listing and its opening is no row: the pair has gone.
TEST(ReportReadingTest, ARecordGoneSinceTheListingIsNoRow) {
    TempFolder reports;
    reports.Write(L"a@PC1.json", RecordBuilder("PC1", "D\\a", "2026-12-16T08:00:00Z").Json());
    const auto files = CreateSystemFileSystem();
    FaultyFileSystem faulty(*files);
    // The same operation fails as in the test above, with another code: access denied gives a
    // problem row, file not found gives no row.
    faulty.FailAt(Operation::kOpen, 1, win32_error::kFileNotFound);
    auto overview = ReadReportFolder(faulty, reports.Path(), kRules);
    ASSERT_TRUE(overview.ok());
    EXPECT_TRUE(overview.value().pairs.empty());
}

TEST(ReportReadingTest, ARecordOfExactlyTheBoundIsRead) {
    TempFolder reports;
    std::string json = RecordBuilder("PC1", "D\\a", "2026-12-16T08:00:00Z").Json();
    // JSON allows blanks after the value, so padding changes the size and not the meaning: a is
    // exactly kLargestRecord bytes long and b one byte longer. The record must not exceed the
    // bound to begin with, as the unsigned subtraction would wrap around.
    json += std::string(kLargestRecord - json.size(), ' ');
    reports.Write(L"a@PC1.json", json);
    reports.Write(L"b@PC2.json", json + " ");
    const auto files = CreateSystemFileSystem();
    auto overview = ReadReportFolder(*files, reports.Path(), kRules);
    ASSERT_TRUE(overview.ok());
    ASSERT_EQ(overview.value().pairs.size(), 2u);
    EXPECT_EQ(Find(overview.value(), L"a@PC1.json")->state, PairState::kCurrent);
    EXPECT_EQ(Find(overview.value(), L"b@PC2.json")->reason, L"Bericht zu groß");
}

}  // namespace
}  // namespace tarnwick
