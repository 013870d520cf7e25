/*
 * Turns one workstation's record into a state and the reason shown for it. JudgeRecord runs its
 * checks in a fixed order and the first that applies decides, so their order is part of the
 * result. Problems, in contrast, gathers every fault it finds into one text.
 */
#include "report/judgement.h"

#include "report/report_texts.h"

namespace tarnwick {
namespace {

// 86,400, held in 64 bits so that products with it are computed in 64 bits.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

void Add(std::wstring& reasons, const std::wstring& reason) {
    if (!reasons.empty()) reasons += texts::kReasonSeparator;
    reasons += reason;
}

// What keeps updates from working or trust from holding, each named; empty when nothing does.
std::wstring Problems(const Record& record) {
    std::wstring problems;
    if (record.configFilePresent == false) Add(problems, texts::kReasonConfigMissing);
    if (record.configFileUnreadable) {
        Add(problems, texts::kReasonConfigUnreadable + Quoted(*record.configFileUnreadable));
    }
    // Asked only when the configuration file is there; without one, that reason stands alone.
    if (record.configFilePresent == true && record.installerPresent == false) {
        Add(problems, texts::kReasonInstallerMissing);
    }
    if (record.configCurrent == false) Add(problems, texts::kReasonConfigNotCurrent);
    if (record.lockFileProblem) {
        Add(problems, texts::kReasonLockFile + Quoted(*record.lockFileProblem));
    }
    if (!record.keptFiles.empty()) {
        std::wstring names;
        for (const std::wstring& name : record.keptFiles) {
            names += (names.empty() ? L"" : L", ") + name;
        }
        // Quoted gets the joined list, so the length limit holds for all names together.
        Add(problems, texts::kReasonKeptFiles + Quoted(names));
    }
    if (record.publishedInstallerSignature == RecordSignature::kInvalid) {
        Add(problems, texts::kReasonInvalidSignature);
    } else if (record.publishedInstallerSignature == RecordSignature::kOtherSigner) {
        Add(problems, texts::kReasonOtherSigner);
    }
    if (record.folderWritableByUsers == true) Add(problems, texts::kReasonWritableByUsers);
    return problems;
}

}  // namespace

std::wstring Quoted(const std::wstring& text) {
    if (text.size() <= kLongestQuote) return text;
    // The ellipsis takes the last place, so the result has exactly kLongestQuote characters.
    return text.substr(0, kLongestQuote - 1) + L"…";
}

Judgement JudgeRecord(const Record& record, const RecordName& name, const JudgingRules& rules) {
    if (!MatchesRecordName(name, record.computer, record.user)) {
        return {PairState::kProblem, texts::kNameMismatch, true};
    }
    // A clock slightly ahead is tolerated; the age below is then negative and does not count as
    // stale.
    if (record.reportedAt > rules.now + kClockTolerance) {
        return {PairState::kProblem, texts::kTimeInFuture, true};
    }
    const std::int64_t age = rules.now - record.reportedAt;
    // With a limit of 14 days, 1,209,600 seconds still pass; one second more is silent and is
    // reported as 14 whole days. This precedes the checks of content, since an old record does not
    // show the present state.
    if (age > rules.staleAfterDays * kSecondsPerDay) {
        return {PairState::kSilent, texts::kReasonSilentBefore +
                                        std::to_wstring(age / kSecondsPerDay) +
                                        texts::kReasonSilentAfter};
    }
    if (!record.installed) return {PairState::kNotConnected, texts::kReasonNotInstalled};
    if (record.localUpdateUrl.empty()) {
        return {PairState::kNotConnected, texts::kReasonFromInternet};
    }
    std::wstring problems = Problems(record);
    // Comes before the pending state, so a workstation that waits for an update but has a problem
    // shows the problem.
    if (!problems.empty()) return {PairState::kProblem, std::move(problems)};
    if (record.installerCurrent == false) return {PairState::kPending, texts::kReasonPending};
    if (record.installerCurrent == true && record.configCurrent == true) {
        return {PairState::kCurrent, L""};
    }
    // Left over are an installerCurrent that is neither true nor false, and a true one whose
    // configCurrent is not true; a configCurrent equal to false was already reported by Problems.
    return {PairState::kProblem, texts::kReasonNotComparable};
}

}  // namespace tarnwick
