// The automatic replacement: when exactly one registered printer cannot be reached and exactly
// one printer of the model is plugged in but not registered, the new printer takes over the old
// one's queue and database entry, every registered printer gets its firmware brought up to date,
// and the old printer's stored settings go to the new one. IAutoExecute is what the register
// holds; AutoReplace is its one form.
#pragma once

#include "common/PrinterDBAccessor.h"

#include <string>
#include <vector>

class SDKAccessor;

class IAutoExecute {
public:
    virtual ~IAutoExecute() = default;
    virtual int Execute() = 0;
    virtual int PreExecute() = 0;
    virtual std::wstring AskMessage() = 0;
    virtual std::wstring ExecMessage() = 0;
    virtual std::wstring FailedMessage() = 0;
    virtual bool SaveAnsweredYes() = 0;
};

// Polling limit of the wait for idle printers (milliseconds) and its period.
constexpr int AUTO_PRINTER_REGISER_IDLE_SLEEP_TIMEOUT = 600000;
constexpr int kAutoReplacePollPeriodMs = 2000;
constexpr int kAutoReplaceFailed = -7;

class AutoReplace : public IAutoExecute {
public:
    // Copies of both lists (the candidates first); the accessor is not owned.
    AutoReplace(const std::vector<ZULPrinterInfo>& unconnected, const std::vector<ZULPrinterInfo>& unregistered,
                SDKAccessor* sdk);

    int Execute() override;
    int PreExecute() override;
    std::wstring AskMessage() override;
    std::wstring ExecMessage() override;
    std::wstring FailedMessage() override;
    bool SaveAnsweredYes() override;

    // True when every printer of the list reached a ready state (idle or asleep) within the
    // polling limit; a printer that cannot be asked ends the wait at once with false.
    bool WaitUntilIdleOrSleep(const std::vector<std::wstring>& queueNames);

    const std::vector<ZULPrinterInfo>& Unconnected() const { return m_vecUnconnectedPrinter; }
    const std::vector<ZULPrinterInfo>& Unregistered() const { return m_vecUnregisteredPrinter; }

private:
    std::wstring Message(int id);

    std::vector<ZULPrinterInfo> m_vecUnconnectedPrinter;
    std::vector<ZULPrinterInfo> m_vecUnregisteredPrinter;
    SDKAccessor* m_pQRMSDK;
};
