#include "station/maintenance/tests/mainte_fixture.h"

#include "layers/printer/firmware/firmware_image.h"
#include "layers/printer/job_decoder.h"
#include "common/PrinterDBAccessor.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "common/ZULLog.h"
#include "station/sdk/AshgroveApi.h"

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace mainte {

namespace {

std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring ProgramFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The log lines the code hosted in the test program wrote (the tool's own, not the SDK's, which
// keeps its own client), kept from each test's start.
std::mutex g_logLock;
std::vector<std::string>& ToolLog()
{
    static auto* lines = new std::vector<std::string>();  // kept for the life of the process
    return *lines;
}

void KeepLogLine(int level, const char* text)
{
    if (level > 3) return;  // traces and data dumps say nothing the test looks for
    std::lock_guard<std::mutex> lock(g_logLock);
    ToolLog().push_back(std::to_string(level) + " " + text);
}

}  // namespace

std::wstring ScreensFolder()
{
    // bin\..\screens\wrenmoor
    const std::wstring folder = ProgramFolder() + L"..\\screens\\wrenmoor\\";
    std::filesystem::create_directories(std::filesystem::path(folder));
    return folder;
}

void MainteTool::SetUp()
{
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        ToolLog().clear();
    }
    ZULSetLogTapForTests(&KeepLogLine);
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    const std::wstring suite = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Quintara\\KV470\\";
    std::ifstream modules(std::string(KV_MAINTE_FIXTURES_NATIVE) + "/ZULModules.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(modules)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::wstring moduleList = suite + L"ZULModules.xml";
    std::ifstream before(std::filesystem::path(moduleList), std::ios::binary);
    if (before) m_saved[moduleList] = std::string((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    before.close();
    std::filesystem::create_directories(std::filesystem::path(suite));
    std::ofstream(std::filesystem::path(moduleList), std::ios::binary) << text;
    m_written.push_back(moduleList);
    // The installed firmware file, which the SDK compares with a printer's version.
    const std::wstring firmware = Folder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\firmware\\KV470FW.bin";
    {
        std::ifstream in(std::filesystem::path(firmware), std::ios::binary);
        if (in) m_saved[firmware] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::create_directories(std::filesystem::path(firmware).parent_path());
    const std::vector<uint8_t> image = kv470emu::firmware::MakeImage("KV10.05");
    std::ofstream(std::filesystem::path(firmware), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    m_written.push_back(firmware);
    // The print-job SDK where the tool loads it. The tool's firmware-update unit loads it once
    // for the process, at the first leaving of the printer-management menu after a change, in
    // whichever test that happens: every test installs it.
    {
        std::ifstream sdk(std::filesystem::path(ProgramFolder()) / L"Ashgrove.dll", std::ios::binary);
        ASSERT_TRUE(sdk) << "the print-job SDK beside the test";
        std::filesystem::create_directories(std::filesystem::path(suite) / L"x86");
        Install(std::filesystem::path(suite) / L"x86" / L"Ashgrove.dll", std::string((std::istreambuf_iterator<char>(sdk)), {}));
    }
    m_flags = ProgramFolder() + L"mainte_ui_test.ini";
    DeleteFileW(m_flags.c_str());
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
}

std::string MainteTool::GeneratedPattern(const char* name)
{
    std::ifstream in(std::string(KV_PATTERNS_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int64_t MainteTool::DotsOf(const std::string& job)
{
    kv470emu::JobDecoder decoder(kv470emu::Kv470HeadFacts, nullptr);
    const bool ok = decoder.Feed(reinterpret_cast<const uint8_t*>(job.data()), job.size()) && decoder.Finish();
    return ok ? decoder.Job().dotsFired : -1;
}

bool MainteTool::ReadPatternHead(kv::patterns::PatternHead* head)
{
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return kv::patterns::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string records = KV_PRINTMODE_DIR;
    std::string error;
    return kv::patterns::ReadPatternHead(read(records + "/printmode_256.bin"), read(records + "/printmode_80.bin"),
                                         kv::patterns::kPatternModeKey, head, &error);
}

KvEmuDecodedJob MainteTool::Decoded(size_t i) const
{
    KvEmuDecodedJob d{};
    d.size = sizeof d;
    KvPeGetDecodedJob(Emu(i).c_str(), &d);
    return d;
}

void MainteTool::InstallPaperInformation()
{
    // The installation's adjustment patterns, which the SDK sends as raw jobs.
    const std::filesystem::path data(Folder(CSIDL_COMMON_APPDATA));
    const std::filesystem::path patterns = data / L"Quintara" / L"KV470" / L"maintenance";
    std::filesystem::create_directories(patterns);
    for (const char* name : {"GapAdjust.prn", "PfAdjust.prn"}) {
        const std::string job = GeneratedPattern(name);
        ASSERT_FALSE(job.empty()) << name << " at " << KV_PATTERNS_DIR;
        Install(patterns / name, job);
    }
    // The print-mode definition file, by which the SDK and the tool convert media and qualities.
    std::ifstream printMode(std::string(KV_MAINTE_FIXTURES_NATIVE) + "/PrintMode.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(printMode)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    Install(data / L"Quintara" / L"KV470" / L"PrintMode.xml", text);
}

void MainteTool::Install(const std::filesystem::path& file, const std::string& text)
{
    std::ifstream before(file, std::ios::binary);
    if (before && !m_saved.count(file.wstring())) {
        m_saved[file.wstring()] = std::string((std::istreambuf_iterator<char>(before)), {});
    }
    before.close();
    std::ofstream(file, std::ios::binary) << text;
    m_written.push_back(file.wstring());
}

void MainteTool::TearDown()
{
    // A tool still running is closed; the application object goes only when its thread ended.
    if (m_app && !m_driver.Ui().Finished() && !CloseTool()) m_app.release();
    m_app.reset();
    KvPeClockReal();
    ClearDatabase();
    for (size_t i = 0; i < m_queues.size(); ++i) KvEmuClearFaults(Emu(i).c_str());
    m_queues.clear();
    if (m_tapModule) FreeLibrary(m_tapModule);
    m_tapModule = nullptr;
    m_tap.reset();  // the driver's settings module goes back
    m_driverQueues.clear();
    for (const std::wstring& path : m_written) {
        const auto saved = m_saved.find(path);
        if (saved != m_saved.end()) std::ofstream(std::filesystem::path(path), std::ios::binary) << saved->second;
        else DeleteFileW(path.c_str());
    }
    DeleteFileW(m_flags.c_str());
    ZULSetLogTapForTests(nullptr);
    if (HasFailure()) {
        // What the tool logged tells which of its calls failed where a box only names the outcome.
        std::lock_guard<std::mutex> lock(g_logLock);
        std::string text;
        for (const std::string& line : ToolLog()) text += "  " + line + (line.empty() || line.back() != '\n' ? "\n" : "");
        std::printf("the tool's log (levels 0 to 3, %u lines):\n%s", static_cast<unsigned>(ToolLog().size()), text.c_str());
    }
}

void MainteTool::Register(const std::vector<PrinterSetup>& printers)
{
    // The database's files as they were are put back at the end; its cache (shared by every
    // module of the process) is changed through the database itself.
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(db, nullptr);
    const std::filesystem::path database(db->DBFilePath());
    // The installer makes the database's folder; in a fresh prefix no other test may have yet.
    std::error_code ignored;
    std::filesystem::create_directories(database.parent_path(), ignored);
    if (!m_saved.count(database.wstring())) {
        std::ifstream in(database, std::ios::binary);
        if (in) m_saved[database.wstring()] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_written.push_back(database.wstring());
    }
    ClearDatabase();
    const CHIDInfo model;
    for (size_t i = 0; i < printers.size(); ++i) {
        const std::wstring name = kv470emu::EmuQueue::UniqueName(printers[i].base);
        if (m_kv470Driver) {
            const std::wstring driver = kv470emu::EmuQueue::UniqueName(L"KV470 mainte " + std::to_wstring(m_queues.size()));
            m_driverQueues.push_back(std::make_unique<sdktest::Kv470DriverQueue>(true, driver, name));
            ASSERT_TRUE(m_driverQueues.back()->Ok()) << m_driverQueues.back()->Error();
            if (!m_tap) {
                // The driver's own module, not a tap an earlier test left in its place.
                const HMODULE module = LoadLibraryW(m_driverQueues.back()->SettingsModulePath().c_str());
                ASSERT_NE(module, nullptr);
                const bool tap = sdktest::IsSettingsTap(module);
                FreeLibrary(module);
                ASSERT_FALSE(tap) << "the settings-API tap is left in the settings module's place";
            }
            // The tap in the settings module's place (one module path serves every queue).
            if (m_settingsTap && !m_tap) {
                m_tap = std::make_unique<kv::layers::SettingsTapInstall>(
                    m_driverQueues.back()->SettingsModulePath(), sdktest::ProgramFolder(), sdktest::kKv470SettingsModule);
                ASSERT_TRUE(m_tap->Ok()) << "cannot put the settings tap in the settings module's place";
                m_tapModule = LoadLibraryW(m_tap->Path().c_str());
                ASSERT_NE(m_tapModule, nullptr);
                ASSERT_NE(GetProcAddress(m_tapModule, "SettingsTapReset"), nullptr) << "the tap is what loaded";
                TapControl<PFN_SettingsTapReset>("SettingsTapReset")();
            }
            m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(name, kv470emu::EmuQueue::kDefaultLibrary, driver));
        } else {
            m_queues.push_back(std::make_unique<kv470emu::EmuQueue>(name));
        }
        ASSERT_TRUE(m_queues.back()->Ok()) << Narrow(m_queues.back()->Error());
        const size_t at = m_queues.size() - 1;
        const std::string emu = Emu(at);
        const std::string usb = "KV4700000" + std::to_string(at) + "SERIAL0" + std::to_string(at);
        // The printer and its memory (job information, how documents end) as delivered: the
        // emulated printer's name is the same for every test of the process.
        KvEmuReset(emu.c_str());
        KvEmuResetMemory(emu.c_str());
        KvEmuSetIdentity(emu.c_str(), ("KV4700000" + std::to_string(at)).c_str(), usb.c_str());
        KvEmuSetFirmwareVersion(emu.c_str(), printers[i].firmware.c_str());
        ASSERT_EQ(KvPePlugPrinter(Queue(at).c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), std::wstring(usb.begin(), usb.end()).c_str()),
                  KVPE_OK);
        ZULPrinterInfo info{};
        const std::wstring serial(printers[i].serial.begin(), printers[i].serial.end());
        wcsncpy(info.wstrSerialNo, serial.c_str(), 511);
        wcsncpy(info.wstrUSBID, std::wstring(usb.begin(), usb.end()).c_str(), 511);
        wcsncpy(info.wstrQueueName, Queue(at).c_str(), 511);
        info.stPrinterSetting = {1, 1800, 100, 0, 1, 0, 0};
        ASSERT_TRUE(db->AddPrinterInfo(info));
        std::wstring settings;
        if (db->CreateDBFileName(serial.c_str(), settings)) m_written.push_back(settings);
    }
}

void MainteTool::ClearDatabase()
{
    if (CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance()) {
        while (db->RemovePrinterInfoAt(0)) {
        }
    }
}

void MainteTool::WriteFlags(int localizeCheck, int reboot)
{
    const std::string text = "[flags]\r\nlocalizecheck=" + std::to_string(localizeCheck) +
                             "\r\nreboot=" + std::to_string(reboot) + "\r\n";
    std::ofstream(std::filesystem::path(m_flags), std::ios::binary) << text;
}

HWND MainteTool::StartTool(const std::wstring& commandLine, bool wait)
{
    m_app.reset();  // the newest application object is the process's: the old one goes first
    m_app = std::make_unique<CWrenmoorApp>();
    m_commandLine = commandLine;
    m_app->m_lpCmdLine = m_commandLine.data();
    CWrenmoorApp* app = m_app.get();
    m_driver.Start([app] {
        app->InitInstance();
        app->ExitInstance();
    });
    m_main = nullptr;
    return wait ? WaitForMain() : nullptr;
}

HWND MainteTool::WaitForMain()
{
    m_main = m_driver.WaitForDialog(101);
    return m_main;
}

bool MainteTool::CloseTool()
{
    if (m_main && IsWindow(m_main)) m_driver.Click(m_main, 1205);
    return m_driver.WaitForExit();
}

std::string MainteTool::Emu(size_t i) const { return Narrow(Queue(i)); }

std::vector<std::string> MainteTool::TapCalls()
{
    std::vector<std::string> calls;
    if (!m_tapModule) return calls;
    const int32_t count = TapControl<PFN_SettingsTapCallCount>("SettingsTapCallCount")();
    auto get = TapControl<PFN_SettingsTapGetCall>("SettingsTapGetCall");
    for (int32_t i = 0; i < count; ++i) {
        char text[512] = {};
        get(i, text, sizeof text);
        calls.emplace_back(text);
    }
    return calls;
}

bool MainteTool::StepPollsUntil(size_t i, const std::function<bool(void* handle)>& seen)
{
    void* handle = nullptr;
    if (const int opened = QRM_OpenPrinterEx(Queue(i).c_str(), &handle, nullptr, nullptr, nullptr, nullptr, nullptr, 3)) {
        ADD_FAILURE() << "QRM_OpenPrinterEx " << opened;
        return false;
    }
    bool held = seen(handle);
    int late = 0;  // turns after which a thread had not slept again within the clock's cap
    int polls = 0;
    for (; polls < 10 && !held; ++polls) {
        if (KvPeClockAdvance(1500) != 0) ++late;  // one turn of the poll; returns once its thread sleeps again
        held = seen(handle);
    }
    QRM_ClosePrinter(handle);
    if (!held) ADD_FAILURE() << polls << " polls, " << late << " of them with a thread late";
    return held;
}

namespace {

constexpr int kStepGuardMs = 120000;

BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM list)
{
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// "caption" | the text of each visible child window, as the window keeps them (read on the test's
// thread without a message to the tool's UI thread, which may be held in a wait).
std::wstring Describe(HWND hwnd)
{
    auto text = [](HWND window) {
        wchar_t buffer[1024] = {};
        InternalGetWindowText(window, buffer, 1024);
        return std::wstring(buffer);
    };
    std::wstring out = L"\"" + text(hwnd) + L"\"";
    std::vector<HWND> children;
    EnumChildWindows(hwnd, CollectWindow, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        const std::wstring line = text(child);
        if (!line.empty() && IsWindowVisible(child)) out += L" | " + line;
    }
    return out;
}

}  // namespace

HWND MainteTool::StepUntilDialog(UINT templateId, const std::vector<HWND>& known, std::wstring& other)
{
    other.clear();
    constexpr UINT kProgress = 150;
    // How many steps the tool takes depends on how long its threads work between their sleeps in
    // the clock, not on the clock: a step waits for a woken thread only up to the clock's real-time
    // cap, and a thread that works longer (a busy machine) is left out until it sleeps again, the
    // steps then coming every few milliseconds. So the wait is bounded by a guard of real time,
    // only to fail instead of hanging.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepGuardMs);
    int steps = 0;
    while (std::chrono::steady_clock::now() < guard) {
        ++steps;
        KvPeClockAdvance(500);
        if (const HWND dialog = m_driver.WaitForDialog(templateId, 20)) return dialog;
        if (const afx::testing::MessageBoxInfo box = m_driver.WaitForMessageBox(0)) {
            other = L"message box \"" + std::wstring(box.caption) + L"\": " + std::wstring(box.text);
            return nullptr;
        }
        // Any other window the tool shows on its UI thread. A dialog that is being destroyed (the
        // progress dialog as the chooser replaces it) is still visible for a moment after the
        // driver has seen it end: it is no window shown in place of the dialog.
        std::vector<HWND> allowed = known;
        for (const afx::testing::DialogInfo& dialog : m_driver.Dialogs()) {
            if (!dialog.alive || dialog.templateId == kProgress || dialog.templateId == templateId) {
                allowed.push_back(dialog.hwnd);
            }
        }
        std::vector<HWND> windows;
        EnumThreadWindows(m_driver.Ui().ThreadId(), CollectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            if (std::find(allowed.begin(), allowed.end(), window) != allowed.end()) continue;
            // The dialog itself, registered since the wait above.
            if (m_driver.WaitForDialog(templateId, 0) == window) return window;
            other = L"window " + Describe(window);
            return nullptr;
        }
    }
    other = L"no window of the tool after " + std::to_wstring(steps) + L" steps of the clock (" +
            std::to_wstring(kStepGuardMs / 1000) + L" s)";
    return nullptr;
}

void MainteTool::Screen(HWND hwnd, const std::wstring& name)
{
    EXPECT_TRUE(m_driver.Capture(hwnd, ScreensFolder() + name + L".png")) << Narrow(name);
}

}  // namespace mainte
