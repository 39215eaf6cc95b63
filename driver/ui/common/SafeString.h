// Bounded string helpers of the driver configuration module: every copy and formatted print into
// a fixed-size buffer goes through them. The destination is always terminated, the result is 1
// when the whole text fitted and 0 otherwise, and every failure runs the module's debug hook
// (DebugBreakIfEnabled). Sizes count characters of the destination's type and include the
// terminator; a valid size lies in 1 .. 0x7FFFFFFF.
#pragma once

#include <cstddef>

namespace kv::driverui {

inline constexpr std::size_t kMaxBoundedSize = 0x7FFFFFFF;
inline constexpr std::size_t kMaxBoundedSource = 0x7FFFFFFE;

int SafeStrCopyA(char* destination, std::size_t size, const char* source);
int SafeStrCopyW(wchar_t* destination, std::size_t size, const wchar_t* source);
// The same for UTF-16 text held as char16_t (the model-data readers' text).
int SafeStrCopyU16(char16_t* destination, std::size_t size, const char16_t* source);
// Copies at most maxSource characters of the source.
int SafeStrNCopyW(wchar_t* destination, std::size_t size, const wchar_t* source, std::size_t maxSource);
int SafeFormatW(wchar_t* destination, std::size_t size, const wchar_t* format, ...);
// Characters before the terminator when one lies within maximum characters; else 0 (and the hook).
std::size_t SafeStrLenW(const wchar_t* text, std::size_t maximum);

// The hook of every failing bounded operation: counts the failure and, in the Windows builds,
// breaks into a debugger when bit 0 of the current user's "SOFTWARE\NORDA\PRINTER" value
// "QYDRV_DEBUG" is set (read once per process).
void DebugBreakIfEnabled();
// Failures seen by the hook in this process (tests).
unsigned long BoundedFailureCount();

}  // namespace kv::driverui
