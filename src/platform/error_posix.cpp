// The native build has no system message table; it describes the codes its file layer
// produces in the words a German Windows uses.
#include "platform/error.h"

namespace tarnwick {

// SystemError stores this text as the description beside the code. The texts carry no final period
// or line end, as error.h promises, so they need no trimming here. A code added to win32_error
// needs a case of its own to get a sentence.
std::wstring DescribeSystemError(std::uint32_t code) {
    switch (code) {
        case win32_error::kFileNotFound:
            return L"Das System kann die angegebene Datei nicht finden";
        case win32_error::kPathNotFound:
            return L"Das System kann den angegebenen Pfad nicht finden";
        case win32_error::kAccessDenied:
            return L"Zugriff verweigert";
        case win32_error::kNotEnoughMemory:
            return L"Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten";
        case win32_error::kWriteFault:
            return L"Das System kann nicht auf das angegebene Gerät schreiben";
        case win32_error::kReadFault:
            return L"Das System kann nicht von dem angegebenen Gerät lesen";
        case win32_error::kGeneralFailure:
            return L"Ein an das System angeschlossenes Gerät funktioniert nicht";
        case win32_error::kFileExists:
            return L"Die Datei ist vorhanden";
        case win32_error::kInvalidParameter:
            return L"Falscher Parameter";
        case win32_error::kDiskFull:
            return L"Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden";
        case win32_error::kInvalidName:
            return L"Die Syntax für den Dateinamen, Verzeichnisnamen oder die "
                   L"Datenträgerbezeichnung ist falsch";
        // Codes 80 and 183 both report an existing name but have different texts in Windows, so
        // they stay separate cases.
        case win32_error::kAlreadyExists:
            return L"Eine Datei kann nicht erstellt werden, wenn sie bereits vorhanden ist";
        case win32_error::kFilenameTooLong:
            return L"Der Dateiname oder die Erweiterung ist zu lang";
        // Codes without a case still give a usable text: kSharingViolation becomes "Fehler 32".
        // The wording matches the fallback of the Windows build for a code that has no message.
        default:
            return L"Fehler " + std::to_wstring(code);
    }
}

}  // namespace tarnwick
