#include "driver/statusmonitor/interface/PrnInkInfo.h"

#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"

#include <winspool.h>

#include <cwchar>

namespace {

// The manager of the instance, made from the printer's bitmap module when there is none.
CPrinterDependInfoManager* Manager() {
    CTellvaneApp& app = TellvaneApp();
    if (app.m_pPrinterDependInfoManager == nullptr)
        app.m_pPrinterDependInfoManager = GetPrinterDependInfoManager(app.m_BaseInfo.BmpResName());
    return app.m_pPrinterDependInfoManager;
}

}  // namespace

const wchar_t* InkCodeKey(int32_t colorIndex) {
    static const wchar_t* const kKeys[] = {L"BK", L"CL", L"CY", L"MA", L"YE", L"LC", L"LM", L"DY", L"PK",
                                           L"LK", L"MK", L"RD", L"BL", L"LLK", L"CB", L"OR", L"GR"};
    return colorIndex >= 0 && colorIndex < 17 ? kKeys[colorIndex] : nullptr;
}

bool CPrnInkInfo::LookupInkCode(int32_t colorIndex, wchar_t* out, size_t chars) {
    const wchar_t* key = InkCodeKey(colorIndex);
    if (key == nullptr || out == nullptr || chars == 0) return false;
    *out = 0;
    if (m_strDriver.IsEmpty()) m_strDriver = CLmw::GetVifDriverDataStr(L"VersionInformation", L"DriverName", m_strDataFile);
    if (m_strModel.IsEmpty()) m_strModel = CLmw::GetVifDriverDataStr(kDriverInfoSection, L"ModelNameI", m_strDataFile);
    if (!m_pLmw) m_pLmw = std::make_unique<CMultiLangCtrl>(m_strPrinter, m_strDriver, m_strModel);
    if (m_pLmw->IsLoaded()) {
        DWORD size = static_cast<DWORD>(chars * sizeof(wchar_t));
        if (m_pLmw->LMWGetInformation(2, key, static_cast<int>((std::wcslen(key) + 1) * sizeof(wchar_t)), out, &size) == 1) {
            out[chars - 1] = 0;
            return *out != 0;
        }
    }
    const CStmString& rid = TellvaneApp().m_strRID;
    CStmString code;
    if (!rid.IsEmpty()) code = CLmw::GetVifDriverDataStr(CStmString(L"InkInfo:") + rid, key, m_strDataFile);
    if (code.IsEmpty()) code = CLmw::GetVifDriverDataStr(L"InkInfo", key, m_strDataFile);
    if (code.IsEmpty() || std::wcslen(code) >= chars) return false;
    std::wcscpy(out, code);
    return true;
}

int CPrnInkInfo::GetInkCode(const wchar_t* printerName, int32_t colorIndex, wchar_t* out) {
    if (printerName == nullptr || out == nullptr) return 0;
    *out = 0;
    if (std::wcscmp(m_strPrinter, printerName) != 0) {
        m_pLmw.reset();
        m_strDataFile.Empty();
        m_strDriver.Empty();
        m_strModel.Empty();
    }
    m_strPrinter = printerName;
    if (m_strDataFile.IsEmpty()) {
        CQyOpenPrinter guard;
        HANDLE printer = nullptr;
        if (guard.QyOpenPrinter(printerName, &printer, nullptr) != 1) return 0;
        DWORD needed = 0;
        GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        const bool ok = needed >= sizeof(DRIVER_INFO_2W) && GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed);
        guard.QyClosePrinter(printer);
        if (!ok) return 0;
        const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
        if (info->pDataFile == nullptr) return 0;
        m_strDataFile = info->pDataFile;
    }
    wchar_t code[kInkCodeChars - 1] = {};
    if (!LookupInkCode(colorIndex, code, kInkCodeChars - 1)) return 0;
    std::wcscpy(out, code);
    return 1;
}

int CPrnInkInfo::GetInkCodeMultiLine(const wchar_t* printerName, int32_t colorIndex, wchar_t* out) {
    wchar_t code[kInkCodeChars] = {};
    if (GetInkCode(printerName, colorIndex, code) != 1) return 0;
    std::wstring lines;
    for (const wchar_t* c = code; *c != 0; ++c) {
        if (*c == L'/') lines += L"\r\n";
        else lines += *c;
    }
    if (lines.size() >= kInkCodeChars) {
        *out = 0;
        return 0;
    }
    std::wcscpy(out, lines.c_str());
    return 1;
}

const wchar_t* CPrnInkInfo::GetInkName(const wchar_t* printerName, UINT stringId, int32_t colorIndex) {
    HMODULE module = ResourceModule();
    wchar_t text[127] = {};
    if (LoadStringW(module, stringId, text, 127) <= 0) return nullptr;
    wchar_t code[kInkCodeChars] = {};
    GetInkCode(printerName, colorIndex, code);
    std::wstring name = std::wstring(text) + code;
    if (name.size() > 258) name.resize(258);
    m_inkName.assign(name.begin(), name.end());
    m_inkName.push_back(0);
    return m_inkName.data();
}

CStmString CPrnInkInfo::GetCartInkCode(const wchar_t* printerName, int32_t colorNumber, int32_t slot) {
    if (printerName == nullptr) return CStmString();
    const std::vector<STM_INK_CART>* table = GetpInkCartTable();
    if (table == nullptr) return CStmString();
    for (const STM_INK_CART& row : *table) {
        if (row.nCartridgeCode == -1) break;
        if (row.nSlot != slot || static_cast<uint16_t>(row.nColorCode) != static_cast<uint16_t>(colorNumber)) continue;
        wchar_t code[kInkCodeChars] = {};
        return GetInkCode(printerName, row.nColorIndex, code) == 1 ? CStmString(code) : CStmString();
    }
    return CStmString();
}

const std::vector<STM_INK_CART>* CPrnInkInfo::GetpInkCartTable() {
    const CPrinterDependInfoManager* manager = Manager();
    return manager != nullptr && !manager->Tables().inkCart.empty() ? &manager->Tables().inkCart : nullptr;
}

const std::vector<STM_INK_CART>* CPrnInkInfo::GetpInkIOCartSxTable() {
    const CPrinterDependInfoManager* manager = Manager();
    return manager != nullptr && !manager->Tables().inkIOCartSx.empty() ? &manager->Tables().inkIOCartSx : nullptr;
}

const std::vector<STM_INK_CART>* CPrnInkInfo::GetpInkCsicCartTable() {
    const CPrinterDependInfoManager* manager = Manager();
    return manager != nullptr && !manager->Tables().inkCsicCart.empty() ? &manager->Tables().inkCsicCart : nullptr;
}

const CPrinterDependTables* CPrnInkInfo::GetTables() {
    const CPrinterDependInfoManager* manager = Manager();
    return manager != nullptr ? &manager->Tables() : nullptr;
}

HMODULE CPrnInkInfo::ResourceModule() const {
    return m_hResource != nullptr ? m_hResource : TellvaneApp().m_hResource;
}
