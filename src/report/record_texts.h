// The German texts of a workstation's record in a report folder.
#pragma once

namespace tarnwick::texts {

// Around the system's reason.
inline constexpr wchar_t kNamesUnknownBefore[] =
    L"Der Name dieses Computers oder Benutzers lässt sich nicht ermitteln (";
inline constexpr wchar_t kNamesUnknownAfter[] = L"); es wurde kein Bericht geschrieben.";

// A computer or logon name that cannot be part of "<Benutzer>@<Computer>.json".
inline constexpr wchar_t kComputerNameUnfitBefore[] = L"Der Computername \"";
inline constexpr wchar_t kUserNameUnfitBefore[] = L"Der Anmeldename \"";
inline constexpr wchar_t kNameUnfitAfter[] =
    L"\" kann nicht Teil des Dateinamens eines Berichts sein (er ist leer oder zu lang, enthält "
    L"\"@\" oder ein Zeichen, das Dateinamen nicht enthalten dürfen, endet mit Punkt oder "
    L"Leerzeichen oder ist ein Gerätename); es wurde kein Bericht geschrieben.";

// Around the record's path, followed by the system's reason and a period.
inline constexpr wchar_t kRecordNotWrittenBefore[] = L"Der Bericht \"";
inline constexpr wchar_t kRecordNotWrittenMiddle[] = L"\" konnte nicht geschrieben werden: ";

}  // namespace tarnwick::texts
