/*
 * Builds the texts shown for ink cartridges and reads cartridge codes kept in the registry. The
 * name methods pick a row of a printer-dependent table by slot, and mostly by colour code too,
 * then join the row's string resource with the ink code. The reading direction is found once, at
 * construction, and decides whether that text gets direction marks. Tables end at a row with slot
 * -1, and a missing table makes a lookup fail.
 */
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPrinterType340 = 340;

CStmString LoadText(HMODULE module, UINT id) {
    wchar_t text[260] = {};
    if (module == nullptr || LoadStringW(module, id, text, 260) <= 0) return CStmString();
    return CStmString(text);
}

// The search goes on behind the match in the source, so a replacement that contains `from` is not
// replaced again; GetInkCartVertical depends on this. `from` must not be empty, or the search
// would stay in place for ever.
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    std::wstring out;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::wstring::npos; start = at + from.size())
        out.append(text, start, at - start).append(to);
    return out.append(text, start, std::wstring::npos);
}

}  // namespace

// Encloses the code in left-to-right marks, which keeps its characters in order inside
// right-to-left text. A null argument counts as empty. A result over 259 characters loses its end,
// the closing mark first.
CStmString RtlForm(const wchar_t* text, const wchar_t* code) {
    wchar_t buffer[260] = {};
    std::wstring whole = std::wstring(text != nullptr ? text : L"") + kLeftToRightMark + (code != nullptr ? code : L"") +
                         kLeftToRightMark;
    if (whole.size() > 259) whole.resize(259);
    std::wcsncpy(buffer, whole.c_str(), 259);
    return CStmString(buffer);
}

CPrnInkInfoEx::CPrnInkInfoEx(const wchar_t* printerName, HMODULE resourceModule)
    : CPrnInkInfo(resourceModule), m_hModule(resourceModule) {
    m_bRtlReading = IsRtlReading(resourceModule);
    if (printerName != nullptr) m_strPrinter = printerName;
}

CPrnInkInfoEx::CPrnInkInfoEx(const wchar_t* printerName, const wchar_t* secondText, HMODULE resourceModule)
    : CPrnInkInfoEx(printerName, resourceModule) {
    if (secondText != nullptr) m_strSecond = secondText;
}

int CPrnInkInfoEx::IsRtlReading(HMODULE module) {
    if (module == nullptr) module = TellvaneApp().m_hResource;
    if (module == nullptr) return 0;
    // The dialog template serves as the language's marker: its extended style tells the reading
    // direction of the whole module.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kRtlTemplateId), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (found == nullptr || SizeofResource(module, found) < 12) return 0;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) return 0;
    // In an extended dialog template the extended style is the little-endian value at bytes 8 to
    // 11, hence the minimum size of 12. WS_EX_RTLREADING is 0x2000, so a byte 9 of 0x20 sets it.
    const uint32_t exStyle = static_cast<uint32_t>(bytes[8]) | (static_cast<uint32_t>(bytes[9]) << 8) |
                             (static_cast<uint32_t>(bytes[10]) << 16) | (static_cast<uint32_t>(bytes[11]) << 24);
    return (exStyle & WS_EX_RTLREADING) != 0 ? 1 : 0;
}

// Left to right, GetInkName supplies the finished name; right to left, the name and code are
// fetched apart so that RtlForm can put marks between them. A row without a text gives an empty
// string and still counts as found.
bool CPrnInkInfoEx::NameOfRow(const STM_INK_CART& row, CStmString& out) {
    if (!m_bRtlReading) {
        const wchar_t* name = GetInkName(m_strPrinter, static_cast<UINT>(row.nCartridgeCode), row.nColorIndex);
        out = name != nullptr ? CStmString(name) : CStmString();
        return true;
    }
    const CStmString name = LoadText(ResourceModule(), static_cast<UINT>(row.nCartridgeCode));
    wchar_t code[kInkCodeChars] = {};
    GetInkCode(m_strPrinter, row.nColorIndex, code);
    out = RtlForm(name, code);
    return true;
}

bool CPrnInkInfoEx::GetInkCartName(CStatusReply reply, int32_t slot, CStmString& out) {
    // The slot indexes reply.InkCode below, so it is checked before the table is looked at.
    if (slot < 0 || slot >= 20) return false;
    const std::vector<STM_INK_CART>* table = GetpInkCartTable();
    if (table == nullptr) return false;
    for (const STM_INK_CART& row : *table) {
        if (row.nSlot == -1) break;
        // The table's colour code of a slot is the cartridge code the printer reports for it (the
        // first byte of the reply's ink entry: 5 for the yellow cartridge), not the entry's second
        // byte, which numbers the colours from 0.
        if (row.nSlot == slot && static_cast<uint16_t>(row.nColorCode) == reply.InkCode[slot]) return NameOfRow(row, out);
    }
    return false;
}

// For printer type 340 several rows can share a slot, and the code stored in the registry picks
// among them: with 5 stored, rows of the slot with another colour code are passed over. Other
// types take the slot's first row.
int CPrnInkInfoEx::GetCsicCartName(int32_t slot, CStmString& out) {
    const std::vector<STM_INK_CART>* table = GetpInkCsicCartTable();
    const CPrinterDependTables* tables = GetTables();
    if (table == nullptr || tables == nullptr) return 0;
    const bool type340 = tables->printerTypeId == kPrinterType340;
    const uint8_t stored = type340 ? GetRegCartridgeCode(slot, 0) : 0;
    for (const STM_INK_CART& row : *table) {
        if (row.nSlot == -1) break;
        if (row.nSlot != slot) continue;
        if (type340 && static_cast<uint16_t>(row.nColorCode) != stored) continue;
        return NameOfRow(row, out) ? 1 : 0;
    }
    return 0;
}

// Gives the name on the first line and the ink code on the lines below it.
bool CPrnInkInfoEx::GetInkCartVertical(int32_t inkCode, int32_t, int32_t slot, CStmString& out) {
    if (slot < 0) return false;
    const std::vector<STM_INK_CART>* table = GetpInkIOCartSxTable();
    if (table == nullptr) return false;
    for (const STM_INK_CART& row : *table) {
        if (row.nSlot == -1) break;
        if (row.nSlot != slot || static_cast<uint16_t>(row.nColorCode) != static_cast<uint16_t>(inkCode)) continue;
        const std::wstring first = std::wstring(LoadText(ResourceModule(), static_cast<UINT>(row.nCartridgeCode)).c_str()) + L"\r\n";
        wchar_t lines[kInkCodeChars] = {};
        GetInkCodeMultiLine(m_strPrinter, row.nColorIndex, lines);
        if (!m_bRtlReading) {
            out = CStmString((first + lines).c_str());
        } else {
            // A line break ends the reach of a direction mark, so the lines need their own.
            // "A\r\nB" gets a mark on both sides of the break, and RtlForm adds those before A and
            // after B.
            const std::wstring marked = ReplaceAll(lines, L"\r\n", std::wstring(1, kLeftToRightMark) + L"\r\n" + kLeftToRightMark);
            out = RtlForm(first.c_str(), marked.c_str());
        }
        return true;
    }
    return false;
}

// Fills two lines, from the registry when it has a text for the slot, else from the vertical name
// split at its first line break. The name lookup comes first, so a slot and ink code without a
// table row fail even if the registry has texts.
bool CPrnInkInfoEx::GetTrelmCartridgeSx(int32_t inkCode, int32_t size, int32_t slot, CStmString& out1,
                                        CStmString& out2) {
    CStmTrace trace(L"CPrnInkInfoEx::GetTrelmCartridgeSx");
    trace.Trace(L"size = %d\n", size);
    if (slot < 0) return false;
    CStmString vertical;
    if (!GetInkCartVertical(inkCode, size, slot, vertical)) return false;
    const std::wstring whole(vertical.c_str());
    const size_t split = whole.find(L"\r\n");
    const std::wstring line1 = split == std::wstring::npos ? std::wstring() : whole.substr(0, split);
    const std::wstring line2 = split == std::wstring::npos ? whole : whole.substr(split + 2);
    // The last character of the value name is the slot plus 1: slot 0 reads "011" and "111", slot
    // 8 reads "019" and "119". A higher slot would run past the digit 9.
    if (slot <= 8) {
        const wchar_t first[] = {L'0', L'1', static_cast<wchar_t>(L'1' + slot), 0};
        const wchar_t second[] = {L'1', L'1', static_cast<wchar_t>(L'1' + slot), 0};
        CStmString io;
        if (GetIoUrlString(first, m_strPrinter, io)) {
            out1 = io;
            CStmString io2;
            // The first value alone decides success; without the second, out2 keeps what the
            // caller had in it.
            if (GetIoUrlString(second, m_strPrinter, io2)) out2 = io2;
            return true;
        }
    }
    out1 = CStmString(line1.c_str());
    out2 = CStmString(line2.c_str());
    return true;
}

// The output is cleared first, so a failure leaves it empty. Once the machine key opens, its
// answer is final, even an empty one; the layered key is tried when it does not open.
bool CPrnInkInfoEx::GetIoUrlString(const wchar_t* valueName, const wchar_t* printerName, CStmString& out) {
    out = CStmString();
    wchar_t driver[260] = {};
    if (valueName == nullptr || printerName == nullptr || !GetPrinterDriverName(printerName, driver, 260) || driver[0] == 0)
        return false;
    const CStmString path = CStmString(L"software\\Norda\\") + driver + L" IO_URL";
    CStmRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ)) {
        out = key.GetString(valueName, L"", 260);
    } else {
        CVantryRegKey layered;
        if (layered.Open(path, KEY_READ)) out = layered.GetString(valueName, L"", 260);
    }
    return !out.IsEmpty();
}

// `bytes` is the size of the output array in bytes; apart from that, the limit of 40 bytes allows
// 20 slots.
bool CPrnInkInfoEx::GetDefCartridgeCode(uint16_t* out, size_t bytes) {
    const CPrinterDependTables* tables = GetTables();
    if (out == nullptr || tables == nullptr) return false;
    const int32_t slots = tables->InkCountMax();
    if (slots < 0 || static_cast<size_t>(slots) * sizeof(uint16_t) > 40 ||
        static_cast<size_t>(slots) * sizeof(uint16_t) > bytes || tables->colorNotify.empty())
        return false;
    int32_t running = 0;
    for (const STM_COLOR_NOTIFY& row : tables->colorNotify) {
        if (row.nSlot == -1 || running >= slots) break;
        // Slots are filled in rising order from 0. Rows for slots 0, 0, 1 give entries 0 and 1,
        // with the second row skipped as a duplicate; after a gap the remaining entries stay as
        // the caller left them.
        if (row.nSlot != running) continue;
        out[running] = row.wDefaultCartridgeCode;
        // On type 340 the code of slot 2 comes from the registry, with 11 when none is stored
        // there.
        if (tables->printerTypeId == kPrinterType340 && running == 2) out[running] = GetRegCartridgeCode(2, 11);
        ++running;
    }
    return true;
}

// Reads one byte of the binary value CartridgeCode, indexed by slot. A missing user key, a missing
// or empty value and a slot past its end give the fallback.
uint8_t CPrnInkInfoEx::GetRegCartridgeCode(int32_t slot, uint8_t fallback) {
    const CStmString& user = TellvaneApp().m_BaseInfo.CurrentUserKey();
    if (slot < 0 || user.IsEmpty()) return fallback;
    CStmRegKey key;
    key.Create(HKEY_CURRENT_USER, user, KEY_ALL_ACCESS);
    if (!key.IsOpen()) return fallback;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Handle(), L"CartridgeCode", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return fallback;
    std::vector<BYTE> codes(size);
    // A value that has grown since its size was asked fails here and gives the fallback. One that
    // has shrunk updates size, which is why the slot is checked against size and not against the
    // vector.
    if (RegQueryValueExW(key.Handle(), L"CartridgeCode", nullptr, &type, codes.data(), &size) != ERROR_SUCCESS)
        return fallback;
    return static_cast<size_t>(slot) < size ? codes[static_cast<size_t>(slot)] : fallback;
}

// Type 340 chooses by the colour of ink entry 2 and ignores Code27; other printers, and a printer
// without tables, choose by Code27. With no match the output is left as it was.
bool CPrnInkInfoEx::GetInkSetMessage(CStatusReply reply, CStmString& out) {
    const CPrinterDependTables* tables = GetTables();
    const bool type340 = tables != nullptr && tables->printerTypeId == kPrinterType340;
    if (!type340) {
        if (reply.Code27 == '1') out = LoadText(ResourceModule(), 30590);
        else if (reply.Code27 == 'Q') out = LoadText(ResourceModule(), 30591);
        else return false;
        return true;
    }
    const wchar_t* name = nullptr;
    if (reply.InkColor[2] == 11) name = GetInkName(m_strPrinter, 30590, 10);
    else if (reply.InkColor[2] == 13) name = GetInkName(m_strPrinter, 30591, 12);
    else return false;
    // The two line breaks are added even when no name was found, so the text is not empty on this
    // path.
    out = CStmString(name != nullptr ? name : L"") + L"\r\n\r\n";
    return true;
}
