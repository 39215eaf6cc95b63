// The DAT-file value decoder and field splitter on any text: byte 0 chooses right to left, the
// rest are the value's characters.
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::wstring value;
    for (size_t i = 1; i < size; ++i) value.push_back(static_cast<wchar_t>(data[i]));
    const std::wstring decoded = CsicDecodeDatValue(value, L"(at)", (data[0] & 1) != 0);
    const CsicDatEntry entry = CsicSplitDatValue(decoded);
    if (entry.name.size() > 259) std::abort();
    return 0;
}
