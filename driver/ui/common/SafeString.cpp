/*
 * Keeps text inside fixed-size buffers and reports whether it fitted. The copy functions all end
 * in BoundedCopy and the wide formatters in BoundedVFormat, so the rules for cutting and
 * terminating stand in one place for each. Their failures pass through DebugBreakIfEnabled, which
 * counts them in a process-wide counter and may stop in a debugger. CWideBuffer puts the same
 * calls on an array it owns.
 */
#include "driver/ui/common/SafeString.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/ZULLog.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/handles.h"
#endif

namespace kv::driverui {

namespace {

// Atomic because failures can be counted from several threads.
std::atomic<unsigned long> g_failures{0};

template <typename Char>
int BoundedCopy(Char* destination, std::size_t size, const Char* source, std::size_t maxSource) {
    // With an invalid size not even a terminator is written, as no slot is known to exist.
    if (!destination || size == 0 || size > kMaxBoundedSize) {
        DebugBreakIfEnabled();
        return 0;
    }
    if (maxSource > kMaxBoundedSource) {
        destination[0] = 0;
        DebugBreakIfEnabled();
        return 0;
    }
    std::size_t i = 0;
    // A null source counts as empty text: the destination becomes empty and the call succeeds.
    if (source) {
        for (; i < size && i < maxSource && source[i] != 0; ++i) destination[i] = source[i];
    }
    // The loop fills all slots before it is known whether the terminator fits. With size 4, "abc"
    // stops at i = 3 and fits, while "abcd" reaches 4 and loses its last letter to the terminator.
    // A source limit equal to the size fails in the same way once that many characters were
    // copied.
    if (i == size) {
        destination[size - 1] = 0;
        DebugBreakIfEnabled();
        return 0;
    }
    destination[i] = 0;
    return 1;
}

#ifdef _WIN32
bool DebugSwitchSet() {
    static std::once_flag once;
    static bool enabled = false;
    std::call_once(once, [] {
        // The early returns leave the switch off, and the key closes itself on each path.
        platform::UniqueHKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\NORDA\\PRINTER", 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
        DWORD value = 0, size = sizeof value;
        if (RegQueryValueExW(key.get(), L"QYDRV_DEBUG", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            size == sizeof value)
            enabled = (value & 1) != 0;
    });
    return enabled;
}
#endif

}  // namespace

void DebugBreakIfEnabled() {
    // Counted before the debugger test, so the counter works with the switch off as well.
    ++g_failures;
#ifdef _WIN32
    if (DebugSwitchSet() && IsDebuggerPresent()) DebugBreak();
#endif
}

unsigned long BoundedFailureCount() { return g_failures.load(); }

int SafeStrCopyA(char* destination, std::size_t size, const char* source) {
    return BoundedCopy(destination, size, source, kMaxBoundedSource);
}

int SafeStrCopyW(wchar_t* destination, std::size_t size, const wchar_t* source) {
    return BoundedCopy(destination, size, source, kMaxBoundedSource);
}

int SafeStrCopyU16(char16_t* destination, std::size_t size, const char16_t* source) {
    return BoundedCopy(destination, size, source, kMaxBoundedSource);
}

int SafeStrNCopyA(char* destination, std::size_t size, const char* source, std::size_t maxSource) {
    return BoundedCopy(destination, size, source, maxSource);
}

int SafeStrNCopyW(wchar_t* destination, std::size_t size, const wchar_t* source, std::size_t maxSource) {
    return BoundedCopy(destination, size, source, maxSource);
}

int SafeStrCatA(char* destination, const char* source) {
    if (!destination) {
        DebugBreakIfEnabled();
        return 0;
    }
    // The search stops at the fixed size, so an unterminated buffer is not read past its end.
    std::size_t used = 0;
    while (used < kSafeCatSize && destination[used] != 0) ++used;
    if (used == kSafeCatSize) {  // no terminator: the text cannot be extended
        DebugBreakIfEnabled();
        return 0;
    }
    // The free part starts at the old terminator, which is overwritten. After "KV470" it has 520 -
    // 5 = 515 slots, room for 514 more characters.
    return BoundedCopy(destination + used, kSafeCatSize - used, source, kMaxBoundedSource);
}

namespace {
int BoundedVFormat(wchar_t* destination, std::size_t size, const wchar_t* format, va_list args) {
    if (!destination || size == 0 || size > kMaxBoundedSize || !format) {
        // A null format with a usable destination still leaves empty text there, so old contents
        // cannot be taken for the result.
        if (destination && size > 0 && size <= kMaxBoundedSize) destination[0] = 0;
        DebugBreakIfEnabled();
        return 0;
    }
    // A negative result means the text was cut; what fitted stays in the destination.
    if (ZULVFormatW(destination, static_cast<int>(size), format, args) < 0) {
        destination[size - 1] = 0;
        DebugBreakIfEnabled();
        return 0;
    }
    return 1;
}
}  // namespace

int SafeFormatW(wchar_t* destination, std::size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = BoundedVFormat(destination, size, format, args);
    va_end(args);
    return result;
}

namespace {
template <typename Char>
std::size_t BoundedLength(const Char* text, std::size_t maximum) {
    // Returns 0 for a failure and for empty text alike; the failure counter is what tells them
    // apart.
    if (!text || maximum == 0 || maximum > kMaxBoundedSize) {
        DebugBreakIfEnabled();
        return 0;
    }
    for (std::size_t i = 0; i < maximum; ++i)
        if (text[i] == 0) return i;
    DebugBreakIfEnabled();
    return 0;
}
}  // namespace

std::size_t SafeStrLenA(const char* text, std::size_t maximum) { return BoundedLength(text, maximum); }
std::size_t SafeStrLenW(const wchar_t* text, std::size_t maximum) { return BoundedLength(text, maximum); }

CWideBuffer::CWideBuffer(int characters) {
    // The sizes are set last, so after a refused count or failed allocation the pointer is null
    // and both sizes are 0, the state Set and Format test for.
    if (characters <= 0) return;
    m_pText = static_cast<wchar_t*>(std::malloc(static_cast<std::size_t>(characters) * sizeof(wchar_t)));
    if (!m_pText) return;
    m_nChars = characters;
    m_nBytes = characters * static_cast<int>(sizeof(wchar_t));
}

CWideBuffer::~CWideBuffer() {
    std::free(m_pText);
    m_pText = nullptr;
    m_nBytes = m_nChars = 0;
}

int CWideBuffer::Set(const wchar_t* source) {
    // These refusals come before the clearing, so a null source leaves the old text in place.
    if (!source || !m_pText) return 0;
    // The source must not point into this buffer, as it would be erased before being copied.
    std::memset(m_pText, 0, static_cast<std::size_t>(m_nBytes));
    return SafeStrCopyW(m_pText, static_cast<std::size_t>(m_nChars), source);
}

int CWideBuffer::Format(const wchar_t* format, ...) {
    if (!format || !m_pText) return 0;
    std::memset(m_pText, 0, static_cast<std::size_t>(m_nBytes));
    va_list args;
    va_start(args, format);
    const int result = BoundedVFormat(m_pText, static_cast<std::size_t>(m_nChars), format, args);
    va_end(args);
    return result;
}

char* FormatAnsiAlloc(const char* format, ...) {
    if (!format) return nullptr;
    char* buffer = static_cast<char*>(std::calloc(kAnsiAllocSize, 1));
    if (!buffer) return nullptr;
    va_list args;
    va_start(args, format);
    // The result is not looked at: text that was cut is returned like any other.
    ZULVFormatA(buffer, kAnsiAllocSize, format, args);
    va_end(args);
    buffer[kAnsiAllocSize - 1] = 0;
    return buffer;
}

}  // namespace kv::driverui
