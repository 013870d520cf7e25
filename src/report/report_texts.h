// The German texts of the fleet overview: the states, the reasons, the command's messages and
// the words of its text, JSON and HTML forms.
#pragma once

namespace tarnwick::texts {

// The five states, as the text, the JSON and the page name them.
inline constexpr wchar_t kStateCurrent[] = L"aktuell";
// Through StateName these words reach the JSON as well, so rewording one changes output that
// scripts may compare.
inline constexpr wchar_t kStatePending[] = L"ausstehend";
inline constexpr wchar_t kStateNotConnected[] = L"nicht angeschlossen";
inline constexpr wchar_t kStateProblem[] = L"Problem";
// StateName also returns this for a value outside the enumeration, as its switch then falls
// through to the last line.
inline constexpr wchar_t kStateSilent[] = L"ohne Meldung";

// Why a record could not be read or judged.
inline constexpr wchar_t kRecordTooLarge[] = L"Bericht zu groß";
inline constexpr wchar_t kRecordUnreadable[] = L"Bericht nicht lesbar: ";
// ParseRecord puts the parser's error position between this and kRecordNotJsonAfter, which closes
// the bracket.
inline constexpr wchar_t kRecordNotJsonBefore[] =
    L"Bericht ist kein gültiges JSON (Fehler bei Byte ";
inline constexpr wchar_t kRecordNotJsonAfter[] = L")";
// Given when a ninth array or object would open inside eight open ones (kDeepestRecord); the
// record's outermost object counts as the first.
inline constexpr wchar_t kRecordTooDeep[] = L"Bericht ist zu tief verschachtelt";
// The bytes are valid JSON, but the root is something else, such as [] or 7. This is tested before
// any field is looked up.
inline constexpr wchar_t kRecordNotObject[] = L"Bericht ist kein JSON-Objekt";
// RecordTree tests the keys of nested objects too, but the same key in two different objects is no
// repetition.
inline constexpr wchar_t kFieldTwiceBefore[] = L"Feld \"";
inline constexpr wchar_t kFieldTwiceAfter[] = L"\" steht mehrfach im Bericht";
// Optional fields can cause this as well: their value may be null, but the key has to be there.
inline constexpr wchar_t kFieldMissingBefore[] = L"Feld \"";
inline constexpr wchar_t kFieldMissingAfter[] = L"\" fehlt";
// Besides a wrong type this covers a time that ParseUtcTime refuses and a signature word that
// OptionalSignature does not know.
inline constexpr wchar_t kFieldWrongBefore[] = L"Feld \"";
inline constexpr wchar_t kFieldWrongAfter[] = L"\" hat einen ungültigen Wert";
// ParseRecord accepts times later than now, so this can only be found after parsing.
inline constexpr wchar_t kTimeInFuture[] = L"Meldezeit liegt in der Zukunft";
// The value follows as JSON, so the number 2 appears as 2 but the text "1" keeps its quotes.
// Schema is checked first and Fields keeps the first failure, so this hides later wrong fields.
inline constexpr wchar_t kUnknownSchemaBefore[] = L"unbekannte Berichtsversion ";
inline constexpr wchar_t kNameMismatch[] =
    L"Computer und Benutzer im Bericht passen nicht zum Dateinamen";
// The extension alone makes a file a record, so "notes.json" passes IsRecordFile and is then
// refused by SplitRecordName.
inline constexpr wchar_t kBadRecordName[] =
    L"Dateiname hat nicht die Form <Benutzer>@<Computer>.json";
// After the reason of a record that could not be read or judged.
inline constexpr wchar_t kInFileBefore[] = L" (Datei \"";
inline constexpr wchar_t kInFileAfter[] = L"\")";

// Why a pair is in its state.
inline constexpr wchar_t kReasonNotInstalled[] = L"Anwendung nicht installiert";
// An empty localUpdateUrl fits this reason and the one before; only Record::installed tells them
// apart.
inline constexpr wchar_t kReasonFromInternet[] = L"Updates aus dem Internet";
inline constexpr wchar_t kReasonConfigMissing[] = L"Konfigurationsdatei fehlt im Verzeichnis";
// Reasons that end in a colon and a blank are heads for a text to be joined on; the others stand
// whole.
inline constexpr wchar_t kReasonConfigUnreadable[] = L"Konfigurationsdatei nicht lesbar: ";
inline constexpr wchar_t kReasonInstallerMissing[] = L"Update-Datei fehlt im Verzeichnis";
inline constexpr wchar_t kReasonConfigNotCurrent[] = L"Konfigurationsdatei nicht aktuell";
inline constexpr wchar_t kReasonLockFile[] = L"Sperrdatei: ";
// The record gives a reason with each kept file, but ParseRecord checks it and keeps only the
// names.
inline constexpr wchar_t kReasonKeptFiles[] = L"temporäre Dateien bleiben liegen: ";
inline constexpr wchar_t kReasonInvalidSignature[] = L"Signatur der Update-Datei ungültig";
inline constexpr wchar_t kReasonOtherSigner[] =
    L"Update-Datei von einem anderen Herausgeber signiert";
inline constexpr wchar_t kReasonWritableByUsers[] =
    L"alle Benutzer dürfen in das Verzeichnis schreiben";
// A null installerCurrent or configCurrent is parsed as an empty optional, which means neither
// current nor outdated.
inline constexpr wchar_t kReasonNotComparable[] =
    L"Stand nicht feststellbar (im Programmverzeichnis fehlt die Update-Datei oder die "
    L"Konfigurationsdatei zum Vergleich)";
inline constexpr wchar_t kReasonPending[] = L"veröffentlichte Update-Datei noch nicht installiert";
inline constexpr wchar_t kReasonSilentBefore[] = L"letzte Meldung vor ";
inline constexpr wchar_t kReasonSilentAfter[] = L" Tagen";
// Between two reasons of one pair.
inline constexpr wchar_t kReasonSeparator[] = L"; ";

// The command's messages.
inline constexpr wchar_t kReportFolderUnreadableBefore[] = L"Das Berichtsverzeichnis \"";
inline constexpr wchar_t kReportFolderUnreadableAfter[] = L"\" kann nicht gelesen werden: ";
inline constexpr wchar_t kPageNotWrittenBefore[] = L"Die Seite \"";
inline constexpr wchar_t kPageNotWrittenAfter[] = L"\" kann nicht geschrieben werden: ";
// WritePageFile appends the printable name and then kQuotedNameAfter, so the quote and the bracket
// are left open here.
inline constexpr wchar_t kPageNameInvalidBefore[] =
    L"Der Name der Seite ist kein gültiger Dateiname (\"";
inline constexpr wchar_t kPageWrittenBefore[] = L"Die Übersicht wurde in \"";
inline constexpr wchar_t kPageWrittenAfter[] = L"\" geschrieben.";

// The words of the overview.
inline constexpr wchar_t kOverviewHeadBefore[] = L"Berichte in \"";
inline constexpr wchar_t kOverviewHeadMiddle[] = L"\": ";
inline constexpr wchar_t kOverviewHeadPairs[] = L" Arbeitsplätze, ohne Meldung nach ";
inline constexpr wchar_t kOverviewHeadAfter[] = L" Tagen";
inline constexpr wchar_t kFolderColumn[] = L"Verzeichnis";
inline constexpr wchar_t kShareColumn[] = L"Anteil aktuell";
inline constexpr wchar_t kNoFolder[] = L"(kein Verzeichnis)";
inline constexpr wchar_t kComputerColumn[] = L"Computer";
inline constexpr wchar_t kUserColumn[] = L"Benutzer";
inline constexpr wchar_t kStateColumn[] = L"Zustand";
inline constexpr wchar_t kReasonColumn[] = L"Grund";
inline constexpr wchar_t kLastReportColumn[] = L"Letzte Meldung";
inline constexpr wchar_t kUnknownTime[] = L"unbekannt";
inline constexpr wchar_t kNoShare[] = L"–";
inline constexpr wchar_t kAllWell[] = L"Kein Arbeitsplatz braucht Aufmerksamkeit.";
inline constexpr wchar_t kPageTitle[] = L"Tarnwick – Übersicht über alle Arbeitsplätze";
inline constexpr wchar_t kPageMadeAt[] = L"Stand: ";
inline constexpr wchar_t kPageAttention[] = L"Arbeitsplätze, die Aufmerksamkeit brauchen";
inline constexpr wchar_t kPageCount[] = L"Anzahl";

}  // namespace tarnwick::texts
