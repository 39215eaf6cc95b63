#include "station/stationutil/ZULErrorTblLanguage.h"

#include "common/ZULErrors.h"

#include <cwchar>

int GetErrorTableLanguageTag(uint32_t localeId, wchar_t* out) {
    struct Tag {
        uint32_t id;
        const wchar_t* tag;
    };
    // Looked up by the whole id first (Chinese), then by the primary language.
    static const Tag kWhole[] = {{0x0404, L"zh-TW"}, {0x0804, L"zh-CN"}};
    static const Tag kPrimary[] = {
        {0x07, L"de-DE"}, {0x09, L"en-US"}, {0x0A, L"es-ES"}, {0x0C, L"fr-FR"}, {0x10, L"it-IT"}, {0x11, L"ja-JP"},
        {0x12, L"ko-KR"}, {0x13, L"nl-NL"}, {0x16, L"pt-BR"}, {0x19, L"ru-RU"}, {0x1F, L"tr-TR"},
    };
    if (!out) return ZULERROR_SYSTEM;
    const wchar_t* found = nullptr;
    for (const auto& t : kWhole) {
        if (t.id == localeId) found = t.tag;
    }
    for (const auto& t : kPrimary) {
        if (!found && t.id == (localeId & 0xFF)) found = t.tag;
    }
    if (!found) return ZULERROR_SYSTEM;
    wcsncpy(out, found, 15);
    out[15] = L'\0';
    return ZULERROR_NO_ERROR;
}
