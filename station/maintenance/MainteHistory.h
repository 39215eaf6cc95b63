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

// An error-history entry as machine control delivers it: 10 bytes, the code (LE) at 0, the
// sequence number at 2 (0: an empty entry, the table ends), then year - 2000, month, day, hour,
// minute, and two bytes not read.
constexpr size_t kErrorHistoryEntrySize = 10;
constexpr size_t kFatalHistoryRows = 20;
constexpr size_t kNormalHistoryRows = 80;

// The rows of a history table's data block of `size` bytes: one per entry from the first while
// its sequence number is not 0, at most maxRows, and never past the block (a short reply gives
// fewer rows). Rows are numbered from 1; fatal rows fill No, Code and DateTime.
std::vector<ErrorHistoryRow> HistoryRowsOfBlock(const uint8_t* block, size_t size, size_t maxRows, int dateOrder);
// Whether the block's first entry is empty (or the block holds none).
bool HistoryBlockEmpty(const uint8_t* block, size_t size);

// The date of a time in seconds since 1970 in local time by the date order (as the history
// rows); "-" when the C library cannot convert it (negative, beyond its range).
std::wstring HistoryDateText(int64_t seconds, int dateOrder);
