// The SDK's binding to the driver's printer-information module for one printer: loads the
// module from the driver directory, binds its seven functions, keeps one settings instance
// bound to the printer, and makes the inner DEVMODE of a request from the application's DEVMODE
// and the extended print settings. Two static operations compare and log DEVMODEs.
#pragma once

#include "platform/handles.h"
#include "station/sdk/Ashgrove.h"
#include "driver/ui/api/QRMYotApi.h"

#include <windows.h>

#include <mutex>
#include <string>

class CQRMYotAccessor {
public:
    CQRMYotAccessor() = default;
    virtual ~CQRMYotAccessor();
    CQRMYotAccessor(const CQRMYotAccessor&) = delete;
    CQRMYotAccessor& operator=(const CQRMYotAccessor&) = delete;

    virtual int Initialize(const wchar_t* printerName);
    YotHandle* GetHandle() { return &m_handle; }
    const YOT_PRINTERTYPEW* GetPrinterInfo() const { return &m_printerInfo; }
    virtual bool IsEnableYotNordaExtension() const { return m_printerInfo.lNordaParam == YOT_NORDA_EXTENSION_FULL; }
    // A new inner DEVMODE (given back through ReleaseInnerDevmode), or null.
    virtual DEVMODEW* CreateInnerDevmode(const DEVMODEW* devmode, const QRMPrintSettingEX* settings);
    virtual void ReleaseInnerDevmode(DEVMODEW* devmode);

    // "<driver directory of this build>\3\QYSET64.DLL" (x86: "QYSET32.DLL" from the x86
    // driver directory), or empty.
    static std::wstring GetDLLPath();
    static bool IsSameDevmodeWithoutPaperLength(const DEVMODEW* newDevmode, const DEVMODEW* reference,
                                                const wchar_t* printerName);
    static void OutputLogDevmode(const DEVMODEW* devmode, const wchar_t* printerName, uint32_t optionFlags = 0);

private:
    int LoadDLL();
    int UnLoadDLL();
    int BindFunctions();
    int PrinterSpecifies(const wchar_t* printerName);
    int PrinterUnSpecifies();
    int SetDataAll(const QRMPrintSettingEX* s);
    int SetDataItem(const char* item, uint32_t valueOffset, uint32_t flagOffset, int32_t value, const int32_t* page);
    int SetDataQualityType(const QRMPrintSettingEX* s);
    int CallExFunctionDisableReverseOrderPrint();
    int CallExFunctionEnableGrayAdjustment(bool gray);

    PFN_YOT_CreateInstance m_fpCreateInstance = nullptr;
    PFN_YOT_DisposeInstance m_fpDisposeInstance = nullptr;
    PFN_YOT_PrinterSpecifiesW m_fpPrinterSpecifies = nullptr;
    PFN_YOT_SetDevModeW m_fpSetDevMode = nullptr;
    PFN_YOT_GetDevModeW m_fpGetDevMode = nullptr;
    PFN_YOT_SetDataW m_fpSetData = nullptr;
    PFN_YOT_GetRangeW m_fpGetRange = nullptr;
    kv::platform::UniqueModule m_module;
    YotHandle m_handle{};
    YOT_PRINTERTYPEW m_printerInfo{};
    std::mutex m_creationLock;
    std::wstring m_printer;
};
