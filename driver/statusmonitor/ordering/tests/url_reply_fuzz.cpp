// Fuzz target: the URL service's reply (its length and text, outside input) and the address
// check before an address goes to the shell. The first four bytes are the reported length.
#include "driver/statusmonitor/ordering/OrderingRules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int32_t length = 0;
    std::memcpy(&length, data, 4);
    // The text exactly as long as the bytes give, so reading past it is a fault the tools see.
    std::vector<wchar_t> text;
    for (size_t i = 4; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    if (text.empty()) return 0;
    const int64_t bounded = length > static_cast<int64_t>(text.size()) - 1 ? static_cast<int64_t>(text.size()) - 1 : length;
    std::wstring url;
    if (TakeServiceUrl(text.data(), bounded, url)) {
        if (url.empty() || url.size() > kWebAddressMax || url.find(L'\0') != std::wstring::npos) __builtin_trap();
        uint32_t needed = 0;
        if (UrlSizeRule(url.size(), &needed) != 2 || needed != UrlByteSize(url.size())) __builtin_trap();
        url.push_back(0);
        (void)IsOpenableWebAddress(url.c_str());
    }
    text.push_back(0);
    if (IsOpenableWebAddress(text.data()) && std::wcslen(text.data()) > kWebAddressMax) __builtin_trap();
    return 0;
}
