// The cartridge-chip record and what reads it: the reply of the "ii" cartridge-information
// command, the cartridge names of the model's DAT file (hex-encoded texts), the genuine logo
// texts and the logo-flag test of the printer status. Plain C++ in every build; the Windows
// forms that trace, read the DAT file and take the model's tables are in CsicChecks.h.
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The most cartridges a model has: every per-cartridge array holds this many.
constexpr int kCsicCartridgeMax = 20;

// One cartridge's chip information (in-memory record; arrays of kCsicCartridgeMax).
struct CsicCartridgeInfo {
    uint8_t byFormatVersion = 0xFF;  // reply field II (0: the chip has no logo data)
    uint16_t wReserved1 = 0xFFFF;    // not filled by any reply
    uint8_t byProductYear = 0xFF;    // PDY
    uint8_t byProductMonth = 0xFF;   // PDM
    uint16_t wCode1 = 0xFFFF;        // IC1, high byte first in the reply
    uint16_t wCode2 = 0xFFFF;        // IC2
    uint8_t byInkKind1 = 0xFF;       // IK1
    uint8_t byInkKind2 = 0xFF;       // IK2
    uint8_t byReserved[2] = {0xFF, 0xFF};
    CStmString strLogo;              // LOG, one wide character per reply byte

    // Every field to its reset value (the logo text empty).
    void Reset();
};

// The header every cartridge-information reply starts with (9 bytes).
constexpr char kCsicReplyHeader[] = "@BDC PS\r\n";

// Reads one "ii" reply into records[index]. 1 when the reply was read to its end mark (0xFF or
// 0x0C), -1 otherwise. Without a reply, with a length not above 9 bytes of header, without the
// header, without records or with an index outside 0..kCsicCartridgeMax-1 nothing is touched;
// otherwise the record is reset first and keeps the fields read before a failure. `failedStep`
// (when given) receives the trace text of the failed step ("error 1\n" ... "error 6\n") or null.
int CsicAnalyzeReply(const uint8_t* reply, int32_t length, CsicCartridgeInfo* records, int32_t index,
                     const char** failedStep = nullptr);

// A DAT-file value: each pair of characters is a hexadecimal character code (as a base-16
// string-to-integer conversion reads it); code 0x40 ("@") becomes `atText`. An odd number of
// characters gives an empty text. When no "@" was met and the texts read right to left, the
// part behind the first comma is wrapped in LEFT-TO-RIGHT MARKs (a leading comma changes nothing).
std::wstring CsicDecodeDatValue(const std::wstring& value, const std::wstring& atText, bool rtl);

// The three fields of a decoded value: code 1, code 2 (decimal; non-digits give 0) and the name
// (the third field up to the next comma); LEFT-TO-RIGHT MARKs before a code are passed over.
// The value is cut to 259 characters first.
struct CsicDatEntry {
    int32_t code1 = 0;
    int32_t code2 = 0;
    std::wstring name;
};
CsicDatEntry CsicSplitDatValue(const std::wstring& decoded);

// A genuine logo text: exactly "NORDA", "INKbyNORDA" or "NORDA   " (three trailing blanks).
bool CsicIsGenuineLogo(const wchar_t* text);

// The cartridge codes of the "ia:00;" reply: after its first ";" one item per cartridge up to
// "," (";" after the last), trailing blanks removed; an item holding "NAVL" stays empty. The
// list has `inkCount` items (at most 20); a missing separator gives an empty item and ends
// the reading. Without a ";" nothing is read (false; the items stay as they are).
bool CsicSplitCodeList(const uint8_t* reply, size_t length, int32_t inkCount, std::string items[kCsicCartridgeMax]);

// The logo-flag test: clears results[0..19] and sets result[i] = 1 for every cartridge i below
// the model's ink count (at most kCsicCartridgeMax) whose bit is set in
// GETWRCMASK(mask) & (GETW3RDPARTY(flags) | GETWREFILLED(flags)). Returns that value (e).
uint32_t CsicLogoFlagResults(const CPrinterDependTables& tables, uint32_t flags, uint32_t mask,
                             int32_t results[kCsicCartridgeMax]);
