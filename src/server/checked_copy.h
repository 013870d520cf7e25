// The copy of an installer into a folder with the check of its signature beside it, both on
// one open file: what is checked is what is copied, and a run costs about the longer of the
// two instead of their sum.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/installer_examiner.h"
#include "server/staged_file.h"

namespace tarnwick {

// What the examiner found in the open installer.
struct InstallerFindings {
    std::uint32_t trustResult = trust_result::kNoSignature;
    std::optional<std::wstring> version;
    std::optional<std::wstring> signer;  // only for a signature that verifies
};

struct CheckedCopy {
    // The copy under a temporary name, only where the verdict lets it be published; a copy
    // that may not be published is removed before the run goes on.
    std::optional<StagedFile> staged;
    InstallerFindings findings;
};

// Opens `source` once, shutting writers out until the copy is complete, and copies it into a
// new temporary file in `folder` while a second thread checks the same open file's signature
// and reads its version. A refusing verdict stops the copy. While the copy is done and the
// check is not, `whileChecking` is asked every tenth of a second whether to go on; false ends
// the run as cancelled once the check has ended: the system's check cannot be broken off,
// and no thread outlives the run. Fails with the copy's failure (own_error::kCancelled for
// one that `progress` or `whileChecking` stopped).
Result<CheckedCopy> StageCheckedCopy(FileSystem& files, InstallerExaminer& examiner,
                                     const std::wstring& source, const std::wstring& folder,
                                     const CopyProgress& progress,
                                     const std::function<bool()>& whileChecking);

}  // namespace tarnwick
