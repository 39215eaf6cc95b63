/*
 * Turns the tray's configuration strings into programs, parameters, counters and names, using
 * plain string work without windows, registry access or shared state. An extension item's value is
 * first classified by the switches it contains, and the same classification decides which usage
 * counters it raises. The splitting functions then separate program from arguments, while the text
 * builders quote the printer, port, model and driver names for the started program. Utility values
 * take a separate path: the id parsed from the value selects an exported function name and its
 * counter.
 */
#include "driver/statusmonitor/programs/common/TrayRules.h"

#include <cwctype>

namespace {

bool Holds(const std::wstring& value, const wchar_t* text) { return value.find(text) != std::wstring::npos; }

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

// Keeps one number per entry so that positions in the list are preserved: "3,,x,12" gives 3, 0, 0,
// 12, and "5," gives 5, 0. Only an empty list gives no entries.
std::vector<int> ParseTraySeparators(const std::wstring& list) {
    std::vector<int> out;
    if (list.empty()) return out;
    size_t start = 0;
    while (out.size() < static_cast<size_t>(kTrayExMenuCount)) {
        const size_t comma = list.find(L',', start);
        const std::wstring entry = TrimBlanks(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        int value = 0;
        // Nine digits at most keep the value within an int; a longer entry counts as 0, as does
        // one with a sign.
        bool number = !entry.empty() && entry.size() <= 9;
        for (wchar_t c : entry) number = number && c >= L'0' && c <= L'9';
        if (number)
            for (wchar_t c : entry) value = value * 10 + (c - L'0');
        out.push_back(value);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return out;
}

std::wstring TrimBlanks(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    // Text made only of blanks has no first character to keep and becomes empty.
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// A bar wins even when a slash comes before it: "a/b|c" gives "a/b" and "c". The bar is dropped,
// but a slash stays with the parameters: "t.exe /S" gives "t.exe" and "/S".
TrayShellStart SplitTrayShellValue(const std::wstring& value) {
    TrayShellStart start;
    const size_t bar = value.find(L'|');
    if (bar != std::wstring::npos) {
        start.program = value.substr(0, bar);
        start.parameters = value.substr(bar + 1);
    } else if (const size_t slash = value.find(L'/'); slash != std::wstring::npos) {
        start.program = value.substr(0, slash);
        start.parameters = value.substr(slash);
    } else {
        start.program = value;
    }
    start.program = TrimBlanks(start.program);
    start.parameters = TrimBlanks(start.parameters);
    return start;
}

TrayShellStart DriverUpdateStart(const std::wstring& value, const std::wstring& folder) {
    std::wstring text = value;
    const size_t placeholder = text.find(L"%s");
    if (placeholder != std::wstring::npos) text.replace(placeholder, 2, folder);
    TrayShellStart start;
    const size_t slash = text.find(L'/');
    if (slash == std::wstring::npos) {
        start.program = text;
        return start;
    }
    start.program = text.substr(0, slash);
    const size_t last = start.program.find_last_not_of(L" \t");
    // When only blanks stand before the slash, the search finds nothing and the whole program text
    // is erased.
    start.program.erase(last == std::wstring::npos ? 0 : last + 1);
    start.parameters = text.substr(slash);
    return start;
}

// The first match wins, so the order of the tests decides for a value with several switches. They
// are case-sensitive substring searches that include the leading blank; a switch at the very start
// of the value is not found.
TrayItemForm ChooseTrayItemForm(const std::wstring& value) {
    if (Holds(value, L" /LM")) return TrayItemForm::LaunchManager;
    if (Holds(value, L" /CISSVALID")) return TrayItemForm::InkChangeCheck;
    if (Holds(value, L" /DRVUPDATE")) return TrayItemForm::DriverUpdateRun;
    if (Holds(value, L" /UPNAVI")) return TrayItemForm::UpdateNavigator;
    if (value.find(L' ') == std::wstring::npos) return TrayItemForm::Plain;
    return TrayItemForm::ParameterFile;
}

std::vector<int> TrayItemCounters(const std::wstring& value) {
    std::vector<int> out;
    const TrayItemForm form = ChooseTrayItemForm(value);
    // These two forms raise counter 11 alone, even when the value also holds " /DP" or " /ASMRT".
    // Otherwise counters add up: "t /DP /UPNAVI" gives 7, 10.
    if (form == TrayItemForm::LaunchManager || form == TrayItemForm::InkChangeCheck) return {11};
    if (Holds(value, L" /DP")) out.push_back(7);
    if (Holds(value, L" /ASMRT")) out.push_back(8);
    if (form == TrayItemForm::DriverUpdateRun) out.push_back(9);
    if (form == TrayItemForm::UpdateNavigator) out.push_back(10);
    return out;
}

// Without a blank, find answers npos and substr takes that as the whole value.
std::wstring TrayProgramPart(const std::wstring& value) { return value.substr(0, value.find(L' ')); }

std::wstring TrayArgumentPart(const std::wstring& value) {
    const size_t blank = value.find(L' ');
    return blank == std::wstring::npos ? std::wstring() : value.substr(blank + 1);
}

// The counts are in wchar_t units and leave out the quotes: the printer "KV" becomes /P2 "KV".
// Without the preferences the text still ends in a line feed.
std::wstring StmWindowParameterText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                    bool preferences) {
    return L"/P" + std::to_wstring(printer.size()) + L" " + Quoted(printer) + L"\n/O" + std::to_wstring(port.size()) + L" " +
           Quoted(port) + L"\n/M" + std::to_wstring(model.size()) + L" " + Quoted(model) + L"\n" + (preferences ? L"/E" : L"");
}

std::wstring TrayToolParameterText(const std::wstring& arguments, const std::wstring& printer, const std::wstring& model,
                                   const std::wstring& driver, const std::wstring& port) {
    return arguments + L"\n/P " + Quoted(printer) + L"\n/M " + Quoted(model) + L"\n/D " + Quoted(driver) + L"\n/O " + Quoted(port);
}

std::wstring MakeInvitationParameter(uint32_t number, const std::wstring& printer, const std::wstring& driver,
                                     const std::wstring& model, const std::wstring& port) {
    // One missing part makes the whole text empty, so a caller can test the result for emptiness.
    if (number == 0 || printer.empty() || driver.empty() || model.empty() || port.empty()) return std::wstring();
    return L" /ASMRT\n /T " + Quoted(L"INVITE" + std::to_wstring(number)) + L"\n /P " + Quoted(printer) + L"\n /D " +
           Quoted(driver) + L"\n /M " + Quoted(model) + L"\n /O " + Quoted(port);
}

// For "m.dll /U11" the path is "m.dll" and the id 11. On failure both outputs are left untouched.
bool ParseUtilityValue(const std::wstring& value, std::wstring& modulePath, uint32_t& utilityId) {
    const size_t u = value.find(L" /U");
    // The path's length is u, and the added 1 is its terminator: 259 characters still fit.
    if (u == std::wstring::npos || u + 1 > kTrayValueChars) return false;
    modulePath = value.substr(0, u);
    utilityId = 0;
    // Checking the id before each step limits it to 999999999, so the multiplication cannot
    // overflow. Without digits it stays 0, for which UtilityEntryOf gives a null entry.
    for (size_t i = u + 3; i < value.size() && value[i] >= L'0' && value[i] <= L'9' && utilityId < 100000000u; ++i)
        utilityId = utilityId * 10 + static_cast<uint32_t>(value[i] - L'0');
    return true;
}

TrayUtilityEntry UtilityEntryOf(uint32_t utilityId) {
    switch (utilityId) {
    case 1: return {"UtPrintNozzleTestPatternW", 4};
    case 2: return {"UtCleanHeadW", 5};
    case 3: return {"UtAlignGapW", 6};
    case 11: return {"UtAutoCleanHeadW", 0};
    default: return {nullptr, 0};
    }
}

std::wstring UtilitySemaphoreName(const std::wstring& printer) {
    std::wstring name = L"STM_UtyCall_OBJ_" + printer;
    // Windows reads a backslash in an object name as a namespace separator, so a shared printer
    // such as "\\srv\q" must become "//srv/q".
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    return name;
}

// The order test comes first so that a future start is never due. The difference in seconds is
// scaled to milliseconds: 86400 seconds is exactly a day and already due, 86399 is not.
bool WebNaviDue(int64_t lastStart, int64_t now) { return now >= lastStart && (now - lastStart) * 1000 >= 86400000; }

uint32_t WebNaviPeriodMs(bool haveProfile, uint32_t profileValueMs) {
    return haveProfile && profileValueMs != 0 ? profileValueMs : 900000u;
}

// Converts character by character under the current C locale, so the length never changes.
std::wstring UpperCase(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}
