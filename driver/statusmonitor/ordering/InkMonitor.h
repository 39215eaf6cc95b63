// CInkMonitor: the ink-monitor pop-up of one ink of one printer, started (in the program the
// driver key names in "INKMONITOR_NAME", with "/PPOP" in a parameter file) when the ink's
// condition reached a stage not shown yet.
#pragma once

#include <windows.h>

#include <cstdint>

class CInkMonitor {
public:
    // True when the pop-up program was started.
    bool InkMonitorExec(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model,
                        const wchar_t* condition, int number);
    // The stage test on "IC_JP\PopupInk<nn>" of the printer's target key.
    bool CheckPopup(const wchar_t* driver, const wchar_t* printer, const wchar_t* condition, int number);

    int32_t LastNumber() const { return m_nNumber; }

private:
    int32_t m_nNumber = 0;
};
