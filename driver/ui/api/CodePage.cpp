/*
 * Keeps one code page choice for the whole process and decides from it whether a byte opens a
 * double-byte character; the choice is atomic, so threads may set and test it concurrently.
 */
#include "driver/ui/api/CodePage.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kv::driverui {

namespace {
std::atomic<std::uint32_t> g_codePage{0};

#if !defined(_WIN32)
bool TableLeadByte(std::uint32_t codePage, unsigned char b)
{
    switch (codePage) {
    case 932:  // Shift JIS
        // The gap from 0xA0 to 0xDF holds single-byte katakana, so 0xB1 stands alone here but
        // leads a pair in 936.
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:  // GBK
    case 949:  // Unified Hangul
    case 950:  // Big5
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}
#endif
}  // namespace

void SetLeadByteCodePage(std::uint32_t codePage) { g_codePage = codePage; }
std::uint32_t LeadByteCodePage() { return g_codePage; }

bool IsCodePageLeadByte(unsigned char byte)
{
    const std::uint32_t codePage = g_codePage;
#if defined(_WIN32)
    return IsDBCSLeadByteEx(codePage == 0 ? CP_ACP : codePage, byte) != FALSE;
#else
    return TableLeadByte(codePage, byte);
#endif
}

}  // namespace kv::driverui
