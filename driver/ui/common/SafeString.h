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
// Copies at most maxSource characters of the source; a maxSource above kMaxBoundedSource empties
// the destination and fails.
int SafeStrNCopyA(char* destination, std::size_t size, const char* source, std::size_t maxSource);
int SafeStrNCopyW(wchar_t* destination, std::size_t size, const wchar_t* source, std::size_t maxSource);
// Appends the source to the text of a destination of exactly kSafeCatSize bytes. When it does not
// fit, the destination keeps its text and as much of the source as fits (byte 519 zero); when
// no terminator lies within the 520 bytes nothing is written. Both fail with 0 and the hook.
inline constexpr std::size_t kSafeCatSize = 520;
int SafeStrCatA(char* destination, const char* source);
int SafeFormatW(wchar_t* destination, std::size_t size, const wchar_t* format, ...);
// Characters before the terminator when one lies within maximum characters; else 0 (and the hook).
std::size_t SafeStrLenA(const char* text, std::size_t maximum);
std::size_t SafeStrLenW(const wchar_t* text, std::size_t maximum);

// A heap array of wide characters allocated once at construction (never grows). Set and Format
// clear the whole array and then copy or format under the contract above; both give 0 without
// the hook for an empty buffer or a null argument.
class CWideBuffer {
public:
    explicit CWideBuffer(int characters);
    ~CWideBuffer();
    CWideBuffer(const CWideBuffer&) = delete;
    CWideBuffer& operator=(const CWideBuffer&) = delete;

    int Set(const wchar_t* source);
    int Format(const wchar_t* format, ...);

    wchar_t* m_pText = nullptr;  // null when empty
    int m_nBytes = 0;            // size in bytes
    int m_nChars = 0;            // size in characters (the bound of further bounded calls)
};

// A newly allocated 512-byte buffer with the formatted text (cut to 511 characters, always
// terminated); null for a null format or a failed allocation. Released with std::free.
inline constexpr int kAnsiAllocSize = 512;
char* FormatAnsiAlloc(const char* format, ...);

// The hook of every failing bounded operation: counts the failure and, in the Windows builds,
// breaks into a debugger when bit 0 of the current user's "SOFTWARE\NORDA\PRINTER" value
// "QYDRV_DEBUG" is set (read once per process).
void DebugBreakIfEnabled();
// Failures seen by the hook in this process (tests).
unsigned long BoundedFailureCount();

}  // namespace kv::driverui
