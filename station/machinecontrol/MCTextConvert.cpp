#include "station/machinecontrol/MCTextConvert.h"

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
int Digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One hex number of up to `count` characters, read as far as the digits go.
uint32_t ScanHex(const char* text, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count && text[i] != '\0'; ++i) {
        const int d = Digit(text[i]);
        if (d < 0) {
            break;
        }
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}
}  // namespace

int ConvertAscii2Bytes(const char* text, size_t length, CMCByte& out)
{
    if (text == nullptr && length > 0) {
        return MCERROR_OTHER;
    }
    try {
        std::string padded;
        if (length % 2 == 1) {
            padded.push_back('0');
        }
        padded.append(text ? text : "", length);
        std::vector<uint8_t> bytes;
        bytes.reserve(padded.size() / 2);
        for (size_t i = 0; i + 1 < padded.size(); i += 2) {
            const unsigned char a = static_cast<unsigned char>(padded[i]);
            const unsigned char b = static_cast<unsigned char>(padded[i + 1]);
            if ((a & 0x80) != 0 || (b & 0x80) != 0) {
                ZUL_LOG(1, "error value:0x%s", padded.c_str());
                return MCERROR_BAD_HEX;
            }
            const int hi = Digit(static_cast<char>(a));
            const int lo = Digit(static_cast<char>(b));
            bytes.push_back(hi < 0 || lo < 0 ? 0 : static_cast<uint8_t>(hi * 16 + lo));
        }
        out = CMCByte(std::move(bytes));
        return MCERROR_NO_ERROR;
    } catch (const std::bad_alloc&) {
        return MCERROR_MEMORY;
    } catch (...) {
        return MCERROR_OTHER;
    }
}

int ConvertAscii2Int(const char* text, size_t length, int32_t& value)
{
    value = 0;
    CMCByte bytes;
    const int result = ConvertAscii2Bytes(text, length, bytes);
    if (result != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "nResult == MCERROR_NO_ERROR\tbail");
        return result;
    }
    const uint8_t* b = bytes.GetDataPtr();
    switch (bytes.GetSize()) {
    case 1: value = b[0]; break;
    case 2: value = (b[0] << 8) | b[1]; break;
    case 4:
        value = static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                                     (static_cast<uint32_t>(b[2]) << 8) | b[3]);
        break;
    default: value = 0; break;
    }
    return MCERROR_NO_ERROR;
}

uint16_t ConvertAscii2Word(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    if (std::strlen(text) > 3) {
        const uint32_t low = ScanHex(text, 2);
        const uint32_t high = ScanHex(text + 2, 2);
        return static_cast<uint16_t>((high << 8) | low);
    }
    return static_cast<uint16_t>(ScanHex(text, 3));
}

uint32_t ConvertAscii2DWord(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    if (std::strlen(text) < 8) {
        return ConvertAscii2Word(text);
    }
    const char low[5] = {text[0], text[1], text[2], text[3], 0};
    const char high[5] = {text[4], text[5], text[6], text[7], 0};
    return static_cast<uint32_t>(ConvertAscii2Word(low)) | (static_cast<uint32_t>(ConvertAscii2Word(high)) << 16);
}

void ConvertHex2Bytes(const char* text, size_t digitCount, uint8_t* out, size_t capacity)
{
    if (text == nullptr || out == nullptr || capacity == 0 || capacity < digitCount / 2) {
        return;
    }
    for (size_t i = 0; i + 1 < digitCount + 1 && i / 2 < digitCount / 2; i += 2) {
        out[i / 2] = static_cast<uint8_t>(ScanHex(text + i, 2));
    }
}

void FormatHexDump(const uint8_t* bytes, size_t length, std::wstring& out)
{
    for (size_t i = 0; i < length && bytes != nullptr; ++i) {
        wchar_t item[8];
        std::swprintf(item, 8, L"%02X ", bytes[i]);
        out += item;
    }
}

std::string FormatHexDumpA(const uint8_t* bytes, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length && bytes != nullptr; ++i) {
        char item[8];
        std::snprintf(item, sizeof(item), "%02X ", bytes[i]);
        out += item;
    }
    return out;
}

int ConvertResult(const std::string& text)
{
    if (text == "OK") return MCERROR_NO_ERROR;
    if (text == "NA") return MCERROR_RESULT_NA;
    if (text == "BUSY") return MCERROR_RESULT_BUSY;
    return MCERROR_RESULT_OTHER;
}
