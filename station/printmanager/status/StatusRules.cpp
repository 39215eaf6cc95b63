/*
 * Turns printer events, paper and ink levels and cartridge records into what the dialogs show,
 * without touching a window. ChooseStatusEvent picks one event; an error table entry for it goes
 * through ExpandMessageMacros, which changes the entry in place, and then ComposeMessageText,
 * which joins its texts. The other functions are separate conversions to texts, marks and heights.
 * No result is kept between calls, so the caller holds the event lists and the acknowledged event
 * that IsNewEvent compares with.
 */
#include "station/printmanager/status/StatusRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace garroway {

namespace {

using Events = std::vector<QRMEventCallbackData>;

// The first match wins. The pointer leads into the caller's vector and is valid only while that
// vector is unchanged.
const QRMEventCallbackData* FindCode(const Events& events, uint32_t code)
{
    for (const auto& e : events)
        if (e.EventCode == code) return &e;
    return nullptr;
}

bool HoldsAny(const Events& events, uint32_t first, uint32_t last)
{
    for (const auto& e : events)
        if (e.EventCode >= first && e.EventCode <= last) return true;
    return false;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void ReplaceFirst(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    if (at != std::wstring::npos) text.replace(at, from.size(), to);
}

// Copied bytewise, so the offset needs no alignment; it may be at most 276, where the last four
// bytes start.
uint32_t Read32(const uint8_t (&record)[280], size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

}  // namespace

bool IsWarningCode(uint32_t code) { return code == 0 || (code >= 10000 && code <= 19999); }

StatusChoice ChooseStatusEvent(const Events& errors, const Events& warnings, int status, int lastResult)
{
    StatusChoice choice;
    if (!errors.empty() || status == 5) {
        choice.kind = StatusChoice::kEvent;
        if (const auto* e = FindCode(errors, kEventTopPriority)) {
            choice.event = *e;
        } else if (const auto* e2 = FindCode(errors, kEventInkPriority)) {
            choice.event = *e2;
        } else if (status == 5 && !FindCode(errors, kEventNotReady)) {
            choice.event = QRMEventCallbackData{};
            choice.event.EventCode = kEventNotReady;
            choice.event.IsEventOccurred = 1;
        } else {
            // Reached only with a non-empty list, since an empty one at status 5 is taken by the
            // branch above. Errors {22201} give 35101 at status 5 and 22201 at any other.
            choice.event = errors.front();
        }
        return choice;
    }
    if (lastResult == -1000 || lastResult == -1002) {
        choice.kind = StatusChoice::kPrintError;
        choice.event.EventCode = kEventPrintError;
        choice.event.IsEventOccurred = 1;
        return choice;
    }
    if (warnings.empty()) return choice;  // the state
    choice.kind = StatusChoice::kEvent;
    for (const auto& e : warnings)
        if (e.IsResetRequired == 2) {
            choice.event = e;
            return choice;
        }
    // The order of these codes decides, not that of the warnings: {12401, 11311} gives 11311.
    for (const uint32_t code : {11311u, 12307u, 12201u, 12401u})
        if (const auto* e = FindCode(warnings, code)) {
            choice.event = *e;
            return choice;
        }
    choice.event = warnings.front();
    return choice;
}

void ExpandMessageMacros(ZULErrorTableEntry& entry, const QRMEventCallbackData& event, const std::wstring (*inkNames)[7])
{
    const uint32_t code = event.EventCode;
    if (code == kEventInkLow || (code >= 22201 && code <= 22204) || code == kEventInkPriority) {
        // Without names the macro stays in the text.
        if (inkNames == nullptr) return;
        std::vector<std::wstring> names;
        for (int i = 0; i < 6; ++i)
            if (event.Parameter[i] != 0 && event.Parameter[i] < 7) names.push_back((*inkNames)[event.Parameter[i]]);
        static const std::wstring kMacro = L"$MACRO_INK$";
        size_t next = 0;
        for (size_t at = entry.Message2.find(kMacro); at != std::wstring::npos; at = entry.Message2.find(kMacro, at)) {
            // With two names and three macros, the third macro gets the second name again.
            const std::wstring name = names.empty() ? std::wstring() : names[std::min(next, names.size() - 1)];
            entry.Message2.replace(at, kMacro.size(), name);
            at += name.size();
            ++next;
        }
    } else if (code == kEventNotReady) {
        ReplaceFirst(entry.Message3, L"$MACRO_NUMBER$", std::to_wstring(static_cast<int>(event.Parameter[0])));
    } else if (code == kEventHexNumber) {
        wchar_t hex[16];
        // At least four digits: 255 becomes "00FF", while larger values keep all their digits.
        swprintf(hex, 16, L"%04X", event.Parameter[0]);
        ReplaceFirst(entry.Message3, L"$MACRO_HEXNUMBER$", hex);
    }
}

void ComposeMessageText(const ZULErrorTableEntry& entry, std::wstring& title, std::wstring& message)
{
    title = entry.Message1;
    message = entry.Message2;
    // Breaks are added in the table's own two-character form, so the single pass at the end
    // converts them together with those inside the texts. The title is not converted.
    if (!entry.Message3.empty()) message += L"\\n" + entry.Message3;
    message += L"\\n\\n" + entry.ErrorID;
    ReplaceAll(message, L"\\n", L"\r\n");
}

int ConvertPaperLevelToFeet(uint32_t centimetres)
{
    // One centimetre is 100000/254 thousandths of an inch: 1000 cm give 393701, then 32.8 and so
    // 33 feet. As a 32-bit integer the product would overflow above 42949 cm.
    const double thousandthsOfInch = std::round(static_cast<double>(centimetres) * 100000.0 / 254.0);
    return static_cast<int>(std::round(thousandthsOfInch / 1000.0 / 12.0));
}

long long InchTenths(int widthMM)
{
    // Rounding twice shows in the result: 80 mm are 3149.6 thousandths, rounded to 3150, and 31.5
    // becomes 32, where rounding once would give 31.
    const long long thousandths = std::llround(widthMM * 10000.0 / 254.0);
    return std::llround(static_cast<double>(thousandths) / 100.0);  // half away from zero
}

std::wstring ApplyDecimalSeparator(std::wstring text, wchar_t decimal)
{
    if (decimal == L'.') return text;
    const size_t dot = text.find_last_of(L'.');
    if (dot != std::wstring::npos) text[dot] = decimal;
    return text;
}

std::wstring FormatPaperWidth(int widthMM, const std::wstring& inch, const std::wstring& mm, wchar_t decimal)
{
    wchar_t text[128];
    // The tenths are already rounded, so this only prints them: 210 mm gives 83 and, with a comma
    // as separator, "8,3 inch(210 mm)".
    swprintf(text, 128, L"%.1f %ls(%d %ls)", static_cast<double>(InchTenths(widthMM)) / 10.0, inch.c_str(), widthMM,
             mm.c_str());
    return ApplyDecimalSeparator(text, decimal);
}

std::wstring FormatPaperLevel(uint32_t centimetres, int measurement, const std::wstring& feet, const std::wstring& metres)
{
    // Every measurement other than 1 means metres: 1000 cm are 33 feet or 10 metres.
    const int value = measurement == 1 ? ConvertPaperLevelToFeet(centimetres)
                                       : static_cast<int>(std::round(static_cast<double>(centimetres) / 100.0));
    return std::to_wstring(value) + L" " + (measurement == 1 ? feet : metres);
}

std::array<int, 9> GetInkMarks(const Events& warnings, const Events& errors, const QRMEventCallbackData& inkLow,
                               const QRMEventCallbackData& inkEnd)
{
    std::array<int, 9> marks{};
    if (FindCode(warnings, kEventInkLow))
        for (const uint32_t slot : inkLow.Parameter)
            if (slot >= 1 && slot <= 8) marks[slot] = 1;
    // Runs after the ink-low marks, so a slot named by both events ends as 2. The lists only tell
    // whether the marks apply; the slots come from the events passed separately.
    if (FindCode(errors, 22202) || FindCode(errors, 22203))
        for (const uint32_t slot : inkEnd.Parameter)
            if (slot >= 1 && slot <= 8) marks[slot] = 2;
    return marks;
}

int GetMaintenanceMark(const Events& warnings, const Events& errors)
{
    // Tested first, so an error hides a warning present at the same time.
    if (HoldsAny(errors, 22401, 22403)) return 2;
    if (FindCode(warnings, kEventMaintenanceLow)) return 1;
    return 0;
}

int GaugeBarHeight(int level, int height)
{
    // The division truncates: at height 40, level 7 gives 2 and level 8 gives 3. Level 0 still
    // shows 2 pixels.
    const int h = level * height / 100;
    return h < 3 ? 2 : h;
}

bool IsNewEvent(const QRMEventCallbackData& current, uint32_t acknowledgedCode, const QRMEventCallbackData& acknowledgedInkLow)
{
    if (current.EventCode != 0 && current.EventCode != acknowledgedCode) return true;
    // The code is already acknowledged here, but the slots are compared position by position, so a
    // further slot running low makes the event new again.
    if (current.EventCode == kEventInkLow)
        for (int i = 0; i < 6; ++i)
            if (current.Parameter[i] != acknowledgedInkLow.Parameter[i]) return true;
    return false;
}

CartridgeTexts ReadCartridgeTexts(const uint8_t (&record)[280], bool readOk, const std::wstring& colour, int dateOrder,
                                  const std::wstring& unknown, const std::wstring& genuine)
{
    CartridgeTexts texts;
    if (!readOk) {
        texts.manufacturer = texts.inkType = texts.productionDate = unknown;
        return texts;
    }
    // The manufacturer's name: wide characters from byte 168 up to the date-valid field (204).
    std::wstring maker;
    // At most 18 characters, low byte first; a zero ends the name early.
    for (size_t at = 168; at + 1 < 204; at += 2) {
        const wchar_t c = static_cast<wchar_t>(record[at] | (record[at + 1] << 8));
        if (c == 0) break;
        maker += c;
    }
    texts.manufacturer = Read32(record, 276) != 0 && maker == L"NORDA" ? genuine : unknown;
    texts.inkType = Read32(record, 236) != 0 ? colour : unknown;
    if (Read32(record, 204) != 0) {
        // Year 24 and month 3 give "03/2024" or "2024/03"; with other date orders the zeroed
        // buffer leaves the text empty.
        const int year = 2000 + static_cast<int>(Read32(record, 12));
        const int month = static_cast<int>(Read32(record, 16));
        wchar_t date[32] = {};
        if (dateOrder == 0 || dateOrder == 1)
            swprintf(date, 32, L"%02d/%d", month, year);
        else if (dateOrder == 2)
            swprintf(date, 32, L"%d/%02d", year, month);
        texts.productionDate = date;
    } else {
        texts.productionDate = unknown;
    }
    return texts;
}

std::wstring CartridgeCode(const uint8_t (&record)[256], int slot)
{
    std::wstring code;
    if (slot < 0 || slot > 5) return code;
    for (int i = 0; i < 15; ++i) {
        // Each slot takes 32 bytes, so slot 5 starts at 160 and its last character ends at byte
        // 189. Slots count from 0 here but from 1 in GetInkMarks.
        const size_t at = static_cast<size_t>(slot) * 32 + static_cast<size_t>(i) * 2;
        const wchar_t c = static_cast<wchar_t>(record[at] | (record[at + 1] << 8));
        if (c == 0) break;
        code += c;
    }
    return code;
}

}  // namespace garroway
