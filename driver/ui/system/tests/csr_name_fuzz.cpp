// Printer names as the spooler hands them over: any UTF-16 text through the "\\CSR|" parse.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/system/CsrNameParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char16_t> name(size / 2 + 1, u'\0');
    std::memcpy(name.data(), data, (size / 2) * 2);
    std::u16string server;
    const std::uint32_t result = kv::driversystem::ParseCsrServer(name.data(), server);
    if (result != 0 && result != 13 && result != 87) __builtin_trap();
    if (result == 0 && (server.empty() || server.find(u'\\') != std::u16string::npos)) __builtin_trap();
    return 0;
}
