// Status channels: CRyxStatChannel reads the printer's status reply once on a worker thread
// and reports it (WM_USER+41, WM_USER+42); CDetailRyxStatus polls for as long as it runs,
// reading the printer itself (and writing the reply into the printer's target key) or, while
// the print-time monitor holds the printer, watching the target key's values only.
#pragma once

#include "driver/statusmonitor/acquisition/RyxApi.h"

#include "platform/handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

constexpr UINT WM_STM_MODEL_ERROR = WM_USER + 40;    // wParam: negative code
constexpr UINT WM_STM_CHANNEL_ERROR = WM_USER + 41;  // wParam: 0 not opened, -1 no kind selected
constexpr UINT WM_RESULT_RYXSTATUS = WM_USER + 42;   // wParam: 1 status, 0 none, negative error
// The print-time monitor's per-printer mapping: this prefix and the printer name, backslashes as slashes.
constexpr wchar_t kPrintTimeMonitorMapPrefix[] = L"KV470StmPrintMonitor_";

class CRyxStatChannel : public CRyxApiChannel {
public:
    using Callback = void (*)(void* user, UINT message, WPARAM wParam, LPARAM lParam);

    CRyxStatChannel(uint32_t nameKind, const wchar_t* printer) : CRyxApiChannel(nameKind, printer, 0) {}
    ~CRyxStatChannel() override;

    virtual bool StartStatusThread(HWND window, Callback callback, void* user);
    virtual void EndStatusThread(bool wait);
    virtual int32_t GetPrinterStatus();
    virtual uint32_t EnumChannel(int index);
    int OpenStatusChannel();
    bool Running() const { return m_bRunning.load(); }
    // The status thread while it is kept (until EndStatusThread waits for it); null before.
    HANDLE ThreadHandle() const { return m_hThread.get(); }
    const std::vector<uint8_t>& StatusBuffer() const { return m_status; }

protected:
    virtual void RyxStatusThreadMain();
    void Report(UINT message, WPARAM wParam);
    // The thread's sleeps (through the clock); an end cuts them short.
    void Pause(DWORD ms);

    std::vector<uint8_t> m_status;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    HWND m_hWnd = nullptr;
    kv::platform::UniqueHandle m_hThread;
    // Set by EndStatusThread: the thread leaves its sleep at once, so the owner's wait for it
    // does not last the rest of a poll.
    kv::platform::UniqueHandle m_hStop;
    std::atomic<bool> m_bRunning{false};

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
};

class CDetailRyxStatus : public CRyxStatChannel {
public:
    CDetailRyxStatus(uint32_t nameKind, const wchar_t* printer) : CRyxStatChannel(nameKind, printer) {}
    ~CDetailRyxStatus() override;

    bool Initialize(const wchar_t* printerName, const wchar_t* printerPath, const wchar_t* modelId, const wchar_t* mapSuffix);
    int CheckModelIDFromRYXAPI();
    int CheckRegComStatus();
    int CheckRegComStatus2();
    int CheckRegComStatus3();
    int32_t GetPrinterStatus() override;
    uint32_t EnumChannel(int index) override { return EnumStatusChannel(index); }
    const CStmString& MonitorMapName() const { return m_strMapName; }

    uint32_t m_bFromRegistry = 0;
    CStmString m_csPrnID, m_csPrnName, m_csPrnPath;
    int32_t m_nPollPeriod = 5;
    int32_t m_nSlowPollPeriod = 30;
    uint32_t m_bWaitAlertMode = 0;
    uint32_t m_bInkZModeFlg = 0;

protected:
    void RyxStatusThreadMain() override;

private:
    int CheckRegValue(const wchar_t* value);
    CStmString m_strMapName;
};
