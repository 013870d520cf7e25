// The folders on servers that scripts/test-shares.sh makes for the end-to-end tests.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::e2e {

inline constexpr wchar_t kLanShare[] = L"\\\\lanserver\\updates";
inline constexpr wchar_t kSlowShare[] = L"\\\\slowserver\\updates";
inline constexpr wchar_t kStalledShare[] = L"\\\\stalledserver\\updates";
inline constexpr wchar_t kSmallShare[] = L"\\\\smallserver\\updates";
inline constexpr char kNoSmallShare[] =
    "no \\\\smallserver\\updates: its tmpfs needs root to be mounted (scripts/test-shares.sh)";
inline constexpr char kNoSlowShare[] =
    "no \\\\slowserver\\updates: FUSE needs root, /dev/fuse and python3-fusepy "
    "(scripts/test-shares.sh)";

// The share's folder when scripts/test-shares.sh made it.
inline std::optional<std::filesystem::path> Share(const wchar_t* unc) {
    const DWORD attributes = GetFileAttributesW(unc);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::nullopt;
    }
    return std::filesystem::path(unc);
}

// Makes \\lanserver\updates a share that its users may only read, for as long as it lives:
// the FUSE file system behind it refuses every change while its switch file exists. The
// switch lies outside Wine's drives; the driver reaches it through Z:, Wine's drive for "/".
class ReadOnlyLanShare {
  public:
    ReadOnlyLanShare();
    ReadOnlyLanShare(const ReadOnlyLanShare&) = delete;
    ReadOnlyLanShare& operator=(const ReadOnlyLanShare&) = delete;
    ~ReadOnlyLanShare();

    // False where the share cannot be made read-only (no FUSE): the test is skipped then.
    bool Active() const { return active_; }

  private:
    std::wstring switch_;
    bool active_ = false;
};

// Makes every listing of a folder on \\stalledserver\updates wait, for as long as it lives
// or until Release: a server that stops answering. Like the read-only switch, the stall
// switch lies outside Wine's drives.
class StalledListing {
  public:
    StalledListing();
    StalledListing(const StalledListing&) = delete;
    StalledListing& operator=(const StalledListing&) = delete;
    ~StalledListing() { Release(); }

    // False where the share cannot be stalled (no FUSE): the test is skipped then.
    bool Active() const { return active_; }
    void Release();

  private:
    std::wstring switch_;
    bool active_ = false;
};

inline constexpr char kNoStalledShare[] =
    "\\\\stalledserver\\updates cannot be stalled here: that needs the FUSE share of "
    "scripts/test-shares.sh and TARNWICK_STALL_SWITCH (set by ctest)";

inline constexpr char kNoReadOnlyShare[] =
    "\\\\lanserver\\updates cannot be made read-only here: that needs the FUSE share of "
    "scripts/test-shares.sh and TARNWICK_READ_ONLY_SWITCH (set by ctest)";

}  // namespace tarnwick::e2e
