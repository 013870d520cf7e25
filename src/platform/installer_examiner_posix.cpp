#include "platform/installer_examiner.h"

namespace tarnwick {
namespace {

// This system knows neither version resources nor Authenticode: every file is unsigned.
class PosixInstallerExaminer final : public InstallerExaminer {
  public:
    std::optional<std::wstring> FileVersion(const std::wstring&, InputFile&) override {
        return std::nullopt;
    }
    std::uint32_t VerifySignature(const std::wstring&, InputFile&) override {
        return trust_result::kSubjectFormUnknown;
    }
    std::optional<std::wstring> SignerSubject(const std::wstring&, InputFile&) override {
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<InstallerExaminer> CreateSystemInstallerExaminer() {
    return std::make_unique<PosixInstallerExaminer>();
}

}  // namespace tarnwick
