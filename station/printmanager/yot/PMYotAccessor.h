// The print manager's binding to the driver's printer-information module ("QYSET32.DLL"; the
// x64 build loads "QYSET64.DLL") in the "3" folder of the printer-driver directory: one
// settings instance per printer job, bound to its standard queue, that turns the DEVMODE the
// edition-B driver wrote for a job into a DEVMODE of the standard driver.
#pragma once

#include "platform/handles.h"
#include "driver/ui/api/QRMYotApi.h"

#include <windows.h>

#include <cstddef>
#include <mutex>
#include <string>

// The print-setting items this accessor sets (value and set flag of the 1864-byte record).
enum : uint32_t {
    kPMYotColorManagementValue = 960,
    kPMYotColorManagementFlag = 964,
    kPMYotTrimModeValue = 1080,
    kPMYotTrimModeFlag = 1084,
};
// The extensions asked for, 15400: printer specifies, colour management, user-defined page and
// the extended media set.
constexpr uint32_t kPMYotExtensions = YOT_SET_EXTENSION_FUNCTION(
    YOT_EXF_PRINTERSPECIFIES | YOT_EXF_COLORMANAGEMENTEX | YOT_EXF_USERDEFINED_PAGE | YOT_EXF_EXTENDEDMEDIA);
static_assert(kPMYotExtensions == 15400, "the extension set");

// DEVMODE fields the conversion reads or changes (byte offsets).
enum : size_t {
    kPMDevModeOrientation = 76,
    kPMDevModePaperSize = 78,
    kPMDevModeCopies = 86,
    kPMDevModeCollate = 100,
    kPMDevModeSourceIndex = 324,  // nSrcIndx, 16 bits
    kPMDevModeDriverFlags = 460,  // 32 bits; bit 0x80000 cleared
    kPMDevModeDriverDataBegin = 480,
    kPMDevModeDriverDataEnd = 760,  // bytes 480 to 759 cleared
};
constexpr size_t kPMJobDevModeSize = 1016;

class CPMYotAccessor {
public:
    CPMYotAccessor() = default;
    virtual ~CPMYotAccessor();
    CPMYotAccessor(const CPMYotAccessor&) = delete;
    CPMYotAccessor& operator=(const CPMYotAccessor&) = delete;

    // Loads, binds and specifies the standard queue: 0 or the first failing result.
    virtual int Setup(const wchar_t* printerName);
    virtual YotHandle* GetInstance() { return &m_instance; }
    virtual YOT_PRINTERTYPEW* GetPrinterType() { return &m_printerType; }
    virtual bool IsExtensionFull() const { return m_printerType.lNordaParam == YOT_NORDA_EXTENSION_FULL; }
    // The standard driver's DEVMODE for the job's (the caller releases it with ReleaseDevMode);
    // null on failure, also for a DEVMODE whose bytes (size) are fewer than 1016 or than its
    // dmSize + dmDriverExtra: nothing past them is read.
    virtual DEVMODEW* CreateInnerDevmode(const DEVMODEW* devMode, size_t size);
    // A copy of the instance's current DEVMODE, or null.
    virtual DEVMODEW* GetDevMode();
    virtual void ReleaseDevMode(DEVMODEW* devMode);
    virtual int LoadDLL();
    virtual int UnLoadDLL();
    // "<printer-driver directory>\3\QYSET32.DLL" (x64: QYSET64.DLL); empty on failure.
    virtual std::wstring GetDLLPath();
    virtual int BindFunctions();
    virtual int PrinterSpecifies(const wchar_t* printerName);
    virtual int PrinterUnSpecifies();
    virtual int SetData(const DEVMODEW* devMode);
    virtual int SetDataColorManagementEx();
    virtual int SetDataColorTrimMode();
    virtual int CallExFunctionDisableReverseOrderPrint(YotFunctionTable* table);

private:
    int SetDataItem(const wchar_t* item, uint32_t valueOffset, uint32_t flagOffset, int32_t value);
    DEVMODEW* ReadDevMode();  // under m_lock

    PFN_YOT_CreateInstance fpYOT_CreateInstance = nullptr;
    PFN_YOT_DisposeInstance fpYOT_DisposeInstance = nullptr;
    PFN_YOT_PrinterSpecifiesW fpYOT_PrinterSpecifies = nullptr;
    PFN_YOT_SetDevModeW fpYOT_SetDevMode = nullptr;
    PFN_YOT_GetDevModeW fpYOT_GetDevMode = nullptr;
    PFN_YOT_SetDataW fpYOT_SetData = nullptr;
    PFN_YOT_GetRangeW fpYOT_GetRange = nullptr;
    kv::platform::UniqueModule m_module;
    YotHandle m_instance{};
    YOT_PRINTERTYPEW m_printerType{};
    std::mutex m_lock;
};
