// The status window's views under test: an emulated KV470 with the table module and the
// status-monitor profile as the driver's package ships it, the status module's application object
// set up for it as the status module's start sets it up (our UI resource module, and the
// profile's picture module for the printer's, the boxes' and the paper's pictures; or a test
// profile without it, ViewsRunAsInstalled), and template
// 102 of that module made as a plain dialog (hidden until a test shows it). Statuses are built
// from a reply and the model's status-information row.
#pragma once

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/window/InkMeter.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "kv470_environment.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace viewtest {

inline INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The status module's application object set up for `printer` (a KV470 on USB001 with the
// printer's profile), with our UI resource module loaded as data into `ui` as the module of its
// resources and of the statuses' texts; the model's table module must be found.
inline void SetUpStatusApp(const stmtest::TellvanePrinter& printer, HMODULE& ui) {
    ASSERT_GE(stmtest::SetStatusPrinter(printer), 0);
    TellvaneApp().ReadProfileValue(L"KV470", printer.profile.c_str());
    ui = stmtest::UseStatusUi();  // the statuses' texts come from our module
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(CPrnInkInfo::GetTables(), nullptr) << "the table module";
}

// The lines of the KV470's status-monitor profile as the driver's package ships it after its
// model section's picture-module line (TellvanePrinter writes that line itself).
inline std::string ShippedProfileLines() {
    const std::string profile = kStmEnvironmentIni;
    const size_t at = profile.find("\r\nBmpDll=");
    const size_t end = at == std::string::npos ? at : profile.find("\r\n", at + 2);
    return end == std::string::npos ? std::string() : profile.substr(end + 2);
}

// Whether the program's views run as the installed status module runs them (the profile as the
// package ships it, and its picture module) or over a test profile of two maintenance boxes
// without a picture module. Each test program that uses the fixture defines it once.
bool ViewsRunAsInstalled();

class Views : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The status window polls every second (the driver key's LocalMonitoringTimer).
        const std::string timer = "REGENTER = DRV, \"LocalMonitoringTimer\", \"1\"\r\n";
        if (!ViewsRunAsInstalled()) {
            s_printer = new stmtest::TellvanePrinter(L"Vw", "KV470", "InkColorNum=6\r\nCsicKind=0\r\nMaintenanceTankNum=2\r\n",
                                                     timer);
            ASSERT_TRUE(s_printer->queue->Ok());
            ASSERT_NO_FATAL_FAILURE(SetUpStatusApp(*s_printer, s_ui));
            return;
        }
        const std::string profile = ShippedProfileLines();
        ASSERT_FALSE(profile.empty()) << "the shipped profile names its picture module";
        s_printer = new stmtest::TellvanePrinter(L"Vw", "KV470", profile, timer);
        ASSERT_TRUE(s_printer->queue->Ok());
        ASSERT_NO_FATAL_FAILURE(SetUpStatusApp(*s_printer, s_ui));
        // The picture module as the status module's start loads it, for the window's pictures.
        CTellvaneApp& app = TellvaneApp();
        ASSERT_FALSE(app.m_BaseInfo.BmpResName().IsEmpty()) << "the profile's picture module";
        s_pictures.reset(LoadLibraryExW(app.m_BaseInfo.BmpResName().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(s_pictures) << "the picture module loads";
        app.m_hBitmap = s_pictures.get();
    }
    static void TearDownTestSuite() {
        stmtest::LeaveStatusUi();
        TellvaneApp().m_hBitmap = nullptr;
        s_pictures.reset();
        delete s_printer;
    }

    // Template 102 of our module, created hidden (the meter classes must be registered first),
    // with the dialog procedure `proc`.
    HWND MakeWindow(DLGPROC proc = &PlainProc) {
        HRSRC found = FindResourceW(s_ui, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5));
        if (found == nullptr) return nullptr;
        auto* tmpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(s_ui, found)));
        m_dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, proc, 0);
        return m_dlg;
    }
    void TearDown() override {
        if (m_dlg != nullptr) DestroyWindow(m_dlg);
    }

    // The window as the status window lays out a window whose one visible view is `view`
    // (CDialogView::AdjustLayout): the template's other controls hidden, the view shown and moved
    // under the caption at the frame, the window as tall as the view. A screen of the view shows
    // what a user sees of it, not the template's other views at their places.
    void LayOutAlone(CStatusView& view) {
        for (HWND c = GetWindow(m_dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ::ShowWindow(c, SW_HIDE);
        view.ShowWindow(true);
        const int32_t frame = GetSystemMetrics(SM_CYDLGFRAME), top = frame + GetSystemMetrics(SM_CYCAPTION);
        view.Move(frame, top);
        int32_t w = 0, h = 0;
        view.GetSize(w, h);
        RECT r{};
        GetWindowRect(m_dlg, &r);
        SetWindowPos(m_dlg, nullptr, 0, 0, r.right - r.left, top + h + frame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_dlg, nullptr, TRUE);
    }
    // The visible controls (group boxes aside, which frame others), at least `least` of them,
    // each within the client area and none over another but the pairs `together` that the view
    // draws one over the other.
    void ExpectShownApart(size_t least, std::initializer_list<std::pair<int, int>> together = {}) const {
        RECT client{};
        GetClientRect(m_dlg, &client);
        std::vector<std::pair<int, RECT>> shown;
        for (HWND c = GetWindow(m_dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            if ((GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) == 0) continue;   // the window itself may be hidden
            wchar_t kind[32] = {};
            GetClassNameW(c, kind, 32);
            if (lstrcmpiW(kind, L"Button") == 0 && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) continue;
            RECT r{};
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, m_dlg, reinterpret_cast<POINT*>(&r), 2);
            const int id = GetDlgCtrlID(c);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << "control " << id << " at " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                << " outside the client area " << client.right << " x " << client.bottom;
            for (const auto& [other, o] : shown) {
                const bool drawnTogether = std::find(together.begin(), together.end(), std::make_pair(id, other)) != together.end() ||
                                           std::find(together.begin(), together.end(), std::make_pair(other, id)) != together.end();
                RECT both{};
                if (!drawnTogether) EXPECT_FALSE(IntersectRect(&both, &r, &o)) << "controls " << id << " and " << other << " overlap";
            }
            shown.emplace_back(id, r);
        }
        EXPECT_GE(shown.size(), least) << "the view's controls are shown";
    }

    // A status of status number `number` (its row of the model's table) over `reply`, with a
    // trouble-shooting kind; no reply gives the status without one (invalid).
    static std::unique_ptr<CPrinterStatus> Status(const CStatusReply* reply, int32_t number = 1, uint32_t troubleShoot = 0) {
        const CPrinterDependTables& tables = *CPrnInkInfo::GetTables();
        StatusClassInfo info;
        info.pStatusBuff = reply;
        info.dwType = troubleShoot;
        STM_STATUS_INFO row{};
        for (const STM_STATUS_INFO& r : tables.statusInfo)
            if (r.nColumn[1] == number) row = r;
        row.nColumn[1] = number;
        info.pStatusInfo = &row;
        STM_PRINTER_BMP bmp{};
        info.pPrinterBmp = &bmp;
        return std::make_unique<CPrinterStatus>(info, tables);
    }

    static std::wstring TextOf(HWND dlg, int id) {
        wchar_t text[512] = {};
        GetDlgItemTextW(dlg, id, text, 512);
        return text;
    }
    static const InkMeterState& Meter(HWND dlg, int id) {
        static const InkMeterState none{};
        const InkMeterState* state = InkMeterStateOf(GetDlgItem(dlg, id));
        return state != nullptr ? *state : none;
    }

    static inline stmtest::TellvanePrinter* s_printer = nullptr;
    static inline HMODULE s_ui = nullptr;
    static inline kv::platform::UniqueModule s_pictures;
    HWND m_dlg = nullptr;
};

}  // namespace viewtest
