/*
 * Turns the printer's raw error-history blocks into display rows, and rows into the text and bytes
 * of a history file. HistoryRowsOfBlock walks a block and has ConvertHistoryData format each
 * entry; ErrorHistoryText lays the rows out as tab-separated lines, and ErrorHistoryFileBytes
 * encodes such text. HistoryDateText formats a time in seconds with the same date orders. The
 * functions share no state.
 */
#include "station/maintenance/MainteHistory.h"

#include <ctime>
#include <cwchar>
#include <limits>

namespace {

// Callers with fewer than three values rely on the zero defaults; printf-style formatting ignores
// surplus arguments.
std::wstring Format(const wchar_t* format, int a, int b = 0, int c = 0)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, 64, format, a, b, c);
    return buffer;
}

// An empty field still gets its tab, which keeps the columns aligned, and the last line ends in CR
// LF too.
void AppendLine(std::wstring& text, std::initializer_list<const std::wstring*> fields)
{
    bool first = true;
    for (const std::wstring* field : fields) {
        if (!first) text += L'\t';
        text += *field;
        first = false;
    }
    text += L"\r\n";
}

}  // namespace

// Reads bytes 0 to 7 without a bounds check, so the caller must supply a whole entry. The code is
// low byte first: 0x2C, 0x01 becomes 012C. A year byte of 9 becomes 2009. Byte 2 is not used here;
// HistoryRowsOfBlock takes it as the end mark.
void ConvertHistoryData(int rowNumber, const uint8_t* entry, int dateOrder, ErrorHistoryRow& row)
{
    const int code = entry[0] | (entry[1] << 8);
    const int year = 2000 + entry[3];
    const int month = entry[4], day = entry[5], hour = entry[6], minute = entry[7];
    row.No = Format(L"%d", rowNumber);
    row.Code = Format(L"%04X", code);
    std::wstring date;
    if (dateOrder == 0) date = Format(L"%02d/%02d/%d", month, day, year);
    else if (dateOrder == 1) date = Format(L"%02d/%02d/%d", day, month, year);
    else date = Format(L"%d/%02d/%02d", year, month, day);
    row.DateTime = date + L" " + Format(L"%02d:%02d", hour, minute);
}

// Codes 5 to 40 repeat in groups of six: the first two give 22203, the third has no entry, and the
// last three give 22206, 22201 and 22202. Code 20 is the fourth of its group (15 past 5, remainder
// 3), hence 22206. Unlisted codes such as 7 or 43 return no value, which callers have to handle.
std::optional<uint32_t> HistoryErrorTableId(uint32_t code)
{
    switch (code) {
    case 0: return 22401;
    case 1: return 22403;
    case 4: return 22402;
    case 5: case 6: case 11: case 12: case 17: case 18: case 23: case 24: case 29: case 30: case 35: case 36:
        return 22203;
    case 8: case 14: case 20: case 26: case 32: case 38: return 22206;
    case 9: case 15: case 21: case 27: case 33: case 39: return 22201;
    case 10: case 16: case 22: case 28: case 34: case 40: return 22202;
    case 41: return 22404;
    case 42: return 22205;
    case 44: return 21106;
    case 45: return 21104;
    case 46: return 21108;
    case 47: return 21103;
    case 49: return 21105;
    case 51: return 21101;
    case 52: return 21102;
    case 53: return 22301;
    case 54: return 22302;
    case 55: return 22303;
    case 56: return 22305;
    case 57: return 22306;
    case 58: return 22311;
    case 59: return 21109;
    default: return std::nullopt;
    }
}

// A null list leaves its section out, while an empty one still gets its title. The titles are
// padded with empty fields to the width of their rows, three and five columns.
std::wstring ErrorHistoryText(const std::vector<ErrorHistoryRow>* fatal, const std::vector<ErrorHistoryRow>* normal)
{
    std::wstring text;
    const std::wstring empty;
    if (fatal) {
        const std::wstring title = L"FATAL ERROR";
        AppendLine(text, {&title, &empty, &empty});
        for (const ErrorHistoryRow& row : *fatal) AppendLine(text, {&row.No, &row.Code, &row.DateTime});
    }
    if (normal) {
        const std::wstring title = L"NORMAL ERROR";
        AppendLine(text, {&title, &empty, &empty, &empty, &empty});
        for (const ErrorHistoryRow& row : *normal)
            AppendLine(text, {&row.No, &row.ErrorID, &row.Code, &row.DateTime, &row.Details});
    }
    return text;
}

std::vector<uint8_t> ErrorHistoryFileBytes(const std::wstring& text)
{
    // The byte order mark FF FE announces UTF-16 with the low byte first, the order in which put
    // writes each unit.
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    auto put = [&](uint32_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t c : text) {
        const uint32_t cp = static_cast<uint32_t>(c);
        if (cp > 0xFFFF) {  // a 32-bit wchar_t (native build): a surrogate pair
            // For 0x1F600, v is 0xF600; its upper bits 0x3D give D83D and its lower ten bits 0x200
            // give DE00.
            const uint32_t v = cp - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(cp);
        }
    }
    return bytes;
}

std::vector<ErrorHistoryRow> HistoryRowsOfBlock(const uint8_t* block, size_t size, size_t maxRows, int dateOrder)
{
    std::vector<ErrorHistoryRow> rows;
    if (!block) return rows;
    // The bound drops an incomplete entry at the end of the block, and a zero in byte 2 ends the
    // list even if more data follows.
    for (size_t at = 0; at + kErrorHistoryEntrySize <= size && rows.size() < maxRows; at += kErrorHistoryEntrySize) {
        const uint8_t* entry = block + at;
        if (entry[2] == 0) break;
        // The row's reader takes code, then year at 3 to minute at 7.
        ErrorHistoryRow row;
        ConvertHistoryData(static_cast<int>(rows.size() + 1), entry, dateOrder, row);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Applies the row reader's own stop conditions to the first entry, so true means that no row would
// come out.
bool HistoryBlockEmpty(const uint8_t* block, size_t size)
{
    return !block || size < kErrorHistoryEntrySize || block[2] == 0;
}

std::wstring HistoryDateText(int64_t seconds, int dateOrder)
{
    if (seconds < 0) return L"-";
    std::tm local{};
#ifdef _WIN32
    const __time64_t value = seconds;
    if (_localtime64_s(&local, &value) != 0) return L"-";
#else
    // Where time_t has 32 bits, a larger value would be cut by the cast below and show a wrong
    // date.
    if (seconds > static_cast<int64_t>(std::numeric_limits<time_t>::max())) return L"-";
    const time_t value = static_cast<time_t>(seconds);
    if (!localtime_r(&value, &local)) return L"-";
#endif
    // The tm structure counts years from 1900 and months from 0, so 109 and 2 mean March 2009.
    const int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    if (dateOrder == 0) return Format(L"%02d/%02d/%d", month, day, year);
    if (dateOrder == 1) return Format(L"%02d/%02d/%d", day, month, year);
    return Format(L"%d/%02d/%02d", year, month, day);
}
