// The icons of Tarnwick's modal message boxes.
#pragma once

namespace tarnwick {

enum class MessageIcon { kCritical, kInformation, kExclamation };

}  // namespace tarnwick
