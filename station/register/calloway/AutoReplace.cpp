#include "station/register/calloway/AutoReplace.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/register/calloway/MCAccessor.h"
#include "station/register/calloway/SDKAccessor.h"
#include "station/register/common/ConfigFile.h"
#include "station/register/common/PrinterRegisterUtility.h"
#include "station/sdk/QRMErrors.h"
#include "station/stationutil/ZULPrinterRegistration.h"

#include <cwchar>
#include <memory>

AutoReplace::AutoReplace(const std::vector<ZULPrinterInfo>& unconnected, const std::vector<ZULPrinterInfo>& unregistered,
                         SDKAccessor* sdk)
    : m_vecUnconnectedPrinter(unconnected), m_vecUnregisteredPrinter(unregistered), m_pQRMSDK(sdk)
{
}

std::wstring AutoReplace::Message(int id)
{
    ConfigFile config;
    std::wstring text;
    if (!config.GetString(id, text)) {
        ZUL_LOG(1, "Failed to GetString");
        text.clear();
    }
    return text;
}

std::wstring AutoReplace::AskMessage() { return Message(StringID_AskPrinterReplace); }
std::wstring AutoReplace::ExecMessage() { return Message(StringID_ExecMessage); }
std::wstring AutoReplace::FailedMessage() { return Message(StringID_ReplaceFailed); }

bool AutoReplace::SaveAnsweredYes()
{
    ConfigFile config;
    const bool error = config.SetErrorStringID();
    const bool answered = config.AnsweredYesTo();
    return error && answered;
}

int AutoReplace::PreExecute()
{
    ZUL_LOG(3, "in");
    int result = kAutoReplaceFailed;
    std::vector<ZULPrinterInfo> printers;
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    if (db == nullptr || !db->GetPrinterList(printers)) {
        ZUL_LOG(1, "bGet != false");
    } else if (m_vecUnconnectedPrinter.empty()) {
        ZUL_LOG(1, "m_vecUnconnectedPrinter.empty() == false");
    } else {
        // Every registered printer but the one being replaced, then the new printer.
        std::vector<std::wstring> names;
        const wchar_t* replaced = m_vecUnconnectedPrinter.front().wstrQueueName;
        for (const ZULPrinterInfo& printer : printers) {
            if (std::wcscmp(printer.wstrQueueName, replaced) != 0) names.emplace_back(printer.wstrQueueName);
        }
        if (!m_vecUnregisteredPrinter.empty()) names.emplace_back(m_vecUnregisteredPrinter.front().wstrQueueName);
        if (WaitUntilIdleOrSleep(names)) {
            result = 0;
        } else {
            ZUL_LOG(1, "bWait != false");
        }
    }
    ZUL_LOG(3, "out result=%d", result);
    return result;
}

bool AutoReplace::WaitUntilIdleOrSleep(const std::vector<std::wstring>& queueNames)
{
    std::vector<std::unique_ptr<MCAccessor>> accessors;
    for (const std::wstring& name : queueNames) {
        auto accessor = std::make_unique<MCAccessor>();
        if (accessor->Open(name.c_str()) != MCERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"failed to open %ls", name.c_str());
            return false;
        }
        accessors.push_back(std::move(accessor));
    }
    for (int total = 0;;) {
        bool ready = true;
        for (const auto& accessor : accessors) {
            QRMPrinterStatusRecord status{};
            if (accessor->GetStatus(reinterpret_cast<uint8_t*>(&status)) != MCERROR_NO_ERROR) return false;
            ZUL_LOG(3, "status=%d", static_cast<int>(status.eState));
            if (status.eState != MCPrtStt_Idle && status.eState != MCPrtStt_PowerSave) ready = false;
        }
        if (ready) {
            ZUL_LOG(3, "All printers are idle or sleep.");
            return true;
        }
        kv::platform::SleepMs(kAutoReplacePollPeriodMs);
        total += kAutoReplacePollPeriodMs;
        ZUL_LOG(3, "%d/%d", total, AUTO_PRINTER_REGISER_IDLE_SLEEP_TIMEOUT);
        if (total >= AUTO_PRINTER_REGISER_IDLE_SLEEP_TIMEOUT) return false;
    }
}

int AutoReplace::Execute()
{
    ConfigFile config;
    ZUL_LOG(3, "in");
    int result = kAutoReplaceFailed;
    do {
        if (m_pQRMSDK == nullptr) {
            ZUL_LOG(1, "m_pQRMSDK != NULL");
            break;
        }
        if (config.GetStringIDAnsweredYes() != StringID_AskPrinterReplace) {
            ZUL_LOG(1, "nAnswered == StringID_AskPrinterReplace");
            break;
        }
        ZUL_LOG(3, "Unconnected=%d, Unregistered=%d", static_cast<int>(m_vecUnconnectedPrinter.size()),
                static_cast<int>(m_vecUnregisteredPrinter.size()));
        if (m_vecUnconnectedPrinter.empty() || m_vecUnregisteredPrinter.empty()) {
            ZUL_LOG(1, "m_vecUnconnectedPrinter.empty() == false");
            break;
        }
        PrinterRegisterUtility::BackupPrinterDB();
        // The record as it stood before the takeover: its settings go to the new printer.
        const ZULPrinterInfo candidate = m_vecUnconnectedPrinter.front();
        ZULPrinterInfo old{};
        if (ZUL_PR_SetReplacePrinterSerial(candidate, old) != 0) {
            ZUL_LOG(1, "nError == QRMERROR_NO_ERROR");
            break;
        }
        if (m_pQRMSDK->UpdateFirmwareAll() != QRMERROR_NO_ERROR) {
            ZUL_LOG(1, "nError == QRMERROR_NO_ERROR");
            break;
        }
        if (m_pQRMSDK->SetPrinterInfo(candidate.wstrQueueName, candidate) != QRMERROR_NO_ERROR) {
            ZUL_LOG(1, "nError == QRMERROR_NO_ERROR");
            break;
        }
        result = 0;
    } while (false);
    ZUL_LOG(3, "out result=%d", result);
    return result;
}
