// Failures as the system reports them: a Win32 error code and the text shown to the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tarnwick {

// Win32 error codes the portable code tests for or produces. The POSIX layer maps errno to
// these so that the same logic runs natively.
namespace win32_error {
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kNotEnoughMemory = 8;
constexpr std::uint32_t kWriteFault = 29;
constexpr std::uint32_t kReadFault = 30;
constexpr std::uint32_t kGeneralFailure = 31;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kLockViolation = 33;
constexpr std::uint32_t kFileExists = 80;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kDiskFull = 112;
constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kAlreadyExists = 183;
constexpr std::uint32_t kFilenameTooLong = 206;
constexpr std::uint32_t kRequestAborted = 1235;
constexpr std::uint32_t kNoUnicodeTranslation = 1113;
constexpr std::uint32_t kUnableToRemoveReplaced = 1175;
}  // namespace win32_error

// Codes of Tarnwick's own failures carry the customer bit, so they never collide with the
// system's; their description is Tarnwick's own German text.
namespace own_error {
constexpr std::uint32_t kSameFolder = 0x20000001;
constexpr std::uint32_t kNotRepresentable = 0x20000002;
constexpr std::uint32_t kFolderNotWritable = 0x20000003;
constexpr std::uint32_t kCancelled = 0x20000004;
constexpr std::uint32_t kInvalidName = 0x20000005;
constexpr std::uint32_t kNoInstaller = 0x20000006;
constexpr std::uint32_t kNotAFile = 0x20000007;
constexpr std::uint32_t kFolderBusy = 0x20000008;
constexpr std::uint32_t kNotFullPath = 0x20000009;
constexpr std::uint32_t kNoUniversalName = 0x2000000A;
constexpr std::uint32_t kAccessNotKept = 0x2000000B;
}  // namespace own_error

struct Error {
    std::uint32_t code = 0;
    std::wstring description;
};

// The system's description of a Win32 error code, without its final line end and period.
std::wstring DescribeSystemError(std::uint32_t code);

inline Error SystemError(std::uint32_t code) { return Error{code, DescribeSystemError(code)}; }

// A copy or a wait that the user stopped.
inline Error CancelledError() {
    return Error{own_error::kCancelled, L"Der Vorgang wurde abgebrochen"};
}

// What stands at a name is no regular file that Tarnwick may read, lock or remove.
inline Error NotARegularFileError() {
    return Error{own_error::kNotAFile,
                 L"Keine gewöhnliche Datei (sondern ein Verzeichnis, ein Gerät, eine Pipe oder "
                 L"eine Verknüpfung)"};
}

// The file system did not keep the access rules a file was given as they were given (it
// maps them, to a Unix mode for example): what it granted instead is unknown.
inline Error AccessNotKeptError() {
    return Error{own_error::kAccessNotKept,
                 L"Das Laufwerk übernimmt die Zugriffsrechte nicht wie angegeben"};
}

// Empty on success.
using Status = std::optional<Error>;

template <typename T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const Error& error() const { return error_; }

  private:
    std::optional<T> value_;
    Error error_;
};

// A failure that no handler catches. It travels to the top of the event that raised it,
// where it is reported as an unexpected error and the program ends.
class UnexpectedError {
  public:
    explicit UnexpectedError(Error error) : error_(std::move(error)) {}
    const Error& error() const { return error_; }

  private:
    Error error_;
};

// The value of a result whose failure no handler catches.
template <typename T>
T ValueOrThrow(Result<T> result) {
    if (!result.ok()) throw UnexpectedError(result.error());
    return std::move(result.value());
}

}  // namespace tarnwick
