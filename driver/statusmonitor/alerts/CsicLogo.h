// The Windows forms of the cartridge-chip reading: the parser with its traces and the DAT-file
// look-up of a cartridge name (static operations of the cartridge information dialog), and the
// logo-flag test with the model's tables (a static operation of the warning dialog).
#pragma once

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>

// The string of the UI resource module that stands for "@" in DAT-file cartridge names.
constexpr uint32_t kCsicAtTextId = 30696;

class CInkInfoDlg {
public:
    // CsicAnalyzeReply, tracing the failed step.
    static int AnalyzeInfomationData(const uint8_t* reply, int32_t length, CsicCartridgeInfo* records, int32_t index);
    // 1 when the key has a non-empty value in section "CSIC" (or "CSIC:<region id>") of the DAT
    // file; the value decoded into its codes and name. 0 otherwise (also without path or key).
    static int GetInfoFileCSICData(const wchar_t* datPath, const wchar_t* key, int32_t* code1, int32_t* code2,
                                   CStmString* name);
};

class CsicWrDlg {
public:
    // Clears the 20 results and marks the cartridges that the logo flags mark as another maker's
    // or refilled within the RC mask, by the current model's tables (none without tables).
    static void CheckLOGOflagErr(uint32_t logoFlags, uint32_t rcMask, int32_t results[kCsicCartridgeMax]);
};
