/*
 * Recognises records by their extension, splits their names into user and computer, and compares
 * both with what the record itself says.
 */
#include "report/record_name.h"

#include "platform/windows_path.h"

namespace tarnwick {

bool IsRecordFile(std::wstring_view fileName) {
    const std::wstring_view extension = kRecordExtension;
    // The name must be longer than the extension: ".json" alone is no record, and the subtraction
    // on the next line cannot wrap.
    return fileName.size() > extension.size() &&
           IsSameFileName(fileName.substr(fileName.size() - extension.size()), extension);
}

std::optional<RecordName> SplitRecordName(std::wstring_view fileName) {
    if (!IsRecordFile(fileName)) return std::nullopt;
    const std::wstring_view stem =
        fileName.substr(0, fileName.size() - std::wstring_view(kRecordExtension).size());
    const std::size_t at = stem.find(L'@');
    if (at == std::wstring_view::npos || at == 0 || at + 1 == stem.size() ||
        stem.find(L'@', at + 1) != std::wstring_view::npos) {
        return std::nullopt;
    }
    return RecordName{std::wstring(stem.substr(0, at)), std::wstring(stem.substr(at + 1))};
}

bool MatchesRecordName(const RecordName& name, std::wstring_view computer, std::wstring_view user) {
    // The file name holds no domain, so the domain is required but not compared: "A\alice" and
    // "B\alice" both match "alice".
    const std::size_t separator = user.find_last_of(L'\\');
    const std::wstring_view logonName =
        separator == std::wstring_view::npos ? user : user.substr(separator + 1);
    // The domain may not be empty, so that "\name" is no user.
    return separator != 0 && separator != std::wstring_view::npos &&
           IsSameFileName(logonName, name.user) && IsSameFileName(computer, name.computer);
}

}  // namespace tarnwick
