// Times connect's judgement of a published configuration file (ReadPublishedConfig) on
// generated files: the shapes that made an earlier scan quadratic (a long run of blanks after
// an address, many quoted addresses on one line, many lines that reach the folder through a
// link), a line at the bound and a file of 100 MB. Prints the seconds (median of three runs)
// and MB/s of each; every file must be judged as expected.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "server/line_reader.h"
#include "server/published_config.h"
#include "timing.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr double kMegabyte = 1000.0 * 1000.0;
constexpr const char* kConfigName = "update.ini";

struct Shape {
    const char* name;
    std::function<std::string(const std::string& folder, const std::string& link)> make;
    // What the judgement must find, so that a fast wrong answer is no result.
    std::function<bool(const PublishedConfig&)> expected;
};

std::string Repeated(const std::string& part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

bool LeadsIntoFolder(const PublishedConfig& config) {
    return !config.ambiguity && config.otherAddress.empty() && config.addressesOfFolder > 0;
}

std::vector<Shape> Shapes() {
    const auto elsewhere = [](const PublishedConfig& config) {
        return config.otherAddress == L"file://\\\\evil\\x\\";
    };
    return {
        {"address, 100,000 blanks",
         [](const std::string&, const std::string&) {
             return "URL=file://\\\\evil\\x\\" + std::string(100000, ' ') + "\r\n";
         },
         elsewhere},
        {"address, 1,000,000 blanks",
         [](const std::string&, const std::string&) {
             return "URL=file://\\\\evil\\x\\" + std::string(1000000, ' ') + "\r\n";
         },
         elsewhere},
        {"38,000 quoted addresses, one line",
         [](const std::string& folder, const std::string&) {
             return "Mirror=" + Repeated("\"file://" + folder + "\" ", 38000) + "\r\n";
         },
         LeadsIntoFolder},
        {"30,000 addresses between others",
         [](const std::string& folder, const std::string&) {
             return "Mirror=" + Repeated("file://" + folder + " ftp://x/ ", 30000) + "\r\n";
         },
         LeadsIntoFolder},
        {"100,000 lines through a link",
         [](const std::string&, const std::string& link) {
             return Repeated("URL=file://" + link + "update.xml\r\n", 100000);
         },
         LeadsIntoFolder},
        {"line of 1 MiB",
         [](const std::string& folder, const std::string&) {
             const std::string start = "URL=file://" + folder;
             return start + std::string(kLongestJudgedLine - start.size(), ' ') + "\r\n";
         },
         LeadsIntoFolder},
        {"100 MB of published lines",
         [](const std::string& folder, const std::string&) {
             const std::string block = "[Update]\r\nURL=file://" + folder +
                                       "update.xml\r\nComment=Aktualisierung, Kanal stabil\r\n"
                                       "Mirror=file://" +
                                       folder + " file://" + folder + "\r\nInterval=86400\r\n";
             return "ServerFileName=\"DemoSetup.exe\"\r\n" +
                    Repeated(block, 100 * 1000 * 1000 / block.size());
         },
         LeadsIntoFolder},
    };
}

// A folder as the program holds it: "\" as separator, ending in "\".
std::string WindowsFolder(const fs::path& path) {
    std::string folder = path.string();
    for (char& character : folder) {
        if (character == '/') character = '\\';
    }
    return folder + "\\";
}

std::wstring Widened(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

int main() {
    // Short names, so that 38,000 addresses of the folder fit into a line of the bound.
    const fs::path root = fs::temp_directory_path() / ("tw" + std::to_string(getpid()));
    const fs::path share = root / "s";
    fs::create_directories(share);
    fs::create_directory_symlink(share, root / "l");
    const std::string folder = WindowsFolder(share);
    const std::string link = WindowsFolder(root / "l");
    auto files = CreateSystemFileSystem();

    std::printf("Judgement of a published configuration file, median of %d runs\n", kRounds);
    std::printf("%-36s %10s %10s %10s\n", "file", "size (MB)", "seconds", "MB/s");
    int result = 0;
    for (const Shape& shape : Shapes()) {
        const std::string config = shape.make(folder, link);
        std::ofstream(share / kConfigName, std::ios::binary)
            .write(config.data(), std::streamsize(config.size()));
        std::vector<double> times;
        bool judged = true;
        for (int round = 0; round < kRounds; ++round) {
            times.push_back(bench::Seconds([&] {
                auto read = ReadPublishedConfig(*files, Widened(folder), Widened(kConfigName),
                                                kCodePageUtf8);
                judged = judged && read.ok() && shape.expected(read.value());
            }));
        }
        const double size = double(config.size()) / kMegabyte;
        const double seconds = bench::Median(times);
        std::printf("%-36s %10.1f %10.3f %10.1f%s\n", shape.name, size, seconds, size / seconds,
                    judged ? "" : "  (judged wrongly)");
        if (!judged) result = 1;
    }
    fs::remove_all(root);
    return result;
}
