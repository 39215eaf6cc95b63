// The automatic printer register's access to the print-job SDK: Ashgrove.dll loaded at run time
// (module id 2, x86 entry) and nine functions bound by name, used to lock every registered
// printer, to update the firmware of all of them and wait for the updates to end, and to send
// a registered printer's stored settings to the printer.
//
// Mended: the completions' results are kept; UpdateFirmwareAll gives -12 when any update that
// was started ended in failure (the register must not restart Windows after a failed update).
#pragma once

#include "common/PrinterDBAccessor.h"
#include "station/sdk/Ashgrove.h"

#include <windows.h>

#include "platform/handles.h"

#include <cstdint>
#include <string>
#include <vector>

class SDKAccessor {
public:
    // Loads the SDK of the module list; a test may name the library to load instead.
    SDKAccessor();
    explicit SDKAccessor(const std::wstring& sdkPath);
    ~SDKAccessor();
    SDKAccessor(const SDKAccessor&) = delete;
    SDKAccessor& operator=(const SDKAccessor&) = delete;

    bool Load();
    bool IsLoad() const { return m_bLoad; }
    // Opens and locks every registered printer for exclusive use. A printer of `unconnected`
    // (the replacement's candidates: registered, no longer plugged in) that cannot be opened is
    // left out: no other program can use it either, and the replacement is what it waits for.
    int LockAll(const std::vector<ZULPrinterInfo>& unconnected = {});
    int UnlockAll();
    int UpdateFirmware(const std::wstring& queueName, void** handle);
    int UpdateFirmwareAll();
    int SetPrinterInfo(const std::wstring& queueName, const ZULPrinterInfo& record);
    static void CALLBACK CallbackNotifyMaintenanceCompletion(QRMFinishMaintenanceCallbackData* data);

    using OpenPrinterFn = int(__cdecl*)(const wchar_t*, void**, QRMEventCallback, QRMFinishPrintCallback,
                                        QRMFinishMaintenanceCallback, QRMFinishInitializeCallback);
    using HandleFn = int(__cdecl*)(void*);
    using InformationFn = int(__cdecl*)(void*, int32_t, void*);
    using MaintenanceFn = int(__cdecl*)(void*, int32_t, void*, void*);
    using InstanceFn = int(__cdecl*)();
    using LockFn = int(__cdecl*)(void*, uint32_t);

    OpenPrinterFn fn_OpenPrinter = nullptr;
    HandleFn fn_ClosePrinter = nullptr;
    InformationFn fn_SetPrinterInformation = nullptr;
    InformationFn fn_GetPrinterInformation = nullptr;
    MaintenanceFn fn_PerformMaintenance = nullptr;
    InstanceFn fn_Init = nullptr;
    InstanceFn fn_Exit = nullptr;
    LockFn fn_Lock = nullptr;
    LockFn fn_Unlock = nullptr;

    // The name of the process-wide event the firmware wait wakes on.
    static std::wstring FirmwareEventName();

private:
    std::wstring m_strPath;  // empty: module id 2 of the module list
    bool m_bLoad = false;
    kv::platform::UniqueModule m_hSdkDll;
    std::vector<void*> m_vecPrinterHandle;
};
