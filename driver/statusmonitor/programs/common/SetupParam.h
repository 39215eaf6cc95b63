// CSetupParam: the options of the environment set-up program Ostrel. The text is scanned for
// "/" characters; the letter after each selects the option (ASCII case ignored):
//   "/RU:" driver   remove the driver's environment (a token, or digits, blanks and exactly
//                   that many characters, double quotes not counted)
//   "/IU:" INF      install from that INF          "/P:" printer   "/D:" driver   "/V:" VIF
//   "/T" ION|IOFF   tray icon on or off            "/SI" "/SU" "/SS"  sharing-agent operations
// A token ends at the text's end, CR or LF, and outside double quotes at a blank or "/"; a
// quoted part is kept without its quotes and ends the token; at most 260 characters. Plain C++.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstddef>
#include <string>

constexpr size_t kSetupTokenMax = 260;

class CSetupParam {
public:
    void Parse(const wchar_t* commandLine);
    // The lines the set-up log gives for the parsed options ("\t/ru:\"name\"\n" ...).
    std::wstring Describe() const;

    int m_nUninstallMode = 0;  // 4 with "/RU:"
    CStmString m_csPrinterName;
    CStmString m_csDriverName;
    int m_nInstall = 0;        // 1 with "/IU:"
    CStmString m_csInfFileName;
    int m_nInstallMode = 0;    // 5 with "/IU:"
    CStmString m_csVifFileName;
    int m_nTrayIcon = 0;       // "/T": 1 "ION", 0 "IOFF"
    bool m_bTraySet = false;   // whether "/T" gave one of them
    int m_bSAgentInstall = 0;
    int m_bSAgentUninstall = 0;
    int m_bSAgentStart = 0;

private:
    void ParseFrom(void* cursor, std::wstring& removed);
};
