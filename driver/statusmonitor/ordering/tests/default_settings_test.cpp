// A printer's default print settings edited on the driver's sheet and stored, through the
// status module (PrDocumentProperties), over the emulated platform's spooler: the driver's
// sheet is scripted (OK with a number of copies, or Cancel), every DocumentPropertiesW call is
// read back from its journal, and the stored DEVMODE from the queue. The export answers 1 for
// every request it handled; what was stored shows whether the edit succeeded.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

// Each wide character is cut to one byte, so only plain ASCII text comes through unchanged, which
// is enough for the paths and call names used here.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The path goes into the printer's "DepExe" entry. The request opens the sheet only where that
// entry names the running program; with another path, as in the last but one test, it answers 1
// and shows nothing.
std::wstring ThisProgram() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return program;
}

std::string LauncherLine(const std::wstring& launcher) {
    return "REGENTER = DRV, \"DepExe\", \"" + Narrow(launcher) + "\"\r\n";
}

// The queue's stored DEVMODE (PRINTER_INFO_2, read from the system's spooler), its bytes.
std::vector<BYTE> StoredDevMode(const std::wstring& printer) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr)) return {};
    // The first GetPrinterW has no buffer and only reports the size. If it reports none, the
    // second call fails too and the result stays empty.
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed + 16);
    std::vector<BYTE> out;
    if (GetPrinterW(handle, 2, block.data(), needed, &needed)) {
        const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode;
        if (dm != nullptr) {
            const BYTE* b = reinterpret_cast<const BYTE*>(dm);
            // The driver's private bytes lie directly behind the public part, so both sizes are
            // added. The bytes are copied because pDevMode points into block, which ends with this
            // function.
            out.assign(b, b + dm->dmSize + dm->dmDriverExtra);
        }
    }
    ClosePrinter(handle);
    return out;
}

// Answers -1 when there is no DEVMODE or one too short for the whole structure, a value no case
// stores or expects.
short StoredCopies(const std::wstring& printer) {
    const std::vector<BYTE> dm = StoredDevMode(printer);
    if (dm.size() < sizeof(DEVMODEW)) return -1;
    return reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies;
}

// Stores settings of the given copies and private size as the queue's (the whole record).
bool StoreCopies(const std::wstring& printer, short copies, WORD driverExtra = 0) {
    // Reads the queue's whole record, replaces only its DEVMODE and writes it back, so the queue's
    // other fields keep their values.
    HANDLE handle = nullptr;
    // SetPrinterW needs administer rights on the handle; the default rights of a null argument, as
    // in StoredDevMode, are enough for reading only.
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, &rights)) return false;
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed + 16);
    bool ok = false;
    if (GetPrinterW(handle, 2, block.data(), needed, &needed)) {
        // The private part is filled with zeros, so a "KVEMUDRV" read back later must have come
        // from the driver and not from here.
        std::vector<BYTE> dmBytes(sizeof(DEVMODEW) + driverExtra, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(dmBytes.data());
        lstrcpynW(dm->dmDeviceName, printer.c_str(), CCHDEVICENAME);
        dm->dmSpecVersion = DM_SPECVERSION;
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = driverExtra;
        // Only the fields flagged here count as set. Landscape serves as a marker: a later test
        // reads it back to see that these settings reached the sheet.
        dm->dmFields = DM_COPIES | DM_ORIENTATION;
        dm->dmCopies = copies;
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
        // The record now points to dmBytes, which must therefore live until SetPrinterW has
        // returned.
        info->pDevMode = dm;
        // A null descriptor leaves the queue's security settings as they are.
        info->pSecurityDescriptor = nullptr;
        ok = SetPrinterW(handle, 2, block.data(), 0) != FALSE;
    }
    ClosePrinter(handle);
    return ok;
}

// Gives the modes of the recorded calls in the order they were made, and checks on the way that
// none had an owner window. The journal is not emptied, so modes add up until ResetSpooler.
std::vector<DWORD> Modes() {
    std::vector<DWORD> modes;
    for (DWORD i = 0; i < KvPeDocumentPropertiesCallCount(); ++i) {
        KvPeDocumentPropertiesCall call{};
        if (KvPeGetDocumentPropertiesCall(i, &call) != KVPE_OK) break;
        EXPECT_FALSE(call.owner) << "the sheet has no owner window";
        modes.push_back(call.mode);
    }
    return modes;
}

// Four zeros bring back the system's own Windows version. The sheet's script is not reset here, so
// each test scripts its own answer.
void ResetSpooler() {
    KvPeClearSpoolerFailures();
    KvPeClearDocumentPropertiesCalls();
    KvPeSetWindowsVersion(0, 0, 0, 0);
}

// 8 + 4 + 2: take the given settings as input, show the sheet, and write the result to the output
// buffer.
constexpr DWORD kPrompt = DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER;  // 14

class DefaultSettings : public ::testing::Test {
protected:
    void SetUp() override {
        printer = std::make_unique<TellvanePrinter>(L"Dp", "KV470", "", LauncherLine(ThisProgram()));
        ASSERT_TRUE(printer->queue->Ok());
        name = printer->queue->Name();
        // Comes last, so that calls made while the printer was set up are not counted in a test.
        ResetSpooler();
    }
    // Runs before the fixture's members are destroyed, so the printer is removed without scripted
    // failures or a changed Windows version.
    void TearDown() override { ResetSpooler(); }
    std::unique_ptr<TellvanePrinter> printer;
    std::wstring name;
};

TEST_F(DefaultSettings, TheChoiceIsStoredAsWidelyAsTheRightsAllow) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> refused;  // spooler calls that fail with access denied
        LONG answer;                          // the sheet's
        short stored;                         // copies read back (2: unchanged)
        std::vector<const wchar_t*> tried;    // the stores attempted, in order of the place
    };
    // The places are tried from the widest to the narrowest, and the first that accepts ends the
    // search. In the second case the record is refused and the printer's default takes the 3, so
    // the user's own default is not tried.
    const std::vector<Case> cases{
        {"an administrator's choice goes into the printer's record", {}, IDOK, 3, {L"SetPrinterInfo2"}},
        {"the record refused: the printer's default", {L"SetPrinterInfo2"}, IDOK, 3,
         {L"SetPrinterInfo2", L"SetPrinterGlobalDevMode"}},
        {"a user without rights: the printer's default, no record", {L"OpenPrinterAdminister"}, IDOK, 3,
         {L"SetPrinterGlobalDevMode"}},
        {"a user refused the printer's default: the user's own", {L"OpenPrinterAdminister", L"SetPrinterGlobalDevMode"},
         IDOK, 3, {L"SetPrinterGlobalDevMode", L"SetPrinterUserDevMode"}},
        {"every place refused: not stored", {L"SetPrinterInfo2", L"SetPrinterGlobalDevMode", L"SetPrinterUserDevMode"},
         IDOK, 2, {L"SetPrinterInfo2", L"SetPrinterGlobalDevMode", L"SetPrinterUserDevMode"}},
        {"a cancelled sheet stores nothing", {}, IDCANCEL, 2, {}},
    };
    const std::vector<const wchar_t*> places{L"SetPrinterInfo2", L"SetPrinterGlobalDevMode", L"SetPrinterUserDevMode"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSpooler();
        // Puts 2 back before each case, so a 3 left by the case before cannot pass for a new
        // store. The private size of 8 is the driver's own.
        ASSERT_TRUE(StoreCopies(name, 2, 8));
        ASSERT_EQ(StoredCopies(name), 2);
        // The failures are set only after StoreCopies, which itself opens the printer with
        // administer rights and writes its record.
        for (const wchar_t* call : c.refused) KvPeFailSpoolerCall(call, ERROR_ACCESS_DENIED, 0);
        KvPeScriptDocumentSheet(c.answer, 3, FALSE);
        EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
        // The stored settings: size query, then the sheet on them.
        EXPECT_EQ(Modes(), (std::vector<DWORD>{0, kPrompt}));
        for (const wchar_t* place : places) {
            // Compares the text and not the pointers, as equal literals need not share one
            // address. Places missing from the list must show a count of 0.
            const bool expected = std::find_if(c.tried.begin(), c.tried.end(), [&](const wchar_t* t) {
                                      return std::wstring(t) == place;
                                  }) != c.tried.end();
            EXPECT_EQ(KvPeSpoolerCallCount(place), expected ? 1u : 0u) << Narrow(place);
        }
        // Lifted before the read-back, which goes through the spooler as well.
        KvPeClearSpoolerFailures();
        EXPECT_EQ(StoredCopies(name), c.stored);
    }
}

TEST_F(DefaultSettings, TheDriversOwnSettingsWhenTheQueueHoldsNone) {
    KvPeScriptDocumentSheet(IDOK, 6, TRUE);  // the queue's record comes without a DEVMODE
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
    // With nothing stored, the driver is asked for its size and then its defaults; the usual pair
    // of size query and sheet follows on those defaults.
    EXPECT_EQ(Modes(), (std::vector<DWORD>{0, DM_OUT_BUFFER, 0, kPrompt}));
    // Sets the last argument back to FALSE before reading; a record without a DEVMODE would give
    // StoredDevMode nothing to return.
    KvPeScriptDocumentSheet(IDCANCEL, 0, FALSE);
    const std::vector<BYTE> dm = StoredDevMode(name);
    ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + 8);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies, 6);
    EXPECT_EQ(std::string(dm.end() - 8, dm.end()), "KVEMUDRV") << "the driver's private part is kept";
}

TEST_F(DefaultSettings, AStoredDevModeShorterThanTheDriversTakesTheDriversWholeResult) {
    ASSERT_TRUE(StoreCopies(name, 2, 0));  // stored without the driver's private part
    KvPeScriptDocumentSheet(IDOK, 7, FALSE);
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
    const std::vector<BYTE> dm = StoredDevMode(name);
    // The record was stored with sizeof(DEVMODEW) bytes and is now 8 longer, so the result was not
    // cut to the old size.
    ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + 8);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies, 7);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation, DMORIENT_LANDSCAPE)
        << "the stored fields are the sheet's input";
    EXPECT_EQ(std::string(dm.end() - 8, dm.end()), "KVEMUDRV");
}

TEST_F(DefaultSettings, NoSheetWhereItCannotOrMustNotOpen) {
    struct Case {
        const char* what;
        DWORD major, minor, build, platform;  // Windows version (0: the system's)
        const wchar_t* failing;               // a spooler call that fails
        LONG answer;
        short stored;  // copies read back (2: unchanged; the other family's driver stores itself)
        std::vector<DWORD> modes;
    };
    // The mode lists show how far each request got: no call at all on NT 4, only the size query
    // where the driver fails, and on the other family a prompt with DM_OUT_DEFAULT in place of an
    // output buffer.
    const std::vector<Case> cases{
        {"Windows NT 4", 4, 0, 1381, VER_PLATFORM_WIN32_NT, nullptr, IDOK, 2, {}},
        {"the other family: the driver stores the default itself", 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, nullptr,
         IDOK, 2, {0, DM_IN_PROMPT | DM_OUT_DEFAULT}},
        {"the other family, cancelled", 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, nullptr, IDCANCEL, 2,
         {0, DM_IN_PROMPT | DM_OUT_DEFAULT}},
        {"a driver that answers nothing", 0, 0, 0, 0, L"DocumentProperties", IDOK, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSpooler();
        ASSERT_TRUE(StoreCopies(name, 2, 8));
        if (c.major != 0) KvPeSetWindowsVersion(c.major, c.minor, c.build, c.platform);
        if (c.failing != nullptr) KvPeFailSpoolerCall(c.failing, ERROR_NOT_SUPPORTED, 0);
        // No case expects 9, so any store made by mistake would show up in the read-back.
        KvPeScriptDocumentSheet(c.answer, 9, FALSE);
        EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
        EXPECT_EQ(Modes(), c.modes);
        // Must follow the check of Modes(), since it empties the journal, and precede the
        // read-back, which should run without the scripted failure and version.
        ResetSpooler();
        EXPECT_EQ(StoredCopies(name), c.stored);
    }
    // An empty name is turned down with 0 before the driver is called; the journal is still empty
    // from the reset that closed the last case.
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(L""), 0);
    EXPECT_EQ(KvPeDocumentPropertiesCallCount(), 0u);
}

TEST(DefaultSettingsOfAnotherLauncher, OpenNoSheet) {
    TellvanePrinter other(L"Dq", "KV470", "", LauncherLine(L"C:\\Program Files\\Other\\Marlisk.exe"));
    ASSERT_TRUE(other.queue->Ok());
    // This test does not use the fixture, so it resets the spooler itself, before and after.
    ResetSpooler();
    KvPeScriptDocumentSheet(IDOK, 3, FALSE);
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(other.Name()), 1) << "handled, without a sheet";
    EXPECT_EQ(KvPeDocumentPropertiesCallCount(), 0u);
    ResetSpooler();
}

TEST_F(DefaultSettings, TheExportShowsOneSheetPerPrinter) {
    ASSERT_TRUE(StoreCopies(name, 2, 8));
    KvPeScriptDocumentSheet(IDOK, 4, FALSE);
    // While another process shows this printer's sheet (its mutex exists): 0, no sheet.
    HANDLE shown = CreateMutexW(nullptr, FALSE, (L"Ulvex CallDocumentProperties /DP_" + name).c_str());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 0);
    EXPECT_EQ(KvPeDocumentPropertiesCallCount(), 0u);
    // This was the only handle, so closing it removes the mutex and the next request may show the
    // sheet.
    CloseHandle(shown);
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
    EXPECT_EQ(Modes(), (std::vector<DWORD>{0, kPrompt}));
    EXPECT_EQ(StoredCopies(name), 4);
    // Its guard is gone afterwards: a second request shows the sheet again (cancelled here).
    KvPeScriptDocumentSheet(IDCANCEL, 0, FALSE);
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(name.c_str()), 1);
    // The journal was not cleared in between: two calls for the stored sheet and two for the
    // cancelled one.
    EXPECT_EQ(KvPeDocumentPropertiesCallCount(), 4u);
    EXPECT_EQ(StoredCopies(name), 4);
}

}  // namespace
