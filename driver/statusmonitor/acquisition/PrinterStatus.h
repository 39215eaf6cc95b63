// CPrinterStatus: the status object the status window, the alerts and the status-module
// interface work with. One converted status reply with the model's status-information row, the
// printer picture row and the trouble-shooting choice; around it the texts the user sees (the
// status message, the detailed status text with its placeholders filled in, media and paper
// texts), the ink values in their several forms and the ink web address.
//
// Plain C++ in every build: texts come from the status module's texts (StmTexts()), the model's
// tables from the printer-dependent tables. The spooler questions (IsEMFSpool,
// ConvertClusterPrinterName) exist on Windows only.
#pragma once

#include "driver/statusmonitor/acquisition/StatusReply.h"
#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>
#include <functional>

#ifdef _WIN32
#include <windows.h>
using StmResource = HRSRC;
#else
using StmResource = void*;
#endif

// Trouble-shooting dialog kinds (dwType).
constexpr uint32_t kTsNone = 0;
constexpr uint32_t kTsDialogResource = 2;
constexpr uint32_t kTsUtInkReplacement = 3;
constexpr uint32_t kTsWndInkReplacement = 4;
constexpr uint32_t kTsSetup = 5;
constexpr uint32_t kTsPaperJam = 6;
constexpr uint32_t kTsSupport = 7;
constexpr uint32_t kTsRescueFatal = 8;
constexpr uint32_t kTs72 = 9;
constexpr uint32_t kTs110 = 10;
constexpr uint32_t kTsSupport2 = 11;

// Paper-remaining status numbers.
constexpr int32_t STATUSNO_PAPERNEAREND_CM = 82;
constexpr int32_t STATUSNO_PAPERNEAREND_FT = 83;
constexpr int32_t STATUSNO_PAPERNEAREND_PA = 84;

// What CreateStatusObject hands the status object.
struct StatusClassInfo {
    const CStatusReply* pStatusBuff = nullptr;
    const STM_STATUS_INFO* pStatusInfo = nullptr;
    const STM_PRINTER_BMP* pPrinterBmp = nullptr;
    uint32_t dwType = kTsNone;
    CStmString strTsName;
    StmResource hTsResource = nullptr;
    uint16_t wTsParam = 0;
    int32_t nValue = 0;
};

struct TroubleShootInfo {
    uint32_t dwType = kTsNone;
    CStmString strName;
    StmResource hResource = nullptr;
    uint16_t wParam = 0;
};

// GetInkStatus kinds.
enum InkStatusKind : int32_t {
    kInkValues = 0,       // n bytes of Ink
    kInkLetters = 1,      // the same with 'r', 'i', 'g', 'f' for the condition codes
    kInkExtraValues = 2,  // n bytes of InkExtra
    kInkStates = 3,       // m state numbers
    kInkCodes = 4,        // m low bytes of InkCode
};

// Ink state numbers of kind 3.
constexpr uint8_t kInkStateNormal = 0;
constexpr uint8_t kInkStateLow = 1;
constexpr uint8_t kInkStateEnd = 2;
constexpr uint8_t kInkStateReplace = 4;
constexpr uint8_t kInkStateNotInstalled = 5;
constexpr uint8_t kInkStateGenuineUnknown = 6;
constexpr uint8_t kInkStateFault = 7;

class CPrinterStatus : public CStmObject {
public:
    // An object without reply: every member zero.
    CPrinterStatus();
    // The tables outlive the object (the status module's holder).
    CPrinterStatus(const StatusClassInfo& info, const CPrinterDependTables& tables);
    ~CPrinterStatus() override = default;
    CPrinterStatus(const CPrinterStatus&) = delete;
    CPrinterStatus& operator=(const CPrinterStatus&) = delete;

    uint32_t GetTroubleShootInfo(TroubleShootInfo& out) const;
    // The texts: their length, 0 (and an empty text) when nothing was loaded.
    size_t LoadStatusMessage(CStmString& out) const;
    size_t LoadStatusString(CStmString& out) const;
    int32_t GetPaperRemainNo() const;
    // 1 with the values in out; 0 without a reply, buffer, with an unknown kind or a short buffer.
    int GetInkStatus(int32_t kind, uint8_t* out, uint32_t size) const;
    int GetInkLowFlag(int32_t inkIndex) const;
    int GetMaintenanceTankState(int32_t kind, uint8_t* out, uint32_t size) const;
    // The ink web address: ink parameters of the copy, with the header when switched on.
    void GetInkStatusURL(CStmString& out, const CStatusReply* replyCopy, int headerSwitch) const;
    void GetMediaName(CStmString& out) const;
    void GetMediaWidth(CStmString& out) const;
    void GetPaperRemainText(CStmString& out) const;
    // 0 for an invalid status or one without logo flags; else 1 when the logo-flag test of the
    // cartridge checks (the flags against the all-colour mask) marks one of the model's inks.
    int GetLogoError() const;
    int HasNonGenuineInk() const { return GetLogoError(); }
    // The notification value of the cartridge's STM_COLOR_NOTIFY row; 0 when absent.
    int32_t LookupPrinterTableValue(uint16_t cartridgeCode) const;
#ifdef _WIN32
    // 1 when the spooler job's data type contains "EMF" (queue by printer name, else by port).
    int IsEMFSpool(DWORD jobId, const wchar_t* printerName, const wchar_t* portName) const;
#endif

    bool HasReply() const { return m_bHasReply != 0; }
    const CStatusReply& Reply() const { return m_Reply; }
    const STM_STATUS_INFO& StatusInfoRow() const { return m_StatusInfo; }
    // The status window's corrections of a status (ready-print and initial-fill texts) rewrite
    // the row and the trouble-shooting kind of its own copy.
    STM_STATUS_INFO& StatusInfoRow() { return m_StatusInfo; }
    void SetTroubleShootType(uint32_t type) { m_dwTsType = type; }
    const STM_PRINTER_BMP& PrinterBmp() const { return m_PrinterBmp; }
    int32_t Value() const { return m_nValue; }

    // The driver media name road (profile GetStrFromYot 1): media byte to its name through the
    // driver's utility library and settings API of the current printer (GetDriverMediaNameByYot);
    // empty on any failure. A function set here takes its place (tests); natively the name is
    // empty unless one is set.
    using DriverMediaNameFn = std::function<CStmString(uint8_t mediaByte)>;
    static void SetDriverMediaName(DriverMediaNameFn fn);

private:
    int32_t InkCountN() const;  // GetInkCountRemain, else GetInkCount
    int32_t InkCountM() const;  // GetInkCountMax, else GetInkCount
    CStmString GetMediaNameSub(uint8_t mediaByte) const;
    CStmString InkList(int32_t k) const;
    void FillTokens(CStmString& text, int32_t k) const;
    CStmString PrinterPartsText() const;
    CStmString UserSupportCodeText(int32_t k) const;
    CStmString QueueName() const;

    int32_t m_bHasReply = 0;
    CStatusReply m_Reply;
    STM_STATUS_INFO m_StatusInfo{};
    STM_PRINTER_BMP m_PrinterBmp{};
    uint32_t m_dwTsType = kTsNone;
    CStmString m_strTsName;
    StmResource m_hTsResource = nullptr;
    uint16_t m_wTsParam = 0;
    int32_t m_nValue = 0;
    const CPrinterDependTables* m_pTables = nullptr;
};

// The built-in media table's text id for a media byte (rows whose second byte is 255), -1 when
// absent.
int32_t BuiltInMediaTextId(uint8_t mediaByte);
// The status window's standard media width (1/360 inch).
uint32_t StandardMediaWidth(uint32_t width);

#ifdef _WIN32
// "\\CSR|server\rest" to "\\server\" and the queue's DsSpooler printerName; a Windows error code.
DWORD ConvertClusterPrinterName(HANDLE printer, const wchar_t* name, wchar_t* buffer, DWORD* size);
#endif
