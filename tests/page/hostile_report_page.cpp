// Writes the overview of the hostile records, as a page and as JSON, for the check of the page
// in a browser: hostile_report_page <Ausgabeverzeichnis> writes hostile.html and hostile.json
// there.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cmd/command_line_tool.h"
#include "platform/utf8.h"
#include "report/utc_time.h"
#include "support/hostile_records.h"
#include "support/string_sink.h"
#include "support/temp_folder.h"

int main(int argc, char** argv) {
    using namespace tarnwick;
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: hostile_report_page <Ausgabeverzeichnis>\n");
        return 2;
    }
    const std::string out = argv[1];
    testing::TempFolder records;
    for (const testing::HostileRecord& record : testing::HostileRecords()) {
        record.make(records, record.file);
    }
    const auto files = CreateSystemFileSystem();
    Services services{{}, {}, *files, 1252, L"\\"};
    services.utcClock = [] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(testing::kHostileNow));
    };
    services.localTime = [](std::int64_t moment) { return UtcCivilTime(moment); };
    testing::StringSink output;
    testing::StringSink errors;
    const int exitCode = RunCommandLineTool(
        {L"report", records.Path(), L"--json", L"--html=" + utf8::Decode(out) + L"\\hostile.html"},
        services, output, errors);
    std::ofstream(out + "/hostile.json", std::ios::binary) << utf8::Encode(output.text()).value();
    std::fputs(utf8::Encode(errors.text()).value().c_str(), stderr);
    return exitCode;
}
