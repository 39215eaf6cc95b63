// The debug-log client and the check macros of the station family.
//
// Every log line goes, as one record, onto the machine's shared-memory debug-log channel that a
// separate logger program reads. The client only opens the channel's objects: with no logger
// running a write is dropped and the caller goes on.
//
// Log lines
//   ZUL_LOG(level, "format", ...)      "[ZUL]<file>(<line>)\t<Class::Routine>\t<message>\n"
//   ZUL_LOG_W(level, L"format", ...)   the same with a wide format (MS conventions: %s is a wide
//                                      string in a wide format, %S a narrow one)
//   Levels: 0 shared object or instance could not be made, 1 errors and failed checks,
//   2 warnings, 3 information, 5 trace ("IN"/"OUT", lock steps), 99 event and data dumps.
//
// Checks: one result variable, one exit at the end of the routine.
//
//   int CFoo::Bar(int in_nIndex)
//   {
//       int nResult = ZULERROR_PARAMETER;       // the failure value a bail leaves behind
//       kv::platform::UniqueHandle hFile;       // declare before the first check (a goto may
//                                               // not jump over an initialisation); the owner
//                                               // closes it on every path
//       ZUL_CHECK_BAIL(in_nIndex >= 0);
//       ZUL_CHECK_BAIL_VALUE(in_nIndex < m_nCount, in_nIndex);
//       nResult = ZULERROR_NO_ERROR;
//   ZUL_EXIT:                                   // the label every bail jumps to
//       return nResult;
//   }
//
//   int CFoo::Baz()
//   {
//       int nResult = ZULERROR_NO_ERROR;
//       try {
//           ZUL_CHECK_THROW(m_pDoc != nullptr, ZULERROR_EMPTY_VALUE);   // throws the int code
//           ZUL_CHECK_THROW_VALUE(n < 5, ZULERROR_PARAMETER, n);
//       }
//       ZUL_CATCH_RESULT(nResult, ZULERROR_UNEXPECTED)   // int -> its code, anything else -> -1003
//       return nResult;
//   }
//
// Both families log the condition's text at level 1 before they leave. A routine whose checks
// sit inside a lambda or a nested block can still use ZUL_CHECK_BAIL as long as ZUL_EXIT is in
// the same function. The bail forms take a source path as the compiler gives it (__FILE__), the
// message form the file name without its folder.
//
// Tests: the wait for the logger's buffer goes through the clock seam (platform/clock.h). Under a
// ManualClock a write that finds the buffer busy is dropped at once and counts the whole wait
// (10 000 ms) as passed; without a logger nothing waits at all.
#pragma once

#include "common/ZULErrors.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

// The channel's named objects (the logger creates them; the client only opens them).
#define ZUL_LOG_CHANNEL_PREFIX L"Global\\E0F47BF7-898A-4655-A6E0-59B9CE2F04EF_KV470_"
constexpr const wchar_t kZULLogMutexName[] = ZUL_LOG_CHANNEL_PREFIX L"MUTEX_BUFFER";
constexpr const wchar_t kZULLogBufferReadyName[] = ZUL_LOG_CHANNEL_PREFIX L"BUFFER_READY";
constexpr const wchar_t kZULLogDataReadyName[] = ZUL_LOG_CHANNEL_PREFIX L"DATA_READY";
constexpr const wchar_t kZULLogBufferName[] = ZUL_LOG_CHANNEL_PREFIX L"BUFFER";

// One debug-log record: level byte, process id, thread id, ANSI text (packed, little-endian).
constexpr size_t kZULLogRecordSize = 4096;
constexpr size_t kZULLogTextOffset = 9;
constexpr size_t kZULLogMaxText = kZULLogRecordSize - kZULLogTextOffset - 1;  // 4086 bytes
// How long a writer waits for the logger to free the buffer.
constexpr uint32_t kZULLogBufferWaitMs = 10000;
// The buffer size every log line of the system is formatted into.
constexpr int kZULLogLineSize = 512;

#ifdef _WIN32
using ZULLogHandle = HANDLE;
#else
using ZULLogHandle = void*;
#endif

// The process's client of the channel. A zero-filled object is a valid, closed client, so a module
// that must keep its own (the driver configuration module) can hold one as a plain member.
// Between two writes only the mutex handle stays open.
class CZULLogClient {
public:
    // The process's client, created on the first call (safe when threads race to it) and kept
    // until the process ends.
    static CZULLogClient* GetInstance();

    void WriteA(int level, const char* text);
    void WriteW(int level, const wchar_t* text);

    // Opens the channel mutex once and waits for it (no time-out).
    bool LockBuffer();
    // LockBuffer, then both events and the mapping, and maps the view; false at the first
    // failing step (what was opened stays open for Close).
    bool Open();
    // Unmaps and closes what Open opened and releases the mutex when it is open.
    void Close();

    ZULLogHandle m_hMutex;
    // Longest wait for the channel mutex in milliseconds (through the clock seam); 0: no limit.
    // A write that cannot take the mutex in time is dropped.
    uint32_t m_nMutexWaitMs;
    ZULLogHandle m_hBufferReady;
    ZULLogHandle m_hDataReady;
    ZULLogHandle m_hMap;
    void* m_pBuffer;

private:
    // Open's steps after the mutex is held.
    bool OpenChannel();
    void WriteRecord(int level, const char* ansiText, const wchar_t* wideText, size_t wideLength);
};

#ifndef _WIN32
// Native builds have no channel: records go to this sink when one is set (tests), else nowhere.
using ZULNativeLogSink = void (*)(int level, const char* text);
void ZULSetNativeLogSink(ZULNativeLogSink sink);
#else
// Tests: every record this module's client writes also goes to the tap (the text as the channel
// would carry it, wide text converted), whether a logger runs or not, so that a test keeps the
// log of the code it hosts and prints it when it fails. Null takes the tap away. Each module
// that links this library has a tap of its own.
using ZULLogTap = void (*)(int level, const char* text);
void ZULSetLogTapForTests(ZULLogTap tap);
#endif

// printf-style entry points through which every line passes. The buffer size is in bytes (A) or
// wide characters (W); the text is cut to fit and always terminated. Returns the number of
// characters formatted, -1 when the text was cut, 0 (and writes nothing) for a null format,
// a non-positive size or a failed allocation.
int ZULLogPrintA(int level, int bufferSize, const char* format, ...);
int ZULLogPrintW(int level, int bufferSize, const wchar_t* format, ...);

// A new heap buffer of 512 bytes / wide characters holding the formatted text (cut to fit,
// terminated); the caller frees it with free(). Null for a null format or a failed allocation.
char* ZULFormatStringA(const char* format, ...);
wchar_t* ZULFormatStringW(const wchar_t* format, ...);

// va_list forms of the above (for wrappers of this library's users).
int ZULVFormatA(char* buffer, int size, const char* format, va_list args);
int ZULVFormatW(wchar_t* buffer, int size, const wchar_t* format, va_list args);

// What the macros call. The routine name is the compiler's pretty function name, reduced to the
// qualified name ("CPrinterDBAccessor::GetInstance").
void ZULLogMessageA(int level, const char* file, int line, const char* function, const char* format, ...);
void ZULLogMessageW(int level, const char* file, int line, const char* function, const wchar_t* format, ...);
void ZULLogCheckBail(const char* file, int line, const char* condition);
void ZULLogCheckBailValue(const char* file, int line, const char* condition, int value);
void ZULLogCheckThrow(const char* file, int line, const char* condition, int code);
void ZULLogCheckThrowValue(const char* file, int line, const char* condition, int code, int value);

// Pieces of a line, exposed for the tests and for modules that build their own lines.
const char* ZULBaseFileName(const char* path);                  // text behind the last \ or /
size_t ZULQualifiedName(const char* prettyFunction, char* out, size_t outSize);

#if defined(__GNUC__)
#define ZUL_FUNCTION_NAME __PRETTY_FUNCTION__
#else
#define ZUL_FUNCTION_NAME __FUNCTION__
#endif

#define ZUL_LOG(level, ...) ZULLogMessageA((level), __FILE__, __LINE__, ZUL_FUNCTION_NAME, __VA_ARGS__)
#define ZUL_LOG_W(level, ...) ZULLogMessageW((level), __FILE__, __LINE__, ZUL_FUNCTION_NAME, __VA_ARGS__)

#define ZUL_CHECK_BAIL(cond)                                   \
    do {                                                       \
        if (!(cond)) {                                         \
            ZULLogCheckBail(__FILE__, __LINE__, #cond);        \
            goto ZUL_EXIT;                                     \
        }                                                      \
    } while (0)

#define ZUL_CHECK_BAIL_VALUE(cond, value)                                            \
    do {                                                                             \
        if (!(cond)) {                                                               \
            ZULLogCheckBailValue(__FILE__, __LINE__, #cond, static_cast<int>(value)); \
            goto ZUL_EXIT;                                                           \
        }                                                                            \
    } while (0)

#define ZUL_CHECK_THROW(cond, code)                                            \
    do {                                                                       \
        if (!(cond)) {                                                         \
            const int zulCode_ = static_cast<int>(code);                       \
            ZULLogCheckThrow(__FILE__, __LINE__, #cond, zulCode_);             \
            throw zulCode_;                                                    \
        }                                                                      \
    } while (0)

#define ZUL_CHECK_THROW_VALUE(cond, code, value)                                                  \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            const int zulCode_ = static_cast<int>(code);                                          \
            ZULLogCheckThrowValue(__FILE__, __LINE__, #cond, zulCode_, static_cast<int>(value));  \
            throw zulCode_;                                                                       \
        }                                                                                         \
    } while (0)

// The handlers of a throw-family routine: an int exception becomes the result, any other
// exception the given code. Use right after the try block.
#define ZUL_CATCH_RESULT(result, otherCode) \
    catch (int zulThrown_) {                \
        (result) = zulThrown_;              \
    }                                       \
    catch (...) {                           \
        (result) = (otherCode);             \
    }
