// The German texts of the server commands (set-up, reset, extract, connect) and the names
// of the settings they write.
#pragma once

namespace tarnwick::texts {

// Set-up's failure message is the error's description, a space, a stage and a full stop. A stage
// therefore brings its own brackets and no stop.
inline constexpr wchar_t kStageConfigCopy[] = L"(Kopieren der Konfigurationsdatei)";
inline constexpr wchar_t kStageInstallerCopy[] = L"(Kopieren der Update-Datei)";
inline constexpr wchar_t kSetupSucceeded[] =
    L"Der (lokale) Update-Server wurde erfolgreich festgelegt!";
inline constexpr wchar_t kResetSucceeded[] = L"Der (lokale) Update-Server wurde zurückgesetzt!";
inline constexpr wchar_t kExtractSucceeded[] =
    L"Die Installationsdatei für die Aktualisierung wurde extrahiert!";
// Opens a bracket that kExtractFailedAfter closes around the error's description, so a description
// should not end in a full stop.
inline constexpr wchar_t kExtractFailedBefore[] =
    L"Fehler beim Extrahieren der Installationsdatei (";
inline constexpr wchar_t kExtractFailedAfter[] = L").";

// Opens a bracket and a quotation mark, as the next text does; kQuotedNameAfter closes both.
inline constexpr wchar_t kInvalidInstallerBefore[] =
    L"Die Konfigurationsdatei nennt keine gültige Installationsdatei (\"";
inline constexpr wchar_t kInvalidConfigNameBefore[] =
    L"Der Name der Konfigurationsdatei ist kein gültiger Dateiname (\"";
inline constexpr wchar_t kQuotedNameAfter[] = L"\")";
inline constexpr wchar_t kNoInstaller[] =
    L"Die Konfigurationsdatei nennt keine Installationsdatei (kein Eintrag ServerFileName)";
// RefuseNonFile is handed this or the next text to say which folder is meant, because the
// installer's name is checked in both: as the file to copy and as the file its copy would replace.
inline constexpr wchar_t kInProgramFolder[] = L"im Programmverzeichnis";
inline constexpr wchar_t kInTargetFolder[] = L"im Zielverzeichnis";
inline constexpr wchar_t kNotAFileAfter[] =
    L" ist keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder eine Pipe";

// The message ends without a full stop because a failure to take the folder becomes an error's
// description: set-up puts its stage and a stop behind it, extract a bracket and a stop.
inline constexpr wchar_t kLockNotAFileBefore[] = L"Unter dem Namen der Sperrdatei \"";
inline constexpr wchar_t kLockNotAFileAfter[] =
    L"\" steht keine gewöhnliche Datei, sondern ein Verzeichnis, ein Gerät oder eine "
    L"Verknüpfung; Tarnwick lässt sie unangetastet und schreibt nicht in das Verzeichnis. "
    L"Bitte entfernen Sie sie";
inline constexpr wchar_t kLockUnusableBefore[] = L"Die Sperrdatei \"";
// The bracket opened here takes the reason and is closed by kLockUnusableAfter.
inline constexpr wchar_t kLockUnusableMiddle[] = L"\" kann nicht geöffnet werden (";
inline constexpr wchar_t kLockUnusableAfter[] =
    L"). Bitte entfernen Sie sie, wenn kein Tarnwick-Lauf mehr in das Verzeichnis schreibt";

inline constexpr wchar_t kConnectSucceededBefore[] =
    L"Die Anwendung bezieht ihre Updates jetzt aus dem Verzeichnis \"";
inline constexpr wchar_t kConnectAlreadyBefore[] =
    L"Die Einstellungen verweisen bereits auf das Verzeichnis \"";
inline constexpr wchar_t kConnectAlreadyAfter[] = L"\"; nichts geändert.";
// This frame takes two names, the folder and then the file. kInstallerMissingMiddle fits the same
// place as kConfigMissingMiddle when the installer is what is missing.
inline constexpr wchar_t kConfigMissingBefore[] = L"Im Verzeichnis \"";
inline constexpr wchar_t kConfigMissingMiddle[] = L"\" fehlt die Konfigurationsdatei \"";
inline constexpr wchar_t kConfigMissingAfter[] =
    L"\". Bitte veröffentlichen Sie das Verzeichnis zuerst mit setup.";
inline constexpr wchar_t kInstallerMissingMiddle[] = L"\" fehlt die Installationsdatei \"";
// Opens the quotation for the configuration file. The middle texts for an unreadable, never set
// up, differently set up or ambiguous file begin by closing it, so one beginning serves them all.
inline constexpr wchar_t kConfigUnreadableBefore[] = L"Die Konfigurationsdatei \"";
inline constexpr wchar_t kConfigUnreadableMiddle[] = L"\" kann nicht gelesen werden: ";
inline constexpr wchar_t kNeverSetUpMiddle[] =
    L"\" wurde nicht für einen lokalen Update-Server eingerichtet (sie enthält keine Adresse "
    L"\"file://\"). Bitte veröffentlichen Sie das Verzeichnis zuerst mit setup.";
// Takes a second name, the folder the file was set up for, and kOtherFolderAfter closes its
// quotation.
inline constexpr wchar_t kOtherFolderMiddle[] =
    L"\" wurde für ein anderes Verzeichnis eingerichtet (\"";
inline constexpr wchar_t kOtherFolderAfter[] =
    L"\"). Bitte geben Sie das Verzeichnis so an, wie es dort steht, oder veröffentlichen Sie "
    L"es erneut mit setup.";
// A reason follows the colon and kAmbiguousAfter ends the sentence, so the reasons below carry no
// full stop.
inline constexpr wchar_t kAmbiguousMiddle[] = L"\" ist nicht eindeutig: ";
// Takes a line number and then one of the endings that begin with a space: "Zeile 12 enthält ein
// Zeilenende LF ohne CR".
inline constexpr wchar_t kAmbiguousLine[] = L"Zeile ";
inline constexpr wchar_t kLoneLineFeedAfter[] = L" enthält ein Zeilenende LF ohne CR";
// The bound is written out as words, so this text does not follow a change of the limit that the
// check applies.
inline constexpr wchar_t kLineOverTheBoundAfter[] = L" ist länger als 1 MiB";
// Takes two line numbers, as in "(Zeilen 3 und 9)", and so does not use kAmbiguousLine.
inline constexpr wchar_t kSeveralEntriesBefore[] =
    L"sie enthält mehr als einen Eintrag ServerFileName (Zeilen ";
inline constexpr wchar_t kSeveralEntriesMiddle[] = L" und ";
inline constexpr wchar_t kSeveralEntriesAfter[] = L")";
// The INI reader of Windows ignores blanks around the equals sign: "ServerFileName = a.exe" is an
// entry to it, though not in the exact form named here.
inline constexpr wchar_t kEntryReadOtherwiseAfter[] =
    L" enthält den Eintrag ServerFileName nicht genau in der Form ServerFileName=<Name> (ohne "
    L"Leerzeichen um \"=\")";
// The address comes before its line number here, so the word for the line is part of the middle
// text.
inline constexpr wchar_t kAddressAcrossLineEndBefore[] =
    L"wo ein CR allein keine Zeile beendet, führt die Adresse \"";
inline constexpr wchar_t kAddressAcrossLineEndMiddle[] = L"\" in Zeile ";
inline constexpr wchar_t kAddressAcrossLineEndAfter[] = L" in ein anderes Verzeichnis";
// In UTF-16 each ASCII character has a zero byte: "S" is stored as 53 00 in little-endian order.
// Read as bytes, such a text shows a NUL at its first ASCII letter.
inline constexpr wchar_t kNulByteAfter[] =
    L" enthält ein Nullbyte (wie jeder Unicode-Text in UTF-16, den der INI-Leser von Windows "
    L"Zeichen für Zeichen liest, wo Tarnwick Bytes liest)";
// Begins with the stop that ends the reason. Its last sentence is a promise, so the message fits
// only where no setting has been written yet.
inline constexpr wchar_t kAmbiguousAfter[] =
    L". Andere Programme, etwa der Updater der Anwendung, lesen sie anders als Tarnwick. Die "
    L"Einstellungen wurden nicht geändert.";
inline constexpr wchar_t kInvalidSignatureBefore[] = L"Die Signatur der Installationsdatei \"";
inline constexpr wchar_t kInvalidSignatureMiddle[] = L"\" ist ungültig: ";
// Why a signature does not verify, in the words of "… ist ungültig: <why> (0x…)".
inline constexpr wchar_t kTrustBadDigest[] = L"Die Datei wurde nach dem Signieren verändert";
inline constexpr wchar_t kTrustNoSignature[] = L"Die Datei trägt keine Signatur";
inline constexpr wchar_t kTrustNotAProgram[] =
    L"Die Datei ist kein Programm, das eine Signatur tragen kann";
inline constexpr wchar_t kTrustMalformed[] =
    L"Die Signatur ist beschädigt oder deckt nicht die ganze Datei (etwa weil nach dem "
    L"Signieren Daten angehängt wurden)";
inline constexpr wchar_t kTrustCertificateSignature[] =
    L"Die Signatur eines Zertifikats in der Kette des Herausgebers ist ungültig";
inline constexpr wchar_t kTrustExpired[] =
    L"Das Zertifikat des Herausgebers ist abgelaufen oder noch nicht gültig";
inline constexpr wchar_t kTrustUntrustedRoot[] =
    L"Das Zertifikat des Herausgebers führt zu keinem Stammzertifikat, dem dieser Computer "
    L"vertraut";
inline constexpr wchar_t kTrustChaining[] =
    L"Die Zertifikatkette des Herausgebers lässt sich nicht bis zu einem Stammzertifikat bilden";
inline constexpr wchar_t kTrustTestRoot[] =
    L"Das Zertifikat des Herausgebers führt zu einem Test-Stammzertifikat";
inline constexpr wchar_t kTrustWrongUsage[] =
    L"Das Zertifikat des Herausgebers ist nicht zum Signieren von Programmen bestimmt";
inline constexpr wchar_t kTrustDistrusted[] =
    L"Das Zertifikat des Herausgebers ist auf diesem Computer ausdrücklich als nicht "
    L"vertrauenswürdig markiert";
inline constexpr wchar_t kTrustUntrustedCa[] =
    L"Das Zertifikat des Herausgebers stammt von einer Zertifizierungsstelle, der dieser "
    L"Computer nicht vertraut";
inline constexpr wchar_t kTrustRevoked[] = L"Das Zertifikat des Herausgebers wurde widerrufen";
// Says that the question stayed open, not that the certificate was revoked; the two need different
// remedies and should keep separate texts.
inline constexpr wchar_t kTrustRevocationOffline[] =
    L"Ob das Zertifikat des Herausgebers widerrufen wurde, ließ sich nicht prüfen";
// Names no cause, which leaves the code in brackets as the reader's only clue.
inline constexpr wchar_t kTrustUnknown[] = L"Die Signaturprüfung ist fehlgeschlagen";
// This and the next text begin with the stop that ends the sentence before them; Refused appends
// this one to the signature message. Both state facts about the run: this one holds only while no
// file has taken its final name, the next only before a setting is written.
inline constexpr wchar_t kNothingPublished[] = L". Es wurde nichts veröffentlicht.";
inline constexpr wchar_t kSettingsUnchanged[] = L". Die Einstellungen wurden nicht geändert.";
// Shared beginning for the middle texts below that start by closing the quotation: other signer,
// unsigned, untrusted signer and unreadable.
inline constexpr wchar_t kInstallerBefore[] = L"Die Installationsdatei \"";
// The order of the two signers matters: first that of the installer being judged, then that of the
// one in the program folder. kSignerAfter closes the second quotation.
inline constexpr wchar_t kOtherSignerMiddle[] =
    L"\" ist von einem anderen Herausgeber signiert (\"";
inline constexpr wchar_t kOtherSignerAfter[] = L"\") als die im Programmverzeichnis (\"";
inline constexpr wchar_t kUnsignedMiddle[] =
    L"\" ist nicht signiert, die im Programmverzeichnis aber schon (\"";
inline constexpr wchar_t kSignerAfter[] = L"\")";
inline constexpr wchar_t kUntrustedSignerMiddle[] =
    L"\" ist signiert, aber ihrem Herausgeber vertraut dieser Computer nicht: ";
inline constexpr wchar_t kInstallerUnreadableMiddle[] = L"\" kann nicht gelesen werden: ";
// Shown as a warning beside a successful set-up or extract, not as an error's description, so the
// text ends with its own full stop.
inline constexpr wchar_t kWritableByUsersBefore[] = L"Alle Benutzer dürfen in das Verzeichnis \"";
inline constexpr wchar_t kWritableByUsersAfter[] =
    L"\" schreiben. Wer dort schreiben kann, kann die Update-Datei austauschen, die alle "
    L"Arbeitsplätze ausführen. Geben Sie den Benutzern nur Leserechte.";
inline constexpr wchar_t kAccessNotKeptBefore[] = L"Die Zugriffsrechte der vorhandenen Datei \"";
// That nothing was published holds in set-up because both staged files take on their access rules
// before the first of them is moved to its final name.
inline constexpr wchar_t kAccessNotKeptAfter[] =
    L"\" lassen sich auf diesem Laufwerk nicht auf die neue Datei übertragen; die neue Datei "
    L"wäre womöglich für mehr Benutzer zugänglich. Es wurde nichts veröffentlicht. Geben Sie "
    L"der vorhandenen Datei die Rechte, die neue Dateien in diesem Verzeichnis erhalten, oder "
    L"löschen Sie sie";
inline constexpr wchar_t kLeftoverStaysBefore[] = L"Die temporäre Datei \"";
// LeftoverWarnings puts the system's reason behind this text. Where the reason is empty,
// kLeftoverStaysNoReason replaces both text and reason, and kLeftoverStaysAfter supplies the stop
// either way.
inline constexpr wchar_t kLeftoverStaysMiddle[] =
    L"\" eines abgebrochenen Laufs konnte nicht entfernt werden: ";
inline constexpr wchar_t kLeftoverStaysNoReason[] =
    L"\" eines abgebrochenen Laufs konnte nicht entfernt werden (das System nennt keinen Grund)";
inline constexpr wchar_t kLeftoverStaysAfter[] = L". Bitte prüfen und von Hand entfernen.";
inline constexpr wchar_t kInFolder[] = L"im Verzeichnis";
inline constexpr wchar_t kStageSettings[] = L"(Speichern der Einstellungen)";
// A folder on a network drive whose share the system cannot name.
inline constexpr wchar_t kNoUniversalNameBefore[] = L"Das Verzeichnis \"";
// The doubled backslashes are C++ escapes; the reader sees \\Server\Freigabe\… in the message.
inline constexpr wchar_t kNoUniversalNameAfter[] =
    L"\" liegt auf einem Netzlaufwerk, dessen Freigabe sich nicht ermitteln lässt. Andere "
    L"Arbeitsplätze kennen diesen Laufwerksbuchstaben nicht. Bitte geben Sie das Verzeichnis "
    L"in der Form \\\\Server\\Freigabe\\… an.";

// This and the two keys are names in the settings, not wording for readers: changing one makes
// set-up and reset write a different entry.
inline constexpr wchar_t kSettingsSection[] = L"Settings";
// Set-up writes the update folder here only after both files have been moved, so a run that fails
// earlier leaves the settings as they were.
inline constexpr wchar_t kLocalUpdateUrlKey[] = L"LocalUpdateURL";
// Written second, by set-up and reset alike, so a failure here comes after LocalUpdateURL has
// already been written.
inline constexpr wchar_t kUpdaterConfigFileKey[] = L"UpdaterConfigFile";

}  // namespace tarnwick::texts
