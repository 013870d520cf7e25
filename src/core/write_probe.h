// Finds out whether files can be created and deleted in a folder, by creating an empty probe
// file that goes when it is closed, and closing it. It never empties or deletes a file that it
// did not create, and leaves none of its own behind where the system deletes as asked.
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
    // Removes the probe file `path` where the system kept it after it was closed; one that
    // resists is remembered for the next probe of `folder`.
    Status RemoveIfKept(const std::wstring& folder, const std::wstring& path);
    // Deletes the probe file that an earlier probe of `folder` left behind, if one did.
    Status RemoveLeftover(const std::wstring& folder);

    FileSystem& files_;
    std::mutex leftoversMutex_;  // guards leftovers_
    // Probe files this process created that the system kept and that could not be deleted,
    // by folder. The next probe of that folder deletes its own leftover instead of leaving
    // one more behind.
    std::map<std::wstring, std::wstring> leftovers_;
};

}  // namespace tarnwick
