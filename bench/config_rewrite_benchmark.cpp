// Rewrites generated updater configuration files of 1, 10 and 100 MB for a local server and,
// in the same run, lets sed make the same replacement in the same file. Prints the speed of
// both in MB/s and their ratio; the two results are compared byte for byte.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "server/config_rewrite.h"
#include "timing.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr double kMegabyte = 1000.0 * 1000.0;
constexpr const char* kDefaultUrl = "http://updates.example.invalid/demo/";
constexpr const char* kConfigName = "update.ini";

// Lines of the shapes an updater configuration has; a third of them hold the default URL.
std::string GenerateConfig(std::size_t size) {
    const std::string block = std::string("[Update]\r\nURL=") + kDefaultUrl +
                              "\r\nServerFileName=\"DemoSetup.exe\"\r\n"
                              "Comment=Aktualisierung der Anwendung, Kanal stabil\r\n"
                              "Mirror=" +
                              kDefaultUrl + "mirror/" + kDefaultUrl + "\r\nInterval=86400\r\n";
    std::string config;
    config.reserve(size + block.size());
    while (config.size() < size) config += block;
    return config;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Quotes a text for a POSIX shell.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'') {
            quoted += "'\\''";
        } else {
            quoted += character;
        }
    }
    return quoted + "'";
}

// sed's "s|find|replacement|g" with every character taken literally.
std::string SedExpression(const std::string& find, const std::string& replacement) {
    std::string expression = "s|";
    for (const char character : find) {
        if (std::string_view(".[]*^$\\|").find(character) != std::string_view::npos) {
            expression += '\\';
        }
        expression += character;
    }
    expression += '|';
    for (const char character : replacement) {
        if (character == '&' || character == '\\' || character == '|') expression += '\\';
        expression += character;
    }
    return expression + "|g";
}

struct Folders {
    fs::path root;
    fs::path program;
    fs::path target;
    fs::path sed;
};

Folders MakeFolders() {
    Folders folders;
    folders.root =
        fs::temp_directory_path() / ("tarnwick-bench-rewrite-" + std::to_string(getpid()));
    folders.program = folders.root / "program";
    folders.target = folders.root / "target";
    folders.sed = folders.root / "sed";
    for (const auto& folder : {folders.program, folders.target, folders.sed}) {
        fs::create_directories(folder);
    }
    return folders;
}

std::wstring AsFolder(const fs::path& path) { return path.wstring() + L"/"; }

// The ASCII constants above as the wide text the program holds.
std::wstring Widened(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Times the rewrite (first) and sed (second) on the file now in the program folder; nullopt
// when one failed or the results differ.
std::optional<bench::MedianPair> Measure(const Folders& folders, unsigned codePage) {
    auto files = CreateSystemFileSystem();
    const RewriteRequest request{AsFolder(folders.program), AsFolder(folders.target),
                                 Widened(kConfigName), Widened(kDefaultUrl), codePage};
    const std::string replacement = "file://" + folders.target.string() + "/";
    const std::string sedCommand = "sed " + ShellQuoted(SedExpression(kDefaultUrl, replacement)) +
                                   " " + ShellQuoted((folders.program / kConfigName).string()) +
                                   " > " + ShellQuoted((folders.sed / kConfigName).string());
    const auto medians = bench::MediansOfAlternatingRounds(
        kRounds, [&] { return RewriteForLocalServer(*files, request).ok(); },
        [&] { return std::system(sedCommand.c_str()) == 0; });
    if (!medians) {
        std::fprintf(stderr, "the rewrite or sed failed\n");
        return std::nullopt;
    }
    if (ReadFile(folders.target / kConfigName) != ReadFile(folders.sed / kConfigName)) {
        std::fprintf(stderr, "the rewrite and sed wrote different files\n");
        return std::nullopt;
    }
    return medians;
}

}  // namespace

int main() {
    const Folders folders = MakeFolders();
    std::printf("Rewrite for a local server against sed, median of %d rounds\n", kRounds);
    std::printf("%8s %10s %16s %12s %22s\n", "size", "code page", "rewrite (MB/s)", "sed (MB/s)",
                "ratio rewrite/sed");
    int result = 0;
    for (const std::size_t megabytes : {1u, 10u, 100u}) {
        const std::string config = GenerateConfig(megabytes * 1000 * 1000);
        WriteFile(folders.program / kConfigName, config);
        for (const unsigned codePage : {AnsiCodePage(), kCodePageUtf8}) {
            const auto measured = Measure(folders, codePage);
            if (!measured) {
                result = 1;
                break;
            }
            const double size = double(config.size()) / kMegabyte;
            std::printf("%5zu MB %10u %16.1f %12.1f %22.2f\n", megabytes, codePage,
                        size / measured->first, size / measured->second,
                        measured->second / measured->first);
        }
    }
    fs::remove_all(folders.root);
    return result;
}
