// The tray-icon program's rules that need no window: the extension menu's Separators list, how
// an item's configuration value becomes a start, the parameter texts the tray writes for the
// programs it starts, the utility value, the web-navigation day and the timer periods.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// At most this many extension items (command ids 920 to 998) and Separators entries.
constexpr int kTrayExMenuFirst = 920;
constexpr int kTrayExMenuLast = 998;
constexpr int kTrayExMenuCount = 79;
// Items from this id on are opened through the shell.
constexpr int kTrayShellItemFirst = 950;
// Values, Separators lists and item texts must fit this many characters with the terminator.
constexpr size_t kTrayValueChars = 260;

// The comma-separated decimal positions (an entry that is not a number counts as 0), at most 79.
std::vector<int> ParseTraySeparators(const std::wstring& list);

// Blanks removed at both ends.
std::wstring TrimBlanks(const std::wstring& text);

struct TrayShellStart {
    std::wstring program;
    std::wstring parameters;
};
// An item of id 950 or more: split at its first "|" (parameters after it), else at its first
// "/" (parameters from the "/" on), else the whole value is the program; both parts trimmed.
TrayShellStart SplitTrayShellValue(const std::wstring& value);
// The driver-update item: the value with the program folder put in place of its one "%s" (the
// value is never a format: any other "%" stays as it is); then the program is the text before
// the first "/" (trailing blanks removed), the parameters the text from that "/" on.
TrayShellStart DriverUpdateStart(const std::wstring& value, const std::wstring& folder);

// How an extension item below 950 that is neither a utility nor the driver-update item starts.
enum class TrayItemForm {
    LaunchManager,     // " /LM": the program part and the printer name in double quotes
    InkChangeCheck,    // " /CISSVALID": the program part followed by the VIF's INKCHGEXE
    DriverUpdateRun,   // " /DRVUPDATE": the program part, the web-navigation program, /RUN /MANUAL
    UpdateNavigator,   // " /UPNAVI": the program part, the web-navigation program, /SETUP
    Plain,             // no blank: the value itself
    ParameterFile,     // anything else: a parameter file after " /FU "
};
TrayItemForm ChooseTrayItemForm(const std::wstring& value);
// The usage counters an item raises (in the order raised): 7 for " /DP" and 8 for " /ASMRT",
// raised before the update forms are tested; then 9, 10 or 11 by the form.
std::vector<int> TrayItemCounters(const std::wstring& value);
// The program part: the value up to its first blank (the whole value without one).
std::wstring TrayProgramPart(const std::wstring& value);
// The text after the value's first blank (empty without one).
std::wstring TrayArgumentPart(const std::wstring& value);

// The status-window program's parameter text: "/P%d \"%s\"\n/O%d \"%s\"\n/M%d \"%s\"\n%s" with
// the character counts and texts of printer, port and model id, and "/E" for the preferences.
std::wstring StmWindowParameterText(const std::wstring& printer, const std::wstring& port, const std::wstring& model,
                                    bool preferences);
// A tool's parameter text: "%s\n/P \"%s\"\n/M \"%s\"\n/D \"%s\"\n/O \"%s\"".
std::wstring TrayToolParameterText(const std::wstring& arguments, const std::wstring& printer, const std::wstring& model,
                                   const std::wstring& driver, const std::wstring& port);
// The ordering tool's invitation text; empty unless the number and all four names are given.
std::wstring MakeInvitationParameter(uint32_t number, const std::wstring& printer, const std::wstring& driver,
                                     const std::wstring& model, const std::wstring& port);

// A utility item's value: the module path before " /U" and the decimal utility id after it;
// false without " /U" or with a path that does not fit 260 characters.
bool ParseUtilityValue(const std::wstring& value, std::wstring& modulePath, uint32_t& utilityId);
struct TrayUtilityEntry {
    const char* entry;  // null: the id runs nothing
    int counter;        // 0: no usage counter
};
TrayUtilityEntry UtilityEntryOf(uint32_t utilityId);
// "STM_UtyCall_OBJ_" and the printer name with every backslash turned into a slash.
std::wstring UtilitySemaphoreName(const std::wstring& printer);

// The web-navigation program is due when a whole day has passed since its last start (times in
// seconds since 1970); a last start in the future is not a day ago.
bool WebNaviDue(int64_t lastStart, int64_t now);
// The web-navigation check's period after its first: the profile's value in ms, or 900000 when
// there is no profile or the value is 0.
uint32_t WebNaviPeriodMs(bool haveProfile, uint32_t profileValueMs);

// The upper-cased text.
std::wstring UpperCase(const std::wstring& text);
