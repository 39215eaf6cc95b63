// The status module's application object set up for a test's queue as the module's start-up
// sets it for a call (header only): the printer information of an emulated KV470 on USB001
// with its profile, and our UI resource module loaded as data as the module of the
// application's resources and of the statuses' texts.
#pragma once

#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"

#include <windows.h>

#include <string>

namespace stmtest {

// The application object's printer information read for `printer` (a test's queue with Name(),
// its driver's name and its profile, as TellvanePrinter of the interface's tests gives them: a
// KV470 on USB001): SetPrinterInformation's result (1 read anew, 0 the printer it had, below 0
// failed).
template <class Printer>
int SetStatusPrinter(const Printer& printer) {
    return TellvaneApp().m_BaseInfo.SetPrinterInformation(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                                          printer.profile.c_str(), nullptr, nullptr);
}

// A UI resource module of the test program's folder loaded as data; null when it is missing.
inline HMODULE LoadUiModule(const wchar_t* file = L"KV470STMUI.dll") {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    path = path.substr(0, path.rfind(L'\\') + 1) + file;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// After SetStatusPrinter: the module's context filled from the application object (the
// bidirectional library of the printer's driver), and our UI resource module loaded as the
// module of the application's resources and of the statuses' texts. The module; null when it
// is missing (nothing is set then).
inline HMODULE UseStatusUi() {
    TellvaneApp().FillContext(StmContext());
    const HMODULE ui = LoadUiModule();
    if (ui == nullptr) return nullptr;
    TellvaneApp().m_hResource = ui;
    StmContext().uiResourceModule = ui;
    return ui;
}

// Leaves the UI resource module of UseStatusUi (the module itself stays loaded).
inline void LeaveStatusUi() {
    TellvaneApp().m_hResource = nullptr;
    StmContext().uiResourceModule = nullptr;
}

}  // namespace stmtest
