// Marlisk.exe (Marlisk32.exe) run as a process, as the driver, the status module and the tray
// start it: its dispatch to the status module's entry points (the recording status module
// named by the profile's PrnDll), its message boxes (found, read and answered as a person
// would), and its "/U" closing of monitor and status windows of other processes.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/marlisk/tests/marlisk_run.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"

#include "platform/handles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using marlisktest::kMarlisk;
constexpr char kModel[] = "KV470";

using marlisktest::RunResult;

// Starts the program with the options and answers it until it ends.
RunResult RunMarlisk(const std::wstring& options) {
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" " + options;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "the program did not start (error " << error << "): " << std::string(line.begin(), line.end());
        return RunResult();
    }
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    return marlisktest::AnswerUntilEnd(pi.hProcess, pi.dwProcessId);
}

std::vector<std::vector<std::wstring>> ReadJournal(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    std::vector<std::vector<std::wstring>> lines;
    std::wstring text(bytes.begin(), bytes.end());  // ASCII names and values
    std::wstringstream stream(text);
    std::wstring line;
    while (std::getline(stream, line)) {
        std::vector<std::wstring> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find(L'\t', start)) != std::wstring::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        lines.push_back(fields);
    }
    return lines;
}

std::wstring Q(const std::wstring& text) { return L"\"" + text + L"\""; }

class Marlisk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printer = new stmtest::TellvanePrinter(L"PgMk", kModel,
                                               "PrnDll=KvStmRecord.dll\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                                               "REGENTER = DRV, \"SMRT_TRELMO\", DRIVERDIR+\"\\KvOrder.dll\"\r\n"
                                               "REGENTER = DRV, \"TrayIconExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n");
        stmtest::CopyBesideProgram(L"KvStmRecord.dll", printer->Folder());
        stmtest::CopyBesideProgram(L"KvStmRecordBare.dll", printer->Folder());
        stmtest::CopyBesideProgram(L"KvStartup.exe", printer->Folder());  // the tray-icon program's stand-in
    }
    static void TearDownTestSuite() {
        stmtest::DeleteTargetKeysOf(printer->Name());
        delete printer;
        printer = nullptr;
    }
    void SetUp() override {
        DeleteFileW(Journal().c_str());
        DeleteFileW(Results().c_str());
    }
    static std::wstring Journal() { return printer->Folder() + L"\\KvStmRecord.log"; }
    static std::wstring Results() { return printer->Folder() + L"\\KvStmRecord.ini"; }
    static std::wstring Name() { return printer->Name(); }
    static std::wstring Driver() { return printer->driver; }
    static std::wstring Port() { return L"FILE:"; }
    static std::wstring Profile() { return printer->profile; }
    static std::wstring Resource() { return printer->Folder() + L"\\KV470STMUI.dll"; }
    static std::wstring PrinterOption() { return L"/P " + Q(Name()); }
    // Points the profile's PrnDll at another module (the file is rewritten).
    static void UseStatusModule(const wchar_t* module) {
        WritePrivateProfileStringW(L"KV470", L"PrnDll", module, Profile().c_str());
    }
    static stmtest::TellvanePrinter* printer;
};
stmtest::TellvanePrinter* Marlisk::printer = nullptr;

TEST_F(Marlisk, EachCommandCallsItsEntryPointWithThePrintersIdentity) {
    const std::wstring n = Name(), d = Driver(), o = Port(), m = L"KV470", pf = Profile(), r = Resource();
    struct Case {
        std::wstring options;
        std::vector<std::wstring> expected;
    } cases[] = {
        {PrinterOption(), {L"PrStartView", L"2", n, d, o, m, pf, r, L"(null)", L"0"}},
        {PrinterOption() + L" /S", {L"PrStartView", L"1", n, d, o, m, pf, r, L"(null)", L"0"}},
        {PrinterOption() + L" /ZM", {L"PrStartView", L"7", n, d, o, m, pf, r, L"(null)", L"0"}},
        {PrinterOption() + L" /JI \"77\" /J \"5\" /EPM \"1\"",
         {L"PrStartView", L"3", n, d, o, m, pf, r, L"flag=2;77;1;5", L"869"}},
        {PrinterOption() + L" /E", {L"PrStartPreference", n, d, o, m, pf, r}},
        {PrinterOption() + L" /SPL /HWND \"4660\"", {L"PrDisplaySpoolJob", n, L"4660"}},
        {PrinterOption() + L" /DP", {L"PrDocumentProperties", n}},
        {PrinterOption() + L" /I", {L"PrIconInstall", n, d, m}},
        {PrinterOption() + L" /A /T \"t\" /L \"l\" /N \"n\" /IC \"ic\"", {L"PrTrelmoPopUp", n, d, o, m, L"t", L"l", L"n", L"ic"}},
        {PrinterOption() + L" /ASMRT /T \"t\" /CN \"cn\" /TC \"tc\"",
         {L"PrSmrtTrelmoPopUp", n, d, o, m, L"t", L"", L"", L"", L"cn", L"tc"}},
        {PrinterOption() + L" /MA", {L"PrMaintenancePopUp", n, d, o, m}},
        {PrinterOption() + L" /WA /WPB \"w\"", {L"PrMaintenancePopUpFY11", n, d, o, m, L"w"}},
        {PrinterOption() + L" /PPOP /X \"x\" /PS \"ps\"", {L"PrPackagePopUp", n, d, o, m, L"x", L"ps"}},
        {PrinterOption() + L" /TD", {L"PrEntryIconDlg", n, d, o, m}},
        {PrinterOption() + L" /PN", {L"PrPrintNotifyDlg", n, d, o, m}},
        {PrinterOption() + L" /PR", {L"PrFirstPromoDlg", n, d, o, m}},
        {L"/A /D " + Q(d) + L" /M \"KV470\" /T \"mode\"", {L"PrTrelmSameDrvs", d, m, L"mode"}},
        {L"/p" + std::to_wstring(n.size()) + L" " + Q(n) + L" /dp", {L"PrDocumentProperties", n}},
    };
    for (const Case& c : cases) {
        DeleteFileW(Journal().c_str());
        const RunResult run = RunMarlisk(c.options);
        EXPECT_EQ(run.exitCode, 0u) << c.options;
        EXPECT_TRUE(run.boxes.empty()) << c.options << " showed " << (run.boxes.empty() ? L"" : run.boxes[0]);
        const auto journal = ReadJournal(Journal());
        ASSERT_EQ(journal.size(), 1u) << c.options;
        EXPECT_EQ(journal[0], c.expected) << c.options;
    }
}

TEST_F(Marlisk, ParameterFileOptionsJoinTheCommandLineAndTheFileIsDeleted) {
    wchar_t temp[MAX_PATH] = {}, file[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_NE(GetTempFileNameW(temp, L"KVS", 0, file), 0u);
    const std::wstring text = L"/P " + Q(Name()) + L"\r\n/JI \"12\"\r\n/EPM \"0\"\r\n/J \"3\"";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(text.c_str()), static_cast<std::streamsize>(text.size() * 2));
    }
    RunMarlisk(L"/FU " + Q(file));
    EXPECT_EQ(GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES) << "the parameter file is deleted after reading";
    const auto journal = ReadJournal(Journal());
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0][1], L"3");
    EXPECT_EQ(journal[0][8], L"flag=2;12;0;3");
}

TEST_F(Marlisk, ParameterFilesOfOthersAndHiveFilesStay) {
    wchar_t temp[MAX_PATH] = {}, kept[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_NE(GetTempFileNameW(temp, L"KVS", 0, kept), 0u);
    const std::wstring other = std::wstring(temp) + L"marlisk_not_a_parameter_file.txt";
    for (const std::wstring& path : {std::wstring(kept), other}) {
        const std::wstring text = L"/P " + Q(Name()) + L"\n/DP\n/EF \"HKLM\"";
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(text.c_str()), static_cast<std::streamsize>(text.size() * 2));
    }
    RunMarlisk(L"/FU " + Q(kept));
    EXPECT_NE(GetFileAttributesW(kept), INVALID_FILE_ATTRIBUTES) << "\"/EF\" keeps the file";
    RunMarlisk(L"/P " + Q(Name()) + L" /FU " + Q(other));
    EXPECT_NE(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES) << "a file no writer made is never deleted";
    EXPECT_EQ(ReadJournal(Journal()).size(), 2u);
    DeleteFileW(kept);
    DeleteFileW(other.c_str());
}

TEST_F(Marlisk, MissingEntryPointsAndModulesGiveNoCallAndTheirMessages) {
    UseStatusModule(L"KvStmRecordBare.dll");
    for (const wchar_t* option : {L" /A", L" /SPL", L" /DP", L" /E"}) {
        const RunResult run = RunMarlisk(PrinterOption() + option);
        EXPECT_TRUE(run.boxes.empty()) << option;
    }
    UseStatusModule(L"KvStmRecordMissing.dll");
    const RunResult view = RunMarlisk(PrinterOption());
    EXPECT_TRUE(view.boxes.empty()) << "a status module that is not there: nothing shown";
    UseStatusModule(L"KvStmRecord.dll");
    EXPECT_TRUE(ReadJournal(Journal()).empty());
    // A module file that exists but does not load.
    const std::wstring broken = printer->Folder() + L"\\KvStmBroken.dll";
    stmtest::Write(broken, "not a module");
    UseStatusModule(L"KvStmBroken.dll");
    const RunResult docs = RunMarlisk(PrinterOption() + L" /DP");
    const RunResult notify = RunMarlisk(PrinterOption() + L" /PN");
    UseStatusModule(L"KvStmRecord.dll");
    DeleteFileW(broken.c_str());
    ASSERT_EQ(docs.boxes.size(), 1u);
    EXPECT_EQ(docs.boxes[0], std::wstring(kStmProductCaption) + L"|No information is available for this printer.");
    EXPECT_TRUE(notify.boxes.empty()) << "the print-notification dialog fails silently";
}

// The print-time monitor tells a status module it cannot find in the UI resource module's words:
// its caption (string 1100) and message 1224, not the fixed fallback text; it calls nothing.
TEST_F(Marlisk, TheMonitorTellsAMissingStatusModuleInTheUiResourceModulesWords) {
    UseStatusModule(L"KvStmRecordMissing.dll");
    const RunResult run = RunMarlisk(L"/MON " + PrinterOption());
    UseStatusModule(L"KvStmRecord.dll");
    const kv::platform::UniqueModule ui(
        LoadLibraryExW((printer->Folder() + L"\\KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(ui);
    wchar_t caption[256] = {}, text[512] = {};
    ASSERT_GT(LoadStringW(ui.get(), 1100, caption, 256), 0);
    ASSERT_GT(LoadStringW(ui.get(), 1224, text, 512), 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0], std::wstring(caption) + L"|" + text);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(ReadJournal(Journal()).empty()) << "no entry point was called";
}

TEST_F(Marlisk, NoPortAndNoModelAreTold) {
    const RunResult noPort = RunMarlisk(L"/E /D " + Q(Driver()) + L" /M \"KV470\"");
    ASSERT_EQ(noPort.boxes.size(), 1u);
    EXPECT_EQ(noPort.boxes[0], std::wstring(kStmProductCaption) + L"|No information is available for this printer.");
    // A driver whose key names no model.
    const std::wstring bare = L"KV470 mk bare " + std::to_wstring(GetCurrentProcessId());
    const std::wstring vif = stmtest::DriverFolder() + L"\\KV470MKB_" + std::to_wstring(GetCurrentProcessId()) + L".INF";
    stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nModelNameI=KV470\r\n");
    ASSERT_TRUE(stmtest::InstallDriver(bare, vif));
    const RunResult noModel = RunMarlisk(L"/JI \"1\" /D " + Q(bare));
    ASSERT_EQ(noModel.boxes.size(), 1u);
    EXPECT_EQ(noModel.boxes[0], std::wstring(kStmProductCaption) + L"|Invalid Parameter.");
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(bare.c_str()));
    EXPECT_TRUE(ReadJournal(Journal()).empty());
}

TEST_F(Marlisk, NoDriverRunsNoCommand) {
    const RunResult run = RunMarlisk(L"/M \"KV470\" /O \"FILE:\" /S");
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(ReadJournal(Journal()).empty());
}

// The stand-in tray program's records: its command line, a tab, its parameter file's text.
std::string StartRecords(const std::wstring& log) {
    std::string all;
    for (int turn = 0; turn < 600 && all.empty(); ++turn) {  // the started program's own write
        std::ifstream in(log.c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all = text.str();
        if (all.empty()) Sleep(25);
    }
    return all;
}

TEST_F(Marlisk, RemoveStartsTheTrayProgramWithAParameterFileAndRestartStartsTheRunEntries) {
    const std::wstring log = printer->Folder() + L"\\KvStartup.log";
    DeleteFileW(log.c_str());
    RunMarlisk(PrinterOption() + L" /R");
    const std::string removed = StartRecords(log);
    const std::string name = stmtest::Narrow(Name());
    ASSERT_NE(removed.find('\t'), std::string::npos) << removed;
    EXPECT_EQ(removed.substr(0, 5), "/FU \"") << removed;
    EXPECT_EQ(removed.substr(removed.find('\t') + 1),
              "/P" + std::to_string(name.size() + 1) + " \"" + name + "\"\n/M6 \"KV470\"\n/R\n");
    // "/C": a Run value named after the printer whose text starts the tray program.
    DeleteFileW(log.c_str());
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &run, nullptr),
              ERROR_SUCCESS);
    const std::wstring entry = L"\"" + printer->Folder() + L"\\KvStartup.exe\" /RESTARTED";
    RegSetValueExW(run, Name().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.c_str()),
                   static_cast<DWORD>((entry.size() + 1) * 2));
    RunMarlisk(PrinterOption() + L" /C");
    const std::string restarted = StartRecords(log);
    RegDeleteValueW(run, Name().c_str());
    RegCloseKey(run);
    EXPECT_NE(restarted.find("/RESTARTED"), std::string::npos) << "the quoted Run entry was started: " << restarted;
    DeleteFileW(log.c_str());
}

// A window that records WM_CLOSE and goes.
LRESULT CALLBACK Closing(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE) SetPropW(window, L"closed", reinterpret_cast<HANDLE>(1));
    return DefWindowProcW(window, message, w, l);
}

HWND MakeWindow(const wchar_t* cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Closing;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowW(cls, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(Marlisk, CloseEndsThePrintersMonitorAndItsMappedStatusWindows) {
    const HWND monitor = MakeWindow(kStmMonitorWindowClass);
    const HWND status = MakeWindow(L"MarliskTestStatus");
    const HWND otherStatus = MakeWindow(L"MarliskTestStatus");
    ASSERT_TRUE(monitor && status && otherStatus);
    std::wstring mapName = std::wstring(kStmMonitorMapPrefix) + Name();
    for (wchar_t& c : mapName)
        if (c == L'\\') c = L'/';
    kv::platform::UniqueHandle mapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, mapName.c_str()));
    ASSERT_TRUE(mapping);
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4);
    ASSERT_NE(view, nullptr);
    *static_cast<uint32_t*>(view) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(monitor));
    UnmapViewOfFile(view);
    kv::platform::UniqueHandle windows(CreateMapFileV5(kStmMapV5));
    ASSERT_TRUE(windows);
    HWND shown = nullptr;
    const std::wstring otherName = L"marlisk other " + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(CheckMapPrinterV5(windows.get(), Name().c_str(), 1, status, &shown), kStmMapRegistered);
    ASSERT_EQ(CheckMapPrinterV5(windows.get(), otherName.c_str(), 1, otherStatus, &shown), kStmMapRegistered);

    const RunResult run = RunMarlisk(L"/U /P " + Q(Name()));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(IsWindow(monitor)) << "the monitor of the mapping was closed";
    EXPECT_FALSE(IsWindow(status)) << "the printer's status window was closed";
    EXPECT_TRUE(IsWindow(otherStatus)) << "another printer's status window stays";

    // Without a printer: every monitor window and every mapped status window.
    const HWND monitor2 = MakeWindow(kStmMonitorWindowClass);
    RunMarlisk(L"/U");
    EXPECT_FALSE(IsWindow(monitor2));
    EXPECT_FALSE(IsWindow(otherStatus));
    DeleteMapPrinterV5(windows.get(), Name().c_str(), 1);
    DeleteMapPrinterV5(windows.get(), otherName.c_str(), 1);
    // The ordering library was told to close its pop-up when a model and data file were named.
    const std::wstring orderLog = printer->Folder() + L"\\KvOrder.log";
    DeleteFileW(orderLog.c_str());
    CStmString inf;
    CDatReader().GetVifPathByDriver(Driver().c_str(), inf);
    const std::wstring vif = printer->Folder() + L"\\MarliskTest.VIF";  // the DAT is found beside a ".VIF"
    ASSERT_TRUE(CopyFileW(inf.c_str(), vif.c_str(), FALSE));
    RunMarlisk(L"/U /P " + Q(Name()) + L" /M \"KV470\" /V " + Q(vif));
    DeleteFileW(vif.c_str());
    std::ifstream order(orderLog.c_str());
    std::string first;
    std::getline(order, first);
    EXPECT_EQ(first, "FY07TrelmoClose");
}

}  // namespace
