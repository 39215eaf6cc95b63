#include "driver/statusmonitor/alerts/CsicLogo.h"

#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <string>

int CInkInfoDlg::AnalyzeInfomationData(const uint8_t* reply, int32_t length, CsicCartridgeInfo* records, int32_t index) {
    CStmTrace trace(L"CInkInfoDlg::AnalyzeInfomationData");
    const char* step = nullptr;
    const int result = CsicAnalyzeReply(reply, length, records, index, &step);
    if (step != nullptr) trace.Trace(CStmString(step));
    return result;
}

int CInkInfoDlg::GetInfoFileCSICData(const wchar_t* datPath, const wchar_t* key, int32_t* code1, int32_t* code2,
                                     CStmString* name) {
    CStmTrace trace(L"CInkInfoDlg::GetInfoFileCSICData");
    if (code1 != nullptr) *code1 = 0;
    if (code2 != nullptr) *code2 = 0;
    if (name != nullptr) name->Empty();
    if (datPath == nullptr || *datPath == 0 || key == nullptr || *key == 0) return 0;
    trace.Trace(L"Key = %s\n", key);
    const CStmString& region = TellvaneApp().m_strRID;
    const CStmString section = region.IsEmpty() ? CStmString(L"CSIC") : CStmString(L"CSIC:") + region;
    wchar_t value[260] = {};
    GetPrivateProfileStringW(section, key, L"", value, 260, datPath);
    if (value[0] == 0) return 0;
    const std::wstring atText = StmTexts().LoadText(kCsicAtTextId).c_str();
    const bool rtl = CPrnInkInfoEx::IsRtlReading(nullptr) != 0;
    const CsicDatEntry entry = CsicSplitDatValue(CsicDecodeDatValue(value, atText, rtl));
    trace.Trace(L"Code1 = %d, Code2 = %d, Name = %s\n", entry.code1, entry.code2, entry.name.c_str());
    if (code1 != nullptr) *code1 = entry.code1;
    if (code2 != nullptr) *code2 = entry.code2;
    if (name != nullptr) *name = entry.name.c_str();
    return 1;
}

void CsicWrDlg::CheckLOGOflagErr(uint32_t logoFlags, uint32_t rcMask, int32_t results[kCsicCartridgeMax]) {
    CStmTrace trace(L"CsicWrDlg::CheckLOGOflagErr");
    if (results == nullptr) return;
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables == nullptr) {
        for (int i = 0; i < kCsicCartridgeMax; ++i) results[i] = 0;
        return;
    }
    const uint32_t e = CsicLogoFlagResults(*tables, logoFlags, rcMask, results);
    trace.Trace(L"Logo check Result & RC flag = %#x\n", e);
    const int32_t count = tables->inkCount < kCsicCartridgeMax ? tables->inkCount : kCsicCartridgeMax;
    for (int32_t i = 0; i < count; ++i)
        trace.Trace(L"*** Bit %d   ink : %s\n", i, results[i] == 1 ? L"Error ***" : L"Ok    ***");
}
