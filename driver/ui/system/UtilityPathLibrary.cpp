/*
 * Asks a loaded module for file paths through three exported functions. The constructor looks each
 * one up by name once and keeps the pointer; each query then converts the printer name, lends the
 * function zeroed buffers and turns what was written back into PathText. A result of 0 means
 * success, and only then are the caller's outputs assigned. The kept pointers are usable only
 * while the caller keeps the module loaded.
 */
#include "driver/ui/system/UtilityPathLibrary.h"

#include <vector>

namespace kv::driversystem {

namespace {

constexpr std::size_t kPathChars = 1024;

std::wstring W(const PathText& t) { return std::wstring(t.begin(), t.end()); }
// The answer up to its terminator or the buffer's end.
PathText T(const std::vector<wchar_t>& b) {
    std::size_t n = 0;
    while (n < b.size() && b[n]) ++n;
    // Stopping at the buffer's end covers an answer that fills all 1024 characters and leaves no
    // terminator.
    return PathText(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

UtilityPathLibrary::UtilityPathLibrary(HMODULE module) {
    // With a null module all three pointers stay null, so every query answers -1.
    if (!module) return;
    m_brs = reinterpret_cast<BrsFn>(GetProcAddress(module, "GetBRSFile"));
    m_colorBase = reinterpret_cast<ColorBaseFn>(GetProcAddress(module, "GetColorBaseFile"));
    m_grayAdjust = reinterpret_cast<GrayAdjustFn>(GetProcAddress(module, "GetGrayAdjustFilePath"));
}

int UtilityPathLibrary::GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& compressed,
                                   PathText& expanded, bool& existExpand) {
    if (!m_brs) return -1;
    std::vector<wchar_t> a(kPathChars, 0), b(kPathChars, 0);
    std::uint8_t exist = 0;
    // The temporary string from W lives until the call returns, so the pointer is valid for the
    // call but not beyond it.
    const int rc = m_brs(W(printer).c_str(), media, range, a.data(), b.data(), &exist);
    if (rc == 0) {
        compressed = T(a);
        expanded = T(b);
        existExpand = exist != 0;
    }
    return rc;
}

int UtilityPathLibrary::GetColorBaseFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& path) {
    if (!m_colorBase) return -1;
    std::vector<wchar_t> a(kPathChars, 0);
    const int rc = m_colorBase(W(printer).c_str(), media, range, a.data());
    if (rc == 0) path = T(a);
    return rc;
}

int UtilityPathLibrary::GetGrayAdjustFilePath(const PathText& printer, std::int32_t media, std::int32_t range, PathText& module,
                                              PathText& file) {
    if (!m_grayAdjust) return -1;
    std::vector<wchar_t> a(kPathChars, 0), b(kPathChars, 0);
    const int rc = m_grayAdjust(W(printer).c_str(), media, range, a.data(), b.data());
    if (rc == 0) {
        module = T(a);
        file = T(b);
    }
    return rc;
}

}  // namespace kv::driversystem
