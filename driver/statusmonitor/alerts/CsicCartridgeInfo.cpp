/*
 * Turns cartridge data from several sources into plain values. CsicAnalyzeReply parses a tagged
 * reply into one record, and CsicSplitCodeList cuts a comma-separated reply into one item per ink.
 * Texts from the model data go first through CsicDecodeDatValue and then through
 * CsicSplitDatValue, which has to skip the direction marks the first may have added.
 * CsicLogoFlagResults reduces flag words to one result per ink. The functions keep no state
 * between calls; results go to the caller's arrays or the return value.
 */
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <cstring>
#include <cwchar>

// All bits set means "not reported". A parse that stops halfway leaves this value in the fields it
// did not reach.
void CsicCartridgeInfo::Reset() {
    byFormatVersion = 0xFF;
    wReserved1 = 0xFFFF;
    byProductYear = 0xFF;
    byProductMonth = 0xFF;
    wCode1 = 0xFFFF;
    wCode2 = 0xFFFF;
    byInkKind1 = 0xFF;
    byInkKind2 = 0xFF;
    byReserved[0] = 0xFF;
    byReserved[1] = 0xFF;
    strLogo.Empty();
}

namespace {

constexpr size_t kHeaderBytes = 9;

// 0-15 for a hexadecimal digit; any other byte counts as 0 (the parse goes on).
uint8_t HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

// "1F" gives 0x1F. A character that is not a hexadecimal digit counts as 0, so "G1" gives 0x01 and
// no error.
uint8_t HexByte(const uint8_t* p) { return static_cast<uint8_t>((HexDigit(p[0]) << 4) | HexDigit(p[1])); }

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// Only the reply's side is raised to upper case, so the keys in the table must be written in
// capitals. The caller must make sure that four bytes are readable.
bool SameKey(const uint8_t* p, const char* key) {
    for (int i = 0; i < 4; ++i)
        if (Upper(p[i]) != static_cast<uint8_t>(key[i])) return false;
    return true;
}

enum class Field { Year, Month, Code1, Code2, Kind1, Kind2, Logo };

struct Key {
    const char* text;
    Field field;
    int digits;  // 0: the logo text
};

const Key kKeys[] = {
    {"PDY:", Field::Year, 2},  {"PDM:", Field::Month, 2}, {"IC1:", Field::Code1, 4}, {"IC2:", Field::Code2, 4},
    {"IK1:", Field::Kind1, 2}, {"IK2:", Field::Kind2, 2}, {"LOG:", Field::Logo, 0},
};

// The caller has checked that all digits of the field lie within the reply. A four-digit code is
// joined high byte first: "12AB" becomes 0x12AB.
void Store(CsicCartridgeInfo& r, Field field, const uint8_t* value) {
    switch (field) {
    case Field::Year: r.byProductYear = HexByte(value); break;
    case Field::Month: r.byProductMonth = HexByte(value); break;
    case Field::Code1: r.wCode1 = static_cast<uint16_t>((HexByte(value) << 8) | HexByte(value + 2)); break;
    case Field::Code2: r.wCode2 = static_cast<uint16_t>((HexByte(value) << 8) | HexByte(value + 2)); break;
    case Field::Kind1: r.byInkKind1 = HexByte(value); break;
    case Field::Kind2: r.byInkKind2 = HexByte(value); break;
    case Field::Logo: break;
    }
}

}  // namespace

// Returns 1 once an end byte follows the fields, and -1 otherwise. A bad argument or a wrong
// header leaves the record untouched; after that it is reset and filled step by step, so a later
// -1 can leave it partly filled. The step text is set only for errors in the version part, not for
// those in the field loop.
int CsicAnalyzeReply(const uint8_t* reply, int32_t length, CsicCartridgeInfo* records, int32_t index,
                     const char** failedStep) {
    if (failedStep != nullptr) *failedStep = nullptr;
    auto fail = [&](const char* step) {
        if (failedStep != nullptr) *failedStep = step;
        return -1;
    };
    if (reply == nullptr || length <= 0 || records == nullptr || index < 0 || index >= kCsicCartridgeMax) return -1;
    // The header is compared only within the reply: a shorter reply has none.
    const size_t n = static_cast<size_t>(length);
    if (n < kHeaderBytes || std::memcmp(reply, kCsicReplyHeader, kHeaderBytes) != 0) return -1;
    CsicCartridgeInfo& r = records[index];
    r.Reset();
    if (n < 12) return fail("error 1\n");
    if (Upper(reply[9]) != 'I' || Upper(reply[10]) != 'I' || reply[11] != ':') return fail("error 6\n");
    if (n < 14) return fail("error 2\n");
    r.byFormatVersion = HexByte(reply + 12);
    if (n < 15) return fail("error 3\n");
    if (reply[14] != ';') return fail("error 4\n");

    // Starts on the ';' behind the version. No key begins there, so the first pass just steps over
    // it.
    size_t p = 14;
    for (;;) {
        const Key* key = nullptr;
        if (p + 4 <= n) {
            for (const Key& k : kKeys)
                if (SameKey(reply + p, k.text)) key = &k;
        }
        if (key == nullptr) {
            // Unknown content is passed one byte at a time until a key matches, so fields this
            // parser does not know do not stop it.
            ++p;
        } else if (key->field == Field::Logo) {
            size_t q = p + 4;
            CStmString text;
            // Each byte becomes one wide character with the same code; no code page is applied.
            while (q < n && reply[q] != ';') {
                const wchar_t one[2] = {static_cast<wchar_t>(reply[q]), 0};
                text += one;
                ++q;
            }
            r.strLogo = text;
            if (q >= n) return -1;  // the text ran to the end of the reply
            p = q + 1;
        } else {
            // With "PDY:18;" at p = 15 the value ends at 21, where the ';' stands. 0x18 is stored
            // and p moves on to 22.
            const size_t valueEnd = p + 4 + static_cast<size_t>(key->digits);
            if (valueEnd > n) return -1;
            size_t q = valueEnd;
            while (q < n && reply[q] != ';') ++q;
            // The value is stored only once its closing ';' is found, so a field cut off by the
            // end of the reply keeps its reset value.
            if (q >= n) return -1;
            Store(r, key->field, reply + p + 4);
            p = q + 1;
        }
        if (p >= n) return -1;
        // Tested after every step, including single skipped bytes. Running out of bytes without
        // meeting one of these two is a failure, even if all fields were read.
        if (reply[p] == 0xFF || reply[p] == 0x0C) return 1;
    }
}

// Reads the value as pairs of hexadecimal digits, one character per pair: "31322C" gives "12,". An
// odd length cannot be paired and gives an empty text.
std::wstring CsicDecodeDatValue(const std::wstring& value, const std::wstring& atText, bool rtl) {
    if (value.size() % 2 != 0) return std::wstring();
    std::wstring out;
    bool metAt = false;
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
        const wchar_t pair[3] = {value[i], value[i + 1], 0};
        const long code = std::wcstol(pair, nullptr, 16);
        // Code 0x40 is a placeholder: with atText "X" the value "4041" becomes "XA". A value that
        // contains it gets no direction marks below.
        if (code == 0x40) {
            out += atText;
            metAt = true;
        } else {
            out.push_back(static_cast<wchar_t>(code));
        }
    }
    // A code 0 ends the text, as it ends the buffer the value is copied into.
    const size_t zero = out.find(L'\0');
    if (zero != std::wstring::npos) out.resize(zero);
    // The marks go around everything behind the first comma: "1,2,Ink" becomes "1,", mark,
    // "2,Ink", mark. A text without a comma gets one in front, so it moves to the second field. A
    // text that starts with a comma stays as it is.
    if (!metAt && rtl) {
        constexpr wchar_t kLrm = 0x200E;
        const size_t comma = out.find(L',');
        if (comma == std::wstring::npos) {
            out = std::wstring(L",") + kLrm + out + kLrm;
        } else if (comma != 0) {
            out = out.substr(0, comma) + L"," + kLrm + out.substr(comma + 1) + kLrm;
        }
    }
    return out;
}

// Takes at most 259 characters and three fields: "1,2,Black,x" gives 1, 2 and "Black", and the
// rest is dropped. Missing fields stay empty, which makes a code 0. The name keeps a trailing
// direction mark if the decoder added one.
CsicDatEntry CsicSplitDatValue(const std::wstring& decoded) {
    const std::wstring text = decoded.substr(0, 259);
    std::wstring fields[3];
    size_t start = 0;
    for (int f = 0; f < 3 && start <= text.size(); ++f) {
        const size_t comma = text.find(L',', start);
        fields[f] = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    // The codes are read behind the LEFT-TO-RIGHT MARKs a right-to-left value carries, so the
    // code pair of a cartridge is the same in every language.
    auto code = [](const std::wstring& field) {
        size_t i = 0;
        while (i < field.size() && field[i] == 0x200E) ++i;
        return static_cast<int32_t>(std::wcstol(field.c_str() + i, nullptr, 10));
    };
    CsicDatEntry entry;
    entry.code1 = code(fields[0]);
    entry.code2 = code(fields[1]);
    entry.name = fields[2];
    return entry;
}

// The comparison is exact, including case and trailing spaces, so padding other than that listed
// does not match.
bool CsicIsGenuineLogo(const wchar_t* text) {
    if (text == nullptr) return false;
    static const wchar_t* const kGenuine[] = {L"NORDA", L"INKbyNORDA", L"NORDA   "};
    for (const wchar_t* g : kGenuine)
        if (std::wcscmp(text, g) == 0) return true;
    return false;
}

// Bit i stands for ink i. With third 0001, refilled 0100 and mask 0110 (binary), e is 0100 and
// only results[2] is 1. A table function that is not set counts as 0, so without getWRcMask all
// results are 0. The returned word can have bits beyond the ink count.
uint32_t CsicLogoFlagResults(const CPrinterDependTables& tables, uint32_t flags, uint32_t mask,
                             int32_t results[kCsicCartridgeMax]) {
    for (int i = 0; i < kCsicCartridgeMax; ++i) results[i] = 0;
    const uint32_t third = tables.getW3rdParty ? static_cast<uint16_t>(tables.getW3rdParty(flags)) : 0;
    const uint32_t refilled = tables.getWRefilled ? static_cast<uint16_t>(tables.getWRefilled(flags)) : 0;
    const uint32_t rc = tables.getWRcMask ? static_cast<uint16_t>(tables.getWRcMask(mask)) : 0;
    const uint32_t e = rc & (third | refilled);
    const int32_t count = tables.inkCount < kCsicCartridgeMax ? tables.inkCount : kCsicCartridgeMax;
    for (int32_t i = 0; i < count; ++i) results[i] = (e >> i) & 1u;
    return e;
}

// The list starts behind the first ';', and the last item ends at a ';' instead of a comma. With
// three inks, "x;AB ,NAVL,CD;" gives "AB", an empty item and "CD". Items beyond the ink count are
// not touched, nor is any item when the result is false.
bool CsicSplitCodeList(const uint8_t* reply, size_t length, int32_t inkCount, std::string items[kCsicCartridgeMax]) {
    if (reply == nullptr || items == nullptr) return false;
    const std::string text(reinterpret_cast<const char*>(reply), length);
    size_t at = text.find(';');
    if (at == std::string::npos) return false;
    ++at;
    const int32_t count = inkCount < 0 ? 0 : (inkCount > kCsicCartridgeMax ? kCsicCartridgeMax : inkCount);
    for (int32_t i = 0; i < count; ++i) {
        const char separator = i + 1 < count ? ',' : ';';
        const size_t end = at <= text.size() ? text.find(separator, at) : std::string::npos;
        std::string item = end == std::string::npos ? std::string() : text.substr(at, end - at);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        items[i] = item.find("NAVL") == std::string::npos ? item : std::string();
        // A missing separator empties this item and the remaining ones, so no values of an earlier
        // call survive, and the result is still true.
        if (end == std::string::npos) {
            for (int32_t k = i + 1; k < count; ++k) items[k].clear();
            break;
        }
        at = end + 1;
    }
    return true;
}
