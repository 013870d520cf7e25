// Workstations' records for tests of the fleet overview: a current workstation's record as
// `status --report` writes it, whose fields a test changes, removes or repeats.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarnwick::testing {

class RecordBuilder {
  public:
    // A record of `user` ("DOMAIN\name", as JSON text) at `computer`, written at `reportedAt`
    // ("2026-12-16T08:00:00Z"), connected to \\srv\updates\ and current there.
    RecordBuilder(std::string computer, std::string user, std::string reportedAt) {
        fields_ = {{"installed", "true"},
                   {"localUpdateURL", R"("\\\\srv\\updates\\")"},
                   {"updaterConfigFile", R"("update.ini")"},
                   {"configFilePresent", "true"},
                   {"installerFileName", R"("setup.exe")"},
                   {"installerPresent", "true"},
                   {"temporaryFiles", "[]"},
                   {"installerCurrent", "true"},
                   {"configCurrent", "true"},
                   {"configFileUnreadable", "null"},
                   {"lockFileProblem", "null"},
                   {"temporaryFilesKept", "[]"},
                   {"installerVersion", R"("2.5.0.17")"},
                   {"publishedInstallerVersion", R"("2.5.0.17")"},
                   {"installerSigner", "null"},
                   {"publishedInstallerSignature", "null"},
                   {"folderWritableByUsers", "false"},
                   {"computer", Quoted(computer)},
                   {"user", Quoted(user)},
                   {"reportedAt", Quoted(reportedAt)},
                   {"tarnwickVersion", R"("1.0.0")"},
                   {"schema", "1"}};
    }

    // Gives the field `name` the JSON value `json`, adding it at the end if it is not there.
    RecordBuilder& Set(const std::string& name, std::string json) {
        for (auto& field : fields_) {
            if (field.first == name) {
                field.second = std::move(json);
                return *this;
            }
        }
        fields_.emplace_back(name, std::move(json));
        return *this;
    }
    RecordBuilder& Remove(const std::string& name) {
        std::erase_if(fields_, [&name](const auto& field) { return field.first == name; });
        return *this;
    }
    // Writes the field once more at the end.
    RecordBuilder& Repeat(const std::string& name, std::string json) {
        fields_.emplace_back(name, std::move(json));
        return *this;
    }

    std::string Json() const {
        std::string json = "{";
        for (const auto& [name, value] : fields_) {
            if (json.size() > 1) json += ",";
            json += "\"" + name + "\":" + value;
        }
        return json + "}";
    }

    // `text` as a JSON string: only the quote and the backslash escaped; other characters
    // (UTF-8, control characters as \u escapes) as the caller gives them.
    static std::string Quoted(const std::string& text) {
        std::string json = "\"";
        for (const char character : text) {
            if (character == '"' || character == '\\') json += '\\';
            json += character;
        }
        return json + "\"";
    }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace tarnwick::testing
