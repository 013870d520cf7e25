// The German texts of TarnwickCmd.
#pragma once

namespace tarnwick::texts {

// Supplies the German console wording as constant wide strings, so that other code only joins
// pieces and values. Where a sentence names a path or a number, it is split into pieces ending in
// Before, Middle and After; the pieces carry the quotation marks and spaces, so the bare value
// goes between them and their order must be kept. Status labels are padded to one column, and
// short values such as "ja" follow them. The usage text states the defaults 300, 120 and 7 as
// literal text, so a changed default has to be changed here as well.
inline constexpr wchar_t kToolUsage[] =
    L"Richtet den lokalen Update-Server einer Anwendung ohne Fenster ein, für Skripte.\r\n"
    L"\r\n"
    L"Aufruf:\r\n"
    L"  TarnwickCmd setup   <Hersteller> <Anwendung> <DefaultUpdateURL> <UpdateConfigFile> "
    L"<Verzeichnis>\r\n"
    L"                      [--wait=SEKUNDEN] [--retry=SEKUNDEN] [--if-changed]\r\n"
    L"  TarnwickCmd reset   <Hersteller> <Anwendung> <UpdateConfigFile>\r\n"
    L"  TarnwickCmd extract <Hersteller> <Anwendung> <UpdateConfigFile> <Verzeichnis>\r\n"
    L"                      [--wait=SEKUNDEN] [--retry=SEKUNDEN] [--if-changed]\r\n"
    L"  TarnwickCmd connect <Hersteller> <Anwendung> <UpdateConfigFile> <Verzeichnis>\r\n"
    L"  TarnwickCmd status  <Hersteller> <Anwendung> [--json] [--verify]\r\n"
    L"                      [--config=KONFIGURATIONSDATEI] [--report=BERICHTSVERZEICHNIS]\r\n"
    L"  TarnwickCmd report  <Berichtsverzeichnis> [--json] [--html=DATEI] [--stale-after=TAGE]\r\n"
    L"                      [--folder=VERZEICHNIS]\r\n"
    L"  TarnwickCmd /?\r\n"
    L"  TarnwickCmd --version\r\n"
    L"\r\n"
    L"  setup    Konfigurationsdatei und Installationsprogramm in das Verzeichnis kopieren und\r\n"
    L"           das Verzeichnis als lokalen Update-Server festlegen.\r\n"
    L"  reset    Updates wieder über das Internet beziehen.\r\n"
    L"  extract  Nur das Installationsprogramm in das Verzeichnis kopieren.\r\n"
    L"  connect  Ein mit setup veröffentlichtes Verzeichnis für diesen Benutzer als lokalen\r\n"
    L"           Update-Server festlegen; liest das Verzeichnis nur.\r\n"
    L"  status   Installation, Einstellungen und Dateien im Verzeichnis anzeigen, und ob\r\n"
    L"           sie dem Programmverzeichnis entsprechen (die Update-Datei nach Größe und\r\n"
    L"           Änderungszeit; --verify: Byte für Byte, und ihre Signatur wird geprüft).\r\n"
    L"           --config: diese veröffentlichte Konfigurationsdatei prüfen statt der in den\r\n"
    L"           Einstellungen genannten. --report: dazu den Bericht dieses Computers und\r\n"
    L"           Benutzers in das Berichtsverzeichnis schreiben (<Benutzer>@<Computer>.json).\r\n"
    L"  report   Die Berichte der Arbeitsplätze im Berichtsverzeichnis lesen und je\r\n"
    L"           Computer und Benutzer zeigen: aktuell, ausstehend, nicht angeschlossen,\r\n"
    L"           Problem oder ohne Meldung (seit mehr als TAGE Tagen, Vorgabe 7).\r\n"
    L"           --json: für Skripte; --html: zusätzlich als Seite in die DATEI;\r\n"
    L"           --folder: nur dieses veröffentlichte Verzeichnis.\r\n"
    L"\r\n"
    L"  Ein relatives Verzeichnis gilt vom aktuellen Verzeichnis aus. Schreibt gerade ein\r\n"
    L"  anderer Lauf in das Verzeichnis, wartet setup oder extract bis zu 300 Sekunden\r\n"
    L"  (--wait=SEKUNDEN: so lange, 0: gar nicht). Hat ein anderes Programm eine Datei\r\n"
    L"  geöffnet, die ersetzt werden soll (etwa das Update-Programm eines Arbeitsplatzes),\r\n"
    L"  versucht es setup oder extract bis zu 120 Sekunden lang erneut (--retry=SEKUNDEN).\r\n"
    L"  Strg+C bricht ab, ohne halbe Dateien. --if-changed: nichts schreiben, wenn das\r\n"
    L"  Verzeichnis schon enthält, was veröffentlicht würde (für geplante Aufgaben).\r\n"
    L"\r\n"
    L"Rückgabewerte: 0 Erfolg, 1 Befehl oder Prüfung fehlgeschlagen, 2 falscher Aufruf.\r\n";

// Before the usage text when the folder is blank.
inline constexpr wchar_t kFolderMissing[] =
    L"Das Verzeichnis fehlt: <Verzeichnis> ist leer.\r\n\r\n";
// Followed by the version, as "--version" and "/version" print it.
inline constexpr wchar_t kToolVersionBefore[] = L"TarnwickCmd ";

// What --if-changed says when the folder holds what would be published, and it writes nothing.
inline constexpr wchar_t kAlreadyPublishedBefore[] = L"Das Verzeichnis \"";
// Its first character closes the quotation mark that kAlreadyPublishedBefore opens, so the two
// pieces are of use only together, with the folder between them.
inline constexpr wchar_t kAlreadyPublishedAfter[] =
    L"\" enthält bereits, was veröffentlicht würde; nichts geändert.";

inline constexpr wchar_t kFolderNotWritableBefore[] = L"Im Verzeichnis \"";
inline constexpr wchar_t kFolderNotWritableMiddle[] = L"\" können keine Dateien angelegt werden: ";
inline constexpr wchar_t kCheckingSignature[] = L"Die Signatur wird geprüft …";
// Three pieces take two values, the folder and then the seconds. With D:\Updates and 300 they
// read: In das Verzeichnis "D:\Updates" schreibt gerade ein anderer Tarnwick-Lauf; warte bis zu
// 300 Sekunden darauf …
inline constexpr wchar_t kWaitingForFolderBefore[] = L"In das Verzeichnis \"";
inline constexpr wchar_t kWaitingForFolderMiddle[] =
    L"\" schreibt gerade ein anderer Tarnwick-Lauf; warte bis zu ";
inline constexpr wchar_t kWaitingForFolderAfter[] = L" Sekunden darauf …";

// Built like the folder message, but for one file held open by another program; the number is how
// long the run keeps trying, not how many tries it makes.
inline constexpr wchar_t kWaitingForFileBefore[] = L"Die Datei \"";
inline constexpr wchar_t kWaitingForFileMiddle[] =
    L"\" ist gerade von einem anderen Programm geöffnet; neuer Versuch bis zu ";
inline constexpr wchar_t kWaitingForFileAfter[] = L" Sekunden lang …";

// The file name goes before the middle piece and the version after it; kNoVersion can stand in the
// version's place, so the line stays complete for a file that states none.
inline constexpr wchar_t kPublishedVersionBefore[] = L"Version der Installationsdatei \"";
inline constexpr wchar_t kPublishedVersionMiddle[] = L"\": ";
inline constexpr wchar_t kNoVersion[] = L"keine Versionsangabe";
inline constexpr wchar_t kWarning[] = L"Warnung: ";

// A folder on a network drive, published and stored under its share's name.
inline constexpr wchar_t kUniversalNameBefore[] = L"Das Verzeichnis \"";
// Closes the quotation marks around the first path and opens those around the second: the folder
// as given comes before this piece, its UNC name after it. Swapped values would still read well
// but tell the user the wrong name.
inline constexpr wchar_t kUniversalNameMiddle[] =
    L"\" liegt auf einem Netzlaufwerk; Tarnwick verwendet seinen UNC-Namen \"";
inline constexpr wchar_t kUniversalNameAfter[] = L"\", den alle Arbeitsplätze kennen.";
// After kWarning: a folder on a drive of this computer.
inline constexpr wchar_t kLocalDriveBefore[] = L"Das Verzeichnis \"";
// Each backslash is doubled for the compiler, so the user sees \\Server\Freigabe\… at the end.
inline constexpr wchar_t kLocalDriveAfter[] =
    L"\" liegt auf einem Laufwerk dieses Computers. Andere Arbeitsplätze erreichen es nur, "
    L"wenn es über eine Freigabe angegeben wird (\\\\Server\\Freigabe\\…).";

// The status labels are filled with spaces to 24 characters so that the values line up:
// "Installiert:" has 12 and gets 12 more. A new or changed label needs the same width.
inline constexpr wchar_t kStatusInstalled[] = L"Installiert:            ";
inline constexpr wchar_t kStatusLocalUrl[] = L"LocalUpdateURL:         ";
inline constexpr wchar_t kStatusConfigFile[] = L"UpdaterConfigFile:      ";
inline constexpr wchar_t kStatusConfigPresent[] = L"Konfigurationsdatei:    ";
inline constexpr wchar_t kStatusInstaller[] = L"Installationsprogramm:  ";
inline constexpr wchar_t kStatusConfigCurrent[] = L"Konfiguration aktuell:  ";
inline constexpr wchar_t kStatusInstallerCurrent[] = L"Update-Datei aktuell:   ";
// Equal size and time do not prove equal content, so this suffix tells the reader which comparison
// the answer rests on. kComparedByContent is its counterpart for the full comparison.
inline constexpr wchar_t kComparedByMetadata[] =
    L" (verglichen mit dem Programmverzeichnis nach Größe und Änderungszeit)";
inline constexpr wchar_t kComparedByContent[] =
    L" (verglichen mit dem Programmverzeichnis Byte für Byte)";
// Leaves its parenthesis open: the reason follows, and whoever appends it must also add the
// closing one.
inline constexpr wchar_t kNotComparableBefore[] = L"unbekannt (nicht Byte für Byte vergleichbar: ";
inline constexpr wchar_t kStatusTemporaryFiles[] = L"Temporäre Dateien:      ";
inline constexpr wchar_t kTemporaryFilesAfter[] =
    L" (von abgebrochenen Läufen; der nächste setup oder extract versucht, sie zu entfernen)";
inline constexpr wchar_t kStatusKeptFile[] = L"Bleibt liegen:          ";
// Closes a parenthesis that it does not open, so the text put before it has to contain the opening
// one.
inline constexpr wchar_t kKeptFileAfter[] =
    L"; setup und extract entfernen sie nicht, bitte prüfen und von Hand entfernen)";
inline constexpr wchar_t kStatusLockFile[] = L"Sperrdatei:             ";
// A whole line: the folder's name holds what no name can hold, or is too long.
inline constexpr wchar_t kStatusFolderInvalid[] =
    L"Verzeichnis:            ungültig (kein Verzeichnis kann so heißen: Zeichen wie \" < > | "
    L"? * oder Steuerzeichen, oder länger als 32767 Zeichen)";
// Begins with a comma because it continues a value such as "vorhanden"; the error text comes after
// it.
inline constexpr wchar_t kUnreadable[] = L", aber nicht lesbar: ";
inline constexpr wchar_t kStatusInstallerVersion[] = L"Version Programmverz.:  ";
inline constexpr wchar_t kStatusPublishedVersion[] = L"Version Update-Datei:   ";
inline constexpr wchar_t kStatusInstallerSigner[] = L"Signiert von:           ";
inline constexpr wchar_t kStatusPublishedSignature[] = L"Signatur Update-Datei:  ";
inline constexpr wchar_t kStatusFolderWritable[] = L"Alle dürfen schreiben:  ";
inline constexpr wchar_t kSameSigner[] = L"gültig, gleicher Herausgeber wie im Programmverzeichnis";
inline constexpr wchar_t kOtherSigner[] = L"gültig, anderer Herausgeber als im Programmverzeichnis";
inline constexpr wchar_t kInvalidSignature[] = L"ungültig";
inline constexpr wchar_t kUnsigned[] = L"nicht signiert";
// Kept apart from kInvalidSignature because the answer depends on what this computer trusts;
// another computer may judge the same file differently.
inline constexpr wchar_t kUntrustedSignature[] =
    L"signiert, aber diesem Herausgeber vertraut dieser Computer nicht";
inline constexpr wchar_t kStatusPublishedUnreadable[] = L"Update-Datei lesbar:    ";
// The reason and a closing parenthesis must follow; kNo is the same answer without a reason.
inline constexpr wchar_t kNotReadableBecause[] = L"nein (";
inline constexpr wchar_t kYes[] = L"ja";
inline constexpr wchar_t kNo[] = L"nein";
inline constexpr wchar_t kPresent[] = L"vorhanden";
inline constexpr wchar_t kMissing[] = L"fehlt";
inline constexpr wchar_t kFromInternet[] = L"(leer: Updates aus dem Internet)";
inline constexpr wchar_t kUnknown[] = L"(unbekannt)";

}  // namespace tarnwick::texts
