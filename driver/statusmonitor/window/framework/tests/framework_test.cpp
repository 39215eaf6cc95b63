// The dialog framework under Wine: modal and modeless runs over templates, the parent's
// enabling, nested runs and their ends, the message filter, the substitute font, the window-text
// reader and the styled text. Each dialog's actions are scripted by messages it posts to itself,
// so the runs go through their real loops without any waiting.
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kStep = WM_APP + 1;
constexpr int kPlainTemplate = 200;

HMODULE Self() { return GetModuleHandleW(nullptr); }

// A modeless dialog whose script runs at WM_INITDIALOG and at each posted step.
class ScriptedDialog : public CStmModelessDialog {
public:
    explicit ScriptedDialog(int templateId = kPlainTemplate) {
        m_nTemplateId = templateId;
        m_hResource = Self();
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        if (message == WM_INITDIALOG && onInit) onInit(*this);
        if (message == kStep && onStep) onStep(*this, static_cast<int>(wParam));
        if (message == WM_PAINT && onPaint) onPaint(*this);
        (void)hwnd;
        (void)lParam;
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }
    int32_t PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5 && msg->hwnd == m_hWnd) {
            ++filtered;
            return 1;
        }
        return 0;
    }
    void Step(int n) { PostMessageW(m_hWnd, kStep, static_cast<WPARAM>(n), 0); }

    std::function<void(ScriptedDialog&)> onInit;
    std::function<void(ScriptedDialog&, int)> onStep;
    std::function<void(ScriptedDialog&)> onPaint;  // paints come after a quit in the queue
    std::vector<UINT> seen;
    int filtered = 0;
};

class ModalDialog : public CStmDialog {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) override {
        seen.push_back(message);
        if (m_hWnd == nullptr) unbound = true;
        if (message == WM_INITDIALOG) {
            GetWindowRect(hwnd, &placed);
            PostMessageW(hwnd, kStep, 0, 0);
            return TRUE;
        }
        if (message == kStep) {
            EndDialog(hwnd, 7);
            return TRUE;
        }
        return FALSE;
    }
    std::vector<UINT> seen;
    bool unbound = false;  // a message reached the object before its window was bound
    RECT placed{};
};

TEST(StmDialogFramework, ModalRunOnTheTemplateCentredOnThePrimaryScreen) {
    ModalDialog none;
    EXPECT_EQ(none.DoModal(), -1);  // no template
    ModalDialog dialog;
    dialog.m_nTemplateId = kPlainTemplate;
    dialog.m_hResource = Self();
    EXPECT_EQ(dialog.DoModal(), 7);
    ASSERT_FALSE(dialog.seen.empty());
    // Nothing reaches the object before WM_INITDIALOG binds it (the dialog's WM_SETFONT is
    // answered without it); the centring's moves come during WM_INITDIALOG, before its own call.
    EXPECT_FALSE(dialog.unbound);
    const auto init = std::find(dialog.seen.begin(), dialog.seen.end(), static_cast<UINT>(WM_INITDIALOG));
    ASSERT_NE(init, dialog.seen.end());
    EXPECT_EQ(std::find(dialog.seen.begin(), init, static_cast<UINT>(WM_SETFONT)), init);
    const int w = dialog.placed.right - dialog.placed.left, h = dialog.placed.bottom - dialog.placed.top;
    EXPECT_EQ(dialog.placed.left, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
    EXPECT_EQ(dialog.placed.top, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
    // A template the module lacks: the system's failure.
    ModalDialog missing;
    missing.m_nTemplateId = 999;
    missing.m_hResource = Self();
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(StmDialogFramework, ModelessRunEndsWithItsCodeAndGivesTheParentBack) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    {
        ScriptedDialog dialog;
        dialog.m_hParent = parent;
        bool parentDisabled = false;
        dialog.onInit = [&](ScriptedDialog& d) { d.Step(1); };
        dialog.onStep = [&](ScriptedDialog& d, int) {
            parentDisabled = !IsWindowEnabled(parent);
            EXPECT_TRUE(stmtest::CaptureScreen(d.m_hWnd, L"stm_framework_modeless"));
            d.EndRun(42);
        };
        EXPECT_EQ(dialog.DoModal(), 42);
        EXPECT_TRUE(parentDisabled);
        EXPECT_TRUE(IsWindowEnabled(parent));
        EXPECT_FALSE(IsWindow(dialog.m_hWnd));  // the run destroyed its window
    }
    {
        // A parent disabled before the run stays disabled.
        EnableWindow(parent, FALSE);
        ScriptedDialog dialog;
        dialog.m_hParent = parent;
        dialog.onInit = [](ScriptedDialog& d) { d.Step(1); };
        dialog.onStep = [](ScriptedDialog& d, int) { d.EndRun(3); };
        EXPECT_EQ(dialog.DoModal(), 3);
        EXPECT_FALSE(IsWindowEnabled(parent));
        EnableWindow(parent, TRUE);
    }
    {
        // Creation fails: -1, the parent enabled again; no template or module: -1 at once.
        ScriptedDialog missing(999);
        missing.m_hParent = parent;
        EXPECT_EQ(missing.DoModal(), -1);
        EXPECT_TRUE(IsWindowEnabled(parent));
        ScriptedDialog none(0);
        EXPECT_EQ(none.DoModal(), -1);
    }
    DestroyWindow(parent);
}

TEST(StmDialogFramework, TheFilterSeesMessagesFirst) {
    ScriptedDialog dialog;
    dialog.onInit = [](ScriptedDialog& d) {
        PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_F5, 0);
        PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_F5, 0);
        d.Step(1);
    };
    dialog.onStep = [](ScriptedDialog& d, int) { d.EndRun(1); };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.filtered, 2);
}

// The alert's run nested in the status window's handler.
TEST(StmDialogFramework, NestedRunsEachEndOnTheirOwnDialog) {
    struct Case {
        const char* name;
        bool outerEndsFirst;     // the outer window ends while the inner run goes on
        bool bothAtOnce;         // both ends posted before either loop reads a message
    } cases[] = {{"inner, then outer", false, false}, {"outer while inner runs", true, false}, {"both at once", true, true}};
    for (const Case& c : cases) {
        ScriptedDialog outer, inner;
        INT_PTR innerResult = 0;
        bool innerAliveAfterOuterEnd = false;
        outer.onInit = [](ScriptedDialog& d) { d.Step(1); };
        outer.onStep = [&](ScriptedDialog& d, int step) {
            if (step == 1) {
                inner.m_hParent = outer.m_hWnd;
                innerResult = inner.DoModal();  // nested inside the outer handler
            } else if (step == 2) {
                d.EndRun(5);
            }
        };
        inner.onInit = [](ScriptedDialog& d) { d.Step(1); };
        inner.onStep = [&](ScriptedDialog& d, int step) {
            if (c.bothAtOnce) {
                outer.EndRun(5);
                d.EndRun(3);
            } else if (c.outerEndsFirst && step == 1) {
                // The outer quit is read by this loop first; a paint after it goes on here.
                outer.EndRun(5);
                d.onPaint = [](ScriptedDialog& self) {
                    self.onPaint = nullptr;
                    self.Step(2);
                };
                InvalidateRect(d.m_hWnd, nullptr, TRUE);
            } else if (c.outerEndsFirst && step == 2) {
                innerAliveAfterOuterEnd = IsWindow(d.m_hWnd) != 0;
                d.EndRun(3);
            } else if (step == 1) {
                d.EndRun(3);
                outer.Step(2);
            }
        };
        EXPECT_EQ(outer.DoModal(), 5) << c.name;
        EXPECT_EQ(innerResult, 3) << c.name;
        if (c.outerEndsFirst && !c.bothAtOnce) {
            EXPECT_TRUE(innerAliveAfterOuterEnd) << c.name;
        }
    }
    // A quit no run asked for ends the innermost run with its code.
    ScriptedDialog plain;
    plain.onInit = [](ScriptedDialog&) { PostQuitMessage(9); };
    EXPECT_EQ(plain.DoModal(), 9);
}

// Runs the template modeless and hands its window to `check` at WM_INITDIALOG's end.
void WithDialog(int templateId, const std::function<void(HWND)>& check) {
    ScriptedDialog dialog(templateId);
    dialog.onInit = [](ScriptedDialog& d) { d.Step(1); };
    dialog.onStep = [&](ScriptedDialog& d, int) {
        check(d.m_hWnd);
        d.EndRun(0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST(StmDialogFramework, SubstituteFontOnDoubleByteSystems) {
    LOGFONTW gui{};
    ASSERT_NE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui), 0);
    int dpi = 96;
    if (HDC dc = GetDC(nullptr)) {
        dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    const struct {
        int templateId;
        bool replaced;
        LONG height;
    } cases[] = {{201, true, gui.lfHeight}, {202, true, -MulDiv(10, dpi, 72)}, {203, false, 0}};
    for (const auto& c : cases) {
        WithDialog(c.templateId, [&](HWND hwnd) {
            EXPECT_EQ(CreateDbcsDialogFontFor(hwnd, false), nullptr) << c.templateId;  // no double-byte support
            HFONT font = CreateDbcsDialogFontFor(hwnd, true);
            EXPECT_EQ(font != nullptr, c.replaced) << c.templateId;
            if (font == nullptr) return;
            LOGFONTW made{};
            ASSERT_NE(GetObjectW(font, sizeof(made), &made), 0);
            EXPECT_EQ(made.lfHeight, c.height) << c.templateId;
            EXPECT_STREQ(made.lfFaceName, gui.lfFaceName);
            // The children take it as the run does.
            EnumChildWindows(hwnd, &SetFontEnumProc, reinterpret_cast<LPARAM>(font));
            EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, 1001, WM_GETFONT, 0, 0)), font);
            SendMessageW(hwnd, WM_SETFONT, 0, FALSE);
            SendDlgItemMessageW(hwnd, 1001, WM_SETFONT, 0, FALSE);
            DeleteObject(font);
        });
    }
}

// Counts the reads of a window's text and the buffer each offered.
std::vector<WPARAM> g_reads;
WNDPROC g_staticProc = nullptr;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETTEXT) g_reads.push_back(wParam);
    return CallWindowProcW(g_staticProc, hwnd, message, wParam, lParam);
}

TEST(StmDialogFramework, WindowTextIsReadWithABufferGrownBy64) {
    HWND text = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    g_staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    const struct {
        size_t length;
        std::vector<WPARAM> buffers;
    } cases[] = {{0, {64}}, {62, {64}}, {63, {64, 128}}, {130, {64, 128, 192}}};
    for (const auto& c : cases) {
        const std::wstring value(c.length, L'x');
        SetWindowTextW(text, value.c_str());
        g_reads.clear();
        CStmString out(L"old");
        GetWindowTextString(text, out);
        EXPECT_EQ(std::wstring(out.c_str()), value) << c.length;
        EXPECT_EQ(g_reads, c.buffers) << c.length;
    }
    CStmString none(L"old");
    GetWindowTextString(nullptr, none);
    EXPECT_TRUE(none.IsEmpty());
    DestroyWindow(text);
}

TEST(StmDialogFramework, StyledTextFontAndColours) {
    CStyledText styled;
    EXPECT_EQ(styled.ApplyFont(), 0);  // no control
    EXPECT_EQ(styled.m_crText, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(styled.m_crBack, GetSysColor(COLOR_BTNFACE));
    WithDialog(kPlainTemplate, [&](HWND hwnd) {
        styled.m_hWnd = GetDlgItem(hwnd, 1001);
        styled.m_nSize = 12;
        styled.m_nWeight = FW_BOLD;
        styled.m_nUnderline = 1;
        EXPECT_EQ(styled.ApplyFont(), 1);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(styled.m_hWnd, WM_GETFONT, 0, 0));
        ASSERT_EQ(font, styled.m_hFont.get());
        LOGFONTW made{};
        ASSERT_NE(GetObjectW(font, sizeof(made), &made), 0);
        HDC dc = GetDC(hwnd);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(hwnd, dc);
        EXPECT_EQ(made.lfHeight, -MulDiv(12, dpi, 72));
        EXPECT_EQ(made.lfWeight, FW_BOLD);
        EXPECT_EQ(made.lfUnderline, 1);
        EXPECT_STREQ(made.lfFaceName, L"MS Shell Dlg 2");
        // The font once made is kept.
        styled.m_nSize = 20;
        EXPECT_EQ(styled.ApplyFont(), 1);
        EXPECT_EQ(styled.m_hFont.get(), font);
        // Background: a brush of the colour, answered for WM_CTLCOLORSTATIC.
        HDC text = GetDC(styled.m_hWnd);
        EXPECT_EQ(styled.CtlColor(text), GetSysColorBrush(COLOR_BTNFACE));
        styled.SetBkColor(10, 20, 30);
        ASSERT_NE(styled.m_hBackBrush.get(), nullptr);
        EXPECT_EQ(styled.CtlColor(text), styled.m_hBackBrush.get());
        EXPECT_EQ(GetBkColor(text), RGB(10, 20, 30));
        ReleaseDC(styled.m_hWnd, text);
        SendMessageW(styled.m_hWnd, WM_SETFONT, 0, FALSE);
    });
}

}  // namespace

#include "driver/statusmonitor/window/InkMeter.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

namespace {

// The status window's template of our UI resource modules runs on the framework, left to right
// and right to left (the extended style of the right-to-left module's template).
TEST(StmDialogFramework, TheUiResourceModulesStatusTemplate) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring folder = std::wstring(program).substr(0, std::wstring(program).rfind(L'\\') + 1);
    ASSERT_TRUE(RegisterInkMeterClass(GetModuleHandleW(nullptr)));  // the template's ink meters
    for (const wchar_t* file : {L"KV470STMUI.dll", L"KV470STMUIR.dll"}) {
        HMODULE module = LoadLibraryExW((folder + file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << file;
        const bool rtl = std::wstring(file) == L"KV470STMUIR.dll";
        EXPECT_EQ(CPrnInkInfoEx::IsRtlReading(module), rtl ? 1 : 0);
        ScriptedDialog dialog(kRtlTemplateId);
        dialog.m_hResource = module;
        LONG_PTR exStyle = 0;
        dialog.onInit = [](ScriptedDialog& d) { d.Step(1); };
        dialog.onStep = [&](ScriptedDialog& d, int) {
            exStyle = GetWindowLongPtrW(d.m_hWnd, GWL_EXSTYLE);
            ShowWindow(d.m_hWnd, SW_SHOWNOACTIVATE);  // the template is made hidden, as the window shows itself
            EXPECT_TRUE(stmtest::CaptureScreen(d.m_hWnd, rtl ? L"stm_template_102_rtl" : L"stm_template_102"));
            d.EndRun(2);
        };
        EXPECT_EQ(dialog.DoModal(), 2) << file;
        EXPECT_EQ((exStyle & WS_EX_RTLREADING) != 0, rtl) << file;
        FreeLibrary(module);
    }
}

}  // namespace
