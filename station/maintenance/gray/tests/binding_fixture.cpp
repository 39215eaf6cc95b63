/*
 * Builds every library path from one folder, so that the tests and the registered modules agree on
 * the names. On Windows that folder is the running program's own. Elsewhere it is a fixed name,
 * and a static object registers the linked functions under the same paths. TempDir stands apart
 * and makes a folder for each process.
 */
#include "station/maintenance/gray/tests/binding_fixture.h"

#include <filesystem>
#include <string>

#include "station/colorcorrection/Fairholt.h"
#include "station/maintenance/gray/GrayDll.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace graytest {

namespace {

std::wstring HereDir() {
#ifdef _WIN32
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().wstring();
#else
    return L"native-modules";
#endif
}

#ifndef _WIN32
// The exports linked into this program, registered as the two modules.
struct NativeModules {
    NativeModules() {
        std::map<std::string, void*> all = {
            {"GAVRIL_Init", reinterpret_cast<void*>(&GAVRIL_Init)},
            {"GAVRIL_DoEnhance", reinterpret_cast<void*>(&GAVRIL_DoEnhance)},
            {"GAVRIL_Exit", reinterpret_cast<void*>(&GAVRIL_Exit)},
            {"GAVRIL_ColorBaseUpdate", reinterpret_cast<void*>(&GAVRIL_ColorBaseUpdate)},
            {"GAVRIL_GetParameter", reinterpret_cast<void*>(&GAVRIL_GetParameter)},
            {"GAVRIL_GetPaperKind", reinterpret_cast<void*>(&GAVRIL_GetPaperKind)},
            {"GAVRIL_GetGrayDataSize", reinterpret_cast<void*>(&GAVRIL_GetGrayDataSize)},
        };
        ZULGray::TDllLoadLibrary::RegisterNativeModule(HereDir() + L"/Fairholt.dll", all);
        // The second module is the same table less this one name.
        all.erase("GAVRIL_GetPaperKind");
        ZULGray::TDllLoadLibrary::RegisterNativeModule(HereDir() + L"/GrayFiveNames.dll", all);
    }
};
// Exists for its constructor, which registers the modules during static initialisation.
const NativeModules g_modules;
constexpr wchar_t kSep = L'/';
#else
constexpr wchar_t kSep = L'\\';
#endif

}  // namespace

std::wstring LibraryPath() { return HereDir() + kSep + L"Fairholt.dll"; }
std::wstring FiveNamesLibraryPath() { return HereDir() + kSep + L"GrayFiveNames.dll"; }
// Natively, no module is registered here under this path.
std::wstring MissingLibraryPath() { return HereDir() + kSep + L"NoSuchLibrary.dll"; }

std::wstring TempDir() {
#ifdef _WIN32
    const auto id = std::to_wstring(GetCurrentProcessId());
#else
    const auto id = std::to_wstring(getpid());
#endif
    // The process id keeps programs running at once apart; repeated calls in one process give the
    // same folder, which create_directories accepts.
    const auto dir = std::filesystem::temp_directory_path() / (L"gray_engine_" + id);
    std::filesystem::create_directories(dir);
    return dir.wstring();
}

}  // namespace graytest
