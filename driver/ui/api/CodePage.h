// Lead bytes of the double-byte ANSI code pages, for narrow maker texts whose double-byte
// characters must stay whole. On Windows the system answers (IsDBCSLeadByteEx); natively a
// table of the double-byte code pages (932, 936, 949, 950) stands in, and every other code
// page has no lead bytes. The code page is the process's ANSI code page unless a caller (a
// test, a tool reading another market's files) chooses one.
#pragma once

#include <cstdint>

namespace kv::driverui {

// 0: the process's ANSI code page (natively: one without lead bytes).
void SetLeadByteCodePage(std::uint32_t codePage);
std::uint32_t LeadByteCodePage();

bool IsCodePageLeadByte(unsigned char byte);

}  // namespace kv::driverui
