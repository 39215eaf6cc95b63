// CPrnInkInfo: ink codes and display names of the printer's inks: a colour index becomes its
// code through the module-information module or the driver-information file ("InkInfo" section,
// regional first), a cartridge-table row through its colour number and slot.
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/tables/FennickTables.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <memory>
#include <vector>

constexpr size_t kInkCodeChars = 128;

// The key of a colour index ("BK", "CL", ... "GR"); null for any other index.
const wchar_t* InkCodeKey(int32_t colorIndex);

class CPrnInkInfo : public CStmObject {
public:
    // Null: the status module's resource module names the inks.
    explicit CPrnInkInfo(HMODULE resourceModule = nullptr) : m_hResource(resourceModule) {}
    ~CPrnInkInfo() override = default;
    CPrnInkInfo(const CPrnInkInfo&) = delete;
    CPrnInkInfo& operator=(const CPrnInkInfo&) = delete;

    // 1 when the code was written in full into `out` (kInkCodeChars characters), else 0.
    int GetInkCode(const wchar_t* printerName, int32_t colorIndex, wchar_t* out);
    // As GetInkCode, every "/" a line break; 0 when that no longer fits.
    int GetInkCodeMultiLine(const wchar_t* printerName, int32_t colorIndex, wchar_t* out);
    // The string resource (126 characters at most) followed by the ink code, cut at 258
    // characters; owned by the object until the next call; null when the string is missing.
    const wchar_t* GetInkName(const wchar_t* printerName, UINT stringId, int32_t colorIndex);
    // The ink code of the first cartridge row of that slot and colour number (16 bits).
    CStmString GetCartInkCode(const wchar_t* printerName, int32_t colorNumber, int32_t slot);

    // The manager's cartridge tables (made first when there is none); null without rows.
    static const std::vector<STM_INK_CART>* GetpInkCartTable();
    static const std::vector<STM_INK_CART>* GetpInkIOCartSxTable();
    static const std::vector<STM_INK_CART>* GetpInkCsicCartTable();
    // The manager's tables (made first when there is none); null without a manager.
    static const CPrinterDependTables* GetTables();

protected:
    // The module the names come from: the one given, else the status module's resource module.
    HMODULE ResourceModule() const;

private:
    bool LookupInkCode(int32_t colorIndex, wchar_t* out, size_t chars);

    HMODULE m_hResource;
    std::vector<wchar_t> m_inkName;
    CStmString m_strPrinter, m_strDriver, m_strModel, m_strDataFile;
    std::unique_ptr<CMultiLangCtrl> m_pLmw;
};
