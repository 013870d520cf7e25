// What the configuration file of a published folder says, read as the workstations' updater
// may read it. That updater is not Tarnwick, and readers differ where a file is unusual: a
// file that another reader may read differently is ambiguous, and nobody is connected to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace tarnwick {

// What makes a configuration file read otherwise by another reader than by Tarnwick, whose
// lines end at CR or CR LF, which skips a line over kLongestJudgedLine and takes the last
// installer entry, whatever separates its name and value. Windows' reader of INI files ends a
// line at a lone LF as well, reads lines of any length, takes the first entry and drops the
// blanks around "="; others end a line at LF alone. A file that begins with a byte-order mark of
// UTF-16 is Unicode text for Windows' reader, whose characters, lines and entries are others
// than those of its bytes; a reader in C ends its text at a NUL.
enum class AmbiguityKind {
    kLoneLineFeed,                 // an LF without a CR before it
    kLineOverTheBound,             // a line longer than kLongestJudgedLine
    kSeveralInstallerEntries,      // more than one line that a reader may take as the entry
    kInstallerEntryReadOtherwise,  // the entry's name and value not joined by "=" alone
    kAddressAcrossLineEnd,         // an address that leads elsewhere where a lone CR ends no line
    kNulByte,                      // a byte 0, which every UTF-16 text of ASCII characters holds
};

struct Ambiguity {
    AmbiguityKind kind = AmbiguityKind::kLoneLineFeed;
    std::size_t line = 0;         // where it was found, counting lines as Tarnwick does
    std::size_t earlierLine = 0;  // kSeveralInstallerEntries: the line of the first entry
    std::wstring address;         // kAddressAcrossLineEnd: the address as that reader sees it
};

struct PublishedConfig {
    std::size_t addressesOfFolder = 0;  // "file://" addresses that lead into the folder
    std::wstring folderAsWritten;       // the folder as the first of them spells it, resolved
    std::wstring otherAddress;          // the first "file://" address that does not; or empty
    std::wstring installerName;         // the value of the last installer entry; or empty
    std::optional<Ambiguity> ambiguity;
};

// Reads `folder` + `configName` (`folder` a full path ending in "\"). The "file://" addresses
// outside comment lines are resolved as Windows resolves a path (see file_address.h); one
// leads into the folder when it names the folder or a file in it, by name as Windows
// compares names or, spelled otherwise, as the same folder by identity. A folder below it
// is elsewhere, as is an address without a drive or server. Reading stops at the first
// address that leads elsewhere and at the first ambiguity: either is enough to refuse the
// file. Each part of the file is judged a bounded number of times, and each folder spelling
// is looked up on the file system once.
Result<PublishedConfig> ReadPublishedConfig(FileSystem& files, const std::wstring& folder,
                                            const std::wstring& configName, unsigned codePage);

}  // namespace tarnwick
