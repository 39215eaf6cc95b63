#include "station/machinecontrol/requests/UsbInstanceId.h"

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// One to four hexadecimal digits at `at`.
bool ReadHex4(const std::wstring& text, size_t at, uint32_t& out)
{
    uint32_t value = 0;
    size_t n = 0;
    while (n < 4 && at + n < text.size()) {
        const int digit = HexDigit(text[at + n]);
        if (digit < 0) break;
        value = value * 16 + static_cast<uint32_t>(digit);
        ++n;
    }
    if (n == 0) return false;
    out = value;
    return true;
}

}  // namespace

bool MCParseUsbInstanceId(const std::wstring& id, uint32_t& vendorId, uint32_t& productId, std::wstring& suffix)
{
    const size_t first = id.find(L'_');
    if (first == std::wstring::npos) return false;
    const size_t second = id.find(L'_', first + 1);
    if (second == std::wstring::npos) return false;
    const size_t slash = id.find(L'\\', second + 1);
    if (slash == std::wstring::npos) return false;
    uint32_t vendor = 0, product = 0;
    if (!ReadHex4(id, first + 1, vendor) || !ReadHex4(id, second + 1, product)) return false;
    vendorId = vendor;
    productId = product;
    suffix = id.substr(slash + 1);
    return true;
}

bool MCUsbSerialOfInstanceId(const std::wstring& id, uint32_t& vendorId, uint32_t& productId, std::wstring& serial)
{
    std::wstring suffix;
    uint32_t vendor = 0, product = 0;
    if (!MCParseUsbInstanceId(id, vendor, product, suffix)) return false;
    suffix = suffix.substr(0, suffix.find(L'\\'));
    if (suffix.empty()) return false;
    vendorId = vendor;
    productId = product;
    serial = suffix;
    return true;
}
