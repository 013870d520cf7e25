#include "platform/version_resource.h"

#include <array>
#include <vector>

namespace tarnwick {
namespace {

constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kVersionType = 16;     // RT_VERSION
constexpr std::uint32_t kVersionInfoName = 1;  // VS_VERSION_INFO
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kMostSections = 96;  // the loader's own limit
constexpr char16_t kVersionInfoKey[] = u"VS_VERSION_INFO";

struct Section {
    std::uint32_t address = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

class ImageReader {
  public:
    explicit ImageReader(const ReadAt& readAt) : readAt_(readAt) {}

    template <std::size_t N>
    bool Read(std::uint64_t offset, std::array<unsigned char, N>& bytes) const {
        return readAt_(offset, bytes.data(), N);
    }

    // The section headers and the resource directory's address and size; false for a file
    // that is no PE image or has no resources.
    bool ReadHeaders() {
        const auto headers = ReadImageHeaders(readAt_);
        if (!headers || headers->sectionCount > kMostSections) return false;
        const auto resources = ReadDataDirectory(readAt_, *headers, kResourceDirectory);
        if (!resources || resources->address == 0) return false;
        resourceAddress_ = resources->address;
        resourceSize_ = resources->size;
        std::vector<unsigned char> table(headers->sectionCount * kSectionHeaderSize);
        if (!table.empty() && !readAt_(headers->SectionTable(), table.data(), table.size())) {
            return false;
        }
        for (std::size_t at = 0; at < table.size(); at += kSectionHeaderSize) {
            sections_.push_back(Section{LittleEndian32(&table[at + 12]),
                                        LittleEndian32(&table[at + 16]),
                                        LittleEndian32(&table[at + 20])});
        }
        return true;
    }

    // Where `length` bytes at the relative virtual address `address` lie in the file.
    std::optional<std::uint64_t> FileOffset(std::uint32_t address, std::uint32_t length) const {
        for (const Section& section : sections_) {
            if (address < section.address) continue;
            const std::uint32_t into = address - section.address;
            if (into <= section.rawSize && length <= section.rawSize - into) {
                return std::uint64_t{section.rawOffset} + into;
            }
        }
        return std::nullopt;
    }

    // The entry of the resource directory at `directory` (relative to the resources' start)
    // with the numeric name `name`, or its first entry without a name; the entry's data
    // offset.
    std::optional<std::uint32_t> Entry(std::uint32_t directory,
                                       std::optional<std::uint32_t> name) const {
        const auto root = FileOffset(resourceAddress_, resourceSize_);
        if (!root || directory > resourceSize_) return std::nullopt;
        std::array<unsigned char, 16> header{};
        if (!Read(*root + directory, header)) return std::nullopt;
        const std::uint32_t count =
            std::uint32_t{LittleEndian16(&header[12])} + LittleEndian16(&header[14]);
        for (std::uint32_t index = 0; index < count; ++index) {
            const std::uint64_t at = std::uint64_t{directory} + 16 + 8 * index;
            if (at + 8 > resourceSize_) return std::nullopt;
            std::array<unsigned char, 8> entry{};
            if (!Read(*root + at, entry)) return std::nullopt;
            if (!name || LittleEndian32(&entry[0]) == *name) return LittleEndian32(&entry[4]);
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> Subdirectory(std::optional<std::uint32_t> entry) const {
        if (!entry || (*entry & kSubdirectory) == 0) return std::nullopt;
        return *entry & ~kSubdirectory;
    }

    // The file offset and size of the data that the data entry at `entry` describes.
    std::optional<std::pair<std::uint64_t, std::uint32_t>> Data(
        std::optional<std::uint32_t> entry) const {
        const auto root = FileOffset(resourceAddress_, resourceSize_);
        if (!root || !entry || (*entry & kSubdirectory) != 0 || *entry > resourceSize_) {
            return std::nullopt;
        }
        std::array<unsigned char, 16> data{};
        if (!Read(*root + *entry, data)) return std::nullopt;
        const std::uint32_t size = LittleEndian32(&data[4]);
        const auto offset = FileOffset(LittleEndian32(&data[0]), size);
        if (!offset) return std::nullopt;
        return std::pair{*offset, size};
    }

  private:
    const ReadAt& readAt_;
    std::vector<Section> sections_;
    std::uint32_t resourceAddress_ = 0;
    std::uint32_t resourceSize_ = 0;
};

std::wstring VersionText(std::uint32_t most, std::uint32_t least) {
    return std::to_wstring(most >> 16) + L"." + std::to_wstring(most & 0xFFFF) + L"." +
           std::to_wstring(least >> 16) + L"." + std::to_wstring(least & 0xFFFF);
}

}  // namespace

std::optional<std::wstring> ImageFileVersion(const ReadAt& readAt) {
    ImageReader image(readAt);
    if (!image.ReadHeaders()) return std::nullopt;
    // Type, name, language: the version resource's first language, as the system reads it.
    const auto names = image.Subdirectory(image.Entry(0, kVersionType));
    if (!names) return std::nullopt;
    const auto languages = image.Subdirectory(image.Entry(*names, kVersionInfoName));
    if (!languages) return std::nullopt;
    const auto data = image.Data(image.Entry(*languages, std::nullopt));
    // VS_VERSIONINFO: length, value length, type, the key and its padding, VS_FIXEDFILEINFO.
    std::array<unsigned char, 56> info{};
    if (!data || data->second < info.size() || !image.Read(data->first, info)) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < std::size(kVersionInfoKey); ++index) {
        if (LittleEndian16(&info[6 + 2 * index]) != kVersionInfoKey[index]) return std::nullopt;
    }
    if (LittleEndian16(&info[2]) < 52 || LittleEndian32(&info[40]) != kFixedInfoSignature) {
        return std::nullopt;
    }
    return VersionText(LittleEndian32(&info[48]), LittleEndian32(&info[52]));
}

}  // namespace tarnwick
