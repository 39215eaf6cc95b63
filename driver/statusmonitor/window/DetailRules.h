// The status window's plain rules: the printer commands of its buttons, the reading of the
// command channels' replies (job reset, cleaning, cartridge information, applet data with the
// serial number), the help topic of a tip, the print-queue request text, and the wait and
// serial checks. Plain C++ in every build; the replies are outside input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 5-byte commands of the buttons: two letters, length 1 (little-endian), parameter 1.
std::vector<uint8_t> DetailResetCommand();       // "rs"
std::vector<uint8_t> DetailPaperEjectCommand();  // "pj"
std::vector<uint8_t> DetailInkReturnCommand();   // "pe"
// The 10-byte "ex" command queued when the cartridge check let a job go on.
std::vector<uint8_t> DetailExCommand();

// Case-insensitive comparison of a reply's first n characters with a prefix of n characters.
bool ReplyStartsWith(const uint8_t* reply, size_t size, const char* prefix);

// The command channel's reply: a paper-eject or ink-return answer re-enables the job buttons.
bool CommandReplyEnablesButtons(const uint8_t* reply, size_t size);
// The cartridge-information reply carries "ia:00;" (either case) somewhere.
bool CartridgeReplyHasList(const uint8_t* reply, size_t size);

// A job-reset reply on a print server of type 1.
enum class ResetReply { Other, Ok, Retry };
ResetReply ReadResetReply(const uint8_t* reply, size_t size);

// A cleaning reply on a print server of type 1: OK, a retry with answer 0 to 3, or anything else.
struct CleaningReply {
    enum Kind { Other, Ok, Retry } kind = Other;
    uint32_t answer = 0;
};
CleaningReply ReadCleaningReply(const uint8_t* reply, size_t size);

// The applet-data reply ("cd:00" tag): not found, to be retried (":NA", ":BUSY" or an empty
// block), or the block; a block longer than 41 bytes that ends where the reply ends (or at "/")
// carries the serial number at data offset 31.
struct AppletReply {
    enum Kind { NoTag, Retry, Block } kind = NoTag;
    uint32_t length = 0;   // the block's announced length
    bool hasSerial = false;
    std::string serial;    // 10 characters, only when valid (digits and upper-case letters)
};
AppletReply ReadAppletReply(const uint8_t* reply, size_t size);

// Ten characters, each a digit or an upper-case letter A to Z.
bool IsValidSerial(const char* serial, size_t size);

// The help topic of a tip's text: "0x" and hexadecimal digits (any other character makes it
// 0), else a decimal number (as the C library reads one; an empty text is 0).
int64_t TipHelpTopic(const std::wstring& text);

// The request text handed to the status-window program for the printer's queue.
std::wstring PrintQueueRequest(const std::wstring& printer, const std::wstring& driver, const std::wstring& model,
                               uintptr_t window);

// The pop-up mutex name of an exclusive pop-up: prefix + the printer with '\' replaced by '_'.
std::wstring PopupMutexName(const wchar_t* prefix, const std::wstring& printer);

// The ink slots the exclusive pop-up of a status names, in order: for 118 (black print mode)
// bit 4i of the reply's ink bits, for 119 (initial fill) bit 4i+2, for the first six slots
// below the ink count; none for any other status.
std::vector<int> ExclusivePopupInkSlots(int32_t statusNumber, uint64_t inkBits, int inkCount);

// The condition table of the dialog-type decision: the first row whose current type is the
// window's (or any) and whose state code equals the check's, a row's extra bits matching only
// when their condition holds. State code: job part 0x100 (no job), 0x200 (a job prints) or
// 0x400 (jobs wait, none prints), plus status part 1 (no pop-up wanted) or 2 (pop-up wanted).
struct DialogConditionFacts {
    bool shownByRequest = false;  // 0x10000
    bool sameStatus = false;      // 0x20000: the status number of the previous check
    bool helpWindow = false;      // 0x100000
    bool purchase = false;        // 0x200000
};
struct DialogConditionResult {
    int32_t row = -1;       // -1: no row matched
    int32_t newType = -1;   // -1: no change asked; 0: close
    bool ownTypeRow = false;  // the row names the current type itself (not "any")
};
DialogConditionResult LookUpDialogCondition(int32_t currentType, uint32_t stateCode, const DialogConditionFacts& facts);

// The usage counter a pop-up of the status raises, by the icon number of its status row.
int PopupUsageCounter(int32_t icon, int32_t statusNumber);

// The job alert that runs for one wait reason of the progress monitor (None: no alert; the
// wait counts as handled).
enum class JobAlert {
    None, CsicWait, MediaCheck, DoubleSides, InkSet, RollPaper, Scrape, Photo, CdDvdTray, AsfTray, Power, ReelWait,
    BkPrintModeC2, BkPrintMode
};
JobAlert JobAlertOf(uint32_t waitReason);
// The alerts the window gives its printer, port and model (the others get the wait reason, the
// progress monitor, the addressing kind and name, and the job).
bool JobAlertTakesPrinterAndModel(JobAlert alert);

// What the window does once the alert of a wait ended with a result: queue the "ex" command on
// the reset channel, clear the wait reason, send Stop printing (308), mark the progress record
// not started; `next` takes the next wait reason, else the loop ends.
struct WaitResultStep {
    bool queueEx = false;
    bool clearReason = false;
    bool stopPrinting = false;
    bool markNotStarted = false;
    bool next = false;
};
WaitResultStep WaitResultStepOf(uint32_t waitReason, intptr_t result);

// The printer-utility function of a trouble-shooting kind (3 to 8 and 11): its entry name, the
// usage counter it raises (-1: none) and whether the status's 16-bit value is its fifth
// argument; a null entry for every other kind.
struct TroubleShootUtility {
    const char* entry = nullptr;
    int usageCounter = -1;
    bool passesValue = false;
};
TroubleShootUtility TroubleShootUtilityOf(uint32_t kind);

// The ink-monitor pop-ups one status asks for, in order: kind "E" for each ink whose remain is
// 0 when the first error code is 5 (ink end); then for each warning code in order, 0x10 + j for
// ink j (the first ten inks below the ink count), kind "L", or "LH" when half the stored low
// remain (integer halving; -1: none stored) is at least the current remain.
struct InkMonitorPopup {
    const wchar_t* kind;
    int ink;
};
std::vector<InkMonitorPopup> InkMonitorPopups(uint8_t firstError, const std::vector<uint8_t>& warnings,
                                              const std::vector<uint8_t>& remains, const std::vector<int64_t>& lowRemains,
                                              int inkCount);
// Remain codes that are no level (251, 253, 254, 255): the stored remain is left alone.
bool InkRemainIsCode(uint8_t remain);

// ---- The ordering check of each status read ----
// Whether an ink's remain takes part in the replacement scan and in the stored last remains:
// the codes 250, 251 and 254 never do; 253 only when the printer status code is 4.
bool InkOrderRemainCounts(uint8_t remain, uint8_t printerStatus);
// The inks below both the reply's ink count and the check count (remains, the stored last
// remains of the same inks, 0 each without ordering): whether a cartridge was replaced (the
// first counting ink whose remain is above its last remain; the scan stops there) and the
// smallest remain of all of them, codes included. No inks: nothing to check.
struct InkOrderScan {
    bool any = false;
    bool replaced = false;
    uint32_t minRemain = 0;
};
InkOrderScan ScanInkOrder(const std::vector<uint8_t>& remains, const std::vector<uint32_t>& lastRemains,
                          uint8_t printerStatus);
// The order level written to each ink after a replacement: the highest of the four border
// lines (highest first) not above the smallest remain, the last line when none is.
uint32_t InkOrderLevelAfterReplace(const uint32_t borderLines[4], uint32_t minRemain);
// Whether the ordering pop-up is due and at which level: always at 0 for an empty ink; else
// when the smallest remain is below the smallest stored order level (unsigned, so "none" =
// 0xFFFFFFFF lies above every remain): the last line when it equals it, else the first of the
// third, second and first lines it is below, else 0.
struct InkOrderPopup {
    bool wanted = false;
    uint32_t level = 0;
};
InkOrderPopup InkOrderPopupOf(const uint32_t borderLines[4], uint32_t minRemain, uint32_t minOrderLevel);

// ---- The maintenance-box ordering check after a job was added ----
// Whether the reply tells of a maintenance box that still takes waste ink beside the one
// nearing its end: two boxes or more, neither full (error 0x10 box 1, 0x2E box 2) and not both
// near their end (warnings 0x20 and 0x22). A reply without boxes (or none at all) reads 0.
bool MaintenanceBoxHasRoom(uint8_t boxCount, uint8_t firstError, const std::vector<uint8_t>& warnings);
// What the one decision does for a status number: 32 orders unless ordering was switched off,
// 31 too when no other box has room, and with country id 1 it also switches the order off for
// later jobs (it runs once); any other status (31 with another box that has room too) except
// 14, 21, 22 and 111 (21, 22 and 111: no communication) switches the order on again.
struct MainteOrderStep {
    bool order = false;            // the maintenance-box ordering runs
    bool unlessDisabled = false;   // ... only when "MainteOrderDisable" is not 1
    bool setDisabled = false;      // "MainteOrderDisable" 1 first
    bool clearDisabled = false;    // "MainteOrderDisable" 0
};
MainteOrderStep MainteOrderStepOf(int32_t statusNumber, bool boxHasRoom, int32_t countryId);
