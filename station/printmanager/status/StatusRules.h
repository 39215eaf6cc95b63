// What the printer's status dialog and ink information dialog decide, apart from their windows
// (plain C++): which event is shown, its texts with the error table's macros expanded, the
// paper texts, the gauge marks and heights, the "new event" rule and the cartridge texts.
#pragma once

#include "common/ZULErrorTblUtil.h"
#include "station/sdk/Ashgrove.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace garroway {

// Codes the status dialog knows by number.
enum : uint32_t {
    kEventInkLow = 12201,
    kEventMaintenanceLow = 12401,
    kEventNotReady = 35101,        // also the pseudo event of "no status"
    kEventPrintError = 29901,      // the pseudo event of a failed print pass
    kEventInkEndFirst = 22201,
    kEventInkEndLast = 22203,
    kEventInkPriority = 22206,
    kEventTopPriority = 25201,
    kEventHexNumber = 39901,
};

// An event code counted with the warnings: 0, or 10000 to 19999.
bool IsWarningCode(uint32_t code);

// What a refresh of the dialog shows.
struct StatusChoice {
    enum Kind { kEvent, kPrintError, kState } kind = kState;
    QRMEventCallbackData event{};  // kEvent: the event (or the "not ready" pseudo event) taken
};

// The events held, the polled status and the last print pass's result give the choice:
// errors (or no status) first, 25201, 22206, the pseudo event 35101 at status 5, else the first
// error; then a last result of -1000 or -1002 (the pseudo event 29901); then with no warning the
// state; else the warning to be acknowledged locally (IsResetRequired 2), 11311, 12307, 12201,
// 12401, else the first warning.
StatusChoice ChooseStatusEvent(const std::vector<QRMEventCallbackData>& errors,
                               const std::vector<QRMEventCallbackData>& warnings, int status, int lastResult);

// The error table's macros of an entry expanded for the event: "$MACRO_INK$" in Message2 for
// ink events (inkNames: keys "0" to "6" of "MACRO_INK", null when they cannot be read; the
// names of the first six parameters from 1 to 6 (0 names
// no slot), one per occurrence, the last for all further
// ones; with no such parameter the macro is replaced by nothing), "$MACRO_NUMBER$" (35101) and
// "$MACRO_HEXNUMBER$" (39901) in Message3.
void ExpandMessageMacros(ZULErrorTableEntry& entry, const QRMEventCallbackData& event, const std::wstring (*inkNames)[7]);
// Title = Message1; message = Message2 [\n Message3] \n\n ErrorID, every "\n" (backslash n)
// turned into a line break.
void ComposeMessageText(const ZULErrorTableEntry& entry, std::wstring& title, std::wstring& message);

// Centimetres of paper left as whole feet (half away from zero).
int ConvertPaperLevelToFeet(uint32_t centimetres);
// A width in millimetres in tenths of an inch, rounded as the job list rounds it.
long long InchTenths(int widthMM);
// The last '.' of a text replaced by the decimal separator.
std::wstring ApplyDecimalSeparator(std::wstring text, wchar_t decimal);
// "8.3 inch(210 mm)" (with the texts given for inch and mm), the decimal separator applied.
std::wstring FormatPaperWidth(int widthMM, const std::wstring& inch, const std::wstring& mm, wchar_t decimal);
// "%d feet" (measurement 1) or "%d m" of the centimetres left.
std::wstring FormatPaperLevel(uint32_t centimetres, int measurement, const std::wstring& feet, const std::wstring& metres);

// Marks of ink slots 1 to 8 (index 0 unused): 1 for the slots of the ink-low event while 12201
// is among the warnings, 2 for the slots of the ink-end event while 22202 or 22203 is among the
// errors.
std::array<int, 9> GetInkMarks(const std::vector<QRMEventCallbackData>& warnings,
                               const std::vector<QRMEventCallbackData>& errors, const QRMEventCallbackData& inkLow,
                               const QRMEventCallbackData& inkEnd);
// 2 while 22401-22403 is among the errors, else 1 while 12401 is among the warnings, else 0.
int GetMaintenanceMark(const std::vector<QRMEventCallbackData>& warnings, const std::vector<QRMEventCallbackData>& errors);
// The filled height of a gauge: level x height / 100, at least 2 pixels when below 3.
int GaugeBarHeight(int level, int height);

// A current code other than 0 and the acknowledged one, or 12201 naming other first six slots
// than the acknowledged ink-low event.
bool IsNewEvent(const QRMEventCallbackData& current, uint32_t acknowledgedCode, const QRMEventCallbackData& acknowledgedInkLow);

// One ink cartridge's texts as the ink information dialog shows them.
struct CartridgeTexts {
    std::wstring manufacturer, inkType, productionDate;
};
// The 280-byte record of information id 107 (readOk: the call succeeded): the manufacturer
// (genuine when valid and exactly "NORDA"), the ink type (the colour name when valid), the date
// ("%02d/%d" month first with date order 0 or 1, "%d/%02d" with 2, empty with others).
CartridgeTexts ReadCartridgeTexts(const uint8_t (&record)[280], bool readOk, const std::wstring& colour, int dateOrder,
                                  const std::wstring& unknown, const std::wstring& genuine);
// The code of a slot (0-5) from the 256-byte record of information id 108 (at most 15 characters).
std::wstring CartridgeCode(const uint8_t (&record)[256], int slot);

}  // namespace garroway
