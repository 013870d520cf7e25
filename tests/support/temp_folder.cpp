/*
 * Gives a test its own directory on the real disk and translates between the program's wide,
 * backslash-separated names and the system's paths. The constructor creates the directory, the
 * other methods reach entries through Native, and the destructor removes the tree. Only root_ is
 * kept, so results always come from the disk.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "platform/utf8.h"

namespace tarnwick::testing {
namespace {

// The C++ library converts wide file names by the "C" locale outside Windows; names there
// are UTF-8.
std::filesystem::path ToPath(const std::wstring& name) {
#ifdef _WIN32
    return name;
#else
    return utf8::Encode(name).value();
#endif
}

std::wstring FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return utf8::Decode(path.string());
#endif
}

}  // namespace

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

// create_directory returns false if the directory already exists, and the loop then draws another
// number. Other failures throw, so a missing parent ends the loop.
TempFolder::TempFolder(const std::filesystem::path& parent) {
    std::random_device seed;
    for (;;) {
        root_ = parent / (L"tarnwick-test-" + std::to_wstring(seed()));
        if (std::filesystem::create_directory(root_)) break;
    }
}

// Write permission is given back first because Windows refuses to delete read-only files, which
// SetReadOnly can leave behind.
TempFolder::~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

// Outside Windows, /tmp/tarnwick-test-7 becomes \tmp\tarnwick-test-7\, so a file name can be
// appended directly.
std::wstring TempFolder::Path() const {
    std::wstring path = FromPath(root_);
    // The native file layer turns "\\" back into "/".
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.back() != L'\\') path += L'\\';
    return path;
}

std::filesystem::path TempFolder::Native(const std::wstring& name) const {
    // Appending an empty name would add a trailing separator, so the root is returned as it is.
    return name.empty() ? root_ : root_ / ToPath(name);
}

void TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
    // Binary mode keeps Windows from turning "\n" into "\r\n".
    std::ofstream file(Native(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::wstring& name) const {
    // A file that cannot be opened reads as empty; Exists tells the two apart.
    std::ifstream file(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::wstring& name) const {
    return std::filesystem::exists(Native(name));
}

std::wstring TempFolder::Listing() const {
    // Directory order is unspecified; the set makes the listing comparable, such as "a.txt b.txt".
    // Subfolders are named but not entered.
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        names.insert(FromPath(entry.path().filename()));
    }
    std::wstring listing;
    for (const auto& name : names) listing += (listing.empty() ? L"" : L" ") + name;
    return listing;
}

void TempFolder::MakeSubfolder(const std::wstring& name) const {
    std::filesystem::create_directory(Native(name));
}

// Clearing the flag does not restore the old mode: 0644 becomes 0444, then 0666.
void TempFolder::SetReadOnly(const std::wstring& name, bool readOnly) const {
    std::filesystem::permissions(
        Native(name),
        std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
            std::filesystem::perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

}  // namespace tarnwick::testing
