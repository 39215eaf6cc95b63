// Firmware update of every registered printer through the print-job SDK, or a count of the
// printers that need one. The SDK reports the end of each maintenance through a callback: the
// printers stay open until the last started update has completed, then they are closed and
// message 0x4C7 goes to the window that asked.
//
// One unit for the maintenance tool (maintenance id 5, check-only runs) and the firmware updater
// (id 100): the id is a parameter. Completions may arrive while the walk over the printers is
// still going on: the started updates are counted under a lock before each start, and whichever
// side ends last (the walk, or the last completion) closes the printers and posts the message.
#pragma once

#include "station/sdk/Ashgrove.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

constexpr UINT kZULFirmUpdateDoneMessage = 0x4C7;
constexpr uint32_t kZULMaintenanceFirmwareUpdate = 5;
constexpr uint32_t kZULMaintenanceFirmwareUpdater = 100;
constexpr uint32_t kZULInformationFirmware = 1;
constexpr int kZULFirmwareInformationSize = 68;  // the last 32-bit field: 1 when an update is needed

// The SDK's functions this unit calls (bound by name from Ashgrove.dll).
struct ZULFirmUpdateSdk {
    int (*OpenPrinterEx)(const wchar_t* printer, void** handle, QRMEventCallback event, QRMFinishPrintCallback print,
                         QRMFinishMaintenanceCallback maintenance, QRMFinishInitializeCallback initialize,
                         QRMChangeStateCallback2 stateChange, uint32_t flags) = nullptr;
    int (*ClosePrinter)(void* handle) = nullptr;
    int (*GetPrinterInformation)(void* handle, uint32_t id, void* record) = nullptr;
    int (*PerformMaintenance)(void* handle, uint32_t id, void* parameter, void* result) = nullptr;
    bool Complete() const { return OpenPrinterEx && ClosePrinter && GetPrinterInformation && PerformMaintenance; }
};
// Binds the four functions of a loaded Ashgrove.dll; false when one is missing.
bool ZULBindFirmUpdateSdk(HMODULE ashgrove, ZULFirmUpdateSdk& out);

struct ZULPrinterInfo;

class CZULFirmUpdate {
public:
    // The process's unit over Ashgrove.dll (module id 2), created on first use.
    static CZULFirmUpdate& GetInstance();
    // A unit over the given functions; it receives the SDK's maintenance callbacks from now on.
    explicit CZULFirmUpdate(const ZULFirmUpdateSdk& sdk, uint32_t maintenanceId = kZULMaintenanceFirmwareUpdate);
    virtual ~CZULFirmUpdate();
    CZULFirmUpdate(const CZULFirmUpdate&) = delete;
    CZULFirmUpdate& operator=(const CZULFirmUpdate&) = delete;

    // Receives 0x4C7 when the last update has completed.
    void SetWindow(HWND window) { m_hWnd = window; }
    // Check only: the printers that need an update (none started); otherwise the updates started.
    // A run must not start while updates of the previous one are pending (returns 0, error set).
    int UpdateFirmware(bool checkOnly);
    // Whether a printer failed in the last run (read after the call, or after 0x4C7).
    bool GetError() const;
    std::vector<int> FailedPositions() const;
    // The queue names of the printers that failed in the last run, in the order they failed.
    std::vector<std::wstring> FailedPrinters() const;
    // The maintenance id of the next runs (5, or 100 for the firmware updater).
    void SetMaintenanceId(uint32_t id) { m_maintenanceId = id; }
    // The completion of one printer's update (the SDK's callback thread).
    void CallbackNotifyMaintenance(const QRMFinishMaintenanceCallbackData& data);

private:
    static void CALLBACK OnFinishMaintenance(QRMFinishMaintenanceCallbackData* data);
    void CloseAll();

    ZULFirmUpdateSdk m_sdk;
    uint32_t m_maintenanceId;
    HWND m_hWnd = nullptr;
    mutable std::mutex m_lock;
    bool m_bError = false;
    int m_nPending = 0;     // started and not yet completed
    bool m_bWalking = false;
    bool m_bStarted = false;  // the walk started at least one update
    std::vector<std::wstring> m_printers;
    std::map<void*, int> m_handleToIndex;
    std::map<int, void*> m_indexToHandle;
    std::vector<int> m_failed;
};
