// The overview as one JSON object for scripts. Field names stay; new ones are only added.
#pragma once

#include <string>

#include "report/buffered_text.h"
#include "report/overview.h"

namespace tarnwick {

// {"reportFolder":…,"staleAfterDays":…,"madeAt":…,
//  "folders":[{"folder":…|null,"counts":{"aktuell":…,…}}],
//  "pairs":[{"computer":…,"user":…,"file":…,"state":…,"reason":…,"reportedAt":…|null}]}
// followed by a line end; pairs by computer and user.
void WriteOverviewJson(const Overview& overview, BufferedText& out);

}  // namespace tarnwick
