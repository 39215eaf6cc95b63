// Fuzz target: the DEVMODE comparison and log fields over two DEVMODEs cut from the input
// (their declared sizes are whatever the bytes say).
#include "station/sdk/QRMDevmodeRules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
    const std::vector<uint8_t> a(data + 2, data + 2 + split);
    const std::vector<uint8_t> b(data + 2 + split, data + size);
    const qrmdevmode::DevmodeView va(a.data(), a.size()), vb(b.data(), b.size());
    std::vector<qrmdevmode::Difference> differences;
    qrmdevmode::IsSameWithoutPaperLength(va, vb, &differences);
    qrmdevmode::IsSameWithoutPaperLength(va, va, nullptr);
    qrmdevmode::LogFields(va);
    qrmdevmode::CalcPageTimeout(vb, static_cast<int32_t>(size) * 1000, 1600);
    return 0;
}
