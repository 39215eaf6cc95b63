/*
 * Loads the colour-correction library, resolves its entry points and forwards calls to them.
 * Construction does the whole binding: the base class finds the module and sets m_usable, then
 * LoadEntryPoints lowers it if a name is missing. The wrappers test that one flag, so they need no
 * null checks of their own. Off Windows the same steps run against a table of exports registered
 * under the path, which must therefore be registered before the binding is constructed.
 */
#include "station/maintenance/gray/GrayDll.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <mutex>
#endif

namespace ZULGray {

#ifdef _WIN32

TDllLoadLibrary::TDllLoadLibrary(const std::wstring& path) : m_module(::LoadLibraryW(path.c_str())) {
    m_usable = static_cast<bool>(m_module);
}

bool TDllLoadLibrary::IsLoaded() const { return static_cast<bool>(m_module); }

void* TDllLoadLibrary::EntryPoint(const char* name) const {
    return m_module ? reinterpret_cast<void*>(::GetProcAddress(m_module.get(), name)) : nullptr;
}

#else

namespace {
std::mutex g_nativeModulesLock;
std::map<std::wstring, std::map<std::string, void*>>& NativeModules() {
    static std::map<std::wstring, std::map<std::string, void*>> modules;
    return modules;
}
}  // namespace

// A binding keeps a pointer to its table. std::map leaves the table in place while other paths are
// added, but erasing it ends its life, so a path may be unregistered only when no binding uses it
// any more.
void TDllLoadLibrary::RegisterNativeModule(const std::wstring& path, std::map<std::string, void*> exports) {
    std::lock_guard<std::mutex> lock(g_nativeModulesLock);
    NativeModules()[path] = std::move(exports);
}

void TDllLoadLibrary::UnregisterNativeModule(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_nativeModulesLock);
    NativeModules().erase(path);
}

TDllLoadLibrary::TDllLoadLibrary(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_nativeModulesLock);
    const auto it = NativeModules().find(path);
    m_module = it == NativeModules().end() ? nullptr : &it->second;
    m_usable = m_module != nullptr;
}

bool TDllLoadLibrary::IsLoaded() const { return m_module != nullptr; }

void* TDllLoadLibrary::EntryPoint(const char* name) const {
    if (m_module == nullptr) return nullptr;
    const auto it = m_module->find(name);
    return it == m_module->end() ? nullptr : it->second;
}

#endif

// Although LoadEntryPoints is virtual, the call made here runs CDllGray's own version, after the
// base has set m_usable.
CDllGray::CDllGray(const std::wstring& libraryPath) : TDllLoadLibrary(libraryPath) { LoadEntryPoints(); }

bool CDllGray::LoadEntryPoints() {
    // Every name is looked up, also after one is missing.
    const auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(EntryPoint(name));
        // The flag is only ever lowered here, so a library that did not load stays unusable.
        if (slot == nullptr) m_usable = false;
    };
    bind(m_pfnInit, "GAVRIL_Init");
    bind(m_pfnDoEnhance, "GAVRIL_DoEnhance");
    bind(m_pfnExit, "GAVRIL_Exit");
    bind(m_pfnColorBaseUpdate, "GAVRIL_ColorBaseUpdate");
    bind(m_pfnGetParameter, "GAVRIL_GetParameter");
    bind(m_pfnGetPaperKind, "GAVRIL_GetPaperKind");
    return m_usable;
}

// The library writes the handle that DoEnhance, ColorBaseUpdate and Exit pass on, so those come
// after Init. A second Init overwrites the handle, so Exit belongs before it.
int CDllGray::Init(const int* balance, const int* density, const int* gradation) {
    if (!m_usable) return kGrayDllNotUsable;
    return m_pfnInit(balance, density, gradation, &m_hCorrection);
}

int CDllGray::DoEnhance(int count, const unsigned char* src, unsigned char* dst) {
    if (!m_usable) return kGrayDllNotUsable;
    return m_pfnDoEnhance(m_hCorrection, count, src, dst);
}

int CDllGray::Exit() {
    if (!m_usable) return kGrayDllNotUsable;
    const int result = m_pfnExit(m_hCorrection);
    m_hCorrection = nullptr;  // never passed on once destroyed
    return result;
}

int CDllGray::ColorBaseUpdate(int paperKind, const wchar_t* path) {
    if (!m_usable) return kGrayDllNotUsable;
    return m_pfnColorBaseUpdate(m_hCorrection, paperKind, path);
}

// Takes no handle and so does not depend on Init; the same holds for GetPaperKind.
int CDllGray::GetParameter(int* balance, int* density, int* gradation, const wchar_t* path) {
    if (!m_usable) return kGrayDllNotUsable;
    return m_pfnGetParameter(balance, density, gradation, path);
}

int CDllGray::GetPaperKind(int* paperKind, const wchar_t* path) {
    if (!m_usable) return kGrayDllNotUsable;
    return m_pfnGetPaperKind(paperKind, path);
}

// Bare names without a folder: the density pane hands the sample's name to LoadResourceImage
// beside the resource module's path.
std::wstring GetCheckChartImagePath() { return L"GrayCheckChart.bmp"; }
std::wstring GetSampleBaseImagePath() { return L"GraySampleBase.bmp"; }

}  // namespace ZULGray
