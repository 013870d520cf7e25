// The Linux side of Wine, for what Win32 cannot make: a FIFO, a link to a device, a drive
// letter that comes and goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::e2e {

// The path of a Windows path on the Linux side, as Wine maps it; empty where no Wine runs.
std::wstring UnixPath(const std::wstring& path);

// Starts a program of the Linux side ("\\bin\\ln"), which Wine runs as it is, and waits until
// `done` (Wine gives no handle to wait on for such a process); true when it was done in time.
bool RunUnix(const std::wstring& program, const std::vector<std::wstring>& arguments,
             const std::function<bool()>& done);

// Makes `link` a symbolic link to `target` with the Linux side's ln, as `ln -s` makes one
// (Wine shows a link to a file as a plain file); true when it stands there in time.
bool UnixLink(const std::wstring& target, const std::wstring& link);

}  // namespace tarnwick::e2e
