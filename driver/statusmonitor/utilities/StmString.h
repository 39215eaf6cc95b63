// CStmString: the status monitor's string. A reference-counted UTF-16 string with copy-on-write:
// copies share one heap buffer until one of them is changed. The object holds exactly one
// pointer, the first character of its buffer, so the text is always zero-terminated where wide
// text is expected.
//
// Buffer: one zero-filled block of the process heap: reference count, length and capacity
// (signed 64-bit each, in this order), then capacity + 1 characters. Every empty string points
// to one static buffer with count -1 that is never counted and never freed. Counts change
// atomically; a buffer shared by more than one string is never written.
//
// Plain C++ in every build (the native build's wchar_t is 32 bits wide; the Windows builds'
// is UTF-16). Resource strings and the ANSI code page exist on Windows only; natively a narrow
// text is taken byte for byte.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
using StmModule = HINSTANCE;
#else
using StmModule = void*;
#endif

struct StmStringHeader {
    int64_t refs;
    int64_t length;
    int64_t capacity;
};
static_assert(sizeof(StmStringHeader) == 24, "three signed 64-bit fields");

class CStmString {
public:
    CStmString();
    CStmString(const CStmString& other);
    // Null gives an empty string. On Windows a pointer whose bits above the low 16 are all zero
    // is a string-resource id of the status module (loaded; empty when the load fails).
    CStmString(const wchar_t* text);
    CStmString(const char* text);
    ~CStmString();

    CStmString& operator=(const CStmString& other);
    CStmString& operator=(const wchar_t* text);
    CStmString& operator=(const char* text);
    CStmString& operator+=(const wchar_t* text);
    CStmString& operator+=(const CStmString& text) { return *this += text.c_str(); }

    friend CStmString operator+(const CStmString& a, const CStmString& b);
    friend CStmString operator+(const CStmString& a, const wchar_t* b);
    friend CStmString operator+(const wchar_t* a, const CStmString& b);

    operator const wchar_t*() const { return m_pchData; }
    const wchar_t* c_str() const { return m_pchData; }
    size_t GetLength() const { return static_cast<size_t>(Header()->length); }
    bool IsEmpty() const { return Header()->length == 0; }

    // A writable buffer of at least n characters (the length is unchanged); ReleaseBuffer then
    // takes the length from the first zero (a length argument is accepted and not used).
    wchar_t* GetBuffer(size_t n);
    void ReleaseBuffer(int ignored = -1);
    // The caller keeps i below the length.
    void SetAt(size_t i, wchar_t ch);
    void Empty();

    CStmString Mid(size_t first) const;
    CStmString Mid(size_t first, size_t count) const;
    CStmString Left(size_t n) const;
    CStmString Right(size_t n) const;
    void TrimRight();
    void TrimLeft();

    // Wide printf-style formatting with the Windows conventions (%s a wide text, %S a narrow one).
    // A null format leaves the string unchanged; a failure or a text that does not fit empties it.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
#ifdef _WIN32
    void Format(UINT formatId, ...);
    // From the given module, or the status module itself for null; true when the text is not empty.
    bool LoadString(UINT id, HINSTANCE module = nullptr);
#endif

    // Replaces every occurrence of `from` by `to` in one left-to-right pass (text that `to`
    // brings in is not searched again); the length after the last replacement, or 0 when `from`
    // does not occur (an empty `from` replaces nothing).
    size_t Replace(const wchar_t* from, const wchar_t* to);

    // The size the formatter reserves for a format and its arguments (exposed for tests).
    static size_t FormatLength(const wchar_t* format, va_list args);
    // Tests: the buffer's header.
    const StmStringHeader* Header() const;

private:
    bool AllocBuffer(size_t length);
    void Release();
    static void Release(StmStringHeader* header);
    void CopyBeforeWrite();
    void AssignCopy(const wchar_t* text, size_t length);
    void ConcatCopy(const wchar_t* a, size_t la, const wchar_t* b, size_t lb);
    bool IsSharedEmpty() const;

    wchar_t* m_pchData;
};

// The module whose resources CStmString loads from (the status module sets its own instance).
void StmSetResourceModule(StmModule module);
