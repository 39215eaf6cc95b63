// What the sheets' Wine tests share: the driver's resource modules beside the test program and
// the common property-sheet host stand-in.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/SheetState.h"
#include "layers/cpsui/cpsui_control.h"
#include "layers/driverinstall/module_names.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui::test {

// The resource modules as the driver-information file names them, from the build's bin folder.
inline ResourceModulePaths DriverModules() {
    const std::wstring folder = uidriver::ProgramFolder();
    return {folder + L"Taviskres32.dll", folder + kv::layers::modules::kTaviskimg,
            folder + L"Taviskres32.dll"};
}

using HostEntry = LONG(WINAPI*)(HWND, KvSheetFunction, LPARAM, LPDWORD);

// A common property-sheet host module loaded by name ("KvCpsui.dll" from the bin folder, or the
// system's "compstui.dll") and its CommonPropertySheetUIW.
class SheetHost {
public:
    explicit SheetHost(const std::wstring& module) : m_module(LoadLibraryW(module.c_str())) {
        if (m_module) m_entry = reinterpret_cast<HostEntry>(GetProcAddress(m_module, "CommonPropertySheetUIW"));
    }
    ~SheetHost() {
        if (m_module) FreeLibrary(m_module);
    }
    SheetHost(const SheetHost&) = delete;
    SheetHost& operator=(const SheetHost&) = delete;
    static std::wstring Ours() { return uidriver::ProgramFolder() + L"KvCpsui.dll"; }
    HostEntry Entry() const { return m_entry; }

private:
    HMODULE m_module;
    HostEntry m_entry = nullptr;
};

// Opens dialog `templateId` of the sheet's resources modally on a UI thread, as a page would
// (no parent, the state as the dialog's parameter), and hands the shown dialog and its thread
// (for the boxes it shows) to `drive`. Returns what the dialog ended with; -2 when it never ran.
template <typename Drive>
INT_PTR RunModalDialog(CSheetState& state, int templateId, DLGPROC procedure, Drive drive) {
    INT_PTR result = -2;
    uidriver::UiThread ui([&] {
        CDlgItemBase base(nullptr, &state);
        result = base.DialogBox(templateId, nullptr, procedure, reinterpret_cast<LPARAM>(&state));
    });
    HWND dialog = uidriver::WaitUntilShown(ui.WaitForWindow());
    EXPECT_NE(dialog, nullptr);
    if (dialog) drive(dialog, ui);
    EXPECT_TRUE(ui.Join());
    return result;
}

// Whether a control of a page is shown and enabled, as a person sees it.
struct ControlState {
    bool shown, enabled;
    bool operator==(const ControlState& o) const { return shown == o.shown && enabled == o.enabled; }
};
inline void PrintTo(const ControlState& c, std::ostream* os) {
    *os << (c.shown ? "shown" : "hidden") << (c.enabled ? "/enabled" : "/disabled");
}
inline ControlState StateOf(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    return {IsWindowVisible(control) != FALSE, IsWindowEnabled(control) != FALSE};
}

// A person selects the item of that text in the drop-down list with the keyboard (the list stays
// closed, so where the pointer rests does not matter) and the page hears of the change.
inline void ChooseListItem(HWND page, int id, const wchar_t* text) {
    HWND list = GetDlgItem(page, id);
    SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

}  // namespace kv::driverui::test
