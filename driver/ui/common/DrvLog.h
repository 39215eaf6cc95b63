// The log formatters of the driver configuration module: a line is formatted into a buffer of the
// given size (cut to fit, always terminated) and sent with its level on the shared debug-log
// channel through the module's own client. The module's log-line form is
//   "%s%s(%d)\t%s\t%s\n"  (prefix, source file name, line, function, message)
// with the prefix kDrvLogPrefix; check lines put the check's text and its failing value last.
#pragma once

namespace kv::driverui {

inline constexpr const char kDrvLogPrefix[] = "[QYD]";
inline constexpr const wchar_t kDrvLogPrefixW[] = L"[QYD]";
inline constexpr int kDrvLogLineSize = 512;

// The number of characters written, -1 when the text was cut, 0 (nothing sent) for a null
// format, a size of 0 or less, or a failed allocation.
int DebugLogPrintfA(int level, int size, const char* format, ...);
int DbgLogPrintfW(int level, int size, const wchar_t* format, ...);

// The file-name part of a source path (__FILE__).
const char* DrvLogFileName(const char* path);

}  // namespace kv::driverui

// A line of the module's form at a level (wide message).
#define KV_DRV_LOG_W(level, function, message)                                                                    \
    ::kv::driverui::DbgLogPrintfW((level), ::kv::driverui::kDrvLogLineSize, L"%s%S(%d)\t%S\t%s\n",                \
                                  ::kv::driverui::kDrvLogPrefixW, ::kv::driverui::DrvLogFileName(__FILE__), __LINE__, \
                                  (function), (message))
// A failed check at level 1: its text and the failing value.
#define KV_DRV_LOG_CHECK(checkText, value)                                                                         \
    ::kv::driverui::DebugLogPrintfA(1, ::kv::driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%d\n", ::kv::driverui::kDrvLogPrefix, \
                                    ::kv::driverui::DrvLogFileName(__FILE__), __LINE__, (checkText), static_cast<int>(value))
