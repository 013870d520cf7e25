// The name of a workstation's record: "<Benutzer>@<Computer>.json", one file per computer
// and user, from which both can be read back without doubt.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/workstation_identity.h"
#include "report/record_name.h"

namespace tarnwick {

// The logon name without its domain: "alice" of "CONTOSO\alice".
std::wstring LogonName(std::wstring_view samUser);

// The record's file name. A computer or logon name that holds "@" or is no plain file name
// (a character that file names cannot hold, a final dot or blank, a device name) is refused
// with a German description that names it.
Result<std::wstring> RecordFileName(const WorkstationIdentity& identity);

}  // namespace tarnwick
