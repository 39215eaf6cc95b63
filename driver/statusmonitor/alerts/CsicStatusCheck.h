// The cartridge check windows: CsicStatusCheck reads one status reply and derives per-cartridge
// results from its logo flags; CsicIIStatusCheck (format II) runs one first, then asks the chip
// of each cartridge named by the status's RC bits ("ii", one at a time) and tests its logo text.
// Both are hidden modeless dialogs (template 107) to which the channel threads post, or run
// without a window (the channel thread calls them back; the caller waits for that thread).
//
// Every wait for a channel thread is bounded: the library's receive time-out plus a margin on the
// clock seam; then the pending receive is cancelled and the thread joined, and the check ends
// with -63 (status) or -65 (cartridge replies).
#pragma once

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/acquisition/CmdChannel.h"
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

constexpr int32_t kCsicCheckTemplateId = 107;

// Result codes of the checks.
constexpr int32_t kCsicNoPrinterName = -51;
constexpr int32_t kCsicNoChannelObject = -59;
constexpr int32_t kCsicChannelFailed = -61;
constexpr int32_t kCsicLibraryDisabled = -62;
constexpr int32_t kCsicStatusFailed = -63;
constexpr int32_t kCsicNoCartridgeToQuery = -64;
constexpr int32_t kCsicCommandFailed = -65;
constexpr int32_t kCsicNoReadableAnswer = -66;
constexpr int32_t kCsicNoWindow = -99;

// Time the check gives a channel thread beyond the library's receive time-out.
constexpr uint32_t kCsicWaitMarginMs = 3000;
constexpr uint32_t kCsicWaitBoundMs = kRyxReceiveTimeoutMs + kCsicWaitMarginMs;

// What the channels call back on the windowless path (the context of ResultCallback).
class CsicCallbackTarget {
public:
    virtual ~CsicCallbackTarget() = default;
    virtual int32_t OnChannelCallback(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// What both checks share: the run with the hidden window, or without one when the window
// cannot be created (or is not wanted), and the result and window choice it works on.
class CsicCheckBase : public CStmModelessDialog, public CsicCallbackTarget {
public:
    int32_t m_nResult = 0;
    int32_t m_bCreateWindow = 1;

protected:
    // Runs the check's exchange: in the hidden window's loop when m_bCreateWindow is 1 and the
    // window comes up, else on the caller's thread, waiting for the channel thread to end (the
    // wait bound cancels a read that hangs). Returns m_nResult.
    int32_t RunExchange(CStmTrace& trace);
    // 1 when the channel thread runs (the exchange is under way), 0 after a failure.
    virtual int OnInitDialog() = 0;
    virtual void EndCheck() = 0;
    // The channel thread of the windowless run (null when none runs).
    virtual HANDLE ChannelThread() const = 0;
};

class CsicStatusCheck : public CsicCheckBase {
public:
    CsicStatusCheck();
    ~CsicStatusCheck() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    int32_t OnChannelCallback(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The full check: reads the printer's status (mode 1: only the cartridges in the RC field).
    int32_t CheckPrnStatus(const wchar_t* printerName, int32_t mode);
    // The status object of a reply the caller holds (no channel, no logo test): 0 or -63.
    int32_t CheckPrnStatus(uint32_t channelKind, uint16_t channelFlags, const uint8_t* reply, int32_t length);

    void GetLogoResult(int32_t* results) const;
    int32_t GetCartridgeLogoFlags() const;  // status field 0x24, -1 without a status
    int32_t GetRcFlags() const;             // status field 0x0E
    int32_t GetMainteGenuineFlags() const;
    const CPrinterStatus* Status() const { return m_pStatus.get(); }

    // The channels' callback: the context is the CsicCallbackTarget of a check (nothing without).
    static void ResultCallback(void* context, UINT message, WPARAM wParam, LPARAM lParam);

    int32_t m_bDone = 0;
    int32_t m_nMode = 0;
    std::atomic<int32_t> m_nReplyState{0};
    std::unique_ptr<CPrinterStatus> m_pStatus;
    std::atomic<int32_t> m_bCheckEnded{0};
    CStmString m_strPrinter;
    std::unique_ptr<CRyxStatChannel> m_pChannel;
    int32_t m_nRcMask = -1;
    int32_t m_nLogoResult[kCsicCartridgeMax] = {};

private:
    int OnInitDialog() override;
    void EndCheck() override;
    HANDLE ChannelThread() const override;
    void OnResultRyxStatus(WPARAM wParam, LPARAM lParam);
    void OnResultRyxStChannel();
    // "CartridgeCode" of the printer's target key (type-340 printers); false on any failure.
    bool StoreCartridgeCodes();
    std::atomic<uint32_t> m_nProgress{0};
};

class CsicIIStatusCheck : public CsicCheckBase {
public:
    explicit CsicIIStatusCheck(const wchar_t* datPath);
    ~CsicIIStatusCheck() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    int32_t OnChannelCallback(UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t CheckComInkStatus(const wchar_t* printerName, int32_t mode, int32_t allowMissingRc, int32_t sendEx);
    // The same with mode 0 and no "ex", the status taken from the caller's reply.
    int32_t CheckComInkStatus(const wchar_t* printerName, uint32_t channelKind, uint16_t channelFlags,
                              const uint8_t* reply, int32_t length);

    void GetLogoResult(int32_t* results) const;
    // 1 with the records of all cartridges; 0 when count is not the model's ink count.
    int GetCartridgeRecords(CsicCartridgeInfo* records, int32_t count) const;
    CStmString GetCartridgeName(const CsicCartridgeInfo& record) const;
    const int32_t* AnalysisResults() const { return m_nAnalysis; }

    int32_t m_nTestedCount = 0;
    CStmString m_strDatPath;
    CsicStatusCheck m_StatusCheck;
    int32_t m_nMode = 0;
    int32_t m_bAllowMissingRc = 0;
    int32_t m_bSendEx = 0;
    int32_t m_nExchangeState = 0;
    int32_t m_bExSent = 0;
    std::atomic<int32_t> m_bCheckEnded{0};
    CStmString m_strPrinter;
    std::unique_ptr<CRyxCmdChnl> m_pChannel;
    int32_t m_nRcValue = -1;
    int32_t m_nCurrent = 0;
    int32_t m_nRemainingRc = -1;
    int32_t m_nLogoResult[kCsicCartridgeMax] = {};
    CsicCartridgeInfo m_Records[kCsicCartridgeMax];
    int32_t m_nAnalysis[kCsicCartridgeMax] = {};
    int32_t m_nSendCount = 0;

private:
    int32_t Run();
    int OnInitDialog() override;
    void EndCheck() override;
    HANDLE ChannelThread() const override;
    void OnResultCmdSendRev(WPARAM wParam, LPARAM lParam);
    void CheckLOGOstringErr();
    // The first check row whose RC bit shares a bit with the remaining bits; null when none.
    const STM_CSIC_CHECK* FindNextCheckRow() const;
    const STM_CSIC_CHECK* RowOfCartridge(int32_t cartridge) const;
    bool QueueCartridge(const STM_CSIC_CHECK& row);
    std::atomic<uint32_t> m_nProgress{0};
};
