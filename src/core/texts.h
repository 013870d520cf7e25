// The German texts that the window and TarnwickCmd share.
#pragma once

namespace tarnwick::texts {

inline constexpr wchar_t kNotInstalled[] =
    L"Anwendung nicht oder nicht vollständig installiert (Installationsfehler).";
inline constexpr wchar_t kNotAttached[] =
    L"Anwendung konnte nicht angemeldet werden (Installationsfehler).";
inline constexpr wchar_t kUnexpectedError[] = L"Unerwarteter Fehler: ";

inline constexpr wchar_t kProbeFileName[] = L"Dummy.txt";

// Why a folder without a drive or server is no target: the current folder is no place that
// the user chose.
inline constexpr wchar_t kNotFullPathBefore[] = L"Der Pfad \"";
inline constexpr wchar_t kNotFullPathAfter[] =
    L"\" ist kein vollständiger Pfad. Bitte geben Sie das Verzeichnis mit Laufwerk oder "
    L"Server an, zum Beispiel \\\\Server\\Freigabe\\Updates oder D:\\Updates";
// The examples that end it, which a tooltip shows on a line of their own (see TipText).
inline constexpr wchar_t kFullPathExamples[] = L"\\\\Server\\Freigabe\\Updates oder D:\\Updates";

}  // namespace tarnwick::texts
