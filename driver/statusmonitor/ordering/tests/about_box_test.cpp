// The About box (template 104 of our UI resource module) for an emulated KV470, run modeless as
// the status window runs it and read back as a person sees it: each version shown or hidden by
// the driver's values, the model profile and the library information, then closed by OK.
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/AboutBox.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using stmtest::TellvanePrinter;

std::wstring TextOf(HWND dlg, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dlg, id, text, 512);
    return text;
}
bool Shown(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != 0; }

std::wstring ProgramPath() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return program;
}

void SetInfo(const wchar_t* name, const wchar_t* value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// One run of the box: shows it, hands the window to `look`, then clicks OK; the run's result.
template <class Look>
INT_PTR RunAboutBox(HMODULE ui, Look look) {
    CAboutBox box;
    box.m_hResource = ui;
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread([&] {
        result = box.DoModal();
        done = true;
    });
    const DWORD start = GetTickCount();  // a guard against a hang only
    while ((box.m_hWnd == nullptr || !IsWindowVisible(box.m_hWnd)) && !done && GetTickCount() - start < 20000)
        SwitchToThread();
    if (box.m_hWnd == nullptr) {
        ADD_FAILURE() << "no About box";
        thread.Join();
        return result;
    }
    look(box.m_hWnd, thread);
    SendMessageW(GetDlgItem(box.m_hWnd, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(thread.Join());
    return result;
}

TEST(AboutBox, VersionsOfTheStatusMonitorsParts) {
    const std::string driverLines =
        "REGENTER = DRV, \"STMSRV_RYXNAME\", \"KvAboutReceiver.exe\"\r\n"
        "REGENTER = DRV, \"" + stmtest::Narrow(kStmViewProgramValue) + "\", DRIVERDIR+\"\\KvAboutView.exe\"\r\n";
    TellvanePrinter printer(L"Ab", "KV470", "QYWVER=1.02.0003\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                            driverLines);
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_EQ(stmtest::SetStatusPrinter(printer), 1);
    // The status-window program and the receiver program, both with this program's version.
    const std::wstring folder = printer.Folder();
    const std::wstring view = folder + L"\\KvAboutView.exe", receiver = folder + L"\\KvAboutReceiver.exe";
    CopyFileW(ProgramPath().c_str(), view.c_str(), FALSE);
    CopyFileW(ProgramPath().c_str(), receiver.c_str(), FALSE);
    HMODULE ui = stmtest::LoadUiModule();
    ASSERT_NE(ui, nullptr);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo");
    SetInfo(L"RYXAPIVersion", L"3.50");

    // The driver's own library (not the plain one, version unknown): its base version shown, no
    // receiver, no notice.
    EXPECT_EQ(RunAboutBox(ui,
                          [&](HWND dlg, afx::testing::UiThread& thread) {
                              EXPECT_EQ(TextOf(dlg, 289), L"Ver. 1.02.0003");
                              EXPECT_EQ(TextOf(dlg, 290), L"Ver. 9.8.7.6");
                              EXPECT_EQ(TextOf(dlg, 291), L"Ver. 9.8.7.6");
                              EXPECT_EQ(TextOf(dlg, 292), L"Ver. 3.50");
                              EXPECT_TRUE(Shown(dlg, 292) && Shown(dlg, 296));
                              EXPECT_FALSE(Shown(dlg, 293) || Shown(dlg, 297));
                              EXPECT_FALSE(Shown(dlg, 294) || Shown(dlg, 295));
                              EXPECT_TRUE(thread.Call([&] { return stmtest::CaptureScreen(dlg, L"stm_about_box"); }));
                          }),
              IDOK);

    // Without "QYWVER" the profile line keeps the template's text; without the library
    // information the library line keeps it too.
    WritePrivateProfileStringW(L"KV470", L"QYWVER", nullptr, printer.profile.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo");
    EXPECT_EQ(RunAboutBox(ui,
                          [&](HWND dlg, afx::testing::UiThread&) {
                              EXPECT_EQ(TextOf(dlg, 289), L"-");
                              EXPECT_EQ(TextOf(dlg, 292), L"-");
                          }),
              IDOK);

    // The third-generation library: its version hidden, the receiver program's shown.
    const std::wstring dat = folder + L"\\KV470T_Ab_" + std::to_wstring(GetCurrentProcessId()) + L".DAT";
    std::string text;
    {
        std::ifstream in(dat.c_str(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const size_t at = text.find("\"KV470RYX.dll\"");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 14, "\"RYXAPI3.DLL\"");
    text += "REGENTER = DRV, \"RYXAPI_VERSION\", 3\r\n";
    stmtest::Write(dat, text);
    SetInfo(L"RYXAPIVersion", L"3.50");
    EXPECT_EQ(RunAboutBox(ui,
                          [&](HWND dlg, afx::testing::UiThread& thread) {
                              EXPECT_FALSE(Shown(dlg, 292) || Shown(dlg, 296));
                              EXPECT_EQ(TextOf(dlg, 293), L"Ver. 9.8.7.6");
                              EXPECT_TRUE(Shown(dlg, 293) && Shown(dlg, 297));
                              EXPECT_FALSE(Shown(dlg, 294) || Shown(dlg, 295));
                              EXPECT_TRUE(thread.Call([&] { return stmtest::CaptureScreen(dlg, L"stm_about_box_receiver"); }));
                          }),
              IDOK);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo");
    DeleteFileW(view.c_str());
    DeleteFileW(receiver.c_str());
    FreeLibrary(ui);
}

}  // namespace
