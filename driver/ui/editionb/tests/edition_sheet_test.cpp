// "Display Printer Status" (2170) on the real main page of each edition's module, opened as an
// application opens the printing preferences (DrvDocumentProperties with a prompt, through the
// emulated platform's property-sheet host) for an installed queue of that edition: a person
// clicks the button. Edition B starts the print manager in its status mode for the queue (the
// path from the utility library's GetExDriverToolPath, the start through the process-start
// seam, the recorder program run for real in its place); edition A runs its own status action
// (the status window, which the queue's printer lacks: it says so) and starts no print manager.
// OK: edition A looks up the linked edition-B queue and warns; edition B does neither.
#include <windows.h>
#include <winspool.h>
#include <prsht.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/editionb/tests/EditionQueues.h"
#include "layers/cpsui/cpsui_control.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace {

using kv::modeldata::test::ModuleFolder;

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);

constexpr int kPrinterStatus = 2170, kCopies = 2509, kWarningText = 6951, kWarningOk = 6953;
// The private flag word at byte 460 of the DEVMODE and its bit "do not show the driver-choice
// warning again".
constexpr std::size_t kFlags460 = 460;
constexpr std::uint32_t kWarningOff = 0x400000;

// An edition's module and its queue as an application holds them for the printing preferences:
// the module's DrvDocumentProperties, the queue opened with full access, the queue's own
// settings read into `in`, and `out` (1016 bytes each) for what the sheet hands back.
struct Preferences {
    kv::platform::UniqueModule module;
    DocumentPropertiesFn props = nullptr;
    kv::platform::UniquePrinter printer;
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(1016), out = std::vector<std::uint8_t>(1016);

    void Open(const kv::editionb::test::EditionQueue& q) {
        module.reset(LoadLibraryW((ModuleFolder() + q.module).c_str()));
        ASSERT_TRUE(module);
        props = reinterpret_cast<DocumentPropertiesFn>(GetProcAddress(module.get(), "DrvDocumentProperties"));
        ASSERT_NE(props, nullptr);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(q.queue.c_str()), printer.put(), &defaults));
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(in.data()), nullptr, DM_OUT_BUFFER), IDOK);
    }
    // The sheet, as an application prompts for it: `in` goes in, the settings come back in `out`.
    LONG Prompt() {
        return props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                     reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
    }
};

class EditionSheet : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The emulated platform first, so that the modules' seams serve its forms.
        emulated_ = LoadLibraryW((ModuleFolder() + L"KvPlatformEmu.dll").c_str());
        queues_ = std::make_unique<kv::editionb::test::EditionQueues>(L"EdSheet", "KvSheetsTestUtility.dll",
                                                                     std::vector<std::wstring>{L"KvSheetsTestUtility.dll"});
    }
    static void TearDownTestSuite() { queues_.reset(); }

    static HMODULE emulated_;
    static std::unique_ptr<kv::editionb::test::EditionQueues> queues_;
};
HMODULE EditionSheet::emulated_ = nullptr;  // kept for the process: the seams never forget it
std::unique_ptr<kv::editionb::test::EditionQueues> EditionSheet::queues_;

TEST_F(EditionSheet, DisplayPrinterStatusStartsThePrintManagerOnlyInEditionB) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    const std::wstring recorder = ModuleFolder() + L"kvargs_recorder.exe";
    SetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", recorder.c_str());
    // The recorder program runs for real: it writes its command line and sets the event.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring recorded = ModuleFolder() + L"edition_sheet_recorder_" + id + L".txt";
    const std::wstring event = L"KvEditionSheetRecorder" + id;
    kv::platform::UniqueHandle done(CreateEventW(nullptr, FALSE, FALSE, event.c_str()));
    ASSERT_TRUE(done);
    SetEnvironmentVariableW(L"KV_RECORDER_OUT", recorded.c_str());
    SetEnvironmentVariableW(L"KV_RECORDER_EVENT", event.c_str());
    for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
        SCOPED_TRACE(std::string("edition ") + q.edition);
        Preferences prefs;
        ASSERT_NO_FATAL_FAILURE(prefs.Open(q));
        KvCpsuiReset();
        KvPeClearLaunches();
        // A stand-in that ends at once for edition A's status window: nothing stays open.
        ASSERT_EQ(KvPeAnswerLaunch(L"Reader.exe", 0), KVPE_OK);

        LONG returned = 0;
        kv::uidriver::UiThread ui([&] { returned = prefs.Prompt(); });
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr) << "the sheet opened";
        HWND page = kv::uidriver::CurrentPage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kPrinterStatus)));
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(kv::uidriver::CaptureScreen(window, std::wstring(L"printing_preferences_edition_") + wchar_t(q.edition)));
        kv::uidriver::ClickDialogButton(page, kPrinterStatus);
        ASSERT_TRUE(kv::uidriver::WaitForPostedMessages(page)) << "the click was handled";

        std::vector<KvPeLaunch> launches(static_cast<std::size_t>(KvPeLaunchCount()));
        for (std::size_t i = 0; i < launches.size(); ++i) ASSERT_EQ(KvPeGetLaunch(static_cast<DWORD>(i), &launches[i]), KVPE_OK);
        if (q.edition == 'B') {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(std::wstring(launches[0].file), recorder);
            EXPECT_EQ(std::wstring(launches[0].parameters), L" -STM -P:\"" + q.queue + L"\"") << "the print manager for the queue";
            EXPECT_STREQ(launches[0].verb, L"");
            EXPECT_EQ(launches[0].show, SW_SHOW);
            EXPECT_FALSE(launches[0].answered) << "the program ran";
            ASSERT_EQ(WaitForSingleObject(done.get(), 20000), WAIT_OBJECT_0) << "the recorder ran";
            std::ifstream file(std::filesystem::path(recorded), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            file.close();
            const std::wstring line(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
            int count = 0;
            LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
            ASSERT_NE(argv, nullptr);
            const std::vector<std::wstring> arguments(argv, argv + count);
            LocalFree(argv);
            EXPECT_EQ(arguments, (std::vector<std::wstring>{recorder, L"-STM", L"-P:" + q.queue}))
                << "the print manager's arguments as its start splits them";
        } else {
            // Edition A's own status action: the status window, which this queue's printer lacks.
            HWND box = ui.WaitForOtherDialog();
            ASSERT_NE(box, nullptr) << "edition A's status action answers";
            EXPECT_EQ(kv::uidriver::WindowText(box),
                      L"The printer status cannot be displayed. Check that the status monitor is installed.");
            kv::uidriver::WaitUntilShown(box);
            EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"printer_status_edition_A_no_status_monitor"));
            kv::uidriver::AnswerDialog(box, IDOK, page);
            EXPECT_TRUE(launches.empty()) << "edition A starts no print manager";
        }
        kv::uidriver::PressSheetButton(window, PSBTN_CANCEL);
        EXPECT_TRUE(ui.Join()) << "the sheet closed";
        EXPECT_EQ(returned, IDCANCEL);
    }
    SetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", nullptr);
    SetEnvironmentVariableW(L"KV_RECORDER_OUT", nullptr);
    SetEnvironmentVariableW(L"KV_RECORDER_EVENT", nullptr);
    DeleteFileW(recorded.c_str());
    KvPeClearLaunches();
}

// OK on the real sheet of each edition, the driver-choice warning not switched off: edition A
// asks the utility library for the edition-B queue linked to the printer and shows the
// driver-choice warning when there is one, else asks to register the printer again; edition B
// asks nothing and shows nothing. Both hand the changed settings back and report OK.
TEST_F(EditionSheet, OkLooksUpTheLinkedQueueAndWarnsOnlyInEditionA) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    // Kept loaded from the driver folder: the sheets load this same module for the look-up.
    kv::platform::UniqueModule utility(LoadLibraryW((queues_->DriverFolder() + L"KvSheetsTestUtility.dll").c_str()));
    ASSERT_TRUE(utility);
    auto queries = reinterpret_cast<int (*)()>(GetProcAddress(utility.get(), "KvTestLinkQueries"));
    ASSERT_NE(queries, nullptr);
    struct Case {
        const wchar_t* linked;   // the linked queue the library names ("" none)
        std::wstring shownInA;   // the start of what edition A shows
        const wchar_t* screen;
    };
    const Case cases[] = {
        {L"KV470 Linked", L"Use KV470 Linked instead of this printer driver.", L"driver_use_warning_edition_A"},
        {L"", L"Register the printer information again because it is not correct.", L"apply_register_again_edition_A"},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", c.linked);
        for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
            SCOPED_TRACE(std::string("edition ") + q.edition + ", linked \"" +
                         std::string(c.linked, c.linked + std::wcslen(c.linked)) + "\"");
            const bool a = q.edition == 'A';
            Preferences prefs;
            ASSERT_NO_FATAL_FAILURE(prefs.Open(q));
            std::uint32_t flags = 0;
            std::memcpy(&flags, prefs.in.data() + kFlags460, 4);
            flags &= ~kWarningOff;
            std::memcpy(prefs.in.data() + kFlags460, &flags, 4);
            prefs.out = prefs.in;   // the caller's block carries its DEVMODE header, as an application's does
            KvCpsuiReset();
            const int before = queries();

            LONG returned = 0;
            kv::uidriver::UiThread ui([&] { returned = prefs.Prompt(); });
            HWND window = ui.WaitForWindow();
            ASSERT_NE(window, nullptr) << "the sheet opened";
            HWND page = kv::uidriver::CurrentPage(window);
            ASSERT_NE(page, nullptr);
            SetDlgItemTextW(page, kCopies, L"3");
            kv::uidriver::PressSheetButton(window, PSBTN_OK);
            HWND shown = ui.WaitForOtherDialog();   // null once the sheet's thread ends without one
            std::wstring text;
            if (shown) {
                text = *c.linked ? kv::uidriver::ControlText(shown, kWarningText) : kv::uidriver::WindowText(shown);
                kv::uidriver::WaitUntilShown(shown);
                EXPECT_TRUE(kv::uidriver::CaptureScreen(shown, c.screen));
                kv::uidriver::ClickDialogButton(shown, *c.linked ? kWarningOk : IDOK);
            }
            EXPECT_TRUE(ui.Join()) << "the sheet closed";
            EXPECT_EQ(queries() - before, a ? 1 : 0) << "the linked queue looked up";
            EXPECT_EQ(shown != nullptr, a) << "what Apply shows";
            if (a) {
                EXPECT_EQ(text.rfind(c.shownInA, 0), 0u) << std::string(text.begin(), text.end());
            }
            EXPECT_EQ(returned, IDOK);
            const auto* dm = reinterpret_cast<const DEVMODEW*>(prefs.out.data());
            EXPECT_EQ(dm->dmCopies, 3) << "the changed settings handed back";
        }
    }
    SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", nullptr);
}

}  // namespace
