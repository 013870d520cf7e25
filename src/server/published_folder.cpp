/*
 * Answers whether files match by reading them as streams, without writing anything.
 * IsCurrentRewrite makes two passes: the first walks both files line by line to the first
 * difference and derives the replaced text from it, the second runs the real rewrite into a
 * ComparingOutput that checks each byte against the published file. HaveSameContent compares two
 * files block by block. Both depend on ReadFully, for which a short count means the end of the
 * file.
 */
#include "server/published_folder.h"

#include <memory>
#include <optional>
#include <string_view>

#include "server/byte_search.h"
#include "server/config_rewrite.h"
#include "server/line_reader.h"

namespace tarnwick {
namespace {

constexpr std::size_t kCompareBlock = 1024 * 1024;

// Reads until `buffer` holds `wanted` bytes or the file ends; returns how many it holds.
Result<std::size_t> ReadFully(InputFile& file, char* buffer, std::size_t wanted) {
    std::size_t filled = 0;
    while (filled < wanted) {
        // One Read may give fewer bytes than asked for without being at the end; a count of 0
        // alone ends the loop early. Without it, two equal files read in different portions would
        // seem to differ.
        auto read = file.Read(buffer + filled, wanted - filled);
        if (!read.ok()) return read.error();
        if (read.value() == 0) break;
        filled += read.value();
    }
    return filled;
}

// An output that writes nothing and only checks that what it is given is `expected`, byte
// for byte, from its start.
class ComparingOutput final : public OutputFile {
  public:
    // Keeps a reference, so `expected` must outlive this object, and nobody else may read from it
    // meanwhile: the comparison goes on from where the file stands.
    explicit ComparingOutput(InputFile& expected) : expected_(expected) {}

    Status Write(std::string_view bytes) override {
        // After the first difference the verdict is fixed. Later writes still report success, so a
        // mismatch never looks like a failed write to the caller.
        if (differs_) return std::nullopt;
        // The buffer only grows and may hold bytes of an earlier, longer write, so the comparison
        // below is limited to the size of this one.
        if (buffer_.size() < bytes.size()) buffer_.resize(bytes.size());
        auto read = ReadFully(expected_, buffer_.data(), bytes.size());
        if (!read.ok()) return read.error();
        // The count is tested first: after a short read the rest of the buffer is old data, which
        // could match by chance.
        differs_ =
            read.value() != bytes.size() || std::string_view(buffer_.data(), bytes.size()) != bytes;
        return std::nullopt;
    }
    Status Flush() override { return std::nullopt; }
    Status Close() override { return std::nullopt; }

    // Whether everything written matched and `expected` holds nothing more.
    Result<bool> MatchedWhole() {
        if (differs_) return false;
        char extra = 0;
        // If "abc" was written and `expected` holds "abcd", nothing has differed so far; this
        // one-byte read finds the "d" and makes the answer false. It moves the file on, so ask
        // once, after the last write.
        auto read = expected_.Read(&extra, 1);
        if (!read.ok()) return read.error();
        return read.value() == 0;
    }

  private:
    InputFile& expected_;
    std::string buffer_;
    bool differs_ = false;
};

// The system's description of a failure to open a file does not say which one.
Error Naming(Error error, const std::wstring& path) {
    error.description += L": \"" + path + L"\"";
    return error;
}

std::size_t CountOccurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = FindBytes(text, part); at != std::string_view::npos;
         at = FindBytes(text, part, at + part.size())) {
        ++count;
    }
    return count;
}

// The text whose every occurrence in `sourceLine` became `replacement` in `publishedLine`,
// when one such text explains the two lines.
std::optional<std::string> ReplacedIn(std::string_view sourceLine, std::string_view publishedLine,
                                      std::string_view replacement) {
    const std::size_t first = FindBytes(publishedLine, replacement);
    const std::size_t count = CountOccurrences(publishedLine, replacement);
    // The text before the first replacement must be the same in both lines; only then does the
    // replaced text start at `first` in the source line as well.
    if (count == 0 || sourceLine.substr(0, first) != publishedLine.substr(0, first)) {
        return std::nullopt;
    }
    // Signed, because the source line may be the shorter one. For the replacement "XYZ", the
    // published line "a=XYZ;XYZ" (9 bytes) and the source line "a=Q1234;Q1234" (13), the growth is
    // 4 over 2 occurrences, so the length is 3 + 2 = 5 and the result, from offset 2, is "Q1234".
    const auto growth =
        static_cast<long long>(sourceLine.size()) - static_cast<long long>(publishedLine.size());
    // Each occurrence changes the length by the same amount, so a remainder rules out a single
    // replaced text.
    if (growth % static_cast<long long>(count) != 0) return std::nullopt;
    const long long length =
        static_cast<long long>(replacement.size()) + growth / static_cast<long long>(count);
    // A length of 0 or less leaves no text to search for, and one that runs past the end of the
    // source line cannot have stood there.
    if (length <= 0 || first + static_cast<std::size_t>(length) > sourceLine.size()) {
        return std::nullopt;
    }
    // This is only a proposal: the bytes after it have not been compared, and the second pass of
    // IsCurrentRewrite decides.
    return std::string(sourceLine.substr(first, static_cast<std::size_t>(length)));
}

// The default URL that set-up replaced; nothing when no such text explains the difference,
// or when no line differs: then set-up replaced nothing, and the file leads nowhere new.
Result<std::optional<std::string>> ReplacedText(InputFile& source, InputFile& published,
                                                std::string_view replacement) {
    LineReader sourceLines(source);
    LineReader publishedLines(published);
    std::string sourceLine;
    std::string publishedLine;
    for (;;) {
        auto moreSource = sourceLines.Next(sourceLine);
        if (!moreSource.ok()) return moreSource.error();
        auto morePublished = publishedLines.Next(publishedLine);
        if (!morePublished.ok()) return morePublished.error();
        // One file ended while all lines before were equal, so there is no differing pair to
        // derive a text from.
        if (moreSource.value() != morePublished.value()) return std::optional<std::string>();
        if (!moreSource.value()) return std::optional<std::string>();
        if (sourceLine != publishedLine) {
            return ReplacedIn(sourceLine, publishedLine, replacement);
        }
    }
}

}  // namespace

Result<bool> IsCurrentRewrite(FileSystem& files, const std::wstring& source,
                              const std::wstring& published, const std::wstring& folder,
                              unsigned codePage) {
    // The text to find is not known yet and is passed as empty; the first pass needs only the
    // encoded replacement, and `find` is filled in after it.
    auto bytes = EncodeRewrite(codePage, L"", folder);
    if (!bytes.ok()) return bytes.error();
    {
        // The first pass leaves both files somewhere in the middle. They live only in this block
        // and are opened anew below, so that the second pass starts at the first byte.
        auto sourceFile = files.OpenForReading(source);
        if (!sourceFile.ok()) return sourceFile.error();
        auto publishedFile = files.OpenForReading(published);
        if (!publishedFile.ok()) return publishedFile.error();
        auto replaced =
            ReplacedText(*sourceFile.value(), *publishedFile.value(), bytes.value().replacement);
        if (!replaced.ok()) return replaced.error();
        if (!replaced.value()) return false;
        bytes.value().find = std::move(*replaced.value());
    }
    auto sourceFile = files.OpenForReading(source);
    if (!sourceFile.ok()) return sourceFile.error();
    auto publishedFile = files.OpenForReading(published);
    if (!publishedFile.ok()) return publishedFile.error();
    ComparingOutput comparison(*publishedFile.value());
    auto written = WriteRewrite(*sourceFile.value(), comparison, bytes.value());
    if (!written.ok()) return written.error();
    return comparison.MatchedWhole();
}

Result<bool> HaveSameContent(FileSystem& files, const std::wstring& first,
                             const std::wstring& second) {
    auto firstFile = files.OpenForReading(first);
    if (!firstFile.ok()) return Naming(firstFile.error(), first);
    auto secondFile = files.OpenForReading(second);
    if (!secondFile.ok()) return Naming(secondFile.error(), second);
    return HaveSameContent(*firstFile.value(), *secondFile.value());
}

Result<bool> HaveSameContent(InputFile& first, InputFile& second) {
    // Two blocks of 1 MiB are too large to put on the stack safely; they are allocated once and
    // reused in every round.
    const auto firstBlock = std::make_unique<char[]>(kCompareBlock);
    const auto secondBlock = std::make_unique<char[]>(kCompareBlock);
    for (;;) {
        auto firstRead = ReadFully(first, firstBlock.get(), kCompareBlock);
        if (!firstRead.ok()) return firstRead.error();
        auto secondRead = ReadFully(second, secondBlock.get(), kCompareBlock);
        if (!secondRead.ok()) return secondRead.error();
        if (firstRead.value() != secondRead.value() ||
            std::string_view(firstBlock.get(), firstRead.value()) !=
                std::string_view(secondBlock.get(), secondRead.value())) {
            return false;
        }
        // The counts are equal here, so a short block means that both files ended together. When
        // the size is an exact multiple of kCompareBlock, one more round reads 0 bytes from each
        // and ends here.
        if (firstRead.value() < kCompareBlock) return true;
    }
}

}  // namespace tarnwick
