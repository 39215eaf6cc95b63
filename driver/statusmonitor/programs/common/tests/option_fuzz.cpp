// The option scanner and the key table over any text (the command line and parameter files
// come from outside): every option is walked and stored, nothing is read outside the text.
#include "driver/statusmonitor/programs/common/OptionScanner.h"
#include "driver/statusmonitor/utilities/StmParam.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes a character, as a parameter file holds them.
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    std::wstring key, value;
    int n = 0;
    for (; n < 10000; ++n) {
        const int length = StmGetOption(text.data(), text.size(), n, key, value);
        if (length < 0) break;
        if (static_cast<size_t>(length) != value.size() || value.size() > kStmOptionValueMax || key.size() > kStmOptionKeyMax)
            __builtin_trap();
    }
    // The whole text as narrow bytes too (a command line of single-byte characters).
    std::wstring narrow(data, data + size);
    CStmParam param;
    param.m_strOption = narrow.c_str();
    param.ParseOptionText();
    param.m_strOption = text.c_str();
    param.ParseOptionText();
    return 0;
}
