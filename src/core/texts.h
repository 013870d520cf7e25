// The German texts that the window and TarnwickCmd share.
#pragma once

namespace tarnwick::texts {

inline constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).";
inline constexpr wchar_t kNotAttached[] =
    L"Anwendung konnte nicht angemeldet werden (Installationsfehler).";
inline constexpr wchar_t kUnexpectedError[] = L"Unerwarteter Fehler: ";

inline constexpr wchar_t kProbeFileName[] = L"Dummy.txt";

}  // namespace tarnwick::texts
