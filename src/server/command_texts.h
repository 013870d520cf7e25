// The German texts of the three server commands.
#pragma once

namespace tarnwick::texts {

inline constexpr wchar_t kStageConfigCopy[] = L"(Kopieren der Konfigurationsdatei)";
inline constexpr wchar_t kStageInstallerCopy[] = L"(Kopieren der Update-Datei)";
inline constexpr wchar_t kSetupSucceeded[] =
    L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";
inline constexpr wchar_t kResetSucceeded[] = L"Der (lokale) Update-Server wurde zurückgesetzt!";
inline constexpr wchar_t kExtractSucceeded[] =
    L"Die Installationsdatei für die Aktualisierung wurde extrahiert!";
inline constexpr wchar_t kExtractFailedBefore[] =
    L"Fehler beim Extrahieren der Installationsdatei (";
inline constexpr wchar_t kExtractFailedAfter[] = L").";

inline constexpr wchar_t kInvalidInstallerBefore[] =
    L"Die Konfigurationsdatei nennt keine gültige Installationsdatei (\"";
inline constexpr wchar_t kInvalidConfigNameBefore[] =
    L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"";
inline constexpr wchar_t kQuotedNameAfter[] = L"\")";
inline constexpr wchar_t kNoInstaller[] =
    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag ServerFileName)";
inline constexpr wchar_t kInProgramFolder[] = L"im Programmverzeichnis";
inline constexpr wchar_t kInTargetFolder[] = L"im Zielverzeichnis";
inline constexpr wchar_t kNotAFileAfter[] = L" ist keine Datei, sondern ein Verzeichnis oder Gerät";

inline constexpr wchar_t kSettingsSection[] = L"Settings";
inline constexpr wchar_t kLocalUpdateUrlKey[] = L"LocalUpdateURL";
inline constexpr wchar_t kUpdaterConfigFileKey[] = L"UpdaterConfigFile";

}  // namespace tarnwick::texts
