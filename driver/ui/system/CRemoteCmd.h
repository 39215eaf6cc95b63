// The printer's power-off and sleep timers from the driver: set by a small raw print job in
// remote mode, read back through the status module's pass-through commands. One object per
// timer kind and send or query (the printer-information dialog makes them). Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>

#include "driver/ui/system/TimerCommands.h"

namespace kv::driversystem {

class CRemoteCmd {
public:
    explicit CRemoteCmd(unsigned kind) : m_kind(kind) {}
    virtual ~CRemoteCmd() = default;

    // Builds the set command with the value in minutes; 1 for the two kinds, 0 for another.
    int SetTimerValue(unsigned value);
    // Writes the setting job with the command built last as one raw document "NORDA
    // PrinterSetting" through the spooler seam; 1 when every write and the page and document
    // ends succeeded.
    int SendByPrintJob(HANDLE printer);
    // Asks the printer for the timer through the status module at the path; 1 with *value in
    // minutes, else 0 with *value 0.
    int SendByStm(const wchar_t* printerName, const wchar_t* statusModulePath, int* value);

    const std::uint8_t* Command() const { return m_command; }
    std::size_t CommandLength() const { return m_commandLength; }

private:
    unsigned m_kind;
    std::uint8_t m_command[kTimerCommandBuffer] = {};
    std::size_t m_commandLength = 0;
    std::uint8_t m_query[kTimerCommandBuffer] = {};
};

}  // namespace kv::driversystem
