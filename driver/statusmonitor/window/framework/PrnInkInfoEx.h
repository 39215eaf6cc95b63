// CPrnInkInfoEx: the cartridge texts of the status window, the alerts and the ordering code: the
// display name of the cartridge in a slot (from the table module's cartridge tables), its
// two-line form, the ordering tool's two lines, the default and stored cartridge codes and the
// ink-set alert's extra message. With a right-to-left UI resource module (template 102 carrying
// WS_EX_RTLREADING) the ink code inside a name is wrapped in LEFT-TO-RIGHT MARKs (U+200E).
// Made on the stack for one job.
#pragma once

#include "driver/statusmonitor/acquisition/StatusReply.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"

#include <windows.h>

#include <cstdint>

constexpr wchar_t kLeftToRightMark = 0x200E;
constexpr int kRtlTemplateId = 102;

// "%s%c%s%c" of text, U+200E, code, U+200E, cut at 259 characters.
CStmString RtlForm(const wchar_t* text, const wchar_t* code);

class CPrnInkInfoEx : public CPrnInkInfo {
public:
    // Null module: the UI resource module.
    explicit CPrnInkInfoEx(const wchar_t* printerName = nullptr, HMODULE resourceModule = nullptr);
    CPrnInkInfoEx(const wchar_t* printerName, const wchar_t* secondText, HMODULE resourceModule);
    ~CPrnInkInfoEx() override = default;

    // 1 when dialog template 102 of the module (null: the UI resource module) is right to left.
    static int IsRtlReading(HMODULE module);
    bool GetInkCartName(CStatusReply reply, int32_t slot, CStmString& out);
    int GetCsicCartName(int32_t slot, CStmString& out);
    bool GetInkCartVertical(int32_t inkCode, int32_t size, int32_t slot, CStmString& out);
    bool GetTrelmCartridgeSx(int32_t inkCode, int32_t size, int32_t slot, CStmString& out1, CStmString& out2);
    bool GetIoUrlString(const wchar_t* valueName, const wchar_t* printerName, CStmString& out);
    // `bytes`: the room of `out` in bytes (callers pass 40: 20 slots).
    bool GetDefCartridgeCode(uint16_t* out, size_t bytes);
    uint8_t GetRegCartridgeCode(int32_t slot, uint8_t fallback);
    bool GetInkSetMessage(CStatusReply reply, CStmString& out);

    int32_t m_bRtlReading = 0;
    CStmString m_strPrinter;
    CStmString m_strSecond;

private:
    // The row's name string of the resource module and, by the layout, the printer's ink code.
    bool NameOfRow(const STM_INK_CART& row, CStmString& out);
    HMODULE m_hModule;
};
