// The plain rules of consumables ordering and of the URL service, in every build: the order
// thresholds of "BorderLine" and the order levels they give, the ordering tool's mode kinds, the
// ink-monitor pop-up stages, the option texts of the ordering and ink-monitor parameter files,
// the URL service's reply and size rules, and which web addresses may be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Order thresholds and levels ----------------------------------------------------------

// t1..t4, percent of ink remaining.
struct OrderThresholds {
    uint32_t t[4] = {20, 10, 5, 0};
};

// "BorderLine": four decimal numbers separated by commas (t1, t2, t3, t4). Each number is an
// optional sign and the leading digits (0 when there are none); with no comma left the rest
// stays the text of every later number ("30,15" gives 30, 15, 15, 15). Null or empty keeps the
// thresholds as they are. At most 260 characters are read.
void ParseBorderLine(const wchar_t* text, OrderThresholds& thresholds);

// The order level due for a remaining amount: t4 when it equals t4, else t3 / t2 / t1 when
// below it, else 0 (no level due).
uint32_t OrderLevelFor(const OrderThresholds& thresholds, uint32_t remain);

// The level name of an automatic order: the thresholds compared in order t1..t4, each match
// replacing the name ("AUTO20", "AUTO10", "AUTO05", "AUTO00"); empty without a match.
std::wstring OrderLevelName(const OrderThresholds& thresholds, uint32_t level);

// The ordering tool's mode: "MENU" 3, "AUTO20" 4, "AUTO10" 5, "AUTO05" 6, "AUTO00" 7, any other
// text (or null) 3; whole text, case-sensitive.
int TrelmoModeKind(const wchar_t* mode);

// The order level written to every ink after an automatic order of that mode: t2 for 4, t3 for
// 5, t4 for 6; -1 for any other mode (nothing written).
int64_t NextOrderLevel(const OrderThresholds& thresholds, int mode);

// ---- The ordering library's pop-up record ----------------------------------------------

// One cartridge of the launcher's pop-up data: characters 2i and 2i+1 of the codes (hex), levels
// (hex), colour-notification values (decimal) and conditions (hex); a pair that is missing or no
// number gives 0. A condition of 4 to 7 makes the remaining ink 100.
struct PopupCartridge {
    uint8_t code = 0;
    uint8_t remain = 0;
    uint8_t notify = 0;
    uint8_t condition = 0;
};
PopupCartridge PopupCartridgeFromText(const wchar_t* codes, const wchar_t* levels, const wchar_t* colours,
                                      const wchar_t* conditions, int index);
// A condition of 4, 5, 6 or 7 (a cartridge to replace, missing, unknown or faulty) reads as full.
uint8_t PopupRemainOf(uint8_t remain, uint8_t condition);
// The cartridge texts: items separated by ",", each "@" a line feed; at most `count` items, the
// missing ones empty.
std::vector<std::wstring> PopupCartridgeTexts(const wchar_t* texts, int count);
// Whether the launcher's data serves: all five texts present and not empty.
bool PopupTextsComplete(const wchar_t* levels, const wchar_t* colours, const wchar_t* codes, const wchar_t* texts,
                        const wchar_t* conditions);
// Whether an automatic offer goes on: the smallest remaining ink is 0, or the smallest order
// level (-1: none) is above it; never once ink was bought for an ink-tank printer.
bool PopupOfferGoesOn(uint32_t minRemain, int64_t minOrderLevel, bool inkTank, int alreadyPurchased);
// Whether a mode names the menu or an invitation (no offer check).
bool PopupModeSkipsOfferCheck(const wchar_t* mode);

// ---- Ink-monitor pop-up stages ------------------------------------------------------------

// The stage written after a pop-up of that condition: 1 for "L", 2 for "LH", else 3.
uint32_t InkPopupStage(const wchar_t* condition);
// Whether a pop-up of that condition is due at the stored stage ("L": stage 0; "LH": 0 or 1;
// "E": at most 2; any other: always). False for an empty condition or a set IsPopup.
bool InkPopupDue(const wchar_t* condition, uint32_t isPopup, uint32_t popup);
// The pop-up's mutex name: the printer name with every "\" as "/", then the number as "%.2d".
std::wstring InkPopupMutexName(const wchar_t* printer, int number);

// ---- Parameter-file texts -----------------------------------------------------------------

// One ink of the ordering text: remaining byte, ink code, colour-notification number, the two
// lines of its cartridge name, its condition code.
struct OrderInk {
    uint8_t remain = 0;
    uint16_t code = 0;
    uint32_t notify = 0;
    std::wstring line1, line2;
    uint8_t condition = 0xFF;
};

enum class OrderKind { Ink, Invitation, Maintenance };

struct OrderText {
    OrderKind kind = OrderKind::Ink;
    std::wstring level;  // "AUTO20".. or "INVITE<n>"; not written for the maintenance box
    std::wstring printer, driver, model, port;
    std::vector<OrderInk> inks;
};

// The option text of the ordering tool's parameter file (without its terminating zero). The
// printer name goes in the length form " /P%d \"%s\"", so a name holding a double quote reads
// back whole.
std::wstring BuildOrderText(const OrderText& order);

// The ink monitor's option text: "/PPOP", printer (length form), driver, port, model, ink
// condition and the number as two digits. Empty when one of the names or the condition is
// empty (the launch then stops).
std::wstring BuildInkMonitorText(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                                 const wchar_t* model, const wchar_t* condition, int number);

// A command line of a program and its parameter file: the program quoted unless it already
// is, then " /FU \"file\"".
std::wstring ParamFileCommandLine(const wchar_t* program, const wchar_t* file);

// ---- Tray-icon start-up ------------------------------------------------------------------

// The tray program's parameter text for one printer (without its terminating zero): the
// printer and the model in the length form ("/P5 \"name\"", "/M2 \"id\""), "/R" when the
// printer's tray icon is off, then "/I"; every line ends with a line feed.
std::wstring TrayStartParamText(const std::wstring& printer, const std::wstring& model, bool trayOff);

// The data of the tray program's start-up entry: the program's path quoted (so a folder with
// blanks starts the program it names), " /QYT \"<target key text>\" /M \"<model>\"". Empty when
// the program is unknown or the data passes 259 characters.
std::wstring TrayStartupEntryData(const std::wstring& program, const std::wstring& target, const std::wstring& model);

// The name of target key number k: "P" and k as 16 decimal digits with leading zeros.
std::wstring TargetKeyName(uint32_t number);

// ---- URL service --------------------------------------------------------------------------

constexpr size_t kWebAddressMax = 2048;  // characters

// What the URL service answered (its length in characters and its text), taken as outside
// input: the text up to its terminator, which must lie within the first length + 1
// characters. False (failure) for a null text, a length of 0 or less, a length above 2048, or no
// terminator within the length. Reads at most length + 1 characters.
bool TakeServiceUrl(const wchar_t* text, int64_t length, std::wstring& url);

// The size of an address of n characters in bytes, its terminator included: (n + 1) * 2.
uint32_t UrlByteSize(size_t characters);

// The size rule: 0 when the caller's size holds the address (copy), 2 when it is too small;
// the needed size is stored in either case.
int UrlSizeRule(size_t characters, uint32_t* callerSize);

// Whether an address may be handed to the shell: "http://" or "https://" (any letter case),
// something after the scheme, at most 2048 characters, no blank and no control character.
bool IsOpenableWebAddress(const wchar_t* address);

// ---- About box -----------------------------------------------------------------------------

// Whether the bidirectional library's version is shown (and whether it is shown even without
// a base version): by the library's generation (0 unknown), its file name, the driver's
// "SAgentType" and whether it names an add-network program.
struct RyxapiDisplay {
    bool show = false;
    bool withoutBase = false;
};
RyxapiDisplay DecideRyxapiDisplay(int version, const wchar_t* libraryName, uint32_t sagentType, bool addNetwork);

// The text of the library's version: the fourth-generation value (version 4 or more, or 0 with
// "RYXAPI4.DLL"), the second-generation value (2, or 0 with "RYXAPI2.DLL"), else the base; a
// generation value is followed by " / " and the base when add-network holds and the base is not
// empty; an empty generation value gives the base with add-network, else nothing.
std::wstring RyxapiVersionText(int version, const wchar_t* libraryName, const std::wstring& base,
                               const std::wstring& gen4, const std::wstring& gen2, bool addNetwork);

// ---- Print notification -------------------------------------------------------------------

// The information icon's place from string 34019 (hexadecimal: x the high 16 bits, y the low
// 16 bits); an empty text or one that is no hexadecimal number keeps (10, 10). True when read.
bool PrintNotifyIconPosition(const wchar_t* text, int32_t* x, int32_t* y);
