#include "driver/statusmonitor/interface/InkStatusUrl.h"

#include "driver/statusmonitor/interface/StmContext.h"

namespace {

struct CartridgeName {
    uint8_t cartridgeCode;
    uint8_t colourCode;
    const wchar_t* name;
};

// The KV470's cartridges (our names), by the pairs of its cartridge colour codes.
constexpr CartridgeName kCartridgeNames[] = {
    {5, 3, L"KV47Y"}, {6, 4, L"KV47LC"}, {3, 1, L"KV47C"},
    {7, 5, L"KV47LM"}, {1, 0, L"KV47BK"}, {4, 2, L"KV47M"},
};

}  // namespace

const wchar_t* InkCartridgeName(uint8_t cartridgeCode, uint8_t colourCode) {
    for (const CartridgeName& row : kCartridgeNames)
        if (row.cartridgeCode == cartridgeCode && row.colourCode == colourCode) return row.name;
    return nullptr;
}

int GetInkStatusURL2(const CPrinterDependTables& tables, int32_t inkCount, const uint8_t* cartridgeCodes,
                     const uint8_t* colourCodes, CStmString& out) {
    if (StmContext().profile.enableStatUrl != 1) return 0;
    CStmString text(L"&ICNUM=%d");
    auto entry = [&text](int32_t number, const wchar_t* name) {
        // The name goes in as it stands: a '%' in it would be taken for a placeholder later.
        CStmString part;
        part.Format(L"&IC%02d=", number);
        text += part;
        for (const wchar_t* p = name; *p != 0; ++p) {
            const wchar_t one[2] = {*p == L'%' ? L'_' : *p, 0};
            text += one;
        }
        text += L",%s";
    };
    if (tables.compileSw[6] != 0) {
        entry(1, L"I");
    } else {
        for (int32_t i = 0; i < inkCount; ++i) {
            const wchar_t* name = (cartridgeCodes && colourCodes) ? InkCartridgeName(cartridgeCodes[i], colourCodes[i]) : nullptr;
            entry(i + 1, name ? name : L"");
        }
    }
    out = text;
    return 1;
}
