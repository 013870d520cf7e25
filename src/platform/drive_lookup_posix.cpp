#include "platform/drive_lookup.h"

namespace tarnwick {
namespace {

// Paths here have no drive letters: every folder is named as it is.
class PosixDriveLookup final : public DriveLookup {
  public:
    DriveKind KindOf(const std::wstring&) override { return DriveKind::kOther; }
    std::optional<std::wstring> UniversalName(const std::wstring&) override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<DriveLookup> CreateSystemDriveLookup() {
    return std::make_shared<PosixDriveLookup>();
}

}  // namespace tarnwick
