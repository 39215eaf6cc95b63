// The status emulation's command line and parameter-file key over any text.
#include "driver/statusmonitor/programs/common/EmulationArgs.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Each pair of bytes makes one character, low byte first; an odd last byte is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    EmulationArgs args;
    // An accepted file name must hold neither ".." nor a backslash, otherwise the run stops here.
    if (ParseEmulationArgs(text, args) && !args.paramFile.empty() &&
        (args.paramFile.find(L"..") != std::wstring::npos || args.paramFile.find(L'\\') != std::wstring::npos))
        __builtin_trap();
    std::wstring key, comma;
    // An empty separator would be refused, so "@" stands in for it.
    SplitEmulationKey(text, args.separator.empty() ? L"@" : args.separator, key, comma);
    return 0;
}
