#include "driver/statusmonitor/utilities/LanguageSections.h"

namespace {

// Hexadecimal digits of the field; other characters are skipped.
uint32_t HexField(const std::wstring& field) {
    uint32_t value = 0;
    for (wchar_t c : field) {
        uint32_t digit;
        if (c >= L'0' && c <= L'9') digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'A' && c <= L'F') digit = static_cast<uint32_t>(c - L'A' + 10);
        else if (c >= L'a' && c <= L'f') digit = static_cast<uint32_t>(c - L'a' + 10);
        else continue;
        value = (value << 4) | digit;
        value &= 0xFFFFu;  // ids are 16 bits; longer runs keep their last digits
    }
    return value;
}

int Pick(const std::vector<LanguageEntry>& entries, uint16_t languageId) {
    const uint32_t primary = languageId & 0x3FFu;
    const uint32_t sub = static_cast<uint32_t>(languageId) >> 10;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].primary == primary && entries[i].sub == sub) return static_cast<int>(i);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].primary == primary) return static_cast<int>(i);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].primary == 9) return static_cast<int>(i);
    return entries.empty() ? -1 : 0;
}

}  // namespace

std::vector<LanguageEntry> ParseLanguageSection(const wchar_t* text, size_t size) {
    std::vector<LanguageEntry> out;
    if (text == nullptr) return out;
    size_t i = 0;
    while (i < size && text[i] != 0) {
        size_t end = i;
        while (end < size && text[end] != 0) ++end;
        const std::wstring line(text + i, end - i);
        i = end + 1;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos || eq == 0) continue;
        LanguageEntry e;
        e.section = line.substr(0, eq);
        const std::wstring value = line.substr(eq + 1);
        const size_t comma = value.find(L',');
        e.primary = HexField(value.substr(0, comma));
        if (comma != std::wstring::npos) {
            const size_t second = value.find(L',', comma + 1);
            e.sub = HexField(value.substr(comma + 1, second == std::wstring::npos ? std::wstring::npos : second - comma - 1));
        }
        out.push_back(std::move(e));
    }
    return out;
}

int ChooseLanguageSection(const std::vector<LanguageEntry>& entries, uint16_t languageId,
                          const std::function<bool(const LanguageEntry&)>& hasResDll) {
    for (uint16_t id : {languageId, static_cast<uint16_t>(1033)}) {
        const int chosen = Pick(entries, id);
        if (chosen >= 0 && hasResDll(entries[static_cast<size_t>(chosen)])) return chosen;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (hasResDll(entries[i])) return static_cast<int>(i);
    return -1;
}
