/*
 * Shows the package pop-up for one ink of a printer and finds the shop site number it uses.
 * CallPackagePopUp passes a chain of checks, takes a named mutex so that one pop-up per printer
 * and ink is open, loads the model's resource and image modules, then runs one of two dialog
 * forms. The small scope classes undo the registry binding and the process-wide resource module on
 * every way out. Its result is 0 whether or not a pop-up was shown, so callers learn the reason
 * only from the trace.
 */
#include "driver/statusmonitor/ordering/PackagePopUp.h"

#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/ordering/PackagePopupDlg.h"
#include "driver/statusmonitor/ordering/PackagePopupRules.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "platform/handles.h"

#include <shlobj.h>

#include <memory>
#include <string>

namespace {

bool Empty(const wchar_t* text) { return text == nullptr || *text == 0; }

// A module of the install folder by its file name (a name with a folder is refused).
HMODULE LoadModelModule(const CStmString& folder, const wchar_t* name, CStmTrace& trace) {
    // The name comes from the model's settings, so it must be a bare file name; the module is then
    // looked for in the install folder only.
    if (!IsModuleFileName(name)) {
        trace.Trace(L"module name refused : %s\n", name);
        return nullptr;
    }
    std::wstring path(folder.c_str());
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += name;
    // Loading as a data file gives access to the resources without running the module's code.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// The usage-information registry layer, bound for the call when no one bound it before.
class RegistryBinding {
public:
    explicit RegistryBinding(const wchar_t* driver) {
        // When the layer is already bound, the result keeps its initial 1 and the bound flag stays
        // false, so this object neither reports failure nor closes a binding that belongs to
        // someone else.
        if (VantryRegistry::IsInitialized()) return;
        m_result = VantryRegistry::Initialize(2, driver);
        m_bound = m_result >= 0;
    }
    ~RegistryBinding() {
        if (m_bound) VantryRegistry::Close();
    }
    RegistryBinding(const RegistryBinding&) = delete;
    RegistryBinding& operator=(const RegistryBinding&) = delete;
    // Only -1 stops the pop-up. Any other negative result goes on without a binding to close.
    bool Failed() const { return m_result == -1; }

private:
    int m_result = 1;
    bool m_bound = false;
};

// The process-wide resource module for the pop-up's run, then the one before it again.
class ResourceModuleScope {
public:
    // The previous module is saved in the initializer, before the body replaces it. Both places
    // that hold the module must change together, here and in the destructor.
    explicit ResourceModuleScope(HMODULE module) : m_previous(TellvaneApp().m_hResource) {
        TellvaneApp().m_hResource = module;
        StmSetResourceModule(module);
    }
    ~ResourceModuleScope() {
        TellvaneApp().m_hResource = m_previous;
        StmSetResourceModule(m_previous);
    }
    ResourceModuleScope(const ResourceModuleScope&) = delete;
    ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;

private:
    HMODULE m_previous;
};

}  // namespace

// Looks in three places and takes the first number found: the shared data file, the machine
// registry, then the model's section of the profile. The result is empty when none has one.
CStmString GetPopupSiteNo(const wchar_t* /*printer*/, const wchar_t* modelId, const wchar_t* profile) {
    CStmTrace trace(L"GetPopupSiteNo");
    wchar_t common[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common))) {
        const std::wstring file = std::wstring(common) + L"\\Norda\\DURADORA.DAT";
        wchar_t site[260] = {};
        GetPrivateProfileStringW(L"ShopInfo", L"SiteNo", L"", site, 260, file.c_str());
        if (site[0] != 0) return CStmString(site);
    }
    CStmString site;
    CStmRegKey key;
    // The 32-bit view is tried only when the key cannot be opened in the default view, not when
    // the key is there without a value.
    if (key.Open(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", KEY_READ) ||
        key.Open(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", KEY_READ | KEY_WOW64_32KEY))
        site = key.GetString(L"SiteNo", L"", 260);
    if (site.IsEmpty() && !Empty(modelId) && !Empty(profile)) {
        wchar_t value[260] = {};
        GetPrivateProfileStringW(modelId, L"DuradoRaSiteNum", L"", value, 260, profile);
        site = value;
    }
    trace.Trace(L"SiteNo = %s\n", site.c_str());
    return site;
}

int CallPackagePopUp(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* modelId,
                     const wchar_t* inkNumber, const wchar_t* inkState) {
    CStmTrace trace(L"CallPackagePopUp");
    for (const wchar_t* argument : {printer, driver, port, modelId, inkNumber, inkState})
        if (Empty(argument)) return 0;
    // Made before the registry work below and destroyed after it, so the layer stays bound for the
    // whole run of the dialog.
    RegistryBinding binding(driver);
    if (binding.Failed()) return 0;

    wchar_t target[MAX_PATH] = {};
    // Besides registering the printer, this supplies the target key text, which the per-user
    // settings below and the dialog both depend on.
    if (RegisterTargetPrinter(printer, port, modelId, nullptr, target, nullptr) != 0) return 0;
    {
        CStmRegKey popup;
        // The key itself must exist for a pop-up to show; a missing "Disable" value reads as 0 and
        // lets it go on.
        if (!popup.Open(HKEY_CURRENT_USER, (std::wstring(target) + L"\\IC_JP").c_str(), KEY_READ)) return 0;
        if (popup.GetDWORD(L"Disable", 0) == 1) return 0;
    }

    const std::wstring mutexName = PackagePopupMutexName(printer, inkNumber);
    {
        kv::platform::UniqueHandle open(OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str()));
        if (open) {
            trace.Trace(L"OpenMutex success !!\n");
            return 0;
        }
    }
    // The existence of the named object is the signal, not its ownership, so it is created
    // unowned. The handle must stay open until the dialog has closed, or a second pop-up for the
    // same ink could start.
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutexName.c_str()));
    if (!mutex) {
        trace.Trace(L"CreateMutex failed !!\n");
        return 0;
    }
    // Made between the test and the creation by another process: that one's pop-up is open.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        trace.Trace(L"OpenMutex success !!\n");
        return 0;
    }

    CDatReader reader;
    const CStmString driverKey = CStmString(kStmDriverKeyPrefix) + driver;
    const CStmString installPath = reader.GetPrivateRegString(printer, driverKey, L"InstallPath");
    const CStmString templateModel = reader.GetPrivateRegString(printer, driverKey, L"ModelID");
    // The driver's own profile entry comes first; without one, the profile is looked up by the
    // model identifier in the common profile key.
    CStmString profile = reader.GetPrivateRegString(printer, driverKey, L"Profile");
    if (profile.IsEmpty() && !templateModel.IsEmpty())
        profile = reader.GetPrivateRegString(printer, kStmProfileKey, templateModel);
    if (installPath.IsEmpty() || templateModel.IsEmpty() || profile.IsEmpty()) return 0;

    wchar_t resDll[260] = {};
    // The size is passed in bytes, not characters, and a result of 0 means the name was read.
    DWORD bytes = sizeof(resDll);
    if (ReadLanguageResDll(resDll, &bytes, profile) != 0 || resDll[0] == 0) return 0;
    kv::platform::UniqueModule resources(LoadModelModule(installPath, resDll, trace));
    if (!resources) return 0;
    // Declared after the module handle, so it is destroyed first and the process-wide setting
    // never refers to a module that has been freed.
    ResourceModuleScope scope(resources.get());

    wchar_t bmpDll[260] = {};
    GetPrivateProfileStringW(templateModel, L"BMPDLL", L"", bmpDll, 260, profile);
    if (bmpDll[0] == 0) return 0;
    kv::platform::UniqueModule images(LoadModelModule(installPath, bmpDll, trace));
    if (!images) return 0;

    const CStmString site = GetPopupSiteNo(printer, modelId, profile);
    CStmString urlFormat;
    urlFormat.LoadString(package_popup::kWebAddress, resources.get());
    // The second form needs a site number, an address format, its dialog template and its ink
    // table. If any one is missing, the first form is used, so older resource modules keep
    // working.
    const bool secondForm = !site.IsEmpty() && !urlFormat.IsEmpty() &&
                            FindResourceW(resources.get(), MAKEINTRESOURCEW(package_popup::kSecondTemplate), RT_DIALOG) != nullptr &&
                            FindResourceW(resources.get(), MAKEINTRESOURCEW(package_popup::kInkTable), RT_RCDATA) != nullptr;
    std::unique_ptr<CMainFrameBase> frame;
    if (secondForm) {
        trace.Trace(L"Execute TRELMO Version 2\n");
        frame = std::make_unique<CMainFrame2>();
        frame->m_strSiteNo = site;
        frame->m_strUrlFormat = urlFormat;
    } else {
        trace.Trace(L"Execute TRELMO Version 1\n");
        frame = std::make_unique<CMainFrame>();
    }
    // The frame borrows both module handles; they are owned above and outlive it.
    frame->m_hResource = resources.get();
    frame->m_hImages = images.get();
    frame->m_strPrinter = printer;
    frame->m_strDriver = driver;
    frame->m_strPort = port;
    frame->m_strInkNumber = inkNumber;
    frame->m_strInkLevel = PackageInkLevel(inkState, secondForm).c_str();
    frame->m_strModelId = templateModel;
    frame->m_strTargetKey = target;
    // Blocks until the dialog closes, so the mutex, both modules and the registry binding are held
    // for as long as the pop-up is open.
    const INT_PTR result = frame->DoModal();
    trace.Trace(L"DoModal : %d\n", static_cast<int>(result));
    // The frame is destroyed here, while the modules it borrows are still loaded.
    frame.reset();
    ReleaseMutex(mutex.get());
    return 0;
}
