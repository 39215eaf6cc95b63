/*
 * Carries the SDK's callbacks to the user interface as window messages. Each callback publishes
 * its record's address, sends the message and waits for the handler, then withdraws the address,
 * so that a handler can tell with IsSdkCallbackRecord whether the record it was given is live.
 */
#include "station/maintenance/ZULBaseDlg.h"

std::atomic<HWND> g_hCurrentScreenWnd{nullptr};

namespace {

// The record a callback is sending now (the SDK delivers one callback at a time).
std::atomic<LPARAM> g_sendingRecord{0};

// Ties the published address to a scope: the destructor clears it after the sends have returned.
class PublishedRecord {
public:
    explicit PublishedRecord(const void* record) { g_sendingRecord.store(reinterpret_cast<LPARAM>(record)); }
    ~PublishedRecord() { g_sendingRecord.store(0); }
    PublishedRecord(const PublishedRecord&) = delete;
    PublishedRecord& operator=(const PublishedRecord&) = delete;
};

// Null while the application has no main window; the event is then not sent there.
HWND MainWindow()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}

void SendToScreen(WPARAM kind, const void* record)
{
    const PublishedRecord published(record);
    if (HWND screen = g_hCurrentScreenWnd.load()) {
        ::SendMessageW(screen, WM_SDK_CALLBACK, kind, reinterpret_cast<LPARAM>(record));
    }
}

}  // namespace

// Only the address is compared and nothing is read through it, so any value can be tested.
bool IsSdkCallbackRecord(LPARAM record) { return record != 0 && record == g_sendingRecord.load(); }

void CALLBACK OnEventCallback(QRMEventCallbackData* data)
{
    const PublishedRecord published(data);
    if (HWND screen = g_hCurrentScreenWnd.load()) {
        ::SendMessageW(screen, WM_SDK_CALLBACK, SDK_CALLBACK_EVENT, reinterpret_cast<LPARAM>(data));
    }
    if (HWND main = MainWindow()) {
        ::SendMessageW(main, WM_SDK_CALLBACK, SDK_CALLBACK_EVENT, reinterpret_cast<LPARAM>(data));
    }
}

void CALLBACK OnPrintCallback(QRMFinishPrintCallbackData* data) { SendToScreen(SDK_CALLBACK_PRINT, data); }
void CALLBACK OnMaintenanceCallback(QRMFinishMaintenanceCallbackData* data) { SendToScreen(SDK_CALLBACK_MAINTENANCE, data); }
void CALLBACK OnInitializeCallback(QRMFinishInitializeCallbackData* data) { SendToScreen(SDK_CALLBACK_INITIALIZE, data); }

IMPLEMENT_DYNAMIC(CZULBaseDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CZULBaseDlg, CDialogEx)
END_MESSAGE_MAP()
