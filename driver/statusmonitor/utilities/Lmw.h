// CLmw: the binding of the driver's language and module-information module (named by key
// "LMWModuleI" of the driver-information file, in the install folder), which knows per
// printer where the driver's companion modules and help files lie, the web addresses and the
// region. A CLmw that could not load its module answers every query with failure.
#pragma once

#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

constexpr wchar_t kDriverInfoSection[] = L"User Mode Printer Driver Information";

// Information classes of LMWGetInformation the status monitor asks.
constexpr int kLmwClassUrl = 3;
constexpr int kLmwClassRid = 6;
constexpr int kLmwClassRegion = 7;

class CLmw : public CStmObject {
public:
    CLmw(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelName);
    ~CLmw() override;
    CLmw(const CLmw&) = delete;
    CLmw& operator=(const CLmw&) = delete;

    bool LoadModule(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelName);
    bool IsLoaded() const { return m_bLoaded != 0; }
    // The data file of the printer's driver; empty when unknown.
    CStmString GetVifName(const wchar_t* printerName);
    static CStmString GetVifDriverDataStr(const wchar_t* section, const wchar_t* key, const wchar_t* vif);
    bool GetProcAddress();
    // Mode 1 (driver) or 2 (printer): the module's answer (1 success); -1 otherwise.
    int LMWInitialize(int mode);
    int LMWGetLibraryPath(const wchar_t* key, wchar_t* out, DWORD* size);
    int LMWGetInformation(int infoClass, const void* input, int inputSize, void* out, DWORD* size);
    void LMWUnInitialize();

    const CStmString& DriverName() const { return m_strDriver; }

private:
    using PFN_INIT = int(WINAPI*)(int, const void*, void**);
    using PFN_UNINIT = int(WINAPI*)(void*);
    using PFN_LIBPATH = int(WINAPI*)(void*, const wchar_t*, const wchar_t*, wchar_t*, DWORD*);
    using PFN_INFO = int(WINAPI*)(void*, int, const void*, int, void*, DWORD*);

    CQyOpenPrinter m_opener;
    HANDLE m_hPrinter = nullptr;  // closed through m_opener, which logs the close and lets its mutex go
    int32_t m_bLoaded = 0;
    kv::platform::UniqueModule m_hModule;
    void* m_hInstance = nullptr;
    PFN_INIT m_pInit = nullptr;
    PFN_UNINIT m_pUnInit = nullptr;
    PFN_LIBPATH m_pLibraryPath = nullptr;
    PFN_INFO m_pInformation = nullptr;
    CStmString m_strPrinter, m_strDriver, m_strModel, m_strVif, m_strModule;
};

// The module-information queries of one printer, as the status window and the ordering code
// ask them. Without the module only the profile road of the UI resource path answers.
class CMultiLangCtrl : public CLmw {
public:
    CMultiLangCtrl(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelName)
        : CLmw(printerName, driverName, modelName) {}

    // The status monitor's UI resource module: the module's "UlvexUIRESModuleI", else the
    // install folder and the ResDll of the profile's language section.
    BOOL GetUiResourcePath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model,
                           const wchar_t* printer);
    BOOL GetHelpPath(const wchar_t* key, wchar_t* out, DWORD* size);
    // A web address (class 3: the qualifier and the address name); false when it does not fit.
    BOOL GetUrl(const wchar_t* qualifier, const wchar_t* addressName, wchar_t* out, DWORD* size);
    // The module's answers unchanged (1, or -6 with the needed size stored).
    int GetRID(wchar_t* out, DWORD* size);
    int GetREGION(wchar_t* out, DWORD* size);
};
