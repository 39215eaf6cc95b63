#include "driver/statusmonitor/programs/common/CommandChoice.h"

std::wstring ChooseCommand(const CStmParam& p) {
    if (p.m_bU) return L"Close";
    if (p.m_bR) return L"IconRemove";
    if (p.m_bC) return L"IconRestart";
    if (p.m_bE) return L"Environ";
    if (p.m_bMON) return L"Monitor";
    if (!p.m_strCsicJobId.IsEmpty()) return L"JobProgress";
    if (p.m_bS) return L"Popup";
    if (p.m_bSPL) return L"SpoolJob";
    if (p.m_bDP) return L"DocumentProperties";
    if (p.m_bI) return L"IconInstall";
    if (p.m_bA) return L"TrelmoPopUp";
    if (p.m_bASMRT) return L"SmrtTrelmoPopUp";
    if (p.m_bMA) return L"Maintenance";
    if (p.m_bWA) return L"MaintenanceFY11";
    if (p.m_bPPOP) return L"PackagePopUp";
    if (p.m_bBSR) return L"StatusEmulation";
    if (p.m_bTD) return L"EntryIcon";
    if (p.m_bPN) return L"PrintNotify";
    if (p.m_bPR) return L"FirstPromotion";
    return p.m_bZM ? L"ZView" : L"View";
}

bool CommandNeedsModel(const std::wstring& c) {
    return !(c == L"Close" || c == L"IconRemove" || c == L"IconRestart" || c == L"Monitor" || c == L"StatusEmulation");
}

