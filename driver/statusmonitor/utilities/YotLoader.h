// The status module's bindings of the driver's printer-information module (QYSET64.DLL, x86
// QYSET32.DLL): CYotLoader creates a preset instance of its settings interface, through which a
// driver media id becomes the media name the driver shows; CQyDmApi binds its driver-settings
// functions and finds the printer's help file. Both are made for one task and never cached.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/ui/api/QRMYotApi.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>

#if UINTPTR_MAX == 0xFFFFFFFFu
constexpr wchar_t kYotModuleName[] = L"QYSET32.DLL";
#else
constexpr wchar_t kYotModuleName[] = L"QYSET64.DLL";
#endif

class CYotLoader : public CStmObject {
public:
    // Loads the module from the "3" folder of the local printer-driver directory.
    CYotLoader();
    ~CYotLoader() override;
    CYotLoader(const CYotLoader&) = delete;
    CYotLoader& operator=(const CYotLoader&) = delete;

    // The module path: the local printer-driver directory, "\3\" and the module's name; empty
    // when the directory cannot be had.
    static CStmString ModulePath();
    // Loads the module, binds the four functions (stops at the first missing one) and creates
    // the instance; true when that answered 0.
    bool Load(const wchar_t* path);
    bool IsUsable() const { return m_bUsable; }

    // The driver's name of a driver media id for the printer; empty when either call fails.
    CStmString GetMediaName(const wchar_t* printerName, int32_t driverMediaId);

private:
    kv::platform::UniqueModule m_hModule;
    PFN_YOTPreset_CreateInstance m_pCreate = nullptr;
    PFN_YOT_DisposeInstance m_pDispose = nullptr;
    PFN_YOTPreset_PrinterSpecifiesW m_pPrinterSpecifies = nullptr;
    PFN_YOT_GetStringW m_pGetString = nullptr;
    YotHandle m_Instance{};
    bool m_bUsable = false;
};

class CQyDmApi : public CStmObject {
public:
    // Keeps the names and loads the module from the driver's install folder (never by bare
    // name: without an install folder nothing is loaded); ready when all twelve functions bound.
    CQyDmApi(const wchar_t* driverName, const wchar_t* modelName, const wchar_t* printerName, const wchar_t* fourthName);
    ~CQyDmApi() override;
    CQyDmApi(const CQyDmApi&) = delete;
    CQyDmApi& operator=(const CQyDmApi&) = delete;

    bool IsReady() const { return m_bReady; }
    // The printer's help file (profile, module-information module, driver-information file,
    // then the spooler's driver help file); empty when none is found.
    CStmString GetHelpFilePath(const wchar_t* profile);
    void Close();

private:
    bool BindFunctions();

    kv::platform::UniqueModule m_hModule;
    PFN_QYDM_OpenW m_pOpen = nullptr;
    PFN_QYDM_GetDriverInfo m_pGetDriverInfo = nullptr;
    PFN_QYDM_GetCommandLevel m_pGetCommandLevel = nullptr;
    PFN_QYDM_GetRange m_pGetRange = nullptr;
    PFN_QYDM_GetData m_pGetData = nullptr;
    PFN_QYDM_SetData m_pSetData = nullptr;
    PFN_QYDM_CreateDC m_pCreateDC = nullptr;
    PFN_QYDM_ResetDC m_pResetDC = nullptr;
    PFN_QYDM_DeleteDC m_pDeleteDC = nullptr;
    PFN_QYDM_GetDevMode m_pGetDevMode = nullptr;
    PFN_QYDM_UpdateDevMode m_pUpdateDevMode = nullptr;
    PFN_QYDM_Close m_pClose = nullptr;
    QydmHandle m_hSettings = nullptr;
    void* m_hDC = nullptr;  // none in this system
    bool m_bReady = false;
    CStmString m_strDriver, m_strModel, m_strPrinter, m_strFourth;
};

// The driver media name of a media byte of the printer's reply (profile GetStrFromYot 1): the
// driver-side utility library named by "ZULCommonUtility" of the driver-information file (in the
// driver's directory) converts the byte into a driver media id, CYotLoader gives its name.
// Empty on any failure.
CStmString GetDriverMediaNameByYot(const wchar_t* printerName, uint8_t mediaByte);
// The same with the conversion given (the utility library's GetDriverMediaID form).
CStmString GetDriverMediaNameByYot(const wchar_t* printerName, uint8_t mediaByte, int (*toDriverId)(int, int*));
