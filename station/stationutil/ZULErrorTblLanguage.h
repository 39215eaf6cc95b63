// The language of the error-text table: the tag of a Windows locale by which the installation
// names each language's table ("ErrorTable_<tag>"). CZULErrorTblUtil::SetLCID (declared with the
// table, common/ZULErrorTblUtil.h) is defined beside it, in ZULErrorTblLanguage.cpp.
#pragma once

#include <cstdint>

// The tag of a locale ("ja-JP"): by the low 8 bits of the id, Chinese by the whole id. 0 with the
// tag in out (16 wide characters), or -1999 for a locale without one.
int GetErrorTableLanguageTag(uint32_t localeId, wchar_t* out);
