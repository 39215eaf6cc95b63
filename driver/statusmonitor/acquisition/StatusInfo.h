// CStatusInfo: turns the printer's status reply into meaning. The conversions of the binary and
// the ASCII reply into a CStatusReply, the status number from the model's status-code table, the
// status-information row with its picture and buttons (plain C++, every build).
#pragma once

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusReply.h"
#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

constexpr size_t BINARY_STATUS_HEADER_S = 10;  // "@BDC ST2\r\n"
constexpr size_t ASCII_STATUS_HEADER_S = 9;    // "@BDC ST\r\n"

// Status channel ids and their source kinds (1: the channel delivers a reply to convert).
constexpr uint32_t kChannelStatus = 0x4;
constexpr uint32_t kChannelLocalStatus = 0x10000005;
constexpr uint32_t kChannelStatus3 = 0x10010003;
constexpr uint32_t kChannelStatus4 = 0x10000003;
constexpr uint32_t kChannelPrinterInfo = 0x2000001;
uint16_t SourceKindOfChannel(uint32_t channelId);

// Button ids of STM_STATUS_INFO columns 12 (main) and 13 (sub).
constexpr int32_t kButtonNone = 1600;
constexpr int32_t kButtonCancel = 1601;
constexpr int32_t kButtonCancelJob = 1605;
constexpr int32_t kButtonOffline = 1614;

// What CreateStatusObject hands to the status object: the converted reply (none without a
// reply), a private copy of the chosen row with its working buttons, its picture row.
struct StatusSelection {
    std::unique_ptr<CStatusReply> reply;
    STM_STATUS_INFO info{};
    int32_t infoIndex = -1;
    bool hasPrinterBmp = false;
    STM_PRINTER_BMP printerBmp{};
    int32_t statusNumber = -1;  // the number the row was searched for
};

class CStatusInfo : public CStmObject {
public:
    // The tables of the model; INKCOLORNUM of the profile (the inks whose state bits count).
    explicit CStatusInfo(const CPrinterDependTables& tables, int32_t inkColorNum = 4)
        : m_tables(tables), m_nInkColorNum(inkColorNum) {}
    ~CStatusInfo() override = default;

    // 1 on success, 0 on failure; the record keeps what was stored before a failure.
    int ConvertBinaryStatus(CStatusReply& record, const uint8_t* reply, int32_t length) const;
    int ConvertAsciiStatus(CStatusReply& record, const uint8_t* reply, int32_t length) const;
    // The status number of the first matching row of STM_STATUS_CODE, 0 when none.
    uint16_t GetStatusNo(const CStatusReply& record) const;
    uint64_t GetInkStateBits(const CStatusReply& record) const;
    static uint64_t GetWarningBits(const CStatusReply& record);
    static uint8_t PrincipalWarning(const CStatusReply& record);
    // Row index in STM_STATUS_INFO, or -1.
    int32_t SearchStatusInfo(uint16_t sourceKind, int32_t statusNumber) const;

    // The queue's job bytes for the offline button rule: -1 when the queue cannot be opened.
    using QueueJobBytes = std::function<int64_t()>;
    // Steps of CreateStatusObject before the status object is made: conversion (source kind 1
    // with a reply), status number, forced number, row, working buttons, picture row. False where
    // CreateStatusObject gives no object (an unreadable reply, no row, no picture table).
    bool SelectStatus(uint32_t channelId, const uint8_t* reply, int32_t length, uint32_t forcedStatusNo,
                      int32_t networkFlag, int32_t value, const QueueJobBytes& queueJobBytes,
                      StatusSelection& out) const;

    // The status object of a reply, a channel state or a forced status number; null where
    // SelectStatus gives nothing. The caller owns it. On Windows the offline button rule asks
    // queueJobBytes (CurrentQueueJobBytes for the current printer); without it the buttons stay.
    std::unique_ptr<CPrinterStatus> CreateStatusObject(uint32_t channelId, const uint8_t* reply, int32_t length,
                                                       uint32_t forcedStatusNo, int32_t networkFlag, int32_t value,
                                                       const QueueJobBytes& queueJobBytes = nullptr) const;
    // The model data file that names the trouble dialogs (null: none); 1.
    int SetProfilePath(const wchar_t* path);
    const CStmString& ProfilePath() const { return m_strProfile; }
    bool HtmlAssociated() const { return m_bHtmlAssociated != 0; }
    // The trouble-shooting dialog of the selected row: dwType, hTsResource, wTsParam. A local
    // channel is the printer's own status channel (0x10000005) without the network bit.
    void SetTroubleDialogInfo(StatusClassInfo& info, bool localChannel) const;

#ifdef _WIN32
    // The spooler questions of the status window (queue opened through the printer-open guard).
    static int CheckPrinterOffline(const wchar_t* printerName);
    static int CheckPrinterPause(const wchar_t* printerName);
    // The spooler's last error after the change; -1 when nothing was changed.
    static int SetPrinterOnline(const wchar_t* printerName);
    static int ResumeSpoolerPause(const wchar_t* printerName);
    // The byte size of the current printer's first two jobs; -1 when its queue cannot be opened.
    static int64_t CurrentQueueJobBytes();
#endif


private:
    bool InkEntryCode(uint8_t cartridge, uint8_t colour, size_t m, uint16_t& code) const;
    bool DetailMatches(const STM_STATUS_CODE& row, const CStatusReply& record, bool& genuineStop) const;

    const CPrinterDependTables& m_tables;
    int32_t m_nInkColorNum;
    CStmString m_strProfile;
    uint32_t m_bHtmlAssociated = 0;
};
