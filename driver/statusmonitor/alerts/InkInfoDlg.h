// CInkInfoDlg: the cartridge information dialog (template 106) the status window's cartridge
// button opens. For each cartridge it shows the production date, the name or code, the colour
// and the logo text, read from the chip: a worker opens a command channel (network or local),
// reads the logo flags when needed and sends the first "ii" query; each reply (WM_USER+20) is
// parsed, shown, and the next cartridge asked, one after the other. A close while a reply is
// awaited only hides the dialog, which ends once the last reply is in; ShowWindow(SW_SHOW)
// cancels such a close. At most eleven cartridge positions have controls.
// Beside it the static reading operations of the chip replies and the DAT file.
#pragma once

#include "driver/statusmonitor/acquisition/CmdChannel.h"
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "platform/handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

// The string of the UI resource module that stands for "@" in DAT-file cartridge names.
constexpr uint32_t kCsicAtTextId = 30696;
constexpr int kInkInfoTemplateId = 106;
constexpr int kInkInfoPositions = 11;
// Texts of the dialog.
constexpr UINT kInkInfoNotAvailable = 30690;
constexpr UINT kInkInfoDate = 30691;
constexpr UINT kInkInfoGenuine = 30692;

// The control ids of one cartridge position: columns A (date), B (name), C (colour), D (logo),
// and the icon.
struct InkInfoRow {
    int a, b, c, d, icon;
};
const InkInfoRow& InkInfoControls(int position);
// The icon of a cartridge code (0: none).
int InkInfoIconOf(uint16_t code);

class CInkInfoDlg : public CStmDialog {
public:
    CInkInfoDlg();
    ~CInkInfoDlg() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    using CStmDialog::DoModal;
    // The run; 2 after a normal close.
    INT_PTR DoModal(const wchar_t* datPath, const wchar_t* printerName, const uint16_t* codes, int32_t logoFlags);
    INT_PTR DoModal(const wchar_t* datPath, const wchar_t* printerName, const uint16_t* codes);
    // SW_SHOW first cancels a close under way. 0 without a window.
    BOOL ShowWindow(int command);
    // Sets the cartridge icons once per run; 1 when set (or already), 0 otherwise.
    int SetInkIcon(const uint16_t* codes);
    bool Running() const { return m_bRunning.load(); }

    // CsicAnalyzeReply, tracing the failed step.
    static int AnalyzeInfomationData(const uint8_t* reply, int32_t length, CsicCartridgeInfo* records, int32_t index);
    // 1 when the key has a non-empty value in section "CSIC" (or "CSIC:<region id>") of the DAT
    // file; the value decoded into its codes and name. 0 otherwise (also without path or key).
    static int GetInfoFileCSICData(const wchar_t* datPath, const wchar_t* key, int32_t* code1, int32_t* code2,
                                   CStmString* name);

    CStmString m_strDatPath;
    CStmString m_strPrinter;
    std::unique_ptr<CRyxCmdChnl> m_pChannel;
    std::atomic<bool> m_bRunning{false};
    int32_t m_nQueryState = 0;   // 0 idle, 1 a cartridge reply awaited, 2 the last reply taken
    int32_t m_nCurrent = 0;
    CsicCartridgeInfo m_Records[kCsicCartridgeMax];
    std::atomic<int32_t> m_bIconsSet{0};
    const uint16_t* m_pCodes = nullptr;
    int32_t m_bCodeReplyPending = 0;
    CStmString m_strCode[kCsicCartridgeMax];
    HWND m_hColumn[4][kInkInfoPositions] = {};
    int32_t m_nLogoFlags = -1;
    std::atomic<int32_t> m_bCloseRequested{0};
    std::atomic<int32_t> m_bStop{0};
    kv::platform::UniqueHandle m_hWorker;  // the cartridge-information thread

private:
    BOOL OnInitDialog();
    static unsigned __stdcall CsicCartridgeInfoThread(void* self);
    void CsicCartridgeInfoMain();
    bool OpenAndStart();
    void SendFirstQuery();
    void OnRyxSendRev(WPARAM wParam, LPARAM lParam);
    void NextCartridge();
    void SetTcode(const std::vector<uint8_t>& reply);
    void DispData(int mode);
    void SetText(int column, int32_t cartridge, const wchar_t* text);
    CStmString Text(int column, int32_t cartridge) const;
    void OnClose();
    void CloseChannel();
    void EndWorkerAndChannel();
    int32_t InkCount() const;
    HMODULE Module() const;
};
