// Per-queue switches of the status monitor: the status-monitor suppression counter, the
// function-disable block (QY_DISABLE_STMFUNC) turned into flags (CDisableStmFunc), the defaults
// those flags write into a user's target key, and the notification items of the model's section.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// 0 for an empty name; the STMSetting value; 1 without a handle, 0 while the installer runs.
DWORD GetStmSettingFromPrinter(const wchar_t* printerName);
// GetPrinterData's result for the block (0, ERROR_MORE_DATA ...); -99 for an empty name; the
// guarded open's result when no handle can be had.
LONG GetDisableStmFuncData(const wchar_t* printerName, BYTE* buffer, DWORD size, DWORD* needed);
LONG GetDisableUpdateData(const wchar_t* printerName, BYTE* buffer, DWORD* needed);

// Value names under the target key's Notify subkey of the notification bits N0 to N9.
extern const wchar_t* const kNotifyItemOfBit[10];

class CDisableStmFunc : public CStmObject {
public:
    // 0 on success; -99 when the block cannot be read or its version is above 1.
    int Load(const wchar_t* printerName);
    // The block's bytes into flags. Bytes the block does not hold count as enabled and at their
    // default (a block of fewer than 8 bytes is never read past its end). -99 for a version above 1.
    int ParseBlock(const std::vector<uint8_t>& block);
    int LoadUpdateFlag(const wchar_t* printerName);
    // 0 when the key was opened; 157 when the block is not loaded, the path is null or the key
    // cannot be opened.
    LONG ApplyNotifyDefaults(const wchar_t* keyPath) const;
    LONG ApplyIoPopupDefault(const wchar_t* keyPath) const;
    LONG ApplyTrayIconDefault(const wchar_t* keyPath) const;

    uint32_t D1 = 0, D2 = 0, D3 = 0, D4 = 0, D5 = 0, D8 = 0, D9 = 0;
    uint32_t UpdatesDisabled = 0;
    uint32_t N[10] = {};
    std::vector<uint8_t> m_block;
    bool m_bLoaded = false;
    bool m_bUpdateLoaded = false;
};

// The model section's ITEMnnn entries into the target key's Notify subkey, leaving values that
// exist; true when processed; written set when a value was written.
bool InitNotifyItems(const wchar_t* keyPath, const wchar_t* section, const wchar_t* iniFile, bool* written);
// The window stored in the window property of a top-level window (with exactly that title when
// one is given), or null.
HWND FindWindowByProp(const wchar_t* property, const wchar_t* title);
