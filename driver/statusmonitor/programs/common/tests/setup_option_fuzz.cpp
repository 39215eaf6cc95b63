// The set-up program's option parser over any command line.
#include "driver/statusmonitor/programs/common/SetupParam.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Joins byte pairs into wide characters, low byte first, leaving out zeros because Parse takes
// terminated text, and traps when the driver or INF name is longer than kSetupTokenMax.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        if (c != 0) text.push_back(c);
    }
    CSetupParam p;
    p.Parse(text.c_str());
    if (p.m_csDriverName.GetLength() > kSetupTokenMax || p.m_csInfFileName.GetLength() > kSetupTokenMax) __builtin_trap();
    (void)p.Describe();
    return 0;
}
