/*
 * Holds the decisions behind the status window as plain functions: which command bytes to send,
 * what a printer's reply means, and which popup, dialog type or order step follows from a state.
 * No function touches a window or a device or keeps anything between calls; the result depends on
 * the arguments alone. Replies are raw bytes with a length and no terminator, so each reader
 * checks the length before it compares or reads. The rules for ink orders belong together:
 * ScanInkOrder yields the lowest remain, which the two border-line functions accept as input.
 */
#include "driver/statusmonitor/window/DetailRules.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// The letters go out in lower case: DetailResetCommand gives the bytes 72 73 01 00 01 in
// hexadecimal.
std::vector<uint8_t> Command5(char a, char b) { return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), 1, 0, 1}; }

// Finds `tag` (case-sensitive) in the reply; the offset or npos.
size_t Find(const uint8_t* reply, size_t size, const char* tag) {
    const size_t n = std::strlen(tag);
    // An empty tag counts as not found. The size test also covers replies shorter than the tag.
    if (reply == nullptr || n == 0 || size < n) return std::string::npos;
    for (size_t i = 0; i + n <= size; ++i)
        if (std::memcmp(reply + i, tag, n) == 0) return i;
    return std::string::npos;
}

}  // namespace

std::vector<uint8_t> DetailResetCommand() { return Command5('r', 's'); }
std::vector<uint8_t> DetailPaperEjectCommand() { return Command5('p', 'j'); }
std::vector<uint8_t> DetailInkReturnCommand() { return Command5('p', 'e'); }
std::vector<uint8_t> DetailExCommand() { return {'e', 'x', 6, 0, 0, 0, 0, 0, 0x19, 0}; }

// Upper and lower case are equal here, so "RJ:ok;" matches "rj:OK;". Bytes behind the prefix are
// ignored, and a null or too short reply does not match.
bool ReplyStartsWith(const uint8_t* reply, size_t size, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (reply == nullptr || size < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(reply[i]) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
    return true;
}

bool CommandReplyEnablesButtons(const uint8_t* reply, size_t size) {
    return ReplyStartsWith(reply, size, "pe:01:") || ReplyStartsWith(reply, size, "pj:01:");
}

// The tag may stand anywhere in the reply, but only wholly in lower or wholly in upper case:
// "Ia:00;" is not found.
bool CartridgeReplyHasList(const uint8_t* reply, size_t size) {
    return Find(reply, size, "ia:00;") != std::string::npos || Find(reply, size, "IA:00;") != std::string::npos;
}

// A null, short or unknown reply ends as Other, so a caller repeats the command only for the two
// replies that ask for it.
ResetReply ReadResetReply(const uint8_t* reply, size_t size) {
    if (ReplyStartsWith(reply, size, "rj:OK;")) return ResetReply::Ok;
    if (ReplyStartsWith(reply, size, "rj:NA;") || ReplyStartsWith(reply, size, "rj:BUSY;")) return ResetReply::Retry;
    return ResetReply::Other;
}

CleaningReply ReadCleaningReply(const uint8_t* reply, size_t size) {
    CleaningReply r;
    if (ReplyStartsWith(reply, size, "cc:00:OK;")) {
        r.kind = CleaningReply::Ok;
        return r;
    }
    // Only answers 0 to 3 are known, and the one found is kept: "cc:02:NA;" gives Retry with
    // answer 2. Success is accepted for answer 0 alone, above.
    for (uint32_t answer = 0; answer < 4; ++answer) {
        char na[16], busy[16];
        std::snprintf(na, sizeof na, "cc:%02u:NA;", answer);
        std::snprintf(busy, sizeof busy, "cc:%02u:BUSY;", answer);
        // Each compared over 9 characters: "cc:0n:BUS" stands for the busy form.
        busy[9] = '\0';
        if (ReplyStartsWith(reply, size, na) || ReplyStartsWith(reply, size, busy)) {
            r.kind = CleaningReply::Retry;
            r.answer = answer;
            return r;
        }
    }
    return r;
}

// Exactly ten characters, digits or capital letters. The ranges are written out, so the locale has
// no influence as it would with isalnum.
bool IsValidSerial(const char* serial, size_t size) {
    if (serial == nullptr || size != 10) return false;
    for (size_t i = 0; i < size; ++i) {
        const char c = serial[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

AppletReply ReadAppletReply(const uint8_t* reply, size_t size) {
    AppletReply r;
    const size_t tag = Find(reply, size, "cd:00");
    if (tag == std::string::npos) return r;
    // The tag may end the reply; then left is 0 and nothing behind it is read.
    const size_t after = tag + 5;
    const uint8_t* rest = reply + after;
    const size_t left = size - after;
    // Has to come before the length is read: ":N" taken as two length bytes would be 0x4E3A, a
    // block of 20026 bytes.
    if ((left >= 3 && std::memcmp(rest, ":NA", 3) == 0) || (left >= 5 && std::memcmp(rest, ":BUSY", 5) == 0)) {
        r.kind = AppletReply::Retry;
        return r;
    }
    if (left < 2) {
        // No length behind the tag: nothing to read, as an empty block.
        r.kind = AppletReply::Retry;
        return r;
    }
    // Low byte first: 2C 01 stands for 300.
    r.length = static_cast<uint32_t>(rest[0]) | (static_cast<uint32_t>(rest[1]) << 8);
    if (r.length == 0) {
        r.kind = AppletReply::Retry;
        return r;
    }
    r.kind = AppletReply::Block;
    // At least two bytes follow the tag at this point, so data is at most size and the subtraction
    // below cannot wrap.
    const size_t data = after + 2;
    const size_t remaining = size - data;
    // The serial sits at data offset 31 of a block longer than 41 bytes whose end is the
    // reply's end or a "/"; only bytes that arrived are read.
    const bool ends = remaining < static_cast<size_t>(r.length) + 2 ||
                      (remaining > r.length && reply[data + r.length] == '/');
    // Offset 31 and ten characters need 41 bytes that really arrived. With length 60 and 50 bytes
    // received, 50 is below 62, the reply counts as ended and the serial is read. A block without
    // a valid serial is still reported as Block, with hasSerial left as it was.
    if (r.length > 41 && ends && remaining >= 41) {
        const char* serial = reinterpret_cast<const char*>(reply + data + 31);
        if (IsValidSerial(serial, 10)) {
            r.hasSerial = true;
            r.serial.assign(serial, 10);
        }
    }
    return r;
}

// Reads hexadecimal behind "0x" and decimal otherwise: "0x1F" gives 31. One wrong digit makes a
// hexadecimal text 0, while the decimal form stops at it, so "12ab" gives 12.
int64_t TipHelpTopic(const std::wstring& text) {
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        int64_t value = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const wchar_t c = text[i];
            int digit;
            if (c >= L'0' && c <= L'9') digit = c - L'0';
            else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
            else return 0;
            // Tested before the multiplication, because signed overflow is undefined; a value that
            // passes still fits after times 16 plus 15.
            if (value > (INT64_MAX >> 4)) return 0;  // too long for a topic
            value = value * 16 + digit;
        }
        return value;
    }
    return std::wcstoll(text.c_str(), nullptr, 10);
}

std::wstring PrintQueueRequest(const std::wstring& printer, const std::wstring& driver, const std::wstring& model,
                               uintptr_t window) {
    std::wstring text;
    // The count in front is the value's length in wchar_t units, without the quotes: the printer
    // "KV470" becomes /P5 "KV470" and a line feed. Quotes inside a value are copied as they are.
    auto item = [&](const wchar_t* key, const std::wstring& value) {
        text += key;
        text += std::to_wstring(value.size());
        text += L" \"";
        text += value;
        text += L"\"\n";
    };
    item(L"/P", printer);
    item(L"/D", driver);
    item(L"/M", model);
    text += L"/HWND \"" + std::to_wstring(window) + L"\"\n/SPL";
    return text;
}

std::wstring PopupMutexName(const wchar_t* prefix, const std::wstring& printer) {
    std::wstring name = prefix != nullptr ? prefix : L"";
    // In the name of a Windows kernel object a backslash separates the namespace, so a network
    // printer's name would not be accepted: \\server\KV470 becomes __server_KV470. The prefix is
    // not changed and may carry such a namespace.
    for (wchar_t c : printer) name += c == L'\\' ? L'_' : c;
    return name;
}

namespace {

// The low 16 bits of code are the state to match; the bits above them name facts that must also
// hold for the row to apply.
struct ConditionRow {
    int32_t type;      // -1: any
    uint32_t code;     // state code with extra bits
    int32_t newType;
};
// The first fitting row wins, so rows for one type stand before those for any type, and rows with
// more conditions before those with fewer. The row's index is handed out in the result, so
// inserting a row changes the numbers behind it.
constexpr ConditionRow kConditionTable[] = {
    {2, 0x401 | 0x10000, 4}, {3, 0x401 | 0x10000, 4}, {4, 0x401, 4}, {4, 0x402 | 0x20000, 4},
    {4, 0x402, 1},           {1, 0x402, 1},           {4, 0x102, 4}, {4, 0x101, 4},
    {-1, 0x101 | 0x100000 | 0x10000, 4}, {-1, 0x101 | 0x10000, 0}, {-1, 0x101, 2}, {-1, 0x102, 2},
    {-1, 0x201, 3},          {-1, 0x202, 1},          {-1, 0x401, 2}, {-1, 0x402, 2},
};

}  // namespace

// Type 2 with state 0x401 takes row 0 and becomes type 4 if the dialog was shown by request;
// otherwise the search goes on to row 14 and gives type 2. When no row fits, the result keeps its
// initial values.
DialogConditionResult LookUpDialogCondition(int32_t currentType, uint32_t stateCode, const DialogConditionFacts& facts) {
    DialogConditionResult result;
    for (size_t i = 0; i < sizeof kConditionTable / sizeof kConditionTable[0]; ++i) {
        const ConditionRow& row = kConditionTable[i];
        if (row.type != -1 && row.type != currentType) continue;
        // The state is compared whole, so a caller's code with bits above the low 16 matches no
        // row.
        if ((row.code & 0xFFFF) != stateCode) continue;
        if ((row.code & 0x10000) && !facts.shownByRequest) continue;
        if ((row.code & 0x20000) && !facts.sameStatus) continue;
        if ((row.code & 0x100000) && !facts.helpWindow) continue;
        if ((row.code & 0x200000) && !facts.purchase) continue;
        result.row = static_cast<int32_t>(i);
        result.newType = row.newType;
        result.ownTypeRow = row.type != -1;
        return result;
    }
    return result;
}

// The number n matters only for icons 12 and 13: icon 13 with 65 gives 5, with 67 it gives 8.
int PopupUsageCounter(int32_t icon, int32_t n) {
    switch (icon) {
    case 9: return 4;
    case 11: return 3;
    case 12: return n == 31 ? 5 : 2;
    case 13: return (n == 32 || (n >= 64 && n <= 66) || (n >= 99 && n <= 101)) ? 5 : 8;
    case 15: return 6;
    case 16: return 7;
    default: return 9;
    }
}

// The reason is compared as a whole value, not bit by bit: 0x3 gives None although 0x1 and 0x2 are
// both known.
JobAlert JobAlertOf(uint32_t waitReason) {
    switch (waitReason) {
    case 0x1: return JobAlert::CsicWait;
    case 0x2: return JobAlert::MediaCheck;
    case 0x4: return JobAlert::DoubleSides;
    case 0x8: return JobAlert::InkSet;
    case 0x10: return JobAlert::RollPaper;
    case 0x100: return JobAlert::Scrape;
    case 0x200: return JobAlert::Photo;
    case 0x4000: return JobAlert::CdDvdTray;
    case 0x8000: return JobAlert::AsfTray;
    case 0x10000: return JobAlert::Power;
    case 0x40000: return JobAlert::ReelWait;
    case 0x80000: return JobAlert::BkPrintModeC2;
    case 0x100000: return JobAlert::BkPrintMode;
    default: return JobAlert::None;
    }
}

bool JobAlertTakesPrinterAndModel(JobAlert alert) {
    return alert == JobAlert::InkSet || alert == JobAlert::CdDvdTray || alert == JobAlert::AsfTray ||
           alert == JobAlert::Power;
}

WaitResultStep WaitResultStepOf(uint32_t waitReason, intptr_t result) {
    WaitResultStep step;
    // Result 2 is the only one that can stop printing or mark the job as not started. Reason 0x1
    // stops without clearing the reason, the two 0x80000 and 0x100000 reasons do both, and the
    // remaining alerts only mark the job.
    if (result == 2) {
        if (waitReason == 0x1) {
            step.stopPrinting = true;
        } else if (waitReason == 0x80000 || waitReason == 0x100000) {
            step.clearReason = step.stopPrinting = true;
        } else if (JobAlertOf(waitReason) != JobAlert::None) {
            step.markNotStarted = true;
        } else {
            step.clearReason = step.next = true;  // no alert: counts as handled
        }
        return step;
    }
    // Any other result clears the reason and goes on; the extra queue step is added only for
    // reason 0x1 answered with 1.
    step.queueEx = waitReason == 0x1 && result == 1;
    step.clearReason = step.next = true;
    return step;
}

TroubleShootUtility TroubleShootUtilityOf(uint32_t kind) {
    switch (kind) {
    case 3: return {"UtInkReplacementW", 13, false};
    case 4: return {"WndInkReplacementW", 13, true};
    case 5: return {"UtSetupfromStmW", -1, false};
    case 6: return {"WndMethodPaperJamW", -1, false};
    case 7: return {"WndMaintenanceTankReplacementW", 14, false};
    case 8: return {"WndMethodRescueFatalW", -1, false};
    case 11: return {"WndMaintenanceTankReplacement2W", 14, false};
    // Kinds outside the list, such as 9 and 10, give an entry with its initial values.
    default: return {};
    }
}

std::vector<InkMonitorPopup> InkMonitorPopups(uint8_t firstError, const std::vector<uint8_t>& warnings,
                                              const std::vector<uint8_t>& remains, const std::vector<int64_t>& lowRemains,
                                              int inkCount) {
    std::vector<InkMonitorPopup> popups;
    // Bounded by both the stated count and the bytes that arrived, so the loops below cannot read
    // past remains.
    const int inks = std::min<int>(inkCount, static_cast<int>(remains.size()));
    if (firstError == 5)
        for (int i = 0; i < inks; ++i)
            if (remains[static_cast<size_t>(i)] == 0) popups.push_back({L"E", i});
    for (uint8_t warning : warnings)
        for (int j = 0; j < inks && j < 10; ++j) {
            // Warning 0x12 belongs to ink 2. Popups keep the order of the warnings, behind those
            // for empty inks, and a repeated warning gives a repeated popup.
            if (warning != 0x10 + j) continue;
            const int64_t low = static_cast<size_t>(j) < lowRemains.size() ? lowRemains[static_cast<size_t>(j)] : -1;
            // Whole-number halving: a low mark of 41 gives 20, so a remain of 20 is "LH" and 21 is
            // "L". Without a low mark, -1, it is always "L".
            const bool half = low >= 0 && low / 2 >= remains[static_cast<size_t>(j)];
            popups.push_back({half ? L"LH" : L"L", j});
        }
    return popups;
}

// This set is not the one in InkOrderRemainCounts: 255 is a code here but counts there, and 250 is
// the other way round.
bool InkRemainIsCode(uint8_t remain) { return remain == 251 || remain == 253 || remain == 254 || remain == 255; }

std::vector<int> ExclusivePopupInkSlots(int32_t statusNumber, uint64_t inkBits, int inkCount) {
    std::vector<int> slots;
    if (statusNumber != 118 && statusNumber != 119) return slots;
    // Each ink has four bits; status 118 looks at the first of them and 119 at the third. With
    // inkBits 0x410, 118 gives slot 1 (bit 4) and 119 gives slot 2 (bit 10).
    const int offset = statusNumber == 118 ? 0 : 2;
    for (int i = 0; i < 6 && i < inkCount; ++i)
        if ((inkBits >> (4 * i + offset)) & 1) slots.push_back(i);
    return slots;
}

bool InkOrderRemainCounts(uint8_t remain, uint8_t printerStatus) {
    if (remain == 250 || remain == 251 || remain == 254) return false;
    // 253 counts only while the printer status is 4.
    return remain != 253 || printerStatus == 4;
}

InkOrderScan ScanInkOrder(const std::vector<uint8_t>& remains, const std::vector<uint32_t>& lastRemains,
                          uint8_t printerStatus) {
    InkOrderScan scan;
    // Inks without an earlier value are left out; with no pair at all, any keeps its initial value
    // and minRemain means nothing.
    const size_t inks = std::min(remains.size(), lastRemains.size());
    for (size_t i = 0; i < inks && !scan.replaced; ++i)
        if (InkOrderRemainCounts(remains[i], printerStatus) && remains[i] > lastRemains[i]) scan.replaced = true;
    for (size_t i = 0; i < inks; ++i) {
        // The first ink is taken without a comparison, so the initial minRemain has no influence.
        if (!scan.any || remains[i] < scan.minRemain) scan.minRemain = remains[i];
        scan.any = true;
    }
    return scan;
}

// Expects the border lines from high to low. With 50, 30, 20, 10 a remain of 35 gives 30; below
// the lowest line the result is still 10.
uint32_t InkOrderLevelAfterReplace(const uint32_t borderLines[4], uint32_t minRemain) {
    for (int k = 0; k < 4; ++k)
        if (minRemain >= borderLines[k]) return borderLines[k];
    return borderLines[3];
}

InkOrderPopup InkOrderPopupOf(const uint32_t borderLines[4], uint32_t minRemain, uint32_t minOrderLevel) {
    InkOrderPopup popup;
    if (minRemain == 0) {
        popup.wanted = true;
        return popup;
    }
    // Equal is not low enough: a popup comes only when the remain has fallen below the stored
    // level. An empty ink, handled above, does not depend on that level.
    if (minRemain >= minOrderLevel) return popup;
    popup.wanted = true;
    if (minRemain == borderLines[3]) {
        popup.level = borderLines[3];
        return popup;
    }
    // Searches from the low lines upward for the nearest one above the remain: with 50, 30, 20, 10
    // a remain of 25 passes 20 and gives 30.
    for (int k = 2; k >= 0; --k)
        if (minRemain < borderLines[k]) {
            popup.level = borderLines[k];
            return popup;
        }
    return popup;
}

bool MaintenanceBoxHasRoom(uint8_t boxCount, uint8_t firstError, const std::vector<uint8_t>& warnings) {
    if (boxCount < 2 || firstError == 0x10 || firstError == 0x2E) return false;
    auto has = [&](uint8_t code) { return std::find(warnings.begin(), warnings.end(), code) != warnings.end(); };
    // One of the two warnings alone still leaves room; both together mean that there is none.
    return !(has(0x20) && has(0x22));
}

// Status 32 asks for an order in any case, 31 only when no box has room. For 31 in country 1 the
// step also disables further orders; the other orders are made only unless disabled. Status 31
// with room clears the mark, while 14, 21, 22 and 111 leave it as it is.
MainteOrderStep MainteOrderStepOf(int32_t statusNumber, bool boxHasRoom, int32_t countryId) {
    MainteOrderStep step;
    if (statusNumber == 32 || (statusNumber == 31 && !boxHasRoom)) {
        step.order = true;
        if (countryId == 1 && statusNumber == 31)
            step.setDisabled = true;
        else
            step.unlessDisabled = true;
    } else if (statusNumber != 14 && statusNumber != 21 && statusNumber != 22 && statusNumber != 111) {
        step.clearDisabled = true;
    }
    return step;
}

