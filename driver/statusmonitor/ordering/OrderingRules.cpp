/*
 * Turns ordering settings, status values and outside texts into decisions and option texts,
 * working from the arguments alone without registry, file or window access. ParseBorderLine fills
 * the thresholds that OrderLevelFor, OrderLevelName and NextOrderLevel then compare or hand out.
 * BuildOrderText packs the inks into parallel strings, and the pop-up functions take strings of
 * that kind apart again by cartridge index. The other functions are independent checks and text
 * builders that keep no state between calls.
 */
#include "driver/statusmonitor/ordering/OrderingRules.h"

#include <cwchar>

namespace {

constexpr size_t kBorderLineMax = 260;

// The leading decimal number of a text (optional sign, then digits), clamped to 32 bits; 0
// without digits. Read as the C library's wtoi would, without its overflow.
uint32_t LeadingNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Holding the value just above the signed maximum keeps any further digit over the bound,
        // so a long digit run cannot overflow 64 bits. It also lets a negative text reach the
        // lowest 32-bit value, while a positive one is cut to 0x7FFFFFFF below.
        if (value > 0x7FFFFFFFLL) value = 0x80000000LL;  // held at the bound
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    // A negative number wraps when read as unsigned: "-1" becomes 4294967295, a threshold that
    // nearly every amount lies below.
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// The width counts digits only and is a minimum: -5 with width 2 gives "-05", and 123 stays "123".
std::wstring Decimal(int64_t n, int width) {
    std::wstring digits = std::to_wstring(n < 0 ? -n : n);
    while (digits.size() < static_cast<size_t>(width)) digits.insert(digits.begin(), L'0');
    return n < 0 ? L"-" + digits : digits;
}

std::wstring Hex2(unsigned value, bool upper) {
    const wchar_t* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring out;
    // The loop body runs before the test, so 0 still yields a digit and is then padded to "00".
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (out.size() < 2) out.insert(out.begin(), L'0');
    return out;
}

std::wstring Text(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

bool Is(const wchar_t* text, const wchar_t* literal) { return text != nullptr && std::wcscmp(text, literal) == 0; }

// Folds only the letters a to z, so the result does not depend on the locale. Two null texts do
// not count as equal.
bool EqualNoCase(const wchar_t* a, const wchar_t* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != 0 && *b != 0; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
        if (x != y) return false;
    }
    // The loop also stops when one text ends, so both must be at their terminator here; otherwise
    // "RYXAPI4" would match "RYXAPI4.DLL".
    return *a == *b;
}

// One option line " /K \"value\"\n" (the lead as given).
std::wstring Quoted(const wchar_t* lead, const std::wstring& value) { return lead + (L"\"" + value + L"\"\n"); }

// The length form: "<lead><n> \"value\"\n", read back whole whatever the value holds.
std::wstring Counted(const wchar_t* lead, const std::wstring& value) {
    // The count is in characters and excludes the quotes: lead " /P" with the value Lab gives /P3
    // "Lab". A reader can take that many characters without searching for the closing quote.
    return lead + std::to_wstring(value.size()) + L" \"" + value + L"\"\n";
}

}  // namespace

void ParseBorderLine(const wchar_t* text, OrderThresholds& thresholds) {
    if (text == nullptr || *text == 0) return;
    // The bounded length keeps an unusually long setting from being copied whole; whatever lies
    // past the limit is ignored.
    std::wstring rest(text, wcsnlen(text, kBorderLineMax));
    for (uint32_t& t : thresholds.t) {
        // Each comma found consumes one field, so an empty field counts as 0 and a fifth number is
        // never reached: "30,,5,2,9" gives 30, 0, 5, 2.
        const size_t comma = rest.find(L',');
        if (comma == std::wstring::npos) {
            t = LeadingNumber(rest);
        } else {
            t = LeadingNumber(rest.substr(0, comma));
            rest.erase(0, comma + 1);
        }
    }
}

// The tests run from the lowest threshold up, so the tightest one that applies wins. With 20, 10,
// 5, 0 an amount of 3 gives 5, 7 gives 10, 15 gives 20, and 20 itself gives 0 because the
// comparison is strict. An amount of 0 also gives 0 there, through the equality with t4.
uint32_t OrderLevelFor(const OrderThresholds& thresholds, uint32_t remain) {
    const uint32_t* t = thresholds.t;
    if (remain == t[3]) return t[3];
    if (remain < t[2]) return t[2];
    if (remain < t[1]) return t[1];
    if (remain < t[0]) return t[0];
    return 0;
}

std::wstring OrderLevelName(const OrderThresholds& thresholds, uint32_t level) {
    static const wchar_t* const names[4] = {L"AUTO20", L"AUTO10", L"AUTO05", L"AUTO00"};
    std::wstring name;
    // The loop does not stop at a match, so equal thresholds take the last name: with 30, 15, 15,
    // 15 the level 15 is "AUTO00".
    for (int i = 0; i < 4; ++i)
        if (thresholds.t[i] == level) name = names[i];
    return name;
}

int TrelmoModeKind(const wchar_t* mode) {
    if (Is(mode, L"AUTO20")) return 4;
    if (Is(mode, L"AUTO10")) return 5;
    if (Is(mode, L"AUTO05")) return 6;
    if (Is(mode, L"AUTO00")) return 7;
    return 3;
}

// Each automatic mode moves on to the next lower threshold, so with the default thresholds mode 4
// gives 10. The signed 64-bit result keeps -1 distinct from every 32-bit threshold.
int64_t NextOrderLevel(const OrderThresholds& thresholds, int mode) {
    switch (mode) {
    case 4: return thresholds.t[1];
    case 5: return thresholds.t[2];
    case 6: return thresholds.t[3];
    default: return -1;
    }
}

namespace {
// The value of characters 2i and 2i+1 in the base; 0 when either is missing or no digit.
uint8_t PairValue(const wchar_t* text, int index, int base) {
    if (text == nullptr || index < 0) return 0;
    const size_t at = static_cast<size_t>(index) * 2;
    // Every character up to the pair's second one is tested in order, so an index beyond the text
    // stops at the terminator and never reads past it.
    for (size_t k = 0; k <= at + 1; ++k)
        if (text[k] == 0) return 0;
    int value = 0;
    for (size_t k = at; k < at + 2; ++k) {
        const wchar_t c = text[k];
        int digit = -1;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        if (digit < 0) return 0;
        // In base 16, index 1 of "640A" reads "0A" and gives 10. Two digits reach at most 255, so
        // the narrowing below loses nothing.
        value = value * base + digit;
    }
    return static_cast<uint8_t>(value);
}
bool Filled(const wchar_t* text) { return text != nullptr && *text != 0; }
}  // namespace

uint8_t PopupRemainOf(uint8_t remain, uint8_t condition) {
    return condition >= 4 && condition <= 7 ? 100 : remain;
}

PopupCartridge PopupCartridgeFromText(const wchar_t* codes, const wchar_t* levels, const wchar_t* colours,
                                      const wchar_t* conditions, int index) {
    PopupCartridge c;
    c.code = PairValue(codes, index, 16);
    c.remain = PairValue(levels, index, 16);
    c.notify = PairValue(colours, index, 10);
    c.condition = PairValue(conditions, index, 16);
    // The condition must be read first, because it can replace the remaining amount just stored.
    c.remain = PopupRemainOf(c.remain, c.condition);
    return c;
}

std::vector<std::wstring> PopupCartridgeTexts(const wchar_t* texts, int count) {
    std::vector<std::wstring> items(count > 0 ? static_cast<size_t>(count) : 0);
    const wchar_t* p = texts;
    for (size_t i = 0; p != nullptr && i < items.size(); ++i) {
        // "A@B,C" with a count of 3 gives A and B on two lines, then C, then an empty item.
        // Reaching the terminator leaves the later items empty, and items beyond the count are not
        // read.
        for (; *p != 0 && *p != L','; ++p) items[i] += *p == L'@' ? L'\n' : *p;
        if (*p == 0) break;
        ++p;
    }
    return items;
}

bool PopupTextsComplete(const wchar_t* levels, const wchar_t* colours, const wchar_t* codes, const wchar_t* texts,
                        const wchar_t* conditions) {
    return Filled(levels) && Filled(colours) && Filled(codes) && Filled(texts) && Filled(conditions);
}

// An empty ink goes on even without a stored order level. Otherwise a smallest amount of 8 passes
// at level 10 but not at level 5 or 8. The ink-tank test comes first and overrides both.
bool PopupOfferGoesOn(uint32_t minRemain, int64_t minOrderLevel, bool inkTank, int alreadyPurchased) {
    if (inkTank && alreadyPurchased == 1) return false;
    return minRemain == 0 || (minOrderLevel != -1 && minOrderLevel > static_cast<int64_t>(minRemain));
}

bool PopupModeSkipsOfferCheck(const wchar_t* mode) {
    // The search is for a part of the text, so a numbered mode such as "INVITE3" matches too.
    // Letter case counts.
    return mode != nullptr && (std::wcsstr(mode, L"MENU") != nullptr || std::wcsstr(mode, L"INVITE") != nullptr);
}

uint32_t InkPopupStage(const wchar_t* condition) {
    if (Is(condition, L"L")) return 1;
    if (Is(condition, L"LH")) return 2;
    return 3;
}

// Works with InkPopupStage so that a condition is offered once and only a more urgent one follows.
// After "L" the stage is 1, which blocks "L" but still admits "LH"; after "LH" it is 2, which
// admits only "E"; after "E" it is 3, which blocks all three.
bool InkPopupDue(const wchar_t* condition, uint32_t isPopup, uint32_t popup) {
    if (isPopup != 0 || condition == nullptr || *condition == 0) return false;
    if (Is(condition, L"L")) return popup == 0;
    if (Is(condition, L"LH")) return popup <= 1;
    if (Is(condition, L"E")) return popup <= 2;
    return true;
}

std::wstring InkPopupMutexName(const wchar_t* printer, int number) {
    // A backslash in a Windows object name separates the namespace from the name, so a network
    // printer's name could not be used unchanged.
    std::wstring name = Text(printer);
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    return name + Decimal(number, 2);
}

std::wstring BuildOrderText(const OrderText& order) {
    std::wstring text = order.kind == OrderKind::Maintenance ? L" /MA\n" : L" /ASMRT\n";
    // The maintenance text carries neither a level nor ink lists, so it ends after the port.
    if (order.kind != OrderKind::Maintenance) text += Quoted(L" /T ", order.level);
    text += Counted(L" /P", order.printer);
    text += Quoted(L" /D ", order.driver);
    text += Quoted(L" /M ", order.model);
    text += Quoted(L" /O ", order.port);
    if (order.kind == OrderKind::Maintenance) return text;
    // These strings run in parallel: position i in each belongs to the same ink. Remaining amounts
    // of 10 and 100 give "0A64", so readers find an ink by its index and the order of the inks
    // must match throughout.
    std::wstring remain, notify, codes, names, conditions;
    for (size_t i = 0; i < order.inks.size(); ++i) {
        const OrderInk& ink = order.inks[i];
        remain += Hex2(ink.remain, true);
        notify += Decimal(ink.notify, 2);
        codes += Decimal(ink.code, 2);
        if (i != 0) names += L",";
        // A line feed ends an option line in this file, so one inside a cartridge name is written
        // as "@", which PopupCartridgeTexts turns back.
        std::wstring second = ink.line2;
        for (wchar_t& c : second)
            if (c == L'\n') c = L'@';
        names += ink.line1 + L"|" + second;
        conditions += Hex2(ink.condition, false);
    }
    text += Quoted(L"/L ", remain);
    text += Quoted(L"/N ", notify);
    text += Quoted(L"/IC ", codes);
    text += Quoted(L"/TC ", names);
    text += Quoted(L"/CN ", conditions);
    return text;
}

std::wstring BuildInkMonitorText(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                                 const wchar_t* model, const wchar_t* condition, int number) {
    for (const wchar_t* part : {printer, driver, port, model, condition})
        if (part == nullptr || *part == 0) return std::wstring();
    std::wstring text = L"/PPOP\n";
    text += Counted(L" /p", printer);
    text += Quoted(L" /d", driver);
    text += Quoted(L" /o", port);
    text += Quoted(L" /m", model);
    text += Quoted(L" /PS ", condition);
    text += Quoted(L" /X ", Decimal(number, 2));
    return text;
}

std::wstring ParamFileCommandLine(const wchar_t* program, const wchar_t* file) {
    std::wstring path = Text(program);
    // Only the first character is tested, so a program text that starts with a quote is taken over
    // exactly as given, including anything after the closing quote.
    if (path.empty() || path.front() != L'"') path = L"\"" + path + L"\"";
    return path + L" /FU \"" + Text(file) + L"\"";
}

bool TakeServiceUrl(const wchar_t* text, int64_t length, std::wstring& url) {
    // The limit is checked before any character is read, since the length comes from outside and
    // bounds the loop below.
    if (text == nullptr || length <= 0 || length > static_cast<int64_t>(kWebAddressMax)) return false;
    // The index may equal the length because the terminator can sit just after the last counted
    // character. A terminator found earlier shortens the address: length 5 with a zero at index 3
    // gives three characters.
    for (int64_t i = 0; i <= length; ++i) {
        if (text[i] != 0) continue;
        if (i == 0) return false;  // an empty address is none
        url.assign(text, static_cast<size_t>(i));
        return true;
    }
    return false;
}

// Ten characters need 22 bytes: two for each character and two for the terminator.
uint32_t UrlByteSize(size_t characters) { return static_cast<uint32_t>((characters + 1) * 2); }

int UrlSizeRule(size_t characters, uint32_t* callerSize) {
    const uint32_t needed = UrlByteSize(characters);
    // The comparison must come before the store below, which overwrites the caller's size with the
    // needed one. A null size counts as too small.
    const bool fits = callerSize != nullptr && *callerSize >= needed;
    if (callerSize != nullptr) *callerSize = needed;
    return fits ? 0 : 2;
}

bool IsOpenableWebAddress(const wchar_t* address) {
    if (address == nullptr) return false;
    // Counting one character past the limit is enough to tell an address that is too long from one
    // that just fits, without scanning the rest.
    const size_t n = wcsnlen(address, kWebAddressMax + 1);
    if (n > kWebAddressMax) return false;
    size_t scheme = 0;
    // The prefix must be given in lower case, as only the address is folded. A match also records
    // the length of the scheme for the test that something follows it.
    auto startsNoCase = [&](const wchar_t* prefix) {
        const size_t k = std::wcslen(prefix);
        if (n < k) return false;
        for (size_t i = 0; i < k; ++i) {
            wchar_t c = address[i];
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
            if (c != prefix[i]) return false;
        }
        scheme = k;
        return true;
    };
    if (!startsNoCase(L"http://") && !startsNoCase(L"https://")) return false;
    if (n == scheme) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(address[i]);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // control characters
        if (c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 ||
            c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF)
            return false;  // blanks
    }
    return true;
}

// Versions 1 and 2 are shown regardless and version 3 is not shown. From 4 on, a nonzero agent
// type ties the display to add-network, and a zero one shows it even without a base version. Below
// 1 the library's file name decides in the same way, with unknown or null names treated like the
// early versions.
RyxapiDisplay DecideRyxapiDisplay(int version, const wchar_t* libraryName, uint32_t sagentType, bool addNetwork) {
    RyxapiDisplay display;
    auto byAgent = [&] {
        if (sagentType != 0) {
            display.show = addNetwork;
        } else {
            display.withoutBase = true;
            display.show = true;
        }
    };
    if (version == 3) return display;
    if (version == 1 || version == 2) {
        display.withoutBase = display.show = true;
    } else if (version >= 4) {
        byAgent();
    } else if (EqualNoCase(libraryName, L"RYXAPI3.DLL")) {
        return display;
    } else if (!EqualNoCase(libraryName, L"RYXAPI4.DLL")) {
        display.withoutBase = display.show = true;
    } else {
        byAgent();
    }
    return display;
}

std::wstring RyxapiVersionText(int version, const wchar_t* libraryName, const std::wstring& base,
                               const std::wstring& gen4, const std::wstring& gen2, bool addNetwork) {
    const std::wstring* generation = nullptr;
    if (version >= 4 || (version == 0 && EqualNoCase(libraryName, L"RYXAPI4.DLL")))
        generation = &gen4;
    else if (version == 2 || (version == 0 && EqualNoCase(libraryName, L"RYXAPI2.DLL")))
        generation = &gen2;
    // Versions 1 and 3, and unknown versions with another library name, have no generation value
    // and use the base alone.
    if (generation == nullptr) return base;
    // With a generation value of 4.1 and a base of 2.3, add-network gives "4.1 / 2.3"; without it
    // the text is "4.1".
    if (!generation->empty()) return addNetwork && !base.empty() ? *generation + L" / " + base : *generation;
    return addNetwork ? base : std::wstring();
}

bool PrintNotifyIconPosition(const wchar_t* text, int32_t* x, int32_t* y) {
    // The default place is stored before the text is looked at, so the caller has usable
    // coordinates even when false is returned.
    if (x == nullptr || y == nullptr) return false;
    *x = 10;
    *y = 10;
    if (text == nullptr || *text == 0) return false;
    uint64_t value = 0;
    size_t digits = 0;
    for (const wchar_t* p = text; *p != 0; ++p, ++digits) {
        const wchar_t c = *p;
        int d = -1;
        if (c >= L'0' && c <= L'9') d = c - L'0';
        else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
        // More than eight digits are refused, so the value stays within 32 bits. "00640032" gives
        // x 100 and y 50; a short text such as "32" gives x 0 and y 50.
        if (d < 0 || digits >= 8) return false;
        value = value * 16 + static_cast<uint64_t>(d);
    }
    *x = static_cast<int32_t>((value >> 16) & 0xFFFF);
    *y = static_cast<int32_t>(value & 0xFFFF);
    return true;
}

// ---- Tray-icon start-up ------------------------------------------------------------------

std::wstring TrayStartParamText(const std::wstring& printer, const std::wstring& model, bool trayOff) {
    std::wstring text = L"/P" + std::to_wstring(printer.size()) + L" \"" + printer + L"\"\n";
    text += L"/M" + std::to_wstring(model.size()) + L" \"" + model + L"\"\n";
    if (trayOff) text += L"/R\n";
    return text + L"/I\n";
}

std::wstring TrayStartupEntryData(const std::wstring& program, const std::wstring& target, const std::wstring& model) {
    constexpr size_t kEntryMax = 259;
    if (program.empty()) return {};
    std::wstring data = L"\"" + program + L"\" /QYT \"" + target + L"\" /M \"" + model + L"\"";
    // A text over the limit is dropped rather than cut, as a shortened command line would lose its
    // closing quote or part of the model.
    return data.size() <= kEntryMax ? data : std::wstring();
}

std::wstring TargetKeyName(uint32_t number) {
    std::wstring digits = std::to_wstring(number);
    // A 32-bit number has at most ten digits, so the count of zeros cannot go negative. The fixed
    // width makes the names sort in number order.
    return L"P" + std::wstring(16 - digits.size(), L'0') + digits;
}
