// The command channel: CRyxApiEx (the local exchange: send, then the two-call receive),
// CRyxApiEx2 (the network forms: the print-server type and the SNMP-wrapped exchange) and
// CRyxCmdChnl (a send queue and a reply queue served by one blocking thread per object, which
// tells its owner WM_USER+20 per exchange). The command builders queue on the road's form.
#pragma once

#include "driver/statusmonitor/acquisition/PrinterCommands.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"

#include "platform/handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

constexpr UINT WM_STM_CMD_REPLY = WM_USER + 20;  // wParam: channel handle (0 when negative), lParam: result
constexpr uint32_t kRyxNetworkChannel = 4;

struct CMD_DATA {
    std::vector<uint8_t> command;
    std::vector<uint8_t> reply;
    int32_t result = 0;
};

class CRyxApiEx : public CRyxApiChannel {
public:
    CRyxApiEx(uint32_t nameKind, const wchar_t* printer, uint32_t channelKind)
        : CRyxApiChannel(nameKind, printer, channelKind) {}
    ~CRyxApiEx() override { CloseChannel(); }

    // -16 without an open channel; else under the library section RyxSend and, when that is not
    // negative, GetPrinterReply: the reply length, 0 or a negative code.
    int32_t CommonRyxSend(const uint8_t* bytes, uint32_t length, std::vector<uint8_t>& reply);
    virtual int32_t GetPrinterReply(std::vector<uint8_t>& reply);
    virtual int32_t GetCsicReplacementReset(std::vector<uint8_t>& reply);

    // An exchange is under way: the library section is held, the command sent or being sent
    // and the printer's reply awaited. A command that waits in a queue or for the section is
    // not under way.
    bool InExchange() const { return m_bInExchange.load(); }
    // The exchanges' steps so far: each exchange counts once as it begins and once as it ends.
    uint32_t ExchangeSteps() const { return m_nExchangeSteps.load(); }

protected:
    int32_t LocalReply(std::vector<uint8_t>& reply);

private:
    std::atomic<bool> m_bInExchange{false};
    std::atomic<uint32_t> m_nExchangeSteps{0};
};

class CRyxApiEx2 : public CRyxApiEx {
public:
    CRyxApiEx2(uint32_t nameKind, const wchar_t* printer, uint32_t channelKind)
        : CRyxApiEx(nameKind, printer, channelKind) {}

    int32_t GetPrinterReply(std::vector<uint8_t>& reply) override;
    int32_t GetCsicReplacementReset(std::vector<uint8_t>& reply) override;
    int32_t GetCsicReplacementResetNetWork(std::vector<uint8_t>& reply);
    int32_t GetPrinterStatus(std::vector<uint8_t>& reply);
    // -1 without a network channel or when the device id lists no D4; else 1 or 0 from the probe.
    int32_t CheckPrintServer();
    CommandRoad Road() const;
    bool OnNetworkChannel() const { return m_bSelected && m_Selected.dwChannel == kRyxNetworkChannel; }

    uint8_t m_bySnmpErrorStatus = 0;
    int32_t m_nPrintServerType = -1;
    SnmpCommandSettings m_snmp;
};

class CRyxCmdChnl : public CRyxApiEx2 {
public:
    using Callback = void (*)(void* user, UINT message, WPARAM wParam, LPARAM lParam);

    CRyxCmdChnl(uint32_t nameKind, const wchar_t* printer, uint32_t channelKind)
        : CRyxApiEx2(nameKind, printer, channelKind) {}
    ~CRyxCmdChnl() override;

    // Callback form: the owner selected and opened the channel; poll period 500 ms.
    bool StartBlockingThread(HWND window, Callback callback, void* user);
    // List form: the thread opens the first of the kinds that selects and opens; 1000 ms.
    bool StartBlockingThread(HWND window, const uint32_t* kinds, uint32_t bytes, bool useAvailableChannel);
    void EndBlockingThread(bool wait);
    void QueueCommand(const uint8_t* bytes, uint32_t length);
    void QueueCommand(const std::vector<uint8_t>& bytes) { QueueCommand(bytes.data(), static_cast<uint32_t>(bytes.size())); }
    bool GetReply(CMD_DATA& out);
    void RemoveReply();
    bool Running() const { return m_bRunning.load(); }
    // The blocking thread while it is kept (until EndBlockingThread waits for it); null before.
    HANDLE ThreadHandle() const { return m_hThread.get(); }
    size_t PendingCommands();
    uint32_t PollPeriodMs() const { return m_dwPeriod; }

    // Builders of the printer commands: each queues on the road's form.
    void ReturnCleaningError(uint32_t type);
    void GetCsicCartridgeInfoIA00();
    void GetAppletData();
    void QueueCsicReplacementReset();
    void ResetPrinterRJ(uint32_t flags, uint8_t jobNameType, const uint8_t* table, size_t n);
    // The "ii" command of one cartridge from the command table of `type` (the model's ink
    // count): types 2, 4-9 and 11 "ii" 02 00 01 (index + 1) for an index from 0 to type - 1;
    // type 1 "ii" 02 00 01 00 when `modelInkCount` is above 1, else "ii" 02 00 01 01; any other
    // type or index an empty command. Result 1.
    int QueueTableCommand(uint32_t type, int32_t index, int32_t modelInkCount = 0);

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    void RyxBlockingThreadMain();
    bool StartThread();
    void Notify(int32_t result);
    // The thread's sleep between passes (through the clock); an end cuts it short.
    void Pause(DWORD ms);

    std::mutex m_sendLock;
    std::mutex m_replyLock;
    std::deque<CMD_DATA> m_send;
    std::deque<CMD_DATA> m_replies;
    HWND m_hWnd = nullptr;
    uint32_t m_dwPeriod = 1000;
    kv::platform::UniqueHandle m_hThread;
    // Set by EndBlockingThread: the thread leaves its sleep at once, so the owner's wait for it
    // (a window's thread, ending a check or itself) does not last the rest of a poll period.
    kv::platform::UniqueHandle m_hStop;
    std::atomic<bool> m_bRunning{false};
    bool m_bUseAvailableChannel = false;
    std::vector<uint32_t> m_kinds;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
};
