#include "cmd/command_line_tool.h"

#include "app/installation.h"
#include "app/texts.h"
#include "app/write_probe.h"
#include "cmd/installation_status.h"
#include "cmd/tool_texts.h"
#include "server/command_texts.h"
#include "server/commands.h"

namespace tarnwick {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

struct CommandShape {
    const wchar_t* name;
    std::size_t arguments;  // after the command's name
};

constexpr CommandShape kSetup{L"setup", 5};
constexpr CommandShape kReset{L"reset", 3};
constexpr CommandShape kExtract{L"extract", 4};
constexpr CommandShape kStatus{L"status", 2};

bool Is(const std::vector<std::wstring>& arguments, const CommandShape& shape) {
    return arguments[0] == shape.name && arguments.size() == shape.arguments + 1;
}

// "status" with its two arguments, and "--json" or nothing after them.
bool IsStatus(const std::vector<std::wstring>& arguments) {
    return arguments[0] == kStatus.name &&
           (arguments.size() == kStatus.arguments + 1 ||
            (arguments.size() == kStatus.arguments + 2 && arguments.back() == L"--json"));
}

std::wstring Report(const std::vector<std::wstring>& arguments, const InstallationStatus& status) {
    const bool json = arguments.size() == kStatus.arguments + 2;
    return json ? StatusAsJson(status) : StatusAsText(status);
}

bool IsHelp(const std::wstring& argument) {
    return argument == L"/?" || argument == L"-h" || argument == L"--help";
}

bool Exists(FileSystem& files, const std::wstring& path) { return files.OpenForReading(path).ok(); }

InstallationStatus ReadStatus(FileSystem& files, SettingsStore& settings, unsigned codePage) {
    InstallationStatus status;
    status.installed = true;
    status.localUpdateUrl =
        ValueOrThrow(settings.ReadSetting(texts::kSettingsSection, texts::kLocalUpdateUrlKey));
    status.updaterConfigFile =
        ValueOrThrow(settings.ReadSetting(texts::kSettingsSection, texts::kUpdaterConfigFileKey));
    if (status.localUpdateUrl.empty()) return status;
    const std::wstring folder = AsFolder(status.localUpdateUrl);
    const std::wstring configPath = folder + status.updaterConfigFile;
    status.configFilePresent = !status.updaterConfigFile.empty() && Exists(files, configPath);
    auto name = *status.configFilePresent ? ReadInstallerNameFrom(files, configPath, codePage)
                                          : Result<std::wstring>(std::wstring());
    status.installerFileName = name.ok() ? name.value() : std::wstring();
    status.installerPresent =
        !status.installerFileName->empty() && Exists(files, folder + *status.installerFileName);
    return status;
}

// The command after the installation record was found and the settings store attached.
int RunAttached(const std::vector<std::wstring>& arguments, const Services& services,
                SettingsStore& settings, TextSink& output, TextSink& errors) {
    if (IsStatus(arguments)) {
        output.Write(Report(arguments, ReadStatus(services.files, settings, services.codePage)));
        return kToolSucceeded;
    }
    CommandContext context{services.files,         settings,       services.codePage,
                           services.programFolder, std::wstring(), std::wstring(),
                           std::wstring()};
    CommandOutcome outcome;
    if (Is(arguments, kReset)) {
        context.updateConfigFile = arguments[3];
        outcome = ResetToInternet(context);
    } else {
        const bool setup = Is(arguments, kSetup);
        context.updateConfigFile = arguments[setup ? 4 : 3];
        context.defaultUpdateUrl = setup ? arguments[3] : std::wstring();
        context.updateFolder = AsFolder(arguments.back());
        WriteProbe probe(services.files);
        if (!probe.IsWritable(context.updateFolder)) {
            errors.Write(texts::kFolderNotWritableBefore + context.updateFolder +
                         texts::kFolderNotWritableAfter + kLineEnd);
            return kToolFailed;
        }
        outcome = setup ? SetUpLocalServer(context) : ExtractInstaller(context);
    }
    (outcome.succeeded ? output : errors).Write(outcome.message + kLineEnd);
    return outcome.succeeded ? kToolSucceeded : kToolFailed;
}

}  // namespace

int RunCommandLineTool(const std::vector<std::wstring>& arguments, const Services& services,
                       TextSink& output, TextSink& errors) {
    if (arguments.size() == 1 && IsHelp(arguments[0])) {
        output.Write(texts::kToolUsage);
        return kToolSucceeded;
    }
    const bool known = !arguments.empty() && (IsStatus(arguments) || Is(arguments, kSetup) ||
                                              Is(arguments, kReset) || Is(arguments, kExtract));
    bool anyEmpty = false;
    for (const std::wstring& argument : arguments) anyEmpty = anyEmpty || argument.empty();
    if (!known || anyEmpty) {
        errors.Write(texts::kToolUsage);
        return kToolWrongUsage;
    }
    try {
        const std::wstring& hersteller = arguments[1];
        const std::wstring& anwendung = arguments[2];
        auto reader = services.createRegistryReader();
        if (!IsInstalled(*reader, hersteller, anwendung)) {
            if (IsStatus(arguments)) {
                output.Write(Report(arguments, InstallationStatus{}));
                return kToolSucceeded;
            }
            errors.Write(texts::kNotInstalled + std::wstring(kLineEnd));
            return kToolFailed;
        }
        auto settings = services.createSettingsStore();
        settings->Attach(hersteller, anwendung);
        if (!settings->IsAttached()) {
            errors.Write(texts::kNotAttached + std::wstring(kLineEnd));
            return kToolFailed;
        }
        return RunAttached(arguments, services, *settings, output, errors);
    } catch (const UnexpectedError& failure) {
        errors.Write(texts::kUnexpectedError + failure.error().description + kLineEnd);
        return kToolFailed;
    }
}

}  // namespace tarnwick
