// Printer information of the printer object: reads from the last status or by a printer
// request, writes to the printer mirrored into the registered-printer database, and the
// status-monitor switch (id 106).
#include "station/sdk/QRMPrinter.h"

#include "common/PrinterDBAccessor.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinterInfoRules.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
constexpr long kFirmwareVersionOffset = 1769511;
constexpr int kDefaultMaxLength = 65;

template <size_t N>
void WidenInto(wchar_t (&to)[N], const uint8_t* from, size_t count)
{
    size_t i = 0;
    for (; i < count && i + 1 < N && from[i] != 0; ++i) to[i] = static_cast<wchar_t>(from[i]);
    for (; i < N; ++i) to[i] = L'\0';
}
}  // namespace

QRMPaperInfo CQRMPrinter::GetPaperInfo() { return PaperInfoOf(GetStatusRecord()); }

QRMPaperInfo CQRMPrinter::PaperInfoOf(const QRMPrinterStatusRecord& status)
{
    QRMPaperInfo info{};
    uint32_t sdkId = static_cast<uint32_t>(-1);
    ZULUtilConvertPrintModeIDForSDK(static_cast<uint32_t>(status.paperKind), &sdkId);
    info.PaperType = static_cast<int32_t>(sdkId);
    info.PaperRemaining = static_cast<uint32_t>(status.paperRemain);
    info.PaperWidth = qrminfo::PaperWidthMillimetres(status.paperWidth);
    return info;
}

QRMInkInfo CQRMPrinter::GetInkRemaining() { return qrminfo::InkRemaining(GetStatusRecord()); }

int CQRMPrinter::GetAIDFlag(uint8_t* flag)
{
    CMCVariant in, out;
    const int sent = Request(MC_REQ_ST_GET_CURRENTSETTINGS, in, out);
    if (sent != MCERROR_NO_ERROR) return sent;
    if (out.GetTag() != MCTag_MC_CurrentSettings || out.GetDataSize() < sizeof(MC_CurrentSettings)) {
        return QRMERROR_DETAIL_OUT_OF_MEMORY;
    }
    MC_CurrentSettings settings;
    std::memcpy(&settings, out.GetData(), sizeof(settings));
    *flag = settings.byNozzleCheck;
    return MCERROR_NO_ERROR;
}

bool CQRMPrinter::IsCustomMedia(int32_t id)
{
    int first = 0, last = -1;
    const int found = ZULGetCustomMediaIdRange(ZULIdUnitFW, &first, &last);
    if (found != 0) {
        ZUL_LOG_W(1, L"ZULGetCustomMediaIdRange : %d : [%ls]", found, m_strPrinterName.c_str());
        return false;
    }
    return id >= first && id <= last;
}

bool CQRMPrinter::IsRegistMedia(int32_t id)
{
    int first = 0, last = -1;
    const int found = ZULGetCustomMediaIdRange(ZULIdUnitFW, &first, &last);
    if (found != 0) {
        ZUL_LOG_W(1, L"ZULGetCustomMediaIdRange : %d : [%ls]", found, m_strPrinterName.c_str());
        return false;
    }
    if (id < first || id > last) return true;  // a fixed media
    return m_customMediaLengths.count(id) != 0;
}

bool CQRMPrinter::ReadFirmwareFileVersion(std::string& version)
{
    version.clear();
    wchar_t path[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePath(ZULDataID_FirmwareFile, 3, ZULModuleKind_Data, ZULPath_Full, path) != 0) return false;
    char text[8] = {};
    bool read = false;
    if (FILE* f = _wfopen(path, L"rb")) {
        read = std::fseek(f, kFirmwareVersionOffset, SEEK_SET) == 0 && std::fread(text, 1, 7, f) == 7;
        std::fclose(f);
    }
    if (read) version.assign(text, 7);
    return read;
}

bool CQRMPrinter::PrinterReportsFirmware(const std::string& version)
{
    CMCVariant in, out;
    const int sent = Request(MC_REQ_ST_VERSION, in, out);
    if (sent != MCERROR_NO_ERROR || (out.GetTag() != MCTag_BYTE && out.GetTag() != MCTag_TEXT) || !out.GetData() ||
        out.GetDataSize() < 7) {
        ZUL_LOG_W(1, L"MC_REQ_ST_VERSION : %d [%ls]", sent, m_strPrinterName.c_str());
        return false;
    }
    const std::string reported(reinterpret_cast<const char*>(out.GetData()), 7);
    if (reported != version) {
        ZUL_LOG(1, "Firmware Error : reported=%s expected=%s", reported.c_str(), version.c_str());
        return false;
    }
    return true;
}

int CQRMPrinter::ReadFirmwareVersion(QRMFirmwareVersionInfo* info)
{
    const wchar_t* name = m_strPrinterName.c_str();
    CMCVariant in, out;
    const int sent = Request(MC_REQ_ST_VERSION, in, out);
    if (sent != MCERROR_NO_ERROR || (out.GetTag() != MCTag_BYTE && out.GetTag() != MCTag_TEXT) || !out.GetData()) {
        ZUL_LOG_W(1, L"nMCResult= %d : PrinterInfoID=%d [%ls]", sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY,
                  QRM_INFO_ID_FIRMWAREVERSION, name);
        return QRMERROR_REQUEST;
    }
    const size_t length = out.GetDataSize() < 7 ? out.GetDataSize() : 7;
    WidenInto(info->FirmwareVersion, out.GetData(), length);
    std::string fileVersion;
    if (!ReadFirmwareFileVersion(fileVersion)) {
        ZUL_LOG_W(1, L"ZULGetFirmVersionFromFile Error : %d [%ls]", QRMERROR_REQUEST, name);
        return QRMERROR_REQUEST;
    }
    wchar_t fileWide[8] = {};
    WidenInto(fileWide, reinterpret_cast<const uint8_t*>(fileVersion.data()), 7);
    const int compared = ZULUtilCompareFirmwareVersion(fileWide, info->FirmwareVersion);
    info->VersionStatus = compared == 1 || compared == 2 ? static_cast<uint32_t>(compared) : 0;
    return QRMERROR_NO_ERROR;
}

int CQRMPrinter::GetPrinterInformation(int32_t id, void* record)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"IN ID = %d [%ls]", id, name);
    // The connected flag and the record the status ids answer from, taken together: a poll that
    // finds the printer gone clears the record along with the flag, so a record read apart from
    // the flag could answer a disconnect with zeros and success.
    bool connected;
    QRMPrinterStatusRecord status;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        status = m_status;
    }
    if (!connected) {
        ZUL_LOG_W(5, L"OUT QRMERROR_OFFLINE [%ls]", name);
        return QRMERROR_OFFLINE;
    }
    int nResult = QRMERROR_NO_ERROR;
    auto failed = [&](int mc) {
        ZUL_LOG_W(1, L"nMCResult= %d : PrinterInfoID=%d [%ls]", mc, id, name);
        nResult = QRMERROR_REQUEST;
    };
    switch (id) {
    case QRM_INFO_ID_PRINTERINFO: {
        auto* info = static_cast<QRMPrinterInfo*>(record);
        std::memset(info, 0, sizeof(*info));
        wcsncpy(info->ModelName, m_strDriverName.c_str(), 31);
        WidenInto(info->SerialNumber, status.serial, sizeof(status.serial));
        break;
    }
    case QRM_INFO_ID_FIRMWAREVERSION: nResult = ReadFirmwareVersion(static_cast<QRMFirmwareVersionInfo*>(record)); break;
    case QRM_INFO_ID_PAPER: *static_cast<QRMPaperInfo*>(record) = PaperInfoOf(status); break;
    case QRM_INFO_ID_INK: *static_cast<QRMInkInfo*>(record) = qrminfo::InkRemaining(status); break;
    case QRM_INFO_ID_MAINTENANCETANK:
        static_cast<QRMMaintenanceTankInfo*>(record)->MaintenanceTank = qrminfo::MaintenanceTank(status);
        break;
    case QRM_INFO_ID_ALL: {
        auto* all = static_cast<QRMAllInfo*>(record);
        all->Paper = PaperInfoOf(status);
        all->Ink = qrminfo::InkRemaining(status);
        all->MaintenanceTank.MaintenanceTank = qrminfo::MaintenanceTank(status);
        break;
    }
    case QRM_INFO_ID_BUZZER:
    case QRM_INFO_ID_ENERGYSAVING:
    case QRM_INFO_ID_TOTALNUMBERPRINT: {
        CMCVariant in, out;
        const int sent = Request(MC_REQ_ST_GET_CURRENTSETTINGS, in, out);
        if (sent != MCERROR_NO_ERROR || out.GetTag() != MCTag_MC_CurrentSettings ||
            out.GetDataSize() < sizeof(MC_CurrentSettings)) {
            failed(sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY);
            break;
        }
        MC_CurrentSettings settings;
        std::memcpy(&settings, out.GetData(), sizeof(settings));
        if (id == QRM_INFO_ID_BUZZER) {
            static_cast<QRMBuzzerInfo*>(record)->Buzzer = settings.byBuzzer == 0 ? 1 : 0;
        } else if (id == QRM_INFO_ID_ENERGYSAVING) {
            uint32_t value = 3;
            if (!qrminfo::EnergySavingOfSleepTime(settings.dwEco, &value)) {
                ZUL_LOG_W(1, L"Out of range : QRM_INFO_ID_ENERGYSAVING, EnergySaving=%d [%ls]",
                          static_cast<int>(settings.dwEco), name);
            }
            static_cast<QRMEnergySavingInfo*>(record)->EnergySaving = value;
        } else {
            static_cast<QRMTotalPrintInfo*>(record)->TotalNumberPrint = settings.dwTotalPrint;
        }
        break;
    }
    case QRM_INFO_ID_PERIODICNOZZLECHECK: {
        uint8_t flag = 0;
        const int read = GetAIDFlag(&flag);
        if (read != MCERROR_NO_ERROR) {
            failed(read);
            break;
        }
        static_cast<QRMPeriodicNozzleCheckInfo*>(record)->ePeriodNozzleCheck = flag == 1 ? 0 : 1;
        break;
    }
    case QRM_INFO_ID_MEDIATABLE: {
        auto* entry = static_cast<QRMMediaTableInfo*>(record);
        const uint8_t index = entry->Index;
        CMCVariant in, out;
        in.SetData(MCTag_BYTE, 1, 1, &index, 0);
        const int sent = Request(MC_REQ_ST_GET_MEDIATABLE, in, out);
        if (sent != MCERROR_NO_ERROR || out.GetTag() != MCTag_MC_MediaTableInfo || out.GetDataSize() < 112) {
            failed(sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY);
            break;
        }
        uint8_t bytes[112];
        std::memcpy(bytes, out.GetData(), sizeof(bytes));
        qrminfo::MediaTableFromPrinter(index, bytes, *entry);
        break;
    }
    case QRM_INFO_ID_HEATER: {
        CMCVariant in, out;
        const int sent = Request(MC_REQ_ST_GET_HEATER, in, out);
        if (sent != MCERROR_NO_ERROR || out.GetTag() != MCTag_FLAGS || out.GetDataSize() < 1) {
            failed(sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY);
            break;
        }
        static_cast<QRMHeaterInfo*>(record)->eHeater = out.GetData()[0] == 0 ? 1 : 0;
        break;
    }
    case QRM_INFO_ID_CSICINFO: {
        auto* info = static_cast<QRMCSICInfo*>(record);
        const uint8_t slot = static_cast<uint8_t>(info->Slot & 0xFF);
        CMCVariant in, out;
        in.SetData(MCTag_BYTE, 1, 1, &slot, 0);
        const int sent = Request(MC_REQ_ST_GET_CSICINFO, in, out);
        if (sent != MCERROR_NO_ERROR || out.GetTag() != MCTag_MC_InkCartridgeInfo || out.GetDataSize() < 216) {
            failed(sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY);
            break;
        }
        uint8_t bytes[216];
        std::memcpy(bytes, out.GetData(), sizeof(bytes));
        qrminfo::CsicFromPrinter(bytes, *info);
        break;
    }
    case QRM_INFO_ID_CSICTCODE: {
        CMCVariant in, out;
        const int sent = Request(MC_REQ_ST_GET_CSIC_TCODE, in, out);
        if (sent != MCERROR_NO_ERROR || out.GetTag() != MCTag_MC_CartridgeTexts || out.GetDataSize() < 192) {
            failed(sent != 0 ? sent : QRMERROR_DETAIL_OUT_OF_MEMORY);
            break;
        }
        MC_CsicTCode codes;
        std::memcpy(&codes, out.GetData(), sizeof(codes));
        auto* info = static_cast<QRMCSICTCodeInfo*>(record);
        for (int slot = 0; slot < 6; ++slot) {
            for (int i = 0; i < 16; ++i) info->TCode[slot][i] = static_cast<wchar_t>(codes.wstrTCode[slot][i]);
            info->TCode[slot][15] = L'\0';
        }
        break;
    }
    default: break;  // the main object lets no other id through; the record stays untouched
    }
    ZUL_LOG_W(5, L"OUT %d [%ls]", nResult, name);
    return nResult;
}

int CQRMPrinter::SetPrinterInformation(uint32_t handle, int32_t id, const void* record)
{
    if (id == QRM_INFO_ID_STM) return SetPrinterInformation2(handle, id, record);
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"IN ID = %d [%ls]", id, name);
    const int nResult = SetPrinterInformationChecked(id, record);
    ZUL_LOG_W(5, L"OUT %d [%ls]", nResult, name);
    return nResult;
}

int CQRMPrinter::SetPrinterInformation2(uint32_t handle, int32_t id, const void* record)
{
    const wchar_t* name = m_strPrinterName.c_str();
    if (id != QRM_INFO_ID_STM) {
        ZUL_LOG_W(2, L"Out of Range InfoID[%d] [%ls]", id, name);
        return QRMERROR_PARAMETER;
    }
    const uint32_t eSTM = static_cast<const QRMSTMInfo*>(record)->eSTM;
    if (eSTM > 1) {
        ZUL_LOG_W(2, L"QRM_INFO_ID_STM Param=%d [%ls]", static_cast<int>(eSTM), name);
        return QRMERROR_PARAMETER;
    }
    // Counted per handle: a handle raises the counter once however often it switches off, and
    // lowers only its own hold (also when it closes), so another holder's hold stays.
    return m_stm.Switch(handle, eSTM);
}

int CQRMPrinter::SetPrinterInformationChecked(int32_t id, const void* record)
{
    const wchar_t* name = m_strPrinterName.c_str();
    bool connected;
    QRMPrinterStatusRecord status;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        status = m_status;
    }
    if (!connected) return QRMERROR_OFFLINE;
    uint32_t bits = 0;
    const int lockState =
        CheckLock(QRM_LOCK_TARGET_MAINTENANCE | QRM_LOCK_TARGET_PRINTING | QRM_LOCK_TARGET_INITIALIZE, &bits);
    if (lockState != QRM_LOCK_STATE_UNLOCKED) {
        ZUL_LOG_W(3, L"CheckLock:%d : Printer:%ls eLockState[%d]", QRMERROR_DETAIL_LOCKED, name, lockState);
        return RefusalOf(bits);
    }
    const int32_t state = QRMToPrinterState(true, status);
    const bool ready = state == QRM_PRINTER_STATUS_READY || state == QRM_PRINTER_STATUS_POWERSAVE;
    const bool aidError = state == QRM_PRINTER_STATUS_ERROR && status.errorCode == MCPrtErr_AID;
    if (!(ready || (id == QRM_INFO_ID_PERIODICNOZZLECHECK && aidError))) return QRMERROR_DIFFERENT_STATUS;
    if (!ZULUtilIsSpoolerQueueEmpty(m_hPrinter.get())) return QRMERROR_EXIST_JOBS;
    if ((id == QRM_INFO_ID_PAPER || id == QRM_INFO_ID_PAPERFEED || id == QRM_INFO_ID_PAPERFEED_NOCHECK ||
         id == QRM_INFO_ID_PAPER_PRINTERID) &&
        status.paperWidth == 0) {
        ZUL_LOG_W(3, L"InfoID[%d] NoPaper [%ls]", id, name);
        return QRMERROR_NO_PAPER;
    }
    auto outOfRange = [&]() {
        ZUL_LOG_W(1, L"Error : %d : PrinterInfoID=%d [%ls]", QRMERROR_DETAIL_ID_RANGE, id, name);
        return QRMERROR_PARAMETER;
    };
    auto send = [&](uint32_t requestId, const CMCVariant& in) {
        CMCVariant out;
        const int sent = Request(requestId, in, out);
        if (sent != MCERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"nMCResult = %d : PrinterInfoID=%d [%ls]", sent, id, name);
            return QRMERROR_SET_INFORMATION;
        }
        return QRMERROR_NO_ERROR;
    };
    // The printer's media id of an SDK media id, known to the printer.
    auto printerMedia = [&](int32_t sdkType, int* media) {
        if (ZULUtilConvertPrintModeID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, sdkType, ZULIdUnitFW, media) != 0 ||
            *media < 0 || !IsRegistMedia(*media)) {
            ZUL_LOG_W(1, L"Unknown PapaerType(FW) : PaperType=%d [%ls]", sdkType, name);
            return false;
        }
        return true;
    };
    CPrinterDBAccessor* db = m_pPrinterDBAccessor;
    const int index = static_cast<int>(m_nDBIndex);
    switch (id) {
    case QRM_INFO_ID_PAPER:
    case QRM_INFO_ID_PAPER_PRINTERID: {
        const auto* paper = static_cast<const QRMPaperInfo*>(record);
        int media = paper->PaperType;
        if (id == QRM_INFO_ID_PAPER && !printerMedia(paper->PaperType, &media)) return QRMERROR_PARAMETER;
        int32_t maxLength;
        if (IsCustomMedia(media)) {
            const auto found = m_customMediaLengths.find(media);
            // A custom media the process does not know: the default length.
            maxLength = (found != m_customMediaLengths.end() ? found->second : kDefaultMaxLength) * 100;
        } else {
            int length = 0;
            if (ZULGetPaperMaxLength(0, paper->PaperType, status.paperWidth, &length) != 0) {
                ZUL_LOG_W(2, L"ZULGetPaperMaxLength failed : PaperType=%d [%ls]", paper->PaperType, name);
                length = kDefaultMaxLength;
            }
            maxLength = length * 100;
        }
        if (id == QRM_INFO_ID_PAPER && paper->PaperRemaining > static_cast<uint32_t>(maxLength)) return outOfRange();
        if (id == QRM_INFO_ID_PAPER_PRINTERID) maxLength = static_cast<int32_t>(paper->PaperRemaining);
        MC_PaperExchangeInfo exchange{media, maxLength, static_cast<int32_t>(paper->PaperRemaining)};
        CMCVariant in;
        in.SetData(MCTag_MC_PaperExchangeInfo, sizeof(exchange), 1, &exchange, 0);
        const int nResult = send(MC_REQ_ST_SET_EXCHANGEDPAPERINFO, in);
        // Only what the printer took goes to the database.
        if (nResult == QRMERROR_NO_ERROR && db) {
            db->SetPaperType(index, paper->PaperType);
            db->SetPaperRemain(index, static_cast<int32_t>(paper->PaperRemaining));
            db->SetPaperWidth(index, status.paperWidth);
            db->SetPaperMaxLen(index, maxLength);
        }
        return nResult;
    }
    case QRM_INFO_ID_BUZZER: {
        const uint32_t buzzer = static_cast<const QRMBuzzerInfo*>(record)->Buzzer;
        if (buzzer > 1) return outOfRange();
        const int nResult = send(buzzer == 0 ? MC_REQ_ST_BUZZER_ON : MC_REQ_ST_BUZZER_OFF, CMCVariant());
        if (nResult == QRMERROR_NO_ERROR && db) db->SetBuzzer(index, buzzer == 1 ? 1 : 0);
        return nResult;
    }
    case QRM_INFO_ID_ENERGYSAVING: {
        const uint32_t value = static_cast<const QRMEnergySavingInfo*>(record)->EnergySaving;
        uint32_t sleepTime = 3;
        if (!qrminfo::SleepTimeOfEnergySaving(value, &sleepTime)) {
            ZUL_LOG_W(2, L"in_nPrinterInfoID=%d, EnergySaving=%d [%ls]", id, static_cast<int>(value), name);
        }
        CMCVariant in;
        in.SetData(MCTag_ENUM, 4, 1, &sleepTime, 0);
        const int nResult = send(MC_REQ_ST_SLEEPTIME, in);
        if (nResult == QRMERROR_NO_ERROR && db) db->SetPowerSave(index, static_cast<int32_t>(value));
        return nResult;
    }
    case QRM_INFO_ID_BIDADJUST:
    case QRM_INFO_ID_BIDADJUST_NOCHECK: {
        const auto* bid = static_cast<const QRMBidAdjustInfo*>(record);
        int media = 0, quality = -1;
        if (!printerMedia(bid->PaperType, &media)) return QRMERROR_PARAMETER;
        if (ZULUtilConvertPrintModeID(ZULConvertTypeQuality, ZULIdUnitSystem, bid->Quality, ZULIdUnitFW, &quality) != 0 ||
            quality < 0) {
            return QRMERROR_PARAMETER;
        }
        if (id == QRM_INFO_ID_BIDADJUST && !qrminfo::IsValidGap(bid->Gap)) {
            ZUL_LOG_W(1, L"Error : %d : in_nPrinterInfoID=%d, Gap=%d [%ls]", QRMERROR_DETAIL_ID_RANGE, id, bid->Gap, name);
            return QRMERROR_PARAMETER;
        }
        MC_Bidi data{media, quality, bid->Gap & 0xFF};
        CMCVariant in;
        in.SetData(MCTag_MC_Bidi, sizeof(data), 1, &data, 0);
        return send(MC_REQ_OP_SET_BID, in);
    }
    case QRM_INFO_ID_PAPERFEED:
    case QRM_INFO_ID_PAPERFEED_NOCHECK: {
        const auto* feed = static_cast<const QRMPaperFeedInfo*>(record);
        int media = 255;
        if (feed->PaperType != -2 && !printerMedia(feed->PaperType, &media)) return QRMERROR_PARAMETER;
        if (!qrminfo::IsValidPaperWidthClass(feed->ePaperWidth)) {
            ZUL_LOG_W(2, L"Unknown PapaerWidth : PaperWidth=%d InfoID[%d] [%ls]", feed->ePaperWidth, id, name);
            return QRMERROR_PARAMETER;
        }
        if (id == QRM_INFO_ID_PAPERFEED && !qrminfo::IsValidPaperFeed(feed->ePf)) {
            ZUL_LOG_W(1, L"Error : %d : in_nPrinterInfoID=%d, Pf=%d [%ls]", QRMERROR_DETAIL_ID_RANGE, id, feed->ePf, name);
            return QRMERROR_PARAMETER;
        }
        MC_PaperFeed data{static_cast<uint8_t>(media), static_cast<uint8_t>(feed->ePaperWidth), {0, 0}, feed->ePf};
        CMCVariant in;
        in.SetData(MCTag_MC_PaperFeed, sizeof(data), 1, &data, 0);
        return send(MC_REQ_OP_SET_PAPERFEED, in);
    }
    case QRM_INFO_ID_PERIODICNOZZLECHECK: {
        const uint32_t wanted = static_cast<const QRMPeriodicNozzleCheckInfo*>(record)->ePeriodNozzleCheck;
        if (wanted > 1) return outOfRange();
        uint8_t flag = 0;
        const int read = GetAIDFlag(&flag);
        if (read != MCERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"nMCResult = %d : PrinterInfoID=%d [%ls]", read, id, name);
            return QRMERROR_SET_INFORMATION;
        }
        const bool on = flag == 1;
        if ((wanted == 0) == on) return QRMERROR_NO_ERROR;  // already so: nothing is sent
        CMCVariant none, ignored;
        Request(MC_REQ_ST_CANCEL_CLEANING_FAILED, none, ignored);
        return send(wanted == 0 ? MC_REQ_ST_PERIODICNOZZLECHECK_ON : MC_REQ_ST_PERIODICNOZZLECHECK_OFF, CMCVariant());
    }
    case QRM_INFO_ID_MEDIATABLE: {
        MC_MediaTableRequest data{};
        uint8_t bytes[113];
        qrminfo::MediaTableToPrinter(*static_cast<const QRMMediaTableInfo*>(record), bytes);
        data.byIndex = bytes[0];
        std::memcpy(data.byEntry, bytes + 1, 112);
        CMCVariant in;
        in.SetData(MCTag_MC_MediaTableRequest, sizeof(data), 1, &data, 0);
        return send(MC_REQ_OP_SET_MEDIATABLE, in);
    }
    case QRM_INFO_ID_HEATER: {
        const uint32_t heater = static_cast<const QRMHeaterInfo*>(record)->eHeater;
        if (heater > 1) return outOfRange();
        return send(heater == 0 ? MC_REQ_OP_SET_HEATER_ON : MC_REQ_OP_SET_HEATER_OFF, CMCVariant());
    }
    default: return outOfRange();
    }
}
