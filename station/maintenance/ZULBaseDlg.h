// What every screen of the maintenance tool shares: the base class of the screens, the message
// by which the print-job SDK's callbacks and the screens' worker threads reach a screen, the
// screen that waits for an SDK completion, and the four callbacks the main dialog registers.
#pragma once

#include "station/afx/afxwin.h"
#include "station/sdk/Ashgrove.h"

#include <atomic>
#include <cstdint>

// WM_USER + 1. Word parameter: 0 event, 1 print finished, 2 maintenance finished, 3
// initialisation finished; long parameter: the SDK's record of the callback, valid only while
// the message is handled. Workers post it with both parameters 0 when they finish.
constexpr UINT WM_SDK_CALLBACK = WM_USER + 1;
enum : WPARAM {
    SDK_CALLBACK_EVENT = 0,
    SDK_CALLBACK_PRINT = 1,
    SDK_CALLBACK_MAINTENANCE = 2,
    SDK_CALLBACK_INITIALIZE = 3,
};

// The screen that waits for an SDK completion (null when none): written by the user-interface
// thread (and a chart job's worker), read by the SDK's callback thread.
extern std::atomic<HWND> g_hCurrentScreenWnd;

// The SDK's callbacks (registered with QRM_OpenPrinterEx): each sends WM_SDK_CALLBACK with its
// record; the event goes to the waiting screen and then to the main dialog, the completions to
// the waiting screen only.
void CALLBACK OnEventCallback(QRMEventCallbackData* data);
void CALLBACK OnPrintCallback(QRMFinishPrintCallbackData* data);
void CALLBACK OnMaintenanceCallback(QRMFinishMaintenanceCallbackData* data);
void CALLBACK OnInitializeCallback(QRMFinishInitializeCallbackData* data);

// Whether a WM_SDK_CALLBACK's long parameter is the record a callback of this process is sending
// now. Any process on the desktop can send 0x401 with any value: a handler uses the parameter as
// a record only when this says so.
bool IsSdkCallbackRecord(LPARAM record);

// A printer handle of the SDK as the screens hold it (the handle number; 0 = none).
inline void* SdkHandle(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

class CZULBaseDlg : public CDialogEx {
    DECLARE_DYNAMIC(CZULBaseDlg)
public:
    explicit CZULBaseDlg(UINT templateId, CWnd* parent = nullptr) : CDialogEx(templateId, parent) {}
    ~CZULBaseDlg() override = default;

protected:
    // The common close handler of the Back and Close buttons: ends the screen with IDOK.
    void OnBnClickedClose() { EndDialog(IDOK); }
    DECLARE_MESSAGE_MAP()
};
