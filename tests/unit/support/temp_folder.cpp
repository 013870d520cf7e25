/*
 * Keeps a folder of its own below the system's temporary directory for as long as the object lives
 * and offers file access by name inside it. The constructor settles root_, and the other methods
 * reach their files through it, mostly by way of Native. The destructor deletes the folder with
 * its content, so whatever still uses it, such as the current directory on Windows, has to let go
 * first.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace tarnwick::testing {

TempFolder::TempFolder() {
    std::random_device seed;
    for (;;) {
        root_ = std::filesystem::temp_directory_path() /
                (L"tarnwick-test-" + std::to_wstring(seed()));
        // create_directory returns false when the folder exists already, so a number in use leads
        // to another draw; other errors throw. Two objects therefore do not share a folder.
        if (std::filesystem::create_directory(root_)) break;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Entries left read-only, as by SetReadOnly, get the owner's write permission back before the
    // removal, which Windows can refuse otherwise.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

std::wstring TempFolder::Path() const {
    std::wstring path = root_.wstring();
    // The result ends in a separator, so callers can append a file name directly.
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path;
}

std::filesystem::path TempFolder::Native(const std::wstring& name) const {
    // Joining an empty name would add a trailing separator, so the root is returned as it is.
    return name.empty() ? root_ : root_ / name;
}

void TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
    std::ofstream file(Native(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::wstring& name) const {
    std::ifstream file(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::wstring& name) const {
    return std::filesystem::exists(Native(name));
}

std::wstring TempFolder::Listing() const {
    // The set sorts the names, so the listing does not depend on the order in which the file
    // system yields them: u.ini and s.exe give "s.exe u.ini".
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        names.insert(entry.path().filename().wstring());
    }
    std::wstring listing;
    for (const auto& name : names) listing += (listing.empty() ? L"" : L" ") + name;
    return listing;
}

void TempFolder::MakeSubfolder(const std::wstring& name) const {
    std::filesystem::create_directory(Native(name));
}

void TempFolder::SetReadOnly(const std::wstring& name, bool readOnly) const {
    std::filesystem::permissions(
        Native(name), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

}  // namespace tarnwick::testing
