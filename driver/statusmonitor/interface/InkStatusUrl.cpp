#include "driver/statusmonitor/interface/InkStatusUrl.h"

#include "driver/statusmonitor/interface/StmContext.h"

namespace {

// The ink URL code table: first code (the cartridge code), second code (the colour code) and the
// code text; a row with 255 in either code ends it.
struct InkUrlCode {
    uint8_t first;
    uint8_t second;
    const wchar_t* text;
};

constexpr InkUrlCode kInkUrlCodes[] = {
    {11, 0, L"K"},  {1, 0, L"K"},   {3, 1, L"C"},   {4, 2, L"M"},    {5, 3, L"Y"},   {6, 4, L"LC"},  {7, 5, L"LM"},
    {10, 8, L"LK"}, {12, 9, L"R"},  {13, 10, L"B"}, {14, 11, L"GL"}, {15, 12, L"LLK"}, {16, 13, L"O"}, {255, 255, L""},
};

}  // namespace

const wchar_t* InkCartridgeName(uint8_t cartridgeCode, uint8_t colourCode) {
    for (const InkUrlCode& row : kInkUrlCodes) {
        if (row.first == 255 || row.second == 255) break;
        if (row.first == cartridgeCode && row.second == colourCode) return row.text;
    }
    return nullptr;
}

int GetInkStatusURL2(const CPrinterDependTables& tables, int32_t inkCount, const uint8_t* cartridgeCodes,
                     const uint8_t* colourCodes, CStmString& out) {
    if (StmContext().profile.enableStatUrl != 1) return 0;
    CStmString text(L"&ICNUM=%d");
    // An ink's part names its code; an ink without a row of the table has no part, only its
    // value's place.
    auto part = [&text](int32_t number, const wchar_t* code) {
        if (code != nullptr) {
            CStmString one;
            one.Format(L"&IC%02d=%s,", number, code);
            text += one;
        }
        text += L"%s";
    };
    if (tables.compileSw[6] != 0) {
        part(1, L"I");
    } else {
        for (int32_t i = 0; i < inkCount; ++i)
            part(i + 1, (cartridgeCodes && colourCodes) ? InkCartridgeName(cartridgeCodes[i], colourCodes[i]) : nullptr);
    }
    out = text;
    return 1;
}
