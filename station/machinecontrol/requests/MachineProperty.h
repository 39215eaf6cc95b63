// Request handler of class 2: everything a client reads from the printer (status, versions,
// identity, correction data, cartridge chips, histories, settings) and the small settings that
// one command writes.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/MachineRequest.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <memory>
#include <string>
#include <vector>

class CMachineProperty : public CMachineRequest {
public:
    CMachineProperty() = default;
    // For tests: the USB presence checker of the printer model.
    explicit CMachineProperty(const CHIDInfo& hid) : m_oHIDInfo(hid) {}
    ~CMachineProperty() override = default;

    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out) override;

    // Stores the printer's USB id; a known id is checked at once: -1113 (and the last
    // connection error -1113) when the device is absent.
    int SetUsbId(const std::wstring& usbId);
    const std::wstring& GetUsbId() const { return m_strUSBID; }

    using ParseFn = void (CMachineProperty::*)(CPrtCtrlCmd* reply, CMCVariant& out);

    // Correction data (also used directly by tests of the area rules).
    int GetBRS(int block, CMCByte& out);
    int CallCmdGetBRS(uint16_t& piece, uint16_t& pieceSize, CMCByte& out);
    int GetCB(int block, CMCByte& out);
    int CallCmdGetCB(uint32_t offset, uint32_t count, CMCByte& out);

private:
    // Builders of the setting commands (null on failure).
    std::unique_ptr<CPrtCtrlCmd> OnSleepTime(const CMCVariant& in);
    std::unique_ptr<CPrtCtrlCmd> OnBuzzerSetting(bool on);
    std::unique_ptr<CPrtCtrlCmd> OnSetStartupCleaning(bool on);
    std::unique_ptr<CPrtCtrlCmd> OnSetPeriodicNozzleCheck(bool on);
    std::unique_ptr<CPrtCtrlCmd> OnSetNozzleCheckPermission(bool permitted);
    std::unique_ptr<CPrtCtrlCmd> OnExchangePaper(const CMCVariant& in);
    std::unique_ptr<CPrtCtrlCmd> OneByteSetting(uint32_t commandId, uint8_t value);

    // Status and identity.
    int OnStatus(CMCVariant& out);
    int OnStatusCode(CMCVariant& out);
    int OnVersionInfo(CMCVariant& out);
    int OnDeviceID(CMCVariant& out);
    int OnGetCurrentSettings(CMCVariant& out, ParseFn parser);
    void GetAllCurrentSettings(CPrtCtrlCmd* reply, CMCVariant& out);
    void GetUsbIdSetting(CPrtCtrlCmd* reply, CMCVariant& out);

    // Correction data.
    int OnGetBRS(const CMCVariant& in, CMCVariant& out, bool sizeOnly);
    int OnGetColorBase(const CMCVariant& in, CMCVariant& out, bool sizeOnly);
    int ReadCorrectionArea(int (CMachineProperty::*read)(int, CMCByte&), const char* errorFormat,
                           const CMCVariant& in, CMCVariant& out, bool sizeOnly);

    // Cartridge chips.
    int OnGetCsicInfo(const CMCVariant& in, CMCVariant& out);
    int OnGetCsicInfoAll(CMCVariant& out);
    int OnGetCsicTCode(CMCVariant& out);
    int OnGetCsicColorInfo(CMCVariant& out);

    // Histories, nozzle result, paper remain.
    int OnGetErrorHistory(int kind, CMCVariant& out);
    int GetErrorHistory(int kind, int page, std::vector<MC_ErrorHistoryEntry>& entries);
    int AnalyzeErrorHistory(CPrtCtrlCmd* reply, const CMCByte& raw, std::vector<MC_ErrorHistoryEntry>& entries);
    int OnGetNozzleCheckResult(CMCVariant& out);
    int OnGetPaperRemain(const CMCVariant& in, CMCVariant& out, ParseFn parser);
    void GetPaperRemainInfo(CPrtCtrlCmd* reply, CMCVariant& out);

    // Flags, media table, heater.
    int OnCancelInkChangedFlag();
    int OnCancelPaperChangeFlag(const CMCVariant& in);
    int OnCancelErrorFlag(uint8_t flag);
    int OnGetMediaTable(const CMCVariant& in, CMCVariant& out);
    int OnGetHeater(CMCVariant& out);
    int LbReadRequest(const CMCByte& command, const char* code, CMCByte& data);

    // A D4 request with reply whose short form (NA/BUSY) has the given id; the data reply of
    // `dataId` is handed to `onData`. Shared by the performers.
    template <typename OnData>
    int ExchangeWithReply(CPrtCtrlCmd* command, uint32_t dataId, uint32_t shortId, OnData onData,
                          bool okIsUnexpected = false);

    CMCByte m_oCmdVI;
    CMCByte m_oCmdDI;
    CMCByte m_oBRSData;
    uint16_t m_usBRSCount = 0;
    uint16_t m_usBRSPieceSize = 0;
    std::wstring m_strUSBID;
    CHIDInfo m_oHIDInfo;
    CMCByte m_oCmdIA;
    CMCByte m_oCmdII[MCInkCart_Count];
};
