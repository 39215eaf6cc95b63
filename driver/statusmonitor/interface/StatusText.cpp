#include "driver/statusmonitor/interface/StatusText.h"

namespace {

int Digit(wchar_t c, int base) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

int ParseTwoDigitByte(const wchar_t* two, uint8_t* out, int base) {
    if (two == nullptr || out == nullptr || (base != 10 && base != 16) || two[0] == 0) return 0;
    const int high = Digit(two[0], base), low = Digit(two[1], base);
    if (high < 0 || low < 0) return 0;
    *out = static_cast<uint8_t>(high * base + low);
    return 1;
}

std::wstring ParameterFileOfRunEntry(const std::wstring& entry) {
    const size_t option = entry.find(L"/F");
    if (option == std::wstring::npos) return std::wstring();
    const size_t open = entry.find(L'"', option);
    if (open == std::wstring::npos) return std::wstring();
    const size_t close = entry.find(L'"', open + 1);
    if (close == std::wstring::npos) return std::wstring();
    return entry.substr(open + 1, close - open - 1);
}
