// Finds out whether files can be created and deleted in a folder, by creating, closing and
// deleting an empty probe file. It never empties or deletes a file that it did not create.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

// Several threads may probe at once, each its own folder.
class WriteProbe {
  public:
    explicit WriteProbe(FileSystem& files) : files_(files) {}

    // `folder` ends in "\"; one shorter than 3 characters or without a drive or server (a
    // relative one) is not probed and not writable.
    bool IsWritable(const std::wstring& folder) { return !Check(folder); }
    // Why no file can be created and deleted in `folder`; nothing when one can.
    Status Check(const std::wstring& folder);

  private:
    // Creates a new probe file: "Dummy.txt", or a unique name where that exists already.
    Result<std::wstring> CreateProbeFile(const std::wstring& folder);
    // Deletes the probe file that an earlier probe of `folder` left behind, if one did.
    Status RemoveLeftover(const std::wstring& folder);

    FileSystem& files_;
    std::mutex leftoversMutex_;  // guards leftovers_
    // Probe files this process created but could not delete, by folder. The next probe of
    // that folder deletes its own leftover instead of leaving one more behind.
    std::map<std::wstring, std::wstring> leftovers_;
};

}  // namespace tarnwick
