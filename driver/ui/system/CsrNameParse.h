// The server part of a client-side rendered printer's name ("\\CSR|server\..."). Plain C++.
#pragma once

#include <cstdint>
#include <string>

namespace kv::driversystem {

// 0 with the server, 13 when the name does not begin "\\CSR|", 87 for a null name or one without
// a server or the backslash after it (the Windows error numbers of GetCsrPrinterName).
std::uint32_t ParseCsrServer(const char16_t* name, std::u16string& server);

}  // namespace kv::driversystem
