// The system's own signature check of one file and nothing else, the yardstick of the checks
// that set-up, extract and status --verify run: WinVerifyTrust as Windows checks a program,
// without a window, without revocation and without the network. Exit code 0 where the
// signature holds (also up to a root this computer does not trust), 1 where it does not, 2 on
// a wrong call.
#include <windows.h>
// After windows.h:
#include <softpub.h>
#include <wintrust.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = argv[1];
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(nullptr, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return result == ERROR_SUCCESS || result == CERT_E_UNTRUSTEDROOT ? 0 : 1;
}
