// Tarnwick: points an application's updater at a folder on a LAN server.
#include <objbase.h>
#include <windows.h>

#include "app/win/quorvane_window.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/library_search.h"
#include "platform/process.h"
#include "platform/registry_reader.h"
#include "platform/settings_store.h"

namespace {

// The folder picker is a COM object and wants a single-threaded apartment.
class ComApartment {
  public:
    ComApartment()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }

  private:
    bool initialized_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace tarnwick;
    LoadLibrariesFromSystemFolderOnly();
    ComApartment apartment;
    const auto files = CreateSystemFileSystem();
    QuorvaneWindow window(instance);
    return window.Run(ArgumentText(),
                      Services{CreateSystemRegistryReader, CreateRegistrySettingsStore, *files,
                               AnsiCodePage(), ExecutableFolder()});
}
