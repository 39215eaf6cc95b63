// The printer's status reply ("@BDC ST2"), asked of the emulated printer through the
// bidirectional library (KV470RYX.dll) that lies beside the calling module: the status reader's
// one query.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv::companions {

// The folder of the module that holds this code, ending in a backslash.
std::wstring OwnFolder();

// One D4 exchange with the printer of the queue: sends the command, gives the reply's bytes;
// false when the library is missing or the printer does not answer.
bool ExchangeD4(const std::wstring& printer, const std::uint8_t* command, std::size_t size,
                std::vector<std::uint8_t>& reply);

// Asks the printer of that queue for its status reply (the binary form with the driver's
// fields); false when the library is missing or the printer does not answer.
bool QueryPrinterStatus(const std::wstring& printer, std::vector<std::uint8_t>& reply);

// The queue name in the ANSI code page, as the bidirectional library takes it.
std::string AnsiName(const std::wstring& text);

}  // namespace kv::companions
