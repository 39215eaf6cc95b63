// "Display Printer Status" (2170) on the real main page of each edition's module, opened as an
// application opens the printing preferences (DrvDocumentProperties with a prompt, through the
// emulated platform's property-sheet host) for an installed queue of that edition: a person
// clicks the button. The queues' utility library is the data set's own (Oakridge), over the
// suite's module list. Edition B starts the print manager in its status mode for the queue (the
// path the library's GetExDriverToolPath takes from the module list, the start through the
// process-start seam, answered there so that no print manager runs); edition A runs its own
// status action (the status monitor's reader program, which the queue's driver folder lacks: it
// says so) and starts no print manager. OK: edition A looks up the edition-B queue linked to its printer and warns;
// edition B does neither.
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

#include "common/tests/test_files.h"
#include "driver/commonutility/tests/print_manager_window.h"
#include "driver/ui/editionb/tests/EditionQueues.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "layers/cpsui/cpsui_control.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/platformemu/tests/launch_arguments.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::editionb::test {
std::string FailedCheckRecords();  // job_devmode_test.cpp, which runs the program's log reader
void ClearRecords();
}  // namespace kv::editionb::test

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

// The sheet an application's prompt for the printing preferences opens, on a thread of its own:
// its window and current page, and the prompt's answer once the thread has ended.
class PromptedSheet {
public:
    explicit PromptedSheet(Preferences& prefs) : ui([this, &prefs] { returned = prefs.Prompt(); }) {}
    void WaitOpen() {
        window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr) << "the sheet opened";
        page = kv::uidriver::CurrentPage(window);
        ASSERT_NE(page, nullptr);
    }
    // Cancel: the sheet closes and the prompt answers IDCANCEL.
    void Cancel() {
        kv::uidriver::PressSheetButton(window, PSBTN_CANCEL);
        EXPECT_TRUE(ui.Join()) << "the sheet closed";
        EXPECT_EQ(returned, IDCANCEL);
    }

    LONG returned = 0;
    kv::uidriver::UiThread ui;
    HWND window = nullptr;
    HWND page = nullptr;
};

// The property-sheet host and the recorded starts reset, and a stand-in that ends at once for
// the print manager, whose real program would stay open for the queue.
void ResetWithThePrintManagerAnswered() {
    KvCpsuiReset();
    KvPeClearLaunches();
    ASSERT_EQ(KvPeAnswerLaunch(L"Garroway.exe", 0), KVPE_OK);
}

// A click of "Display Printer Status" on the sheet's page, with everything it starts started: a
// message sent to the page is handled once the click's handler has returned, or has opened its
// message box (whose loop handles it).
void ClickPrinterStatus(HWND page) {
    kv::editionb::test::ClearRecords();
    kv::uidriver::ClickDialogButton(page, kPrinterStatus);
    ASSERT_TRUE(kv::uidriver::WaitForPostedMessages(page)) << "the click was taken";
    SendMessageW(page, WM_NULL, 0, 0);
}

// The program starts the process-start seam recorded.
void ReadLaunches(std::vector<KvPeLaunch>* launches) {
    launches->assign(static_cast<std::size_t>(KvPeLaunchCount()), KvPeLaunch{});
    for (std::size_t i = 0; i < launches->size(); ++i)
        ASSERT_EQ(KvPeGetLaunch(static_cast<DWORD>(i), &(*launches)[i]), KVPE_OK);
}

// The print manager `manager` started for the queue, shown, through the answered stand-in, with
// `parameters`, and its command line split as the print manager's start splits it.
void ExpectPrintManagerStart(const KvPeLaunch& launch, const std::wstring& manager, const std::wstring& parameters,
                             const std::vector<std::wstring>& arguments) {
    EXPECT_EQ(std::wstring(launch.file), manager) << "the print manager of the module list";
    EXPECT_EQ(std::wstring(launch.parameters), parameters) << "the print manager for the queue";
    EXPECT_EQ(launch.show, SW_SHOW);
    EXPECT_TRUE(launch.answered) << "the start went to the answered stand-in";
    EXPECT_EQ(kvtest::SplitArguments(launch), arguments) << "the print manager's arguments as its start splits them";
}

// The status monitor's reader program of the build, from the queue's driver folder, with its
// parameter file.
void ExpectReaderStart(const KvPeLaunch& launch, const std::wstring& driverFolder) {
    EXPECT_EQ(std::wstring(launch.file), driverFolder + kv::layers::modules::kTavbsr);
    EXPECT_EQ(std::wstring(launch.parameters).rfind(L" /FU \"", 0), 0u) << "the reader's parameter file";
}

class EditionSheet : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The emulated platform first, so that the modules' seams serve its forms; the suite's
        // files, whose module list names both queues' drivers.
        emulated_ = LoadLibraryW((ModuleFolder() + L"KvPlatformEmu.dll").c_str());
        suite_ = std::make_unique<kv::driversystem::test::SuiteFiles>();
        // The status-monitor information module goes into the driver folder with the library:
        // edition A's status action asks it for the reader program, and no other case of this
        // program (they run after this one) may be what lays it there.
        queues_ = std::make_unique<kv::editionb::test::EditionQueues>(
            L"EdSheet", "Oakridge.dll",
            std::vector<std::wstring>{L"Oakridge.dll", kv::modeldata::test::kStatusInfoModuleFile});
        if (queues_->Ok())
            named_ = suite_->NameDrivers(queues_->Queues()[0].driver, queues_->Queues()[1].driver);
    }
    static void TearDownTestSuite() {
        queues_.reset();
        suite_.reset();
    }
    // The queue's link id (printer data "ZULDriverExLinkId"; an empty one links it to no queue:
    // Wine's spooler cannot delete printer data).
    static bool SetLinkId(const kv::editionb::test::EditionQueue& q, const std::wstring& id) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        kv::platform::UniquePrinter printer;
        if (!OpenPrinterW(const_cast<LPWSTR>(q.queue.c_str()), printer.put(), &defaults)) return false;
        return SetPrinterDataW(printer.get(), const_cast<LPWSTR>(L"ZULDriverExLinkId"), REG_SZ,
                               reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(id.c_str())),
                               static_cast<DWORD>((id.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    static inline HMODULE emulated_ = nullptr;  // kept for the process: the seams never forget it
    static inline std::unique_ptr<kv::driversystem::test::SuiteFiles> suite_;
    static inline std::unique_ptr<kv::editionb::test::EditionQueues> queues_;
    static inline bool named_ = false;
};

TEST_F(EditionSheet, DisplayPrinterStatusStartsThePrintManagerOnlyInEditionB) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    ASSERT_TRUE(named_) << "the module list written";
    // The print manager as the module list names it (the suite's x86 folder).
    const std::wstring manager = kv::driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Garroway.exe";
    for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
        SCOPED_TRACE(std::string("edition ") + q.edition);
        Preferences prefs;
        ASSERT_NO_FATAL_FAILURE(prefs.Open(q));
        ASSERT_NO_FATAL_FAILURE(ResetWithThePrintManagerAnswered());
        PromptedSheet sheet(prefs);
        ASSERT_NO_FATAL_FAILURE(sheet.WaitOpen());
        const HWND window = sheet.window, page = sheet.page;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kPrinterStatus)));
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(kv::uidriver::CaptureScreen(window, std::wstring(L"printing_preferences_edition_") + wchar_t(q.edition)));
        ASSERT_NO_FATAL_FAILURE(ClickPrinterStatus(page));

        std::vector<KvPeLaunch> launches;
        ASSERT_NO_FATAL_FAILURE(ReadLaunches(&launches));
        if (q.edition == 'B') {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_STREQ(launches[0].verb, L"");
            ExpectPrintManagerStart(launches[0], manager, L" -STM -P:\"" + q.queue + L"\"",
                                    {manager, L"-STM", L"-P:" + q.queue});
        } else {
            // Edition A's own status action, the print manager not in use for the queue: the status
            // monitor's reader program of the driver folder with its parameter file, which this
            // queue lacks: the start fails and the sheet says so.
            ASSERT_EQ(launches.size(), 1u) << "the driver's failed checks:\n" << kv::editionb::test::FailedCheckRecords();
            ExpectReaderStart(launches[0], queues_->DriverFolder());
            EXPECT_FALSE(launches[0].answered);
            HWND box = sheet.ui.WaitForOtherDialog();
            ASSERT_NE(box, nullptr) << "edition A's status action answers";
            EXPECT_EQ(kv::uidriver::WindowText(box),
                      L"The printer status cannot be displayed. Check that the status monitor is installed.");
            kv::uidriver::WaitUntilShown(box);
            EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"printer_status_edition_A_no_status_monitor"));
            kv::uidriver::AnswerDialog(box, IDOK, page);
        }
        sheet.Cancel();
    }
    KvPeClearLaunches();
}

// Edition A's "Display Printer Status" on a printer the print manager serves: the sheet's settings
// ask the queue's utility library (the real Oakridge) whether the print manager is in use for the
// queue, by its whole name, and for the print manager's path, which comes back whole; the print
// manager is started in its status mode for the queue instead of the status monitor's reader.
// With the printer registered but no print manager running, or the print manager running for
// other printers only, the reader program is started as before.
TEST_F(EditionSheet, EditionAStartsThePrintManagerWhenItServesThePrinter) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    ASSERT_TRUE(named_) << "the module list written";
    const kv::editionb::test::EditionQueue& a = queues_->Queues()[0];
    ASSERT_EQ(a.edition, 'A');
    const std::wstring manager = kv::driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Garroway.exe";
    const std::wstring database = L"suite\\ProgramData\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat";
    // The registered printers: the queue (a name with blanks), or only the other edition's queue,
    // whose name differs from it in one character.
    const auto registered = [](const std::wstring& queue) {
        return "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=KV47013579\r\nUSBID=\r\nQueueName=" +
               kv::driversystem::test::Narrow(queue) + "\r\n";
    };
    struct Case {
        const char* what;
        std::wstring registeredQueue;
        bool running;
        bool manager;  // the print manager started; else the reader
    };
    const Case cases[] = {
        {"served", a.queue, true, true},
        {"registered, no print manager running", a.queue, false, false},
        {"the print manager serves another printer", queues_->Queues()[1].queue, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(kvtest::WriteTestFile(database, registered(c.registeredQueue)).empty());
        std::unique_ptr<oaktest::PrintManagerWindow> running;
        if (c.running) {
            running = std::make_unique<oaktest::PrintManagerWindow>();
            ASSERT_TRUE(running->Ok());
        }
        Preferences prefs;
        ASSERT_NO_FATAL_FAILURE(prefs.Open(a));
        ASSERT_NO_FATAL_FAILURE(ResetWithThePrintManagerAnswered());
        PromptedSheet sheet(prefs);
        ASSERT_NO_FATAL_FAILURE(sheet.WaitOpen());
        const HWND page = sheet.page;
        ASSERT_NO_FATAL_FAILURE(ClickPrinterStatus(page));

        std::vector<KvPeLaunch> launches;
        ASSERT_NO_FATAL_FAILURE(ReadLaunches(&launches));
        ASSERT_EQ(launches.size(), 1u) << "the driver's failed checks:\n" << kv::editionb::test::FailedCheckRecords();
        if (c.manager) {
            // The print manager's whole path, in its status mode for the queue.
            ExpectPrintManagerStart(launches[0], manager, L" /STM /P:\"" + a.queue + L"\"", {manager, L"/STM", L"/P:" + a.queue});
        } else {
            ExpectReaderStart(launches[0], queues_->DriverFolder());
            HWND box = sheet.ui.WaitForOtherDialog();
            ASSERT_NE(box, nullptr) << "the reader the driver folder lacks: the sheet says so";
            kv::uidriver::AnswerDialog(box, IDOK, page);
        }
        sheet.Cancel();
    }
    DeleteFileW((kvtest::TestFolder() + L"\\" + database).c_str());
    KvPeClearLaunches();
}

// OK on the real sheet of each edition, the driver-choice warning not switched off: edition A
// asks the utility library for the edition-B queue linked to the printer (the queues' link ids)
// and shows the driver-choice warning when there is one, else asks to register the printer
// again; edition B shows nothing. Both hand the changed settings back and report OK.
TEST_F(EditionSheet, OkLooksUpTheLinkedQueueAndWarnsOnlyInEditionA) {
    ASSERT_NE(emulated_, nullptr);
    ASSERT_TRUE(queues_->Ok()) << queues_->Error();
    ASSERT_TRUE(named_) << "the module list written";
    const std::wstring edB = queues_->Queues()[1].queue;
    struct Case {
        bool linked;             // both queues carry one link id; else none
        std::wstring shownInA;   // the start of what edition A shows
        const wchar_t* screen;
    };
    const Case cases[] = {
        {true, L"Use " + edB + L" instead of this printer driver.", L"driver_use_warning_edition_A"},
        {false, L"Register the printer information again because it is not correct.", L"apply_register_again_edition_A"},
    };
    for (const Case& c : cases) {
        const std::wstring id = c.linked ? L"KV470-EdSheet-" + std::to_wstring(GetCurrentProcessId()) : L"";
        for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) ASSERT_TRUE(SetLinkId(q, id)) << "the link id";
        for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) {
            SCOPED_TRACE(std::string("edition ") + q.edition + (c.linked ? ", linked" : ", not linked"));
            const bool a = q.edition == 'A';
            Preferences prefs;
            ASSERT_NO_FATAL_FAILURE(prefs.Open(q));
            std::uint32_t flags = 0;
            std::memcpy(&flags, prefs.in.data() + kFlags460, 4);
            flags &= ~kWarningOff;
            std::memcpy(prefs.in.data() + kFlags460, &flags, 4);
            prefs.out = prefs.in;   // the caller's block carries its DEVMODE header, as an application's does
            KvCpsuiReset();
            PromptedSheet sheet(prefs);
            ASSERT_NO_FATAL_FAILURE(sheet.WaitOpen());
            SetDlgItemTextW(sheet.page, kCopies, L"3");
            kv::uidriver::PressSheetButton(sheet.window, PSBTN_OK);
            HWND shown = sheet.ui.WaitForOtherDialog();   // null once the sheet's thread ends without one
            std::wstring text;
            if (shown) {
                text = c.linked ? kv::uidriver::ControlText(shown, kWarningText) : kv::uidriver::WindowText(shown);
                kv::uidriver::WaitUntilShown(shown);
                EXPECT_TRUE(kv::uidriver::CaptureScreen(shown, c.screen));
                kv::uidriver::ClickDialogButton(shown, c.linked ? kWarningOk : IDOK);
            }
            EXPECT_TRUE(sheet.ui.Join()) << "the sheet closed";
            EXPECT_EQ(shown != nullptr, a) << "what Apply shows";
            if (a) {
                EXPECT_EQ(text.rfind(c.shownInA, 0), 0u) << std::string(text.begin(), text.end());
            }
            EXPECT_EQ(sheet.returned, IDOK);
            const auto* dm = reinterpret_cast<const DEVMODEW*>(prefs.out.data());
            EXPECT_EQ(dm->dmCopies, 3) << "the changed settings handed back";
        }
    }
    for (const kv::editionb::test::EditionQueue& q : queues_->Queues()) SetLinkId(q, L"");
}

}  // namespace
