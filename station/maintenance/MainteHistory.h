// The printer's error history as the maintenance tool shows and saves it: one text row per
// history entry, the error-table id of a normal error's code, and the saved file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One row of the history lists. Fatal rows use No, Code and DateTime; normal rows all five.
struct ErrorHistoryRow {
    std::wstring No;        // row number, decimal
    std::wstring ErrorID;   // the error table's ErrorID of the code (normal rows)
    std::wstring Code;      // the entry's error code, four upper-case hexadecimal digits
    std::wstring DateTime;  // date in the date order, a blank, "hh:mm"
    std::wstring Details;   // the error table's Message1 of the code (normal rows)
};

// An error-history entry as the printer delivers it, as far as the rows read it.
constexpr size_t kErrorHistoryEntryRead = 8;  // bytes 0-1 code (LE), 3 year-2000, 4 month, 5 day, 6 hour, 7 minute

// Number, code and date and time of one entry (at least kErrorHistoryEntryRead bytes). Date
// order 0 month-day-year, 1 day-month-year, anything else year-month-day.
void ConvertHistoryData(int rowNumber, const uint8_t* entry, int dateOrder, ErrorHistoryRow& row);

// The error-table id of a normal error's code; none for the codes outside the table.
std::optional<uint32_t> HistoryErrorTableId(uint32_t errorCode);

// The text of the saved history: the "FATAL ERROR" block when fatal rows are given, the
// "NORMAL ERROR" block when normal rows are given, tab-separated, CR LF ended.
std::wstring ErrorHistoryText(const std::vector<ErrorHistoryRow>* fatal, const std::vector<ErrorHistoryRow>* normal);

// The file's bytes: the UTF-16 little-endian byte-order mark, then the text in UTF-16 LE (no
// terminating zero).
std::vector<uint8_t> ErrorHistoryFileBytes(const std::wstring& text);
