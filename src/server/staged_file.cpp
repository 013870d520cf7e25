#include "server/staged_file.h"

#include <algorithm>

#include "server/command_texts.h"
#include "server/unique_file.h"

namespace tarnwick {
namespace {

constexpr wchar_t kTemporaryStem[] = L"~tarnwick";
constexpr wchar_t kTemporaryExtension[] = L".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// The temporary file that a staged write fills before it moves it into place.
Result<std::unique_ptr<OutputFile>> CreateTemporary(FileSystem& files, const std::wstring& folder,
                                                    std::wstring& path) {
    return CreateUniqueFile(files, folder, UniqueName{L"", kTemporaryStem, kTemporaryExtension},
                            path);
}

// Only ASCII: a full-width or other script's digit is no part of a name CreateTemporary makes.
bool IsHexDigit(wchar_t character) {
    return (character >= L'0' && character <= L'9') || (character >= L'a' && character <= L'f') ||
           (character >= L'A' && character <= L'F');
}

// A final file that a reader has open without letting others delete it: it cannot be
// replaced until the reader closes it.
bool IsInUse(const Error& error) {
    return error.code == win32_error::kSharingViolation ||
           error.code == win32_error::kLockViolation ||
           error.code == win32_error::kUnableToRemoveReplaced;
}

// Runs `attempt` until it succeeds or fails otherwise than because `final` is in use, trying
// again as `whileInUse` says. A file still in use at the end is named in the failure.
Status RetryWhileInUse(const std::function<Status()>& attempt, const std::wstring& final,
                       const Waiting& whileInUse) {
    Status failure = RetryWhileBusy(whileInUse, final, attempt, [](const Status& outcome) {
        return outcome && IsInUse(*outcome);
    });
    if (failure && IsInUse(*failure)) failure->description += L": \"" + final + L"\"";
    return failure;
}

// A replacement refused because the file system would not keep the earlier file's access
// rules: the message names that file and what to do.
Status NamingEarlierFile(Status failure, const std::wstring& final) {
    if (failure && failure->code == own_error::kAccessNotKept) {
        failure->description = texts::kAccessNotKeptBefore + final + texts::kAccessNotKeptAfter;
    }
    return failure;
}

}  // namespace

bool IsTemporaryName(std::wstring_view name) {
    const std::size_t stem = std::char_traits<wchar_t>::length(kTemporaryStem);
    const std::size_t extension = std::char_traits<wchar_t>::length(kTemporaryExtension);
    if (!HasAffixes(name, kTemporaryStem, kTemporaryExtension) ||
        name.size() != stem + kTemporaryDigits + extension) {
        return false;
    }
    const std::wstring_view digits = name.substr(stem, kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(), IsHexDigit);
}

Status WaitUntilReplaceable(FileSystem& files, const std::wstring& final,
                            const Waiting& whileInUse) {
    return RetryWhileInUse([&] { return files.CheckNotInUse(final); }, final, whileInUse);
}

StagedFile::~StagedFile() {
    if (!temporary_.empty()) files_->RemoveFile(temporary_);
}

Status StagedFile::MoveTo(const std::wstring& final, const Waiting& whileInUse) {
    Status failure = RetryWhileInUse([&] { return files_->MoveIntoPlace(temporary_, final); },
                                     final, whileInUse);
    if (failure) files_->RemoveFile(temporary_);
    temporary_.clear();
    return NamingEarlierFile(failure, final);
}

Status StagedFile::TakeAccessOf(const std::wstring& final) {
    return NamingEarlierFile(files_->CarryOverAccess(temporary_, final), final);
}

Result<StagedFile> StageWrite(FileSystem& files, const std::wstring& folder,
                              const std::function<Status(OutputFile&)>& write) {
    std::wstring temporary;
    auto file = CreateTemporary(files, folder, temporary);
    if (!file.ok()) return file.error();
    StagedFile staged(files, temporary);
    Status failure = write(*file.value());
    // A file that may not be wholly on the medium does not count as complete.
    if (!failure) failure = file.value()->Flush();
    // The file is closed before it is moved or removed, also when writing failed.
    Status closed = file.value()->Close();
    file.value().reset();
    if (!failure) failure = closed;
    if (failure) return *failure;
    return staged;
}

Result<StagedFile> StageCopy(FileSystem& files, InputFile& source, const std::wstring& folder,
                             const CopyProgress& progress) {
    std::wstring temporary;
    auto reservation = CreateTemporary(files, folder, temporary);
    if (!reservation.ok()) return reservation.error();
    StagedFile staged(files, temporary);
    Status failure = reservation.value()->Close();
    reservation.value().reset();
    if (!failure) failure = files.CopyWholeFile(source, temporary, progress);
    if (failure) return *failure;
    return staged;
}

Status WriteStaged(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                   const std::function<Status(OutputFile&)>& write) {
    auto staged = StageWrite(files, folder, write);
    if (!staged.ok()) return staged.error();
    return staged.value().MoveTo(folder + name);
}

Result<std::vector<std::wstring>> FindLeftovers(FileSystem& files, const std::wstring& folder) {
    auto names = files.FindFiles(folder, kTemporaryStem, kTemporaryExtension);
    if (!names.ok()) return names.error();
    std::vector<std::wstring> leftovers;
    std::copy_if(names.value().begin(), names.value().end(), std::back_inserter(leftovers),
                 [](const std::wstring& name) { return IsTemporaryName(name); });
    return leftovers;
}

Result<std::vector<StayingLeftover>> RemoveLeftovers(FileSystem& files,
                                                     const std::wstring& folder) {
    auto leftovers = FindLeftovers(files, folder);
    if (!leftovers.ok()) return leftovers.error();
    std::vector<StayingLeftover> staying;
    for (const std::wstring& name : leftovers.value()) {
        if (Status failure = files.RemoveFile(folder + name)) {
            staying.push_back(StayingLeftover{name, failure->description});
            continue;
        }
        // A file system may accept a deletion that then does not happen (Wine, for a file
        // made immutable on the Linux side): only a look afterwards tells.
        auto facts = files.FactsOf(folder + name);
        if (!facts.ok()) {
            staying.push_back(StayingLeftover{name, facts.error().description});
        } else if (facts.value().kind != EntryKind::kMissing) {
            staying.push_back(StayingLeftover{name, std::wstring()});
        }
    }
    return staying;
}

}  // namespace tarnwick
