// The companion programs of the printer events on an installed KV470 queue: the starts recorded
// by the emulated platform's launcher (each answered, so nothing runs), with their files,
// arguments and windows.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/PrinterPrograms.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/platformemu/platformemu_control.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);

// Holds its own copies of the strings, so the entries stay valid after the launcher's record is
// cleared.
struct Start {
    std::wstring file, parameters;
    int show;
};

// Converts character by character, which is faithful for ASCII text only. The tests compare narrow
// strings so that a failure prints readable text.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// One installed queue and one loaded configuration module serve the whole suite, while the launch
// record starts empty for each test. A test sends an event through the module's exported entry
// point and then takes the recorded launches with Starts(). Registry values, the data file and the
// queue's settings carry over between tests, so a test that changes them puts them back.
class PrinterPrograms : public ::testing::Test {
protected:
    // Nothing is checked here; SetUp tests both results, so a failed installation or load is
    // reported by each test instead of crashing it.
    static void SetUpTestSuite() {
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Programs", test::DriverModules({L"KvSAInst.dll"}));
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    }
    // The shortcuts go first, because finding them needs the driver's name and data file from the
    // installed queue. The queue itself is released last, after the module is unloaded.
    static void TearDownTestSuite() {
        if (install_ && install_->Ok()) {
            CQYMLManager language;  // the shortcuts the initialisation made
            if (SUCCEEDED(language.Initialize(install_->Driver().c_str(), (install_->DriverFolder() + L"TAV470.INI").c_str(),
                                              nullptr, nullptr)))
                language.RemoveShortcuts();
        }
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        event_ = reinterpret_cast<PrinterEventFn>(GetProcAddress(module_, "DrvPrinterEvent"));
        ASSERT_NE(event_, nullptr);
        // The answers are given after the clearing, in the same order as in Starts(). They must be
        // in place before any event, or a launch could reach a real program.
        KvPeClearLaunches();
        for (const wchar_t* program : {L"Tavstamp.exe", L"Tavsetup.exe", L"Tavtask.exe", L"Tavpsrv.exe", L"Tavasrv.exe", L"KvSAInst.dll"})
            ASSERT_EQ(0, KvPeAnswerLaunch(program, 0));
    }
    void TearDown() override { KvPeClearLaunches(); }

    // Takes the launches recorded so far and empties the record, so a second call without an event
    // in between returns nothing. Call it after each event, even when the launches don't matter,
    // or they show up in the next check.
    std::vector<Start> Starts() {
        std::vector<Start> starts;
        for (int i = 0; i < KvPeLaunchCount(); ++i) {
            KvPeLaunch l{};
            EXPECT_EQ(0, KvPeGetLaunch(static_cast<DWORD>(i), &l));
            // The strings are copied out of the local structure here, before the record is cleared
            // below.
            starts.push_back({l.file, l.parameters, l.show});
        }
        KvPeClearLaunches();
        for (const wchar_t* program : {L"Tavstamp.exe", L"Tavsetup.exe", L"Tavtask.exe", L"Tavpsrv.exe", L"Tavasrv.exe", L"KvSAInst.dll"})
            KvPeAnswerLaunch(program, 0);
        return starts;
    }
    // The entry point takes a writable string, hence the cast. The last argument is a plain 0 for
    // most events and carries a structure pointer for an attribute change.
    BOOL Event(int event, LPARAM param = 0) {
        return event_(const_cast<LPWSTR>(install_->Queue().c_str()), event, 0, param);
    }
    // The quotes keep a queue name with a space, such as the suite's, together as one command-line
    // argument.
    std::wstring Quoted() const { return L"\"" + install_->Queue() + L"\""; }
    // A failed assertion leaves only this helper, not the test, so the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    void SetDelayPopup(DWORD value) {
        const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + install_->Driver();
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DelayPopup", REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    PrinterEventFn event_ = nullptr;
};

std::unique_ptr<test::InstalledQueue> PrinterPrograms::install_;
HMODULE PrinterPrograms::module_ = nullptr;

TEST_F(PrinterPrograms, InitializeStartsStampSetupAndTaskRegistration) {
    // The value has to be there before the event, since the initialisation reads it once to decide
    // on the /DFT switch.
    ASSERT_NO_FATAL_FAILURE(SetDelayPopup(1));
    ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
    const std::vector<Start> starts = Starts();
    // Stops the test before the indexing below if the count differs. The order of the three starts
    // is part of the expectation.
    ASSERT_EQ(starts.size(), 3u);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // The folder ends in a backslash, so file names are appended directly.
    const std::wstring folder = install_->DriverFolder();
    EXPECT_EQ(Narrow(starts[0].file), Narrow(folder + L"Tavstamp.exe"));
    EXPECT_EQ(Narrow(starts[0].parameters), Narrow(system));
    EXPECT_EQ(starts[0].show, SW_HIDE);
    EXPECT_EQ(Narrow(starts[1].file), Narrow(folder + L"Tavsetup.exe"));
    EXPECT_EQ(Narrow(starts[1].parameters), Narrow(Quoted() + L" /s"));
    EXPECT_EQ(starts[1].show, SW_HIDE);
    EXPECT_EQ(Narrow(starts[2].file), Narrow(folder + L"Tavtask.exe"));
    EXPECT_EQ(Narrow(starts[2].parameters), Narrow(L"/REG:" + Quoted() + L" /DFT")) << "DelayPopup was 1";
    EXPECT_EQ(IsDelayPopupSet(install_->Driver()), 0) << "the value is gone after its read";

    // A connection: the stamp program and the registration only.
    ASSERT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
    // A connection skips Tavsetup.exe, so the registration is now at index 1. It has no /DFT
    // because the initialisation above used up DelayPopup, which makes this part depend on that
    // event having run.
    const std::vector<Start> connection = Starts();
    ASSERT_EQ(connection.size(), 2u);
    EXPECT_EQ(Narrow(connection[0].file), Narrow(folder + L"Tavstamp.exe"));
    EXPECT_EQ(Narrow(connection[1].parameters), Narrow(L"/REG:" + Quoted())) << "no delay asked";
}

TEST_F(PrinterPrograms, DeleteUnregistersAndWaits) {
    ASSERT_TRUE(Event(PRINTER_EVENT_DELETE));
    const std::vector<Start> starts = Starts();
    // The single start also shows that deleting runs neither the stamp program nor the set-up
    // program.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Narrow(starts[0].file), Narrow(install_->DriverFolder() + L"Tavtask.exe"));
    EXPECT_EQ(Narrow(starts[0].parameters), Narrow(L"/DEL:" + Quoted()));
}

TEST_F(PrinterPrograms, SharingSwitchesTheServices) {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common);
    const std::wstring services = std::wstring(common) + L"\\Norda\\QYW!3 SSRP\\";
    struct Case { DWORD before, after; const wchar_t* switchText; };
    // Only a change of the shared bit (0x8) counts. 0x48 to 0x40 drops it and gives /IR, 0 to 0x8
    // gives /IS, while 0x8 to 0x8 and 0x40 to 0 leave it as it was and start nothing.
    for (const Case& c : {Case{0, PRINTER_ATTRIBUTE_SHARED, L"/IS"}, Case{PRINTER_ATTRIBUTE_SHARED | 0x40, 0x40, L"/IR"},
                          Case{PRINTER_ATTRIBUTE_SHARED, PRINTER_ATTRIBUTE_SHARED, nullptr}, Case{0x40, 0, nullptr}}) {
        // The structure lives on the stack and travels as a pointer in the event's last argument;
        // the call returns before it goes out of scope.
        PrinterEventAttributes change{sizeof change, c.before, c.after};
        ASSERT_TRUE(Event(PRINTER_EVENT_ATTRIBUTES_CHANGED, reinterpret_cast<LPARAM>(&change)));
        const std::vector<Start> starts = Starts();
        if (!c.switchText) {
            EXPECT_TRUE(starts.empty()) << c.before << " -> " << c.after;
            continue;
        }
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(Narrow(starts[0].file), Narrow(services + L"Tavpsrv.exe"));
        EXPECT_EQ(Narrow(starts[1].file), Narrow(services + L"Tavasrv.exe"));
        for (const Start& s : starts) EXPECT_EQ(Narrow(s.parameters), Narrow(std::wstring(c.switchText) + L" /PN:" + Quoted()));
    }
    // A null pointer in place of the structure must still be answered with success.
    ASSERT_TRUE(Event(PRINTER_EVENT_ATTRIBUTES_CHANGED, 0));
    EXPECT_TRUE(Starts().empty()) << "no change given";
}

// The pre-installation choice makes the queue the default printer once: of the user at the
// console when there is one (that user's "Device" text), else of the calling context; a deleted
// queue arms the choice again. The choice is read from PreInstall.DAT when that file is there,
// else from the driver's registry value, and reset where it was read.
TEST_F(PrinterPrograms, PreInstallChoiceMakesTheDefaultPrinterOnce) {
    const std::wstring driverKey = L"SOFTWARE\\Norda\\PreInstall\\" + install_->Driver();
    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)));
    const std::wstring folder = std::wstring(common) + L"\\Norda\\" + install_->Driver();
    const std::wstring file = folder + L"\\PreInstall.DAT";
    // An invented user key under HKEY_USERS, made distinct by the process id, so no real account's
    // settings are touched.
    const std::wstring sid = L"S-1-5-21-470-470-470-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring devices = sid + L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
    const std::wstring windows = sid + L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    // Gives -1 when the value is missing, which keeps "no choice stored" apart from 0, a choice
    // already spent.
    auto registryChoice = [&]() -> long {
        DWORD v = 0, size = sizeof v;
        return RegGetValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"DefaultPrinter", RRF_RT_REG_DWORD, nullptr, &v, &size) ==
                       ERROR_SUCCESS
                   ? static_cast<long>(v)
                   : -1;
    };
    // Gives -1 for a missing file as well as for a missing entry. The API returns an unsigned
    // number, and the cast to the 32-bit long turns its default back into -1.
    auto fileChoice = [&]() -> long {
        return GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES
                   ? -1
                   : static_cast<long>(GetPrivateProfileIntW(L"PreInstall", L"DefaultPrinter", -1, file.c_str()));
    };
    // Reads the user's "Device" text, made of queue, driver and port separated by commas, or an
    // empty string when none was written.
    auto userDevice = [&]() {
        wchar_t text[300] = {};
        DWORD size = sizeof text;
        return RegGetValueW(HKEY_USERS, windows.c_str(), L"Device", RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS
                   ? std::wstring(text)
                   : std::wstring();
    };
    // Returns the default printers set so far and clears the list, so each call covers only what
    // happened since the previous one.
    auto defaults = [] {
        std::vector<std::wstring> names;
        for (int i = 0; i < KvPeDefaultPrinterCount(); ++i) {
            wchar_t name[300] = {};
            EXPECT_EQ(KvPeGetDefaultPrinter(static_cast<DWORD>(i), name, 300), 0);
            names.push_back(name);
        }
        KvPeClearDefaultPrinters();
        return names;
    };
    struct Case {
        const char* what;
        bool inFile;            // the choice in PreInstall.DAT (else in the registry)
        DWORD choice;
        bool consoleUser;
        bool userHasDevice;     // the console user's "Devices" value of the queue
        bool callerDefault;     // the calling context's default set
        bool userDefault;       // the console user's "Device" written
        DWORD after;            // the choice after the initialisation
    };
    // Only a choice of 1 is acted on, and it becomes 0 once the default is set. Without a
    // "Devices" value there is no port to build the user's text from, so nothing is set and the
    // choice stays 1. A choice of 2 is left alone even though a console user with a port is
    // present.
    const Case cases[] = {
        {"registry 1, no console user", false, 1, false, false, true, false, 0},
        {"registry 0", false, 0, false, false, false, false, 0},
        {"file 1, console user", true, 1, true, true, false, true, 0},
        {"file 1, console user without the queue's port", true, 1, true, false, false, false, 1},
        {"registry 2", false, 2, true, true, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left in both stores. A remaining file would be read in
        // preference to the registry value. The results are ignored because on the first pass
        // there may be nothing to delete.
        RegDeleteTreeW(HKEY_USERS, sid.c_str());
        DeleteFileW(file.c_str());
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"DefaultPrinter");
        KvPeClearDefaultPrinters();
        if (c.inFile) {
            CreateDirectoryW((std::wstring(common) + L"\\Norda").c_str(), nullptr);
            CreateDirectoryW(folder.c_str(), nullptr);
            ASSERT_TRUE(WritePrivateProfileStringW(L"PreInstall", L"DefaultPrinter", std::to_wstring(c.choice).c_str(), file.c_str()));
        } else {
            // RegSetKeyValueW creates the key when it is missing, so no separate step is needed.
            // The four bytes are the size of the DWORD.
            ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"DefaultPrinter", REG_DWORD, &c.choice, 4),
                      ERROR_SUCCESS);
        }
        if (c.userHasDevice) {
            // An array rather than a pointer, so that sizeof counts the bytes of the whole text
            // with its terminating null, as REG_SZ data should.
            const wchar_t port[] = L"winspool,Ne07:";
            ASSERT_EQ(RegSetKeyValueW(HKEY_USERS, devices.c_str(), install_->Queue().c_str(), REG_SZ, port, sizeof port),
                      ERROR_SUCCESS);
        }
        // Must come before the event, which picks the user or the calling context by it. Null
        // means that nobody is at the console.
        ASSERT_EQ(KvPeSetConsoleUser(c.consoleUser ? sid.c_str() : nullptr), 0);
        ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
        // Discards the program starts, which this test doesn't judge, so that they don't pile up
        // in the record.
        Starts();
        const std::vector<std::wstring> set = defaults();
        if (c.callerDefault) {
            ASSERT_EQ(set.size(), 1u);
            EXPECT_EQ(Narrow(set[0]), Narrow(install_->Queue()));
        } else {
            EXPECT_TRUE(set.empty());
        }
        // For the third case this is the queue's name followed by ",winspool,Ne07:", the port text
        // stored above. In the others no text may appear, even where a console user exists.
        EXPECT_EQ(Narrow(userDevice()), c.userDefault ? Narrow(install_->Queue() + L",winspool,Ne07:") : std::string());
        EXPECT_EQ(c.inFile ? fileChoice() : registryChoice(), static_cast<long>(c.after));
        if (c.inFile) {
            EXPECT_EQ(registryChoice(), -1) << "the file holds the choice";
        }

        // Deleting the queue arms a spent choice again; another choice stays.
        ASSERT_TRUE(Event(PRINTER_EVENT_DELETE));
        Starts();
        // The first three cases stand at 0 by now and go back to 1, including the one that began
        // at 0. The fourth keeps its 1 and the last its 2.
        EXPECT_EQ(c.inFile ? fileChoice() : registryChoice(), static_cast<long>(c.after == 0 ? 1 : c.after));
        EXPECT_TRUE(defaults().empty()) << "deleting sets no default printer";
    }
    // The console user belongs to the emulated platform, not to this test, so it is reset for the
    // tests that follow.
    KvPeSetConsoleUser(nullptr);
    RegDeleteTreeW(HKEY_USERS, sid.c_str());
    DeleteFileW(file.c_str());
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, driverKey.c_str(), L"DefaultPrinter");
}

// The status monitor by the generation of the bidirectional library: generation 4 starts the
// installer module's set-up hidden with the agent's data file, the printer, the driver's data
// file and the monitor's switch; generation 3 (or none named) calls the installer module's
// PrInstallQuorelEx instead, only at initialisation. The driver's installation and removal of
// an older library call PrInstallQuorel / PrUnInstallQuorel and keep the agent's port keys.
TEST_F(PrinterPrograms, StatusMonitorByTheLibraryGeneration) {
    const std::wstring folder = install_->DriverFolder();
    const std::wstring dataFile = folder + L"TAV470.INI";
    const wchar_t* section = L"User Mode Printer Driver Information";
    const std::wstring log = folder + L"KvSAInst.log";
    // Puts the suite's shared data file back when the test ends, also when an assertion returns
    // early. Writing a null value removes an entry, and the library generation returns to 4.
    struct Restore {
        std::wstring file;
        const wchar_t* section;
        ~Restore() {
            for (const wchar_t* key : {L"SAInstI", L"SADatI", L"RyxPLPTI", L"RyxPrflI"})
                WritePrivateProfileStringW(section, key, nullptr, file.c_str());
            WritePrivateProfileStringW(section, L"RyxAPIX", L"4", file.c_str());
        }
    } restore{dataFile, section};
    // The four entries name the installer module, the agent's data file, the port library and the
    // profile library. They hold bare file names; the results expected below have the driver
    // folder in front.
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"SAInstI", L"KvSAInst.dll", dataFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"SADatI", L"KvSAgent.dat", dataFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"RyxPLPTI", L"KvLpt.dll", dataFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"RyxPrflI", L"KvProfile.dll", dataFile.c_str()));
    // Keeps only the installer module's starts, since the printer events also start the other
    // programs. It empties the whole record, so the others are gone afterwards.
    auto installerStarts = [&] {
        std::vector<Start> found;
        for (const Start& st : Starts())
            if (Narrow(st.file) == Narrow(folder + L"KvSAInst.dll")) found.push_back(st);
        return found;
    };
    // Returns the calls logged since the last read, one line each with the function's name and its
    // arguments separated by bars. The log is deleted after reading, and a missing log gives an
    // empty list.
    auto calls = [&] {
        std::vector<std::string> lines;
        std::ifstream in{std::filesystem::path(log)};
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        // Closed before the deletion, because Windows may refuse to delete a file that is still
        // open.
        in.close();
        DeleteFileW(log.c_str());
        return lines;
    };
    // Stores the monitor setting with the queue itself, which needs a handle opened with full
    // access. An assertion that fails in here ends only the lambda.
    auto setStm = [&](DWORD value) {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), &printer, &all));
        EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(L"STMSetting"), REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(printer);
    };
    // Drops any log from before, so the first case sees only its own calls.
    DeleteFileW(log.c_str());
    // The part of the command line common to all generation-4 cases; each case adds its monitor
    // switch.
    const std::string fixed = "/IU:\"" + Narrow(folder) + "KvSAgent.dat\" /P:" + Narrow(Quoted()) + " /V:\"" + Narrow(dataFile) + "\"";

    // A null setUp means that no set-up may start, and agentCall tells whether the library
    // function must have been called instead.
    struct Case { const wchar_t* generation; int event; DWORD stm; const char* setUp; bool agentCall; };
    // With generation 4, a setting of 0 gives /TION and 1 gives /TIOFF, and a connection starts
    // the set-up too. A missing generation acts like 3, while 5 leads to neither a start nor a
    // call.
    const Case cases[] = {
        {L"4", PRINTER_EVENT_INITIALIZE, 0, " /TION", false},
        {L"4", PRINTER_EVENT_INITIALIZE, 1, " /TIOFF", false},
        {L"4", PRINTER_EVENT_ADD_CONNECTION, 0, " /TION", false},
        {L"3", PRINTER_EVENT_INITIALIZE, 0, nullptr, true},
        {L"3", PRINTER_EVENT_ADD_CONNECTION, 0, nullptr, false},
        {nullptr, PRINTER_EVENT_INITIALIZE, 0, nullptr, true},
        {L"5", PRINTER_EVENT_INITIALIZE, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.generation ? Narrow(c.generation) : "none") << " event " << c.event << " stm " << c.stm);
        // A null generation deletes the entry, which is how the "none named" case comes about.
        ASSERT_TRUE(WritePrivateProfileStringW(section, L"RyxAPIX", c.generation, dataFile.c_str()));
        setStm(c.stm);
        ASSERT_TRUE(Event(c.event));
        const std::vector<Start> starts = installerStarts();
        if (c.setUp) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(Narrow(starts[0].parameters), fixed + c.setUp);
            EXPECT_EQ(starts[0].show, SW_HIDE);
        } else {
            EXPECT_TRUE(starts.empty());
        }
        const std::vector<std::string> agent = calls();
        if (c.agentCall)
            EXPECT_EQ(agent, std::vector<std::string>{"PrInstallQuorelEx|" + Narrow(folder) + "KvSAgent.dat|" + Narrow(install_->Queue())});
        else
            EXPECT_TRUE(agent.empty());
    }
    setStm(0);

    // The driver's installation and removal with a generation-3 library.
    using DriverEventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
    auto driverEvent = reinterpret_cast<DriverEventFn>(GetProcAddress(module_, "DrvDriverEvent"));
    ASSERT_NE(driverEvent, nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"RyxAPIX", L"3", dataFile.c_str()));
    // Only the driver's name and its data file are filled in; the other fields stay zero. The same
    // structure serves all three driver events below.
    DRIVER_INFO_3W info{};
    info.pName = const_cast<LPWSTR>(install_->Driver().c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    // Returns a marker text for a missing value, so a failed comparison shows plainly that nothing
    // was there.
    auto value = [](const wchar_t* key, const wchar_t* name) {
        wchar_t text[MAX_PATH] = {};
        DWORD size = sizeof text;
        return RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS
                   ? Narrow(text)
                   : std::string("(none)");
    };
    // The 3 tells the entry point that the pointer leads to a DRIVER_INFO_3 structure. The values
    // written by this installation are what the removal below has to take away, so the order
    // matters.
    ASSERT_TRUE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(calls(), std::vector<std::string>{"PrInstallQuorel|" + Narrow(folder) + "KvSAgent.dat"});
    EXPECT_EQ(value(L"SOFTWARE\\Norda\\RyxProvider3\\LPT", L"LPTSA"), Narrow(folder + L"KvLpt.dll"));
    EXPECT_EQ(value(L"SOFTWARE\\Norda\\SA\\Profile", L"KV470"), Narrow(folder + L"KvProfile.dll"));
    ASSERT_TRUE(driverEvent(DRIVER_EVENT_DELETE, 3, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(calls(), std::vector<std::string>{"PrUnInstallQuorel|" + Narrow(install_->Driver())});
    EXPECT_EQ(value(L"SOFTWARE\\Norda\\SA\\Profile", L"KV470"), "(none)");
    EXPECT_EQ(value(L"SOFTWARE\\Norda\\RyxProvider3\\LPT", L"LPTSA"), "(none)") << "the last profile took the port keys";
    HKEY raw = nullptr;
    // The parent key is expected to be gone as well, not just the profile value. Should it open
    // after all, the handle is closed below.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\SA", 0, KEY_READ, &raw), ERROR_SUCCESS);
    if (raw) RegCloseKey(raw);
    // The record was last emptied in the loop above, so this covers the generation-3 installation
    // as well as the removal.
    EXPECT_TRUE(installerStarts().empty()) << "an older library is removed by its module";

    // The removal of a generation-4 library runs the installer module's program, hidden, and
    // waits for it.
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"RyxAPIX", L"4", dataFile.c_str()));
    // Only the generation in the data file has changed since the previous removal, so the
    // different path taken comes from that entry alone.
    ASSERT_TRUE(driverEvent(DRIVER_EVENT_DELETE, 3, reinterpret_cast<LPBYTE>(&info), 0));
    const std::vector<Start> removal = installerStarts();
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(Narrow(removal[0].parameters), "/RU:\"" + Narrow(install_->Driver()) + "\" /V:\"" + Narrow(dataFile) + "\"");
    EXPECT_EQ(removal[0].show, SW_HIDE);
    // The module's removal function must not be called in addition to its program.
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace kv::driversystem
