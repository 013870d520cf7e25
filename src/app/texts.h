// The German texts of the window and its start-up; those it shares with TarnwickCmd stand
// in core/texts.h.
#pragma once

#include "core/texts.h"

namespace tarnwick::texts {

// The window's caption has two blanks; the title of an ordinary message box has one.
inline constexpr wchar_t kWindowCaption[] = L"Updates  konfigurieren";
inline constexpr wchar_t kDefaultTitle[] = L"Updates konfigurieren";

inline constexpr wchar_t kUsage[] =
    L"Bitte verwenden Sie die folgende Syntax für den Programm-Aufruf: \r\n\r\n"
    L"  \"Tarnwick <Hersteller> <Anwendung> <DefaultUpdateURL> <UpdateConfigFile>\"";

inline constexpr wchar_t kInstallerMarker[] = L"<UPDATE_EXE>";

inline constexpr wchar_t kFrameCaption[] = L"Update Server einrichten";
inline constexpr wchar_t kFolderLabel[] = L"Pfadname:";
inline constexpr wchar_t kBrowseCaption[] = L"...";
inline constexpr wchar_t kInfo0[] =
    L"Geben Sie bitte einen Pfad zu einem Verzeichnis auf einem Server in Ihrem lokalen "
    L"Netzwerk (LAN) ein.";
inline constexpr wchar_t kInfo1[] =
    L"Die aktuellen Updates werden dann aus diesem Verzeichnis kopiert und installiert.";
inline constexpr wchar_t kInfo2[] =
    L"Mit 'Server zurücksetzen' können Sie die Standardeinstellung (Aktualisierung über das "
    L"Internet) reaktivieren.";
inline constexpr wchar_t kInfo3[] =
    L"Benutzen Sie die Schaltfläche 'Update extrahieren', um das Installationsprogramm "
    L"(<UPDATE_EXE>) in das angegebene Verzeichnis zu kopieren und die Aktualisierung der "
    L"Arbeitsplätze manuell vorzunehmen.";
inline constexpr wchar_t kSetupCaption[] = L"Server &festlegen";
inline constexpr wchar_t kResetCaption[] = L"Server &zurücksetzen";
inline constexpr wchar_t kCopyCaption[] = L"Update e&xtrahieren";
inline constexpr wchar_t kCancelCaption[] = L"Abbrechen";
// The progress window's headline names the command; the line under the bar its stage.
inline constexpr wchar_t kProgressSetupTitle[] = L"Der lokale Update-Server wird festgelegt …";
inline constexpr wchar_t kProgressExtractTitle[] = L"Die Update-Datei wird extrahiert …";
// The stages of a running command in the progress window.
inline constexpr wchar_t kProgressCheckingFolder[] = L"Das Verzeichnis wird geprüft …";
inline constexpr wchar_t kProgressWritingConfig[] = L"Die Konfigurationsdatei wird geschrieben …";
inline constexpr wchar_t kProgressCopyStarting[] = L"Die Update-Datei wird kopiert …";
inline constexpr wchar_t kProgressCopyFlushing[] =
    L"Die Update-Datei wird vollständig gespeichert …";
inline constexpr wchar_t kProgressCheckingSignature[] = L"Die Signatur wird geprüft …";
inline constexpr wchar_t kProgressFinishing[] = L"Der Vorgang wird abgeschlossen …";
inline constexpr wchar_t kProgressCancelling[] = L"Der Vorgang wird abgebrochen …";
// Why the session's end waits while a run writes into the folder.
inline constexpr wchar_t kShutdownBlockReason[] = L"Tarnwick kopiert gerade die Update-Datei.";
// A run that stopped on request: nothing went wrong, and nothing was changed.
inline constexpr wchar_t kCancelled[] = L"Der Vorgang wurde abgebrochen.";

// A second start for an application whose window is open with another configuration file or
// default URL: the application's name, then its maker's, go between the parts.
inline constexpr wchar_t kOpenWithOtherValuesBefore[] = L"Tarnwick ist für die Anwendung \"";
inline constexpr wchar_t kOpenWithOtherValuesMaker[] = L"\" von \"";
inline constexpr wchar_t kOpenWithOtherValuesAfter[] =
    L"\" bereits mit anderen Angaben (Konfigurationsdatei oder Update-Adresse) geöffnet. "
    L"Schließen Sie das andere Fenster, bevor Sie Tarnwick mit diesen Angaben starten.";
// A second start for an application whose window is open but does not answer: the same
// opening as above, then this.
inline constexpr wchar_t kOpenWindowNotAnsweringAfter[] =
    L"\" bereits geöffnet, aber sein Fenster antwortet nicht. Warten Sie einen Moment und "
    L"starten Sie Tarnwick dann erneut. Antwortet das Fenster weiterhin nicht, beenden Sie "
    L"Tarnwick im Task-Manager und starten Sie es neu.";

}  // namespace tarnwick::texts
