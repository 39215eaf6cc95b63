// Fuzzes the instance-id parser: the input's bytes as UTF-16 code units of a device instance id.
// Whatever the device list reports, the parser stays inside the text, and what it gives back is
// consistent with the text it was given.
#include "station/machinecontrol/requests/UsbInstanceId.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring id;
    for (size_t i = 0; i + 1 < size; i += 2) id.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    uint32_t vendor = 0xFFFFFFFF, product = 0xFFFFFFFF;
    std::wstring suffix;
    if (MCParseUsbInstanceId(id, vendor, product, suffix)) {
        if (vendor > 0xFFFF || product > 0xFFFF) __builtin_trap();
        if (suffix.size() >= id.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0) __builtin_trap();
    }
    std::wstring serial;
    if (MCUsbSerialOfInstanceId(id, vendor, product, serial)) {
        if (serial.empty() || serial.find(L'\\') != std::wstring::npos || id.find(serial) == std::wstring::npos)
            __builtin_trap();
    }
    return 0;
}
