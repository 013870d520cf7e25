// Files written into the target folder reach their final name only when complete: they are
// written to a temporary file in the same folder and then moved into place. On failure the
// temporary file is removed and an earlier file of the final name stays as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "server/waiting.h"

namespace tarnwick {

// A complete file under a temporary name in its target folder, waiting to be moved over its
// final name. One that goes unmoved is removed, so that no temporary file outlives a run
// that ends normally.
class StagedFile {
  public:
    StagedFile(FileSystem& files, std::wstring temporary)
        : files_(&files), temporary_(std::move(temporary)) {}
    StagedFile(StagedFile&& other) noexcept
        : files_(other.files_), temporary_(std::exchange(other.temporary_, std::wstring())) {}
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // Moves it over `final`; on failure it is removed and `final` stays as it was. While a
    // reader has `final` open so that it cannot be replaced, tries again as `whileInUse` says.
    Status MoveTo(const std::wstring& final, const Waiting& whileInUse = {});
    // Gives it the access rules of the earlier file `final` now, as MoveTo would, so that a
    // run moving several files learns before the first takes its name that one of them
    // cannot keep its earlier file's rules.
    Status TakeAccessOf(const std::wstring& final);

  private:
    FileSystem* files_;
    std::wstring temporary_;  // empty once moved or removed
};

// Waits as `whileInUse` says until no reader has `final` open so that it could not be
// replaced; fails with the reader's sharing violation, naming the file, when the wait ends.
Status WaitUntilReplaceable(FileSystem& files, const std::wstring& final,
                            const Waiting& whileInUse);

// Writes a new temporary file in `folder` through `write`, flushed and closed.
Result<StagedFile> StageWrite(FileSystem& files, const std::wstring& folder,
                              const std::function<Status(OutputFile&)>& write);
// Copies the whole of the open file `source` into a new temporary file in `folder`, telling
// `progress` how far it is.
Result<StagedFile> StageCopy(FileSystem& files, InputFile& source, const std::wstring& folder,
                             const CopyProgress& progress);

// Writes `folder` + `name` through `write`.
Status WriteStaged(FileSystem& files, const std::wstring& folder, const std::wstring& name,
                   const std::function<Status(OutputFile&)>& write);

// "~tarnwick" + eight ASCII hexadecimal digits + ".tmp": the names of temporary files.
bool IsTemporaryName(std::wstring_view name);

// The temporary files that runs killed before their end left in `folder`. Only a run that
// holds the folder's lock may remove them: no live run is writing one then.
Result<std::vector<std::wstring>> FindLeftovers(FileSystem& files, const std::wstring& folder);
// A leftover still in its folder after the clean-up, and why, where the system said why.
struct StayingLeftover {
    std::wstring name;
    std::wstring reason;  // empty where the removal was accepted but did not happen
};

// Removes them as far as it can, read-only ones too; a file that resists stays, and one that
// is no plain file (a link under a temporary file's name) is left alone. Tells which are still
// there afterwards.
Result<std::vector<StayingLeftover>> RemoveLeftovers(FileSystem& files, const std::wstring& folder);

}  // namespace tarnwick
