/*
 * Copies an installer into a folder while a second thread examines the same open file. The two
 * sides share that file and one atomic flag: the examining thread sets it on a refusing verdict,
 * and the copy's progress callback reads it and stops. Once both have ended, the outcome is chosen
 * in a fixed order: stopped by the user, refused, copy failed, staged.
 */
#include "server/checked_copy.h"

#include <atomic>
#include <chrono>
#include <future>

#include "server/installer_trust.h"

namespace tarnwick {
namespace {

constexpr std::chrono::milliseconds kCheckPoll{100};

InstallerFindings Examine(InstallerExaminer& examiner, const std::wstring& source,
                          InputFile& file) {
    InstallerFindings findings;
    findings.trustResult = examiner.VerifySignature(source, file);
    findings.version = examiner.FileVersion(source, file);
    if (VerdictOf(findings.trustResult) == SignatureVerdict::kVerified) {
        findings.signer = examiner.SignerSubject(source, file);
    }
    return findings;
}

}  // namespace

Result<CheckedCopy> StageCheckedCopy(FileSystem& files, InstallerExaminer& examiner,
                                     const std::wstring& source, const std::wstring& folder,
                                     const CopyProgress& progress,
                                     const std::function<bool()>& whileChecking) {
    auto opened = files.OpenForCopying(source);
    if (!opened.ok()) return opened.error();
    InputFile& file = *opened.value();
    // Declared before the future, as `file` is: locals are destroyed in reverse order, so the
    // future waits for the thread while what it refers to still exists.
    std::atomic<bool> refused{false};
    // The future's end waits for the thread, on every way out of this function.
    std::future<InstallerFindings> check = std::async(std::launch::async, [&] {
        InstallerFindings findings = Examine(examiner, source, file);
        if (!MayPublish(VerdictOf(findings.trustResult))) refused = true;
        return findings;
    });
    bool stoppedByUser = false;
    auto copied = StageCopy(files, file, folder, [&](std::uint64_t done, std::uint64_t total) {
        if (refused) return false;
        if (progress && !progress(done, total)) {
            stoppedByUser = true;
            return false;
        }
        return true;
    });
    while (check.wait_for(kCheckPoll) != std::future_status::ready) {
        // After a stop the question is not asked again, but the loop still waits for the check.
        if (!stoppedByUser && whileChecking && !whileChecking()) stoppedByUser = true;
    }
    CheckedCopy result{std::nullopt, check.get()};
    if (stoppedByUser) return CancelledError();
    // Has to come before the test of `copied`: a refusal makes the copy fail, and that failure
    // would hide the findings that explain it.
    if (!MayPublish(VerdictOf(result.findings.trustResult))) return result;
    if (!copied.ok()) return copied.error();
    result.staged.emplace(std::move(copied.value()));
    return result;
}

}  // namespace tarnwick
