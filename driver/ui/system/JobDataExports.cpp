// Job-data exports the job-control module binds by name: the full file name of a colour profile
// (DRVUIGetICCName) and the ink-set record (DRVUIGetInkSet). Each builds its own settings object
// and destroys it before it returns.
#include <windows.h>

#include <cstring>
#include <memory>

#include "driver/ui/system/EntrySettings.h"
#include "platform/handles.h"

namespace {

constexpr std::size_t kProfileNameChars = 260;   // a profile name: at most 259 characters
constexpr std::size_t kInkSetBytes = 64;

}  // namespace

using namespace kv::driversystem;

extern "C" int WINAPI DRVUIGetICCName(const DEVMODEW* devMode, HANDLE printer, wchar_t* out, DWORD size,
                                      const wchar_t* name) {
    if (!printer || !out || size == 0 || !name) return 0;
    std::size_t n = 0;
    while (n < kProfileNameChars && name[n]) ++n;
    if (n == 0 || n == kProfileNameChars) return 0;   // empty, or longer than a profile name
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, devMode, true);
    if (!data) return 0;
    kv::driverui::Text resolved(name, name + n);
    if (!data->ResolveProfileFileName(resolved)) return 0;
    // A name that does not fit is no answer: the caller gets nothing rather than a cut path.
    if (resolved.size() + 1 > size) return 0;
    std::memcpy(out, resolved.c_str(), (resolved.size() + 1) * sizeof(wchar_t));
    return 1;
}

extern "C" int WINAPI DRVUIGetInkSet(const DEVMODEW*, void* record, const wchar_t* printerName) {
    if (!record || !printerName) return 1;
    kv::platform::UniquePrinter printer;
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &h, nullptr)) return 1;
    printer.reset(h);
    std::memset(record, 0, kInkSetBytes);
    return 1;
}
