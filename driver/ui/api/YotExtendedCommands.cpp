// YOT_ExtendedCommand and YOT_GetString. A caller that shows the driver's property sheet itself hands the DEVMODE
// it obtained back to the instance (commands 0 and 1, or 3 and 4 after a sheet opened at a start
// page), and chooses or forgets the page the sheet opens on (commands 2 and 5). Each command
// takes one caller record of a fixed size; the DEVMODE follows the fixed part in the same block.
#include <algorithm>
#include <cstring>
#include <string>

#include "driver/ui/api/CodePage.h"
#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// The fixed part of each command's record.
constexpr std::int32_t kRecordSize[6] = {1040, 2064, 1032, 1040, 2064, 1024};

std::int64_t LoadI64(const std::uint8_t* p) {
    std::int64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Commands 0, 1 (confirmed DEVMODE) and 3, 4 (DEVMODE of a sheet opened at a start page).
std::int32_t YotInstance::TakeOverDevMode(bool ansi, const std::uint8_t* record, std::int32_t recordSize,
                                          bool atStartPage) {
    const std::int64_t mode = LoadI64(record);
    const std::int64_t size = LoadI64(record + 8);
    const std::uint8_t* devMode = record + recordSize;
    // The size field must be the DEVMODE's own dmSize + dmDriverExtra.
    std::uint16_t dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, devMode + (ansi ? 36 : 68), 2);
    std::memcpy(&dmDriverExtra, devMode + (ansi ? 38 : 70), 2);
    if (size != static_cast<std::int64_t>(dmSize) + dmDriverExtra) return YOTERROR_INVALIDARG;

    const std::int32_t taken = SetDevModeCore(ansi, devMode, false, false, mode != 1);
    if (taken != YOTERROR_NOERROR && taken != YOTERROR_LISTCUT) return taken;
    std::int32_t rc = YOTERROR_NOERROR;
    if (atStartPage) {
        rc = m_pWrapper->ClearStartPage();
        if (rc != 0 && taken == YOTERROR_NOERROR) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
        if (mode != 1) return taken;
        rc = Refresh(RefreshMode::FromDriver);
    } else {
        if (mode != 1) return YOTERROR_NOERROR;
        rc = ReapplyKeptValues(true);
        if (rc == 0) rc = Refresh(RefreshMode::DropMissingUnheld);
        if (rc == 0) rc = ReapplyKeptValues(false);
    }
    return rc != 0 ? rc : taken;
}

std::int32_t YotInstance::ExtendedCommand(std::int32_t command, std::int32_t recordSize, void* record) {
    // Commands outside 0 to 5 (negative ones too) touch nothing.
    if (static_cast<std::uint32_t>(command) > 5) return YOTERROR_INVALIDARG;
    return Worker(true, [&]() -> std::int32_t {
        if (recordSize != kRecordSize[command] || !record) return YOTERROR_INVALIDARG;
        const auto* r = static_cast<const std::uint8_t*>(record);
        switch (command) {
        case 0: return TakeOverDevMode(true, r, recordSize, false);
        case 1: return TakeOverDevMode(false, r, recordSize, false);
        case 3: return TakeOverDevMode(true, r, recordSize, true);
        case 4: return TakeOverDevMode(false, r, recordSize, true);
        case 2: {
            // Page 4 opens only on grayscale printed as a colour job (item 8 value 4).
            const std::int64_t page = LoadI64(r);
            const bool allowed = (page >= 1 && page <= 3) || (page == 4 && SlotOf(m_Settings, 8)->lValue == 4);
            if (!allowed) return YOTERROR_INVALIDARG;
            const std::int32_t rc = m_pWrapper->SetStartPage(static_cast<std::int32_t>(page));
            return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
        }
        default: {
            const std::int32_t rc = m_pWrapper->ClearStartPage();
            return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
        }
        }
    });
}

}  // namespace kv::driverui

namespace kv::driverui {

// Texts of values ---------------------------------------------------------------------------------

std::int32_t YotInstance::ItemText(std::int32_t kind, std::int32_t value, Text& text) {
    // The item whose value the kind names.
    std::int32_t item = 0;
    switch (kind) {
    case 1: item = 1; break;
    case 2: item = 2; break;
    case 3: item = 9; break;
    case 4: item = 10; break;
    case 7: item = 8; break;
    default: return YOTERROR_INVALIDARG;
    }
    if (value == -1) {
        std::int32_t sub = 0;
        if (ReadDriverValue(item, value, sub) != 0 || value == -1) return YOTERROR_INVALIDARG;
    } else if (kind == 4) {
        // A position of item 10's range: its quality code.
        const RangeBlock b = RangeOf(m_Range, 10);
        if (value < 1 || value > std::min(b.header[1], b.capacity)) return YOTERROR_INVALIDARG;
        value = b.Value(value - 1);
    }
    const std::int32_t rc = m_pWrapper->GetItemString(kind, value, text);
    if (rc != 0) return rc;
    if (text.empty() && kind != 4) text = u"Unknown";
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetStringW(char16_t* text, std::int32_t kind, std::int32_t value) {
    return Worker(true, [&]() -> std::int32_t {
        if (!text) return YOTERROR_INVALIDARG;
        Text t;
        const std::int32_t rc = ItemText(kind, value, t);
        if (rc != 0) return rc;
        const std::size_t n = std::min<std::size_t>(t.size(), 255);
        std::memcpy(text, t.data(), n * sizeof(char16_t));
        text[n] = 0;
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::GetStringA(char* text, std::int32_t kind, std::int32_t value) {
    return Worker(true, [&]() -> std::int32_t {
        if (!text) return YOTERROR_INVALIDARG;
        Text t;
        std::int32_t rc = ItemText(kind, value, t);
        if (rc != 0) return rc;
        std::string ansi;
        if (!WideToAnsiText(t, ansi)) return YOTERROR_LIMIT;
        // Cut at 255 bytes, never inside a double-byte character.
        std::size_t n = 0;
        while (n < ansi.size()) {
            const std::size_t step = IsCodePageLeadByte(static_cast<unsigned char>(ansi[n])) ? 2 : 1;
            if (n + step > 255 || n + step > ansi.size()) break;
            n += step;
        }
        std::memcpy(text, ansi.data(), n);
        text[n] = 0;
        return YOTERROR_NOERROR;
    });
}

}  // namespace kv::driverui
