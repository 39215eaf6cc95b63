// Formatting of log lines and the check macros' helpers (no channel access here).
#include "common/ZULLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr char kTagA[] = "[ZUL]";
constexpr wchar_t kTagW[] = L"[ZUL]";

#ifndef _WIN32
// Wide formats follow the Windows conventions (%s a wide string, %S a narrow one, I64 for 64-bit
// sizes); the C library here follows the standard ones. Rewrites one into the other.
std::wstring ToStandardWideFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
        bool hasLength = false;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            out += L"ll";
            p += 3;
            hasLength = true;
        }
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            out += *p++;
            hasLength = true;
        }
        if (!*p) break;
        if (!hasLength && (*p == L's' || *p == L'c')) {
            out += L'l';
            out += *p;
        } else if (!hasLength && *p == L'S') {
            out += L's';
        } else if (!hasLength && *p == L'C') {
            out += L'c';
        } else {
            out += *p;
        }
    }
    return out;
}
#endif

std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text; p && *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

}  // namespace

int ZULVFormatA(char* buffer, int size, const char* format, va_list args) {
    if (buffer == nullptr || size <= 0 || format == nullptr) return 0;
    int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    // Terminated in every case; what fitted stays (a run time that answers a cut text with -1
    // leaves it there too).
    buffer[size - 1] = '\0';
    if (n < 0) return -1;
    return n >= size ? -1 : n;
}

int ZULVFormatW(wchar_t* buffer, int size, const wchar_t* format, va_list args) {
    if (buffer == nullptr || size <= 0 || format == nullptr) return 0;
#ifdef _WIN32
    int n = _vsnwprintf(buffer, static_cast<size_t>(size), format, args);
    if (n < 0 || n >= size) {
        buffer[size - 1] = L'\0';
        return -1;
    }
    return n;
#else
    std::wstring standard = ToStandardWideFormat(format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(buffer, static_cast<size_t>(size), standard.c_str(), copy);
    va_end(copy);
    if (n >= 0) return n;
    // Too long: format into a larger buffer and keep what fits.
    for (size_t big = static_cast<size_t>(size) * 4; big <= (1u << 20); big *= 4) {
        std::vector<wchar_t> wide(big);
        va_copy(copy, args);
        n = std::vswprintf(wide.data(), big, standard.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            std::wmemcpy(buffer, wide.data(), static_cast<size_t>(size - 1));
            buffer[size - 1] = L'\0';
            return -1;
        }
    }
    buffer[0] = L'\0';
    return -1;
#endif
}

int ZULLogPrintA(int level, int bufferSize, const char* format, ...) {
    if (format == nullptr || bufferSize <= 0) return 0;
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (buffer == nullptr) return 0;
    va_list args;
    va_start(args, format);
    int n = ZULVFormatA(buffer, bufferSize, format, args);
    va_end(args);
    CZULLogClient::GetInstance()->WriteA(level, buffer);
    std::free(buffer);
    return n;
}

int ZULLogPrintW(int level, int bufferSize, const wchar_t* format, ...) {
    if (format == nullptr || bufferSize <= 0) return 0;
    wchar_t* buffer = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(bufferSize) * sizeof(wchar_t)));
    if (buffer == nullptr) return 0;
    va_list args;
    va_start(args, format);
    int n = ZULVFormatW(buffer, bufferSize, format, args);
    va_end(args);
    CZULLogClient::GetInstance()->WriteW(level, buffer);
    std::free(buffer);
    return n;
}

char* ZULFormatStringA(const char* format, ...) {
    if (format == nullptr) return nullptr;
    char* buffer = static_cast<char*>(std::malloc(kZULLogLineSize));
    if (buffer == nullptr) return nullptr;
    va_list args;
    va_start(args, format);
    ZULVFormatA(buffer, kZULLogLineSize, format, args);
    va_end(args);
    return buffer;
}

wchar_t* ZULFormatStringW(const wchar_t* format, ...) {
    if (format == nullptr) return nullptr;
    wchar_t* buffer = static_cast<wchar_t*>(std::malloc(kZULLogLineSize * sizeof(wchar_t)));
    if (buffer == nullptr) return nullptr;
    va_list args;
    va_start(args, format);
    ZULVFormatW(buffer, kZULLogLineSize, format, args);
    va_end(args);
    return buffer;
}

const char* ZULBaseFileName(const char* path) {
    if (path == nullptr) return "";
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

size_t ZULQualifiedName(const char* pretty, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return 0;
    out[0] = '\0';
    if (pretty == nullptr) return 0;
    std::string text(pretty);
    // The parameter list starts at the first '(' outside template brackets that does not belong
    // to an operator's name ("operator()").
    size_t open = std::string::npos;
    int angle = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') ++angle;
        else if (c == '>' && angle > 0) --angle;
        else if (c == '(' && angle == 0) {
            if (i >= 8 && text.compare(i - 8, 8, "operator") == 0 && i + 1 < text.size() && text[i + 1] == ')') {
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    size_t end = open == std::string::npos ? text.size() : open;
    // The name starts behind the last space outside template brackets (the return type's end).
    size_t begin = 0;
    angle = 0;
    for (size_t i = end; i-- > 0;) {
        char c = text[i];
        if (c == '>') ++angle;
        else if (c == '<' && angle > 0) --angle;
        else if (c == ' ' && angle == 0) {
            // "operator new", "operator delete": the space belongs to the name.
            if (i >= 8 && text.compare(i - 8, 8, "operator") == 0) continue;
            begin = i + 1;
            break;
        }
    }
    while (begin < end && (text[begin] == '*' || text[begin] == '&')) ++begin;
    std::string name = text.substr(begin, end - begin);
    // Anonymous namespaces say nothing in a log line.
    for (const char* anonymous : {"{anonymous}::", "(anonymous namespace)::"}) {
        for (size_t at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
            name.erase(at, std::strlen(anonymous));
    }
    size_t n = name.size() < outSize - 1 ? name.size() : outSize - 1;
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    return n;
}

void ZULLogMessageA(int level, const char* file, int line, const char* function, const char* format, ...) {
    char* message = nullptr;
    if (format != nullptr) {
        message = static_cast<char*>(std::malloc(kZULLogLineSize));
        if (message != nullptr) {
            va_list args;
            va_start(args, format);
            ZULVFormatA(message, kZULLogLineSize, format, args);
            va_end(args);
        }
    }
    char name[256];
    ZULQualifiedName(function, name, sizeof(name));
    ZULLogPrintA(level, kZULLogLineSize, "%s%s(%d)\t%s\t%s\n", kTagA, ZULBaseFileName(file), line, name,
                 message != nullptr ? message : "");
    std::free(message);
}

void ZULLogMessageW(int level, const char* file, int line, const char* function, const wchar_t* format, ...) {
    wchar_t* message = nullptr;
    if (format != nullptr) {
        message = static_cast<wchar_t*>(std::malloc(kZULLogLineSize * sizeof(wchar_t)));
        if (message != nullptr) {
            va_list args;
            va_start(args, format);
            ZULVFormatW(message, kZULLogLineSize, format, args);
            va_end(args);
        }
    }
    char name[256];
    ZULQualifiedName(function, name, sizeof(name));
    std::wstring wideFile = Widen(ZULBaseFileName(file));
    std::wstring wideName = Widen(name);
    ZULLogPrintW(level, kZULLogLineSize, L"%s%s(%d)\t%s\t%s\n", kTagW, wideFile.c_str(), line, wideName.c_str(),
                 message != nullptr ? message : L"");
    std::free(message);
}

void ZULLogCheckBail(const char* file, int line, const char* condition) {
    ZULLogPrintA(1, kZULLogLineSize, "%s%s(%d)\t%s\t%s\n", kTagA, file, line, condition, "bail");
}

void ZULLogCheckBailValue(const char* file, int line, const char* condition, int value) {
    ZULLogPrintA(1, kZULLogLineSize, "%s%s(%d)\t%s\t%s\t[%d]\n", kTagA, file, line, condition, "bail", value);
}

void ZULLogCheckThrow(const char* file, int line, const char* condition, int code) {
    ZULLogPrintA(1, kZULLogLineSize, "%s%s(%d)\t%s\t%d\n", kTagA, file, line, condition, code);
}

void ZULLogCheckThrowValue(const char* file, int line, const char* condition, int code, int value) {
    ZULLogPrintA(1, kZULLogLineSize, "%s%s(%d)\t%s\t%d\t[%d]\n", kTagA, file, line, condition, code, value);
}
