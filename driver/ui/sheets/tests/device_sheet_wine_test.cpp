// The device sheet as the spooler's host runs it: a sheet function adds the version page from the
// driver's resource modules through the common property-sheet host, the sheet opens on its own
// UI thread, the test reads the page, presses OK or Cancel and checks what the host was asked.
// Our host (KvCpsui.dll) first; then Wine's compstui.dll, recording what it answers.
#include <windows.h>
#include <compstui.h>
#include <prsht.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/VersionPage.h"
#include "layers/cpsui/cpsui_control.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

using test::DriverModules;
using test::HostEntry;

// The sheet function's state (what the device-sheet entry point keeps for one sheet).
struct DeviceSheet {
    // Declared before data, so it is destroyed after the object its Make() returned, even if the
    // DESTROY reason never comes.
    test::EngineWorld world;
    std::unique_ptr<CData> data;
    std::unique_ptr<CQYRes> resources;
    // Holds raw pointers to data and resources, so it is usable only between INIT and DESTROY. The
    // page is given its address, so the struct must stay in place while the sheet is open.
    CDevicePageContext context;
    std::vector<WORD> reasons;
    LONG_PTR startPageAnswer = -1, setResultAnswer = -1;
    // 99 is neither CPSUI_OK (1) nor CPSUI_CANCEL (0), so a test can tell that SET_RESULT never
    // arrived.
    ULONG_PTR result = 99;
};

// The host calls this once per reason, on the thread that runs the sheet, and lParamInit carries
// the DeviceSheet given to the entry point. A positive answer means handled, 0 not handled, and -1
// makes INIT fail.
LONG CALLBACK DeviceSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* sheet = reinterpret_cast<DeviceSheet*>(info->lParamInit);
    // Recorded before the switch, so a reason that falls to the default case shows up in the list
    // too.
    sheet->reasons.push_back(info->Reason);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            const ResourceModulePaths paths = DriverModules();
            sheet->data = sheet->world.Make();
            sheet->resources = std::make_unique<CQYRes>(paths, L"KV470", L"KV470");
            sheet->context = {sheet->data.get(), sheet->resources.get()};
            if (!sheet->resources->AddDevicePropertyPage(info->hComPropSheet, info->pfnComPropSheet, &sheet->context,
                                                         VersionPageDialogProc))
                return -1;
            // Both parameters are 0, so the call names no page. The answer is only stored, and
            // INIT succeeds whatever the host says.
            sheet->startPageAnswer = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, 0, 0);
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            header->pTitle = const_cast<LPTSTR>(L"KV470 Device Settings");
            // The exact-title flag keeps the host from adding words of its own to the caption,
            // which RunSheet compares as a whole.
            header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_EXACT_PTITLE;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT:
            sheet->result = reinterpret_cast<PSETRESULT_INFO>(lParam)->Result;
            return 1;
        case PROPSHEETUI_REASON_DESTROY:
            // Released in the reverse order of creation. The pointers in context dangle from here
            // on.
            sheet->resources.reset();
            sheet->data.reset();
            return 1;
        default:
            return 0;
    }
}

class DeviceSheetThroughTheHost : public ::testing::Test {
protected:
    void SetUp() override {
        entry_ = host_.Entry();
        ASSERT_NE(entry_, nullptr);
        // The tests check the number and positions of logged calls, so the log has to start empty
        // for each one.
        KvCpsuiReset();
    }
    // Opens the sheet, reads the version line, captures it, closes it with the button.
    std::wstring RunSheet(int button, const wchar_t* capture, DWORD& hostResult, LONG& returned) {
        std::wstring line;
        // The entry point blocks until the sheet closes, so it runs on its own thread while this
        // one drives the window. That thread writes returned and hostResult through references;
        // read them only after Join.
        uidriver::UiThread ui([&] { returned = entry_(nullptr, DeviceSheetFunction, reinterpret_cast<LPARAM>(&sheet_), &hostResult); });
        HWND window = ui.WaitForWindow();
        EXPECT_NE(window, nullptr) << "the sheet opened";
        // An ASSERT cannot be used in a function that returns a value, so a missing window is
        // guarded here and Join still runs.
        if (window) {
            wchar_t title[100] = {};
            GetWindowTextW(window, title, 100);
            EXPECT_STREQ(title, L"KV470 Device Settings");
            // Read before the button is pressed, because closing the sheet destroys the page and
            // its controls.
            line = uidriver::ControlText(uidriver::CurrentPage(window), 31105);
            if (capture) {
                EXPECT_TRUE(uidriver::CaptureScreen(window, capture));
            }
            uidriver::PressSheetButton(window, button);
        }
        EXPECT_TRUE(ui.Join()) << "the sheet closed";
        return line;
    }
    std::vector<KvCpsuiCall> Calls() {
        std::vector<KvCpsuiCall> calls(static_cast<std::size_t>(KvCpsuiCallCount()));
        for (std::size_t i = 0; i < calls.size(); ++i) KvCpsuiGetCall(static_cast<int>(i), &calls[i]);
        return calls;
    }
    // Declared before entry_ and sheet_, so the host outlives both the function pointer taken from
    // it and the sheet's state.
    test::SheetHost host_{test::SheetHost::Ours()};
    HostEntry entry_ = nullptr;
    DeviceSheet sheet_;
};

TEST_F(DeviceSheetThroughTheHost, OkRunsInitHeaderResultAndDestroy) {
    // 77 matches neither result code, so the check below passes only if the host really wrote its
    // result.
    DWORD hostResult = 77;
    LONG returned = 0;
    EXPECT_EQ(RunSheet(PSBTN_OK, L"device_sheet", hostResult, returned), L"Version 5.00");
    EXPECT_EQ(returned, CPSUI_OK);
    EXPECT_EQ(hostResult, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(sheet_.result, static_cast<ULONG_PTR>(CPSUI_OK)) << "the sheet function was told the result";
    EXPECT_EQ(sheet_.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                                 PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
    EXPECT_EQ(sheet_.startPageAnswer, 0) << "no page handle given: no start page";
    const std::vector<KvCpsuiCall> calls = Calls();
    // Two functions called during INIT plus four reasons. A fatal check, since the lines below
    // index up to 5.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, KVCPSUI_FUNCTION);
    EXPECT_EQ(calls[0].value, CPSFUNC_ADD_HPROPSHEETPAGE);
    EXPECT_NE(calls[0].answer, 0) << "the page was added";
    EXPECT_EQ(calls[1].value, CPSFUNC_SET_HSTARTPAGE);
    // INIT comes third although it began first: the two functions were called from inside it, and
    // a reason is logged after the calls it made.
    EXPECT_EQ(calls[2].kind, KVCPSUI_REASON);
    EXPECT_EQ(calls[2].value, PROPSHEETUI_REASON_INIT);
    EXPECT_EQ(calls[3].value, PROPSHEETUI_REASON_GET_INFO_HEADER);
    EXPECT_EQ(calls[4].value, PROPSHEETUI_REASON_SET_RESULT);
    EXPECT_EQ(calls[4].lParam1, CPSUI_OK);
    EXPECT_EQ(calls[5].value, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(DeviceSheetThroughTheHost, CancelIsReportedAsCancel) {
    DWORD hostResult = 77;
    LONG returned = 0;
    EXPECT_EQ(RunSheet(PSBTN_CANCEL, nullptr, hostResult, returned), L"Version 5.00");
    EXPECT_EQ(hostResult, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(sheet_.result, static_cast<ULONG_PTR>(CPSUI_CANCEL));
    const std::vector<KvCpsuiCall> calls = Calls();
    // Guards the unsigned subtraction below, which would wrap round with fewer than two calls.
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end: DESTROY is last and SET_RESULT comes just before it.
    EXPECT_EQ(calls[calls.size() - 2].lParam1, CPSUI_CANCEL);
}

// The production road through Wine's own compstui.dll: pages from the data-file module load and
// show; what it answers for the start page (function 7) is recorded with the test's properties.
TEST(DeviceSheetThroughWinesHost, PagesFromTheDataFileModuleShow) {
    test::SheetHost compstui(L"compstui.dll");
    const HostEntry entry = compstui.Entry();
    ASSERT_NE(entry, nullptr);
    DeviceSheet sheet;
    DWORD hostResult = 77;
    LONG returned = 0;
    std::wstring line;
    {
        // Joined within this block, so the values the other thread writes are settled before the
        // checks after it.
        uidriver::UiThread ui([&] { returned = entry(nullptr, DeviceSheetFunction, reinterpret_cast<LPARAM>(&sheet), &hostResult); });
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr) << "Wine's host opened the sheet";
        line = uidriver::ControlText(uidriver::CurrentPage(window), 31105);
        uidriver::PressSheetButton(window, PSBTN_OK);
        EXPECT_TRUE(ui.Join());
    }
    EXPECT_EQ(line, L"Version 5.00") << "function 0 added the page from the data-file module";
    EXPECT_EQ(returned, CPSUI_OK);
    ::testing::Test::RecordProperty("wine_set_start_page_answer", static_cast<int>(sheet.startPageAnswer));
}

}  // namespace
}  // namespace kv::driverui
