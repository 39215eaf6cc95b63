// The tray frame in the test's own process, on a Wine queue whose driver template carries a Menu
// key: the context menu it builds (printer item, preferences, separators, the extension items
// and their rules), the command lines its items start (read back from the start-up stand-in's
// log), the utility worker and its semaphore, the icons, the ordering invitation, the daily
// web-navigation start and the deleted printer found by the printer-check timer.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/tests/stm_journal_test.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "layers/driverinstall/module_names.h"
#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"

#include "platform/clock.h"
#include "platform/handles.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The lines of a stand-in's log once it holds at least `count` (the started programs write
// theirs on their own time); what it holds after a bounded wait otherwise.
std::vector<std::string> LinesOnce(const std::wstring& path, size_t count) {
    std::vector<std::string> lines;
    for (int turn = 0; turn < 800; ++turn) {
        lines.clear();
        std::stringstream stream(ReadAll(path));
        std::string line;
        while (std::getline(stream, line)) lines.push_back(line);
        if (lines.size() >= count) break;
        Sleep(25);
    }
    return lines;
}

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kTag = L"PgTf";
const std::wstring kDriver = L"KV470 Tv " + kTag + L" " + kPid;
const std::string kFile = "KV470T_" + stmtest::Narrow(kTag) + "_" + stmtest::Narrow(kPid);

// The driver key's template: the status-window program, the profile, the ordering tool and
// library, and the Menu key (Separators "1,3").
std::string DriverLines() {
    const std::string menu = "HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + stmtest::Narrow(kDriver) + "\\Menu";
    auto entry = [](const std::string& name, const std::string& tail) {
        return "REGENTER = MNU, \"" + name + "\", DRIVERDIR+\"\\" + tail + "\"\r\n";
    };
    return "REGENTER = DRV, \"StatusWindowExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n"
           "REGENTER = DRV, \"Profile\", DRIVERDIR+\"\\" + kFile + ".INI\"\r\n"
           "REGENTER = DRV, \"DepExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n"
           "REGENTER = DRV, \"SMRT_TRELMO\", DRIVERDIR+\"\\KvOrder.dll\"\r\n"
           "REGENTER = DRV, \"DriverUpdateName\", DRIVERDIR+\"\\KvDrvUpd.exe\"\r\n"
           "REGPATH = MNU, \"" + menu + "\"\r\n"
           "REGENTER = MNU, \"Separators\", \"1,3\"\r\n" +
           entry("920", "KvPrnUtil.dll /U1") + entry("921", "KvStartup.exe /DP") + entry("922", "KvStartup.exe") +
           entry("923", "KvStartup.exe MENU") + entry("925", " /UPNAVI") +
           entry("926", "KvPrnUtil.dll /U2") + entry("927", "KvStartup.exe /LM") + entry("928", " /CISSVALID") +
           "REGENTER = MNU, \"929\", \"%sKVDRVUPD.EXE /DRVUPDATE /P1\"\r\n" + "REGENTER = MNU, \"950\", DRIVERDIR+\"\\KvStartup.exe | /web kv470 \"\r\n";
}

class TrayFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printer = new stmtest::TellvanePrinter(
            kTag, "KV470",
            "PrnDll=KvStmRecord.dll\r\nUTILITY=KvPrnUtil.dll\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
            DriverLines());
        for (const wchar_t* file : {L"KvStmRecord.dll", L"KvStartup.exe", L"KvPrnUtil.dll"})
            stmtest::CopyBesideProgram(file, printer->Folder());
        // The driver-update program: the start-up stand-in under its own name.
        CopyFileW((printer->Folder() + L"\\KvStartup.exe").c_str(), (printer->Folder() + L"\\KvDrvUpd.exe").c_str(), FALSE);
        // The driver data file names the web-navigation program.
        std::ofstream vif((stmtest::DriverFolder() + L"\\" + std::wstring(kFile.begin(), kFile.end()) + L".INF").c_str(),
                          std::ios::binary | std::ios::app);
        vif << "[Download]\r\nUPNAVIEXE=KvStartup.exe\r\n[InkChg]\r\nINKCHGEXE=KvStartup.exe\r\n";
    }
    static void TearDownTestSuite() {
        stmtest::DeleteTargetKeysOf(printer->Name());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, OrderingKey().c_str());
        delete printer;
        printer = nullptr;
    }
    void SetUp() override {
        wchar_t path[260] = {};
        if (GetTargetPrnKey(printer->Name(), false, path, 260) != 0) {
            ASSERT_EQ(AddTargetPrnKey(printer->Name(), false, path, 260), 0);
        }
        target = path;
        ASSERT_NO_FATAL_FAILURE(SetTargetValue(L"TrayIconEnable", 1));
        ASSERT_NO_FATAL_FAILURE(SetTargetValue(L"TrayIconSelected", 0));
        for (const wchar_t* log : {L"KvStartup.log", L"KvPrnUtil.log", L"KvOrder.log", L"KvStmRecord.log", L"KvStmRecord.ini",
                                   L"KvOrderInvite.ini", L"KvPrnUtil.hold"})
            DeleteFileW((printer->Folder() + L"\\" + log).c_str());
    }
    void TearDown() override {
        frame.reset();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // the frame's quit message
    }
    static std::wstring OrderingKey() { return L"Software\\Norda\\" + kDriver + L" IO_URL"; }
    static std::wstring Beside(const wchar_t* name) { return printer->Folder() + L"\\" + name; }
    static void SetTargetValue(const wchar_t* name, DWORD value) {
        HKEY raw = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, target.c_str(), 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
        RegSetValueExW(raw, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(raw);
    }
    // A frame for the printer, started as the program starts it.
    void Start() {
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateMainWindow(kTrayWindowClass, kTrayWindowTitle, GetModuleHandleW(nullptr)));
        frame->printer = printer->Name();
        frame->driver = printer->driver;
        frame->port = PortOfQueue();
        frame->model = L"KV470";
        ASSERT_EQ(frame->StartUp(), 1);
    }
    static std::wstring PortOfQueue() {
        wchar_t driver[260] = {}, port[260] = {};
        GetPrinterDriverAndPort(printer->Name(), driver, 260, port, 260);
        return port;
    }
    // The ids of the shown menu, 0 for a separator.
    std::vector<UINT> MenuIds() const {
        std::vector<UINT> ids;
        HMENU sub = GetSubMenu(frame->Menu(), 0);
        for (int i = 0; sub != nullptr && i < GetMenuItemCount(sub); ++i) ids.push_back(GetMenuItemID(sub, i));
        return ids;
    }
    LRESULT Command(UINT id) { return SendMessageW(frame->Window(), WM_COMMAND, id, 0); }
    // The start-up stand-in's lines: its command line, a tab, the parameter file's text.
    static std::vector<std::string> Starts(size_t count) { return LinesOnce(Beside(L"KvStartup.log"), count); }
    static std::string FolderA() { return Utf8(printer->Folder()); }
    static stmtest::TellvanePrinter* printer;
    static std::wstring target;
    std::unique_ptr<CMainFrame> frame;
};
stmtest::TellvanePrinter* TrayFrame::printer = nullptr;
std::wstring TrayFrame::target;

TEST_F(TrayFrame, TheMenuHoldsThePrinterThePreferencesAndTheExtensionItemsWithTheirSeparators) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // 900 the printer, 901 preferences, the separator before the items, "1,3": before the first
    // and the third shown item; 923 (ink order) is left out without the ordering key.
    const std::vector<UINT> expected{900, 901, 0, 0, 920, 921, 0, 922, 925, 926, 927, 928, 929, 950};
    EXPECT_EQ(MenuIds(), expected);
    HMENU sub = GetSubMenu(frame->Menu(), 0);
    wchar_t text[300] = {};
    GetMenuStringW(sub, 900, text, 300, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), printer->Name());
    EXPECT_TRUE(GetMenuState(sub, 900, MF_BYCOMMAND) & MFS_DEFAULT) << "the printer's item is the default";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(sub, 921, FALSE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    ASSERT_NE(info.dwItemData, 0u);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(info.dwItemData)), L"Head Cleaning") << "string 921";
    // The item whose value holds the driver-update program's name (upper-cased) carries the shield.
    for (UINT id : {920u, 921u, 928u, 950u}) EXPECT_FALSE(frame->IsDriverUpdateItem(id)) << id;
    EXPECT_TRUE(frame->IsDriverUpdateItem(929));
}

// The owner-drawn items as the menu draws them: with no table module the UI resource module
// is the image module, and each item shows its bitmap left of its text; the driver-update item
// shows the shell's shield (stock icon 77, small) over its bitmap, drawn 5 pixels in and 4 pixels
// smaller. The drawn items go to screens/quenby_menu_items_<arch>.png.
TEST_F(TrayFrame, TheItemsShowTheirBitmapsAndTheDriverUpdateItemTheShield) {
    ASSERT_FALSE(printer->profile.empty());
    WritePrivateProfileStringW(L"KV470", L"BmpDll", nullptr, printer->profile.c_str());
    ASSERT_NO_FATAL_FAILURE(Start());
    WritePrivateProfileStringW(L"KV470", L"BmpDll", stmtest::kFennickFile, printer->profile.c_str());
    const kv::platform::UniqueModule ui(LoadLibraryExW(Beside(L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(ui);
    // The shell's shield, bound at run time as the tray binds it (null when the shell has none).
    auto shieldIcon = [] {
        using StockInfo = HRESULT(WINAPI*)(int, UINT, SHSTOCKICONINFO*);
        HMODULE shell = GetModuleHandleW(L"Shell32.dll");
        auto get = shell ? reinterpret_cast<StockInfo>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetStockIconInfo"))) : nullptr;
        SHSTOCKICONINFO stock{};
        stock.cbSize = sizeof stock;
        return get != nullptr && SUCCEEDED(get(77, 257, &stock)) ? stock.hIcon : nullptr;
    };
    constexpr int kWidth = 220, kHeight = 24;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // The pixels of an item drawn alone, and the expected picture: the item's bitmap (and the
    // shield over it) drawn the same way on the same background.
    auto draw = [&](UINT id, bool shield, bool byFrame, std::vector<uint32_t>& out) {
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, surface);
        const RECT r{0, 0, kWidth, kHeight};
        if (byFrame) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_MENU;
            item.itemID = id;
            item.hDC = dc;
            item.rcItem = r;
            frame->OnDrawItem(&item);
        } else {
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
            HBITMAP picture = static_cast<HBITMAP>(LoadImageW(ui.get(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
            BITMAP bm{};
            GetObjectW(picture, sizeof bm, &bm);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ was = SelectObject(memory, picture);
            const int y = (kHeight - bm.bmHeight) / 2;
            BitBlt(dc, 4, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, was);
            DeleteDC(memory);
            if (HICON icon = shield ? shieldIcon() : nullptr) {
                DrawIconEx(dc, 4 + 5, y + 5, icon, bm.bmWidth - 4, bm.bmHeight - 4, 0, nullptr, DI_NORMAL);
                DestroyIcon(icon);
            }
            DeleteObject(picture);
        }
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        out.assign(p, p + kWidth * kHeight);
        SelectObject(dc, old);
        DeleteObject(surface);
        DeleteDC(dc);
    };
    // The picture's columns (4 to 19, the bitmap's 16 pixels) of the item against the expected.
    auto differing = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 4; x < 20; ++x) n += (a[y * kWidth + x] & 0xFFFFFF) != (b[y * kWidth + x] & 0xFFFFFF);
        return n;
    };
    std::vector<uint8_t> png;
    for (UINT id : {920u, 921u, 929u}) {
        SCOPED_TRACE(id);
        const bool update = frame->IsDriverUpdateItem(id);
        std::vector<uint32_t> drawn, picture, plain;
        draw(id, update, true, drawn);
        draw(id, update, false, picture);
        draw(id, false, false, plain);
        EXPECT_EQ(differing(drawn, picture), 0) << "the item's bitmap" << (update ? " with the shield" : "");
        if (HICON icon = update ? shieldIcon() : nullptr) {
            DestroyIcon(icon);
            EXPECT_GT(differing(drawn, plain), 0) << "the shield covers part of the bitmap";
        } else {
            EXPECT_EQ(differing(drawn, plain), 0) << "no shield on an item that is not the driver update";
        }
        for (uint32_t v : drawn) png.insert(png.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
#ifdef _WIN64
    const std::wstring name = L"quenby_menu_items_x64";
#else
    const std::wstring name = L"quenby_menu_items_x86";
#endif
    const std::wstring folder = stmtest::ProgramFolder() + L"..\\screens";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(afx::testing::WritePng(folder + L"\\" + name + L".png", kWidth, kHeight * 3, png));
}

TEST_F(TrayFrame, ItemRulesTheUpdateNavigatorNeedsTheWebProgramAndTheInkOrderTheOrderingKey) {
    ASSERT_NO_FATAL_FAILURE(Start());
    frame->webNavi.clear();  // a network connection's tray has none
    frame->ReloadMenu();
    std::vector<UINT> ids = MenuIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 925u), 0) << "no /UPNAVI item without the web-navigation program";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 929u), 1) << "the driver-update item needs no web-navigation program";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, OrderingKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    frame->ReloadMenu();
    ids = MenuIds();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, OrderingKey().c_str());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 923u), 1) << "the ink-order item with the ordering key";
}

TEST_F(TrayFrame, ItemsStartTheirCommandLines) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string p = Utf8(printer->Name()), d = Utf8(printer->driver), o = Utf8(PortOfQueue());
    struct Case {
        UINT id;
        std::string line;      // the started program's command line (after its path), up to the file
        std::string fileText;  // the parameter file's text, when the form writes one
    } cases[] = {
        {921, "/FU \"", "/DP\n/P \"" + p + "\"\n/M \"KV470\"\n/D \"" + d + "\"\n/O \"" + o + "\""},
        {950, "/web kv470\t", ""},
        {925, "/SETUP /P \"" + p + "\"\t", ""},  // the folder of the value and the web-navigation program
        {927, "\"" + p + "\"\t", ""},            // the printer in quotes
        {928, "/P \"" + p + "\" /M 3\t", ""},      // the data file's ink-change program in the value's folder
        {929, "/DRVUPDATE /P1\t", ""},  // the driver-update program: its folder at "%s", the text from "/" its parameters
        {900, "/FU \"", "/P" + std::to_string(p.size()) + " \"" + p + "\"\n/O" + std::to_string(o.size()) + " \"" + o +
                             "\"\n/M5 \"KV470\"\n"},
        {901, "/FU \"", "/P" + std::to_string(p.size()) + " \"" + p + "\"\n/O" + std::to_string(o.size()) + " \"" + o +
                             "\"\n/M5 \"KV470\"\n/E"},
    };
    for (const Case& c : cases) {
        DeleteFileW(Beside(L"KvStartup.log").c_str());
        Command(c.id);
        const std::vector<std::string> lines = Starts(1);
        ASSERT_FALSE(lines.empty()) << c.id << " started nothing";
        // The previous item's program may write its line late: wait for this one's (bounded).
        for (int turn = 0; turn < 800 && ReadAll(Beside(L"KvStartup.log")).find(c.line) == std::string::npos; ++turn) Sleep(25);
        const std::string log = ReadAll(Beside(L"KvStartup.log"));
        EXPECT_NE(log.find(c.line), std::string::npos) << c.id << ": " << log;
        if (!c.fileText.empty()) {
            for (int turn = 0; turn < 200 && ReadAll(Beside(L"KvStartup.log")).find(c.fileText) == std::string::npos; ++turn)
                Sleep(25);
            EXPECT_NE(ReadAll(Beside(L"KvStartup.log")).find("\t" + c.fileText), std::string::npos) << c.id << ": " << log;
        }
    }
    // A double click on the icon opens the status window, as command 900.
    DeleteFileW(Beside(L"KvStartup.log").c_str());
    SendMessageW(frame->Window(), kTrayCallback, 0, WM_LBUTTONDBLCLK);
    ASSERT_FALSE(Starts(1).empty()) << "the double click started the status-window program";
    EXPECT_EQ(ReadAll(Beside(L"KvStartup.log")).substr(0, 5), "/FU \"");
    // The plain item: the value itself, no arguments.
    DeleteFileW(Beside(L"KvStartup.log").c_str());
    Command(922);
    const std::vector<std::string> plain = Starts(1);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], "\t") << "no arguments, no file";
}

TEST_F(TrayFrame, AUtilityRunsOnTheWorkerAndOneAtATimePerPrinter) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A nozzle check that holds: a head cleaning chosen meanwhile runs nothing.
    stmtest::Write(Beside(L"KvPrnUtil.hold"), "hold");
    Command(920);
    ASSERT_EQ(LinesOnce(Beside(L"KvPrnUtil.log"), 1).size(), 1u);
    Command(926);
    DeleteFileW(Beside(L"KvPrnUtil.hold").c_str());
    const std::wstring name = L"STM_UtyCall_OBJ_" + std::wstring(printer->Name());
    kv::platform::UniqueHandle semaphore(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()));
    ASSERT_TRUE(semaphore) << "the utility semaphore is named after the printer";
    ASSERT_EQ(WaitForSingleObject(semaphore.get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the check ends";
    ReleaseSemaphore(semaphore.get(), 1, nullptr);
    std::vector<std::string> lines = LinesOnce(Beside(L"KvPrnUtil.log"), 1);
    ASSERT_EQ(lines.size(), 1u) << "the cleaning chosen during the check ran nothing";
    EXPECT_EQ(lines[0], "UtPrintNozzleTestPatternW\t" + Utf8(printer->Name()) + "\t\t\t");
    // Once it has ended the next choice runs.
    Command(926);
    lines = LinesOnce(Beside(L"KvPrnUtil.log"), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 13), "UtCleanHeadW\t");
    // Held by another process's utility (the semaphore taken outside the tray): nothing runs.
    ASSERT_EQ(WaitForSingleObject(semaphore.get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    Command(920);
    Sleep(200);
    EXPECT_EQ(LinesOnce(Beside(L"KvPrnUtil.log"), 2).size(), 2u);
    ReleaseSemaphore(semaphore.get(), 1, nullptr);
}

TEST_F(TrayFrame, TheChosenIconShowsAndAChangeShowsAfterTheReloadMessage) {
    ASSERT_NO_FATAL_FAILURE(SetTargetValue(L"TrayIconSelected", 2));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(frame->Icon(2), nullptr) << "icons 700-702 of the image module";
    EXPECT_EQ(frame->ShownIcon(), frame->Icon(2));
    ASSERT_NO_FATAL_FAILURE(SetTargetValue(L"TrayIconSelected", 1));
    SendMessageW(frame->Window(), kTrayReload, 0, 0);
    EXPECT_EQ(frame->ShownIcon(), frame->Icon(1));
    ASSERT_NO_FATAL_FAILURE(SetTargetValue(L"TrayIconSelected", 7));  // no defined icon: the first
    SendMessageW(frame->Window(), kTrayReload, 0, 0);
    EXPECT_EQ(frame->ShownIcon(), frame->Icon(0));
}

TEST_F(TrayFrame, AnInvitationStartsTheOrderingToolWithItsParameterFile) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, OrderingKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    WritePrivateProfileStringW(L"Invitation", L"Timer", L"3600000", Beside(L"KvOrderInvite.ini").c_str());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(frame->InvitationPeriod(), 3600000u) << "the ordering library's period";
    // No invitation now: nothing starts.
    SendMessageW(frame->Window(), kTrayInvitation, 0, 0);
    Sleep(100);
    EXPECT_TRUE(ReadAll(Beside(L"KvStartup.log")).empty());
    WritePrivateProfileStringW(L"Invitation", L"Allow", L"3", Beside(L"KvOrderInvite.ini").c_str());
    SendMessageW(frame->Window(), kTrayInvitation, 0, 0);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, OrderingKey().c_str());
    ASSERT_FALSE(Starts(1).empty()) << "the ordering tool started";
    const std::string p = Utf8(printer->Name()), d = Utf8(printer->driver), o = Utf8(PortOfQueue());
    const std::string text = " /ASMRT\n /T \"INVITE3\"\n /P \"" + p + "\"\n /D \"" + d + "\"\n /M \"KV470\"\n /O \"" + o + "\"";
    for (int turn = 0; turn < 200 && ReadAll(Beside(L"KvStartup.log")).find(text) == std::string::npos; ++turn) Sleep(25);
    EXPECT_NE(ReadAll(Beside(L"KvStartup.log")).find("\t" + text), std::string::npos) << ReadAll(Beside(L"KvStartup.log"));
    const std::string order = ReadAll(Beside(L"KvOrder.log"));
    EXPECT_NE(order.find("FY08TrelmoIsAllowInvitationW\t" + p + "\t" + d + "\tKV470\t0\t-1\t1"), std::string::npos) << order;
}

TEST_F(TrayFrame, TheWebNavigationStartsOnceADayWhileThePrinterAnswers) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int64_t now = kv::platform::UnixTimeNow();
    struct Case {
        const char* what;
        bool recorded;
        int64_t last;
        bool answers;
        bool starts;
        bool writes;
    } cases[] = {
        {"first check: the time only", false, 0, true, false, true},
        {"first check, no answer", false, 0, false, false, false},
        {"25 hours after", true, now - 25 * 3600, true, true, true},
        {"25 hours after, no answer", true, now - 25 * 3600, false, false, false},
        {"an hour after", true, now - 3600, true, false, false},
    };
    const std::string expected = "/RUN /P \"" + Utf8(printer->Name()) + "\"\t";
    for (const Case& c : cases) {
        DeleteFileW(Beside(L"KvStartup.log").c_str());
        WritePrivateProfileStringW(L"Results", L"PrGetPrinterStatus2", c.answers ? L"16" : L"-1", Beside(L"KvStmRecord.ini").c_str());
        HKEY raw = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, target.c_str(), 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
        if (c.recorded)
            RegSetValueExW(raw, L"LastKickWebNavi", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&c.last), sizeof c.last);
        else
            RegDeleteValueW(raw, L"LastKickWebNavi");
        SendMessageW(frame->Window(), WM_ULVEX_CHECK_WEBNAVI, 0, 0);
        int64_t stored = 0;
        DWORD size = sizeof stored;
        const bool have = RegQueryValueExW(raw, L"LastKickWebNavi", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) ==
                          ERROR_SUCCESS;
        RegCloseKey(raw);
        if (c.writes) {
            EXPECT_TRUE(have && stored >= now) << c.what << ": the time of the check is recorded";
        } else {
            EXPECT_EQ(have ? stored : 0, c.recorded ? c.last : 0) << c.what << ": the record stays";
        }
        const std::vector<std::string> lines = c.starts ? Starts(1) : (Sleep(100), LinesOnce(Beside(L"KvStartup.log"), 0));
        ASSERT_EQ(lines.size(), c.starts ? 1u : 0u) << c.what;
        if (c.starts) {
            EXPECT_EQ(lines[0], expected) << c.what;
        }
    }
}

TEST_F(TrayFrame, ThePrinterCheckTimerFindsADeletedPrinterAndCloses) {
    kv470emu::EmuQueue queue(L"KV470 tf gone " + kPid, L"KV470RYX.dll", printer->driver);
    ASSERT_TRUE(queue.Ok());
    const std::wstring key = stmtest::AddTargetKeyWithTrayIcon(queue.Name());
    ASSERT_FALSE(key.empty());
    HKEY raw = nullptr;
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->CreateMainWindow(kTrayWindowClass, kTrayWindowTitle, GetModuleHandleW(nullptr)));
    frame->printer = queue.Name();
    frame->driver = printer->driver;
    frame->port = L"FILE:";
    frame->model = L"KV470";
    ASSERT_EQ(frame->StartUp(), 1);
    // Still there: the timer only re-arms.
    SendMessageW(frame->Window(), WM_TIMER, kTimerPrinterCheck, 0);
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, frame->Window(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue.Name().c_str()), &h, &defaults));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    SendMessageW(frame->Window(), WM_TIMER, kTimerPrinterCheck, 0);
    EXPECT_TRUE(PeekMessageW(&msg, frame->Window(), WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "the tray closes";
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS) << "its target key went";
    const std::string order = ReadAll(Beside(L"KvOrder.log"));
    EXPECT_NE(order.find("FY07TrelmoCloseExW\t" + Utf8(queue.Name())), std::string::npos) << "the ordering library is told";
    frame.reset();
}

}  // namespace

namespace {

using kv::layers::modules::kQuenby;

HWND TopWindowOf(DWORD pid, const wchar_t* cls, const wchar_t* title) {
    for (int turn = 0; turn < 1200; ++turn) {
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, cls, title)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(found, &owner);
            if (owner == pid && (title != nullptr || IsWindowVisible(found))) return found;
        }
        Sleep(25);
    }
    return nullptr;
}

// The screen under the window, as a person sees it, into <build>/<arch>/screens/<name>.png.
bool CaptureFromScreen(HWND window, const std::wstring& name) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const auto screen = kv::platform::UniqueWindowDC::Get(nullptr);
    const std::vector<uint8_t> rgb = afx::testing::CopyPixels(screen.get(), r);
    if (rgb.empty()) return false;
    const std::wstring folder = stmtest::ProgramFolder() + L"..\\screens";
    CreateDirectoryW(folder.c_str(), nullptr);
    return afx::testing::WritePng(folder + L"\\" + name + L".png", static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgb);
}

}  // namespace

// The program as a person meets it: a right click on the icon shows the menu, the arrow keys
// move over it (separators are skipped) and Enter chooses the item, whose tool starts. Each start
// is read back from the control folder's journal: the first runs the tool for real, the others
// are answered there and run nothing.
TEST_F(TrayFrame, ARightClickShowsTheMenuAndAKeyboardChoiceStartsTheItem) {
    const std::wstring control = stmtest::MakeControlFolder(L"quenby_menu");
    stmtest::SharedControlFolder shared(control);
    ASSERT_EQ(KvPeClearSharedLaunches(), KVPE_OK);
    DWORD pid = 0;
    const auto tray = stmtest::StartOnFreeClock(
        L"\"" + stmtest::ProgramFolder() + kQuenby + L"\" /P \"" + printer->Name() + L"\"", control, &pid);
    ASSERT_TRUE(tray);
    const HWND window = TopWindowOf(pid, kTrayWindowClass, kTrayWindowTitle);
    ASSERT_NE(window, nullptr) << "the tray runs";
    PostMessageW(window, kTrayCallback, 0, WM_RBUTTONDOWN);  // the icon's right click
    const HWND menu = TopWindowOf(pid, L"#32768", nullptr);
    ASSERT_NE(menu, nullptr) << "the context menu shows";
    Sleep(200);  // drawn
    EXPECT_TRUE(CaptureFromScreen(menu, std::wstring(L"quenby_context_menu_") + (sizeof(void*) == 8 ? L"x64" : L"x86")));
    // Down to the fourth item: the printer, the preferences, the nozzle check, the head cleaning.
    for (int i = 0; i < 4; ++i) PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    const std::vector<std::string> lines = Starts(1);
    ASSERT_FALSE(lines.empty()) << "the chosen item's tool started";
    const std::string log = ReadAll(Beside(L"KvStartup.log"));
    EXPECT_EQ(log.substr(0, 5), "/FU \"") << log;
    EXPECT_NE(log.find("\t/DP\n/P \"" + Utf8(printer->Name()) + "\""), std::string::npos) << "item 921's parameter file: " << log;
    std::vector<KvPeSharedLaunch> journal = stmtest::SharedLaunchesOnce(1);
    ASSERT_EQ(journal.size(), 1u) << "one start";
    EXPECT_EQ(journal[0].processId, pid) << "by the tray";
    EXPECT_EQ(_wcsicmp(stmtest::FileNameOf(journal[0].launch.file).c_str(), L"KvStartup.exe"), 0) << Utf8(journal[0].launch.file);
    EXPECT_EQ(std::wstring(journal[0].launch.parameters).substr(0, 5), L"/FU \"");
    EXPECT_FALSE(journal[0].launch.answered) << "the tool ran";

    // The other items by the keyboard, their starts answered in the control folder.
    ASSERT_EQ(KvPeAnswerSharedLaunch(L"KvStartup.exe", nullptr, 0), KVPE_OK);
    ASSERT_EQ(KvPeAnswerSharedLaunch(L"KVDRVUPD.EXE", nullptr, 0), KVPE_OK);
    DeleteFileW(Beside(L"KvStartup.log").c_str());
    const std::wstring p = printer->Name();
    struct Case {
        int downs;           // arrow presses: the shown items in order, separators skipped
        const wchar_t* item;
        const wchar_t* program;
        std::wstring parameters;  // exactly, or up to its end when `prefix`
        bool prefix;
    } cases[] = {
        {1, L"900 the printer (status window)", L"KvStartup.exe", L"/FU \"", true},
        {2, L"901 the preferences", L"KvStartup.exe", L"/FU \"", true},
        {5, L"922 the plain tool", L"KvStartup.exe", L"", false},
        {6, L"925 the web navigation", L"KvStartup.exe", L"/SETUP /P \"" + p + L"\"", false},
        {10, L"929 the driver update", L"KVDRVUPD.EXE", L"/DRVUPDATE /P1", false},
        {11, L"950 the shell item", L"KvStartup.exe", L"/web kv470", false},
    };
    for (const Case& c : cases) {
        const size_t before = journal.size();
        PostMessageW(window, kTrayCallback, 0, WM_RBUTTONDOWN);
        ASSERT_NE(TopWindowOf(pid, L"#32768", nullptr), nullptr) << Utf8(c.item) << ": the menu shows";
        for (int i = 0; i < c.downs; ++i) PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
        journal = stmtest::SharedLaunchesOnce(before + 1);
        ASSERT_EQ(journal.size(), before + 1) << Utf8(c.item) << ": one start";
        const KvPeLaunch& start = journal.back().launch;
        EXPECT_EQ(journal.back().processId, pid);
        EXPECT_EQ(_wcsicmp(stmtest::FileNameOf(start.file).c_str(), c.program), 0) << Utf8(c.item) << ": " << Utf8(start.file);
        const std::wstring parameters = start.parameters;
        if (c.prefix) {
            EXPECT_EQ(parameters.substr(0, c.parameters.size()), c.parameters) << Utf8(c.item) << ": " << Utf8(parameters);
            // The parameter file the tool would have read and deleted.
            const size_t open = parameters.find(L'"'), close = parameters.rfind(L'"');
            if (open != std::wstring::npos && close > open) DeleteFileW(parameters.substr(open + 1, close - open - 1).c_str());
        } else {
            EXPECT_EQ(parameters, c.parameters) << Utf8(c.item);
        }
        EXPECT_TRUE(start.answered) << Utf8(c.item);
    }
    KvPeClearSharedLaunches();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(tray.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
}

namespace {

// A visible top-level window of this process's class, or null.
HWND OwnWindow(const wchar_t* cls) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, cls, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == GetCurrentProcessId() && IsWindowVisible(found)) return found;
    }
    return nullptr;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM l) {
    wchar_t cls[32] = {}, text[1024] = {};
    GetClassNameW(child, cls, 32);
    if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(child, text, 1024) > 0) *reinterpret_cast<std::wstring*>(l) = text;
    return TRUE;
}

// What a person sees of the message box that `call` shows: its caption and text (empty when no
// box shows); the box is captured into the screens folder and closed by its OK button.
struct SeenBox {
    bool shown = false;
    std::wstring caption, text;
};
template <class Call>
SeenBox AnswerBox(const std::wstring& screen, Call call) {
    SeenBox box;
    std::atomic<bool> returned{false};
    std::thread person([&] {
        // Until the call returns: a box left open would hold it for ever.
        while (!returned) {
            if (HWND w = OwnWindow(L"#32770")) {
                if (!box.shown) {  // the first box is read; every box is closed
                    Sleep(200);    // drawn
                    box.shown = true;
                    wchar_t caption[300] = {};
                    GetWindowTextW(w, caption, 300);
                    box.caption = caption;
                    EnumChildWindows(w, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
                    CaptureFromScreen(w, screen);
                }
                PostMessageW(w, WM_COMMAND, IDOK, 0);
                Sleep(100);
                continue;
            }
            Sleep(25);
        }
    });
    call();
    returned = true;
    person.join();
    return box;
}

// Sets the keys down in this thread's keyboard state (as GetKeyState reads it) while it lives.
class KeysDown {
public:
    explicit KeysDown(const std::vector<BYTE>& keys) {
        GetKeyboardState(saved_);
        BYTE now[256];
        std::copy(saved_, saved_ + 256, now);
        for (BYTE k : keys) now[k] = 0x80;
        SetKeyboardState(now);
    }
    ~KeysDown() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256] = {};
};

std::wstring Arch() { return sizeof(void*) == 8 ? L"x64" : L"x86"; }

}  // namespace

// While the driver installer runs, the status window, the preferences and a tool with a parameter
// file are not started: a box says so (the image module's text 35277 under caption 1100); once
// the installer ends the same choice starts.
TEST_F(TrayFrame, WhileTheInstallerRunsTheItemsShowTheBusyBoxAndStartNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    kv::platform::UniqueHandle installer(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    ASSERT_TRUE(installer);
    for (UINT id : {IDM_STATUS_WINDOW, IDM_SET_ENV, 921u}) {
        DeleteFileW(Beside(L"KvStartup.log").c_str());
        const SeenBox box = AnswerBox(L"quenby_installer_busy_" + Arch(), [&] { Command(id); });
        ASSERT_TRUE(box.shown) << id << ": the busy box";
        EXPECT_EQ(box.caption, L"KV470 Status Monitor") << id;
        EXPECT_EQ(box.text, L"The printer driver is being installed or updated. Try again when the installation has finished.") << id;
        Sleep(100);
        EXPECT_TRUE(ReadAll(Beside(L"KvStartup.log")).empty()) << id << " started a program while the installer ran";
    }
    installer.reset();
    DeleteFileW(Beside(L"KvStartup.log").c_str());
    const SeenBox none = AnswerBox(L"quenby_unexpected_box_" + Arch(), [&] { Command(IDM_STATUS_WINDOW); });
    EXPECT_FALSE(none.shown) << "no box once the installer ended: " << Utf8(none.text);
    EXPECT_FALSE(Starts(1).empty()) << "the status window starts once the installer ended";
}

// Ctrl+Shift+Space held on the icon's right click closes the tray without a menu; a right click
// with fewer of those keys shows the menu.
TEST_F(TrayFrame, CtrlShiftSpaceOnTheRightClickClosesTheTray) {
    struct Case {
        const char* what;
        std::vector<BYTE> keys;
        bool closes;
    } cases[] = {
        {"Ctrl+Shift+Space", {VK_CONTROL, VK_SHIFT, VK_SPACE}, true},
        {"Ctrl+Shift", {VK_CONTROL, VK_SHIFT}, false},
        {"Shift+Space", {VK_SHIFT, VK_SPACE}, false},
        {"no key", {}, false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        std::atomic<bool> returned{false}, menuShown{false};
        // A person who finds the menu shown closes it with Escape.
        std::thread person([&] {
            while (!returned) {  // a menu left open would hold the right click for ever
                if (OwnWindow(L"#32768") != nullptr) {
                    menuShown = true;
                    PostMessageW(frame->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
                    Sleep(100);
                    continue;
                }
                Sleep(25);
            }
        });
        {
            KeysDown keys(c.keys);
            SendMessageW(frame->Window(), kTrayCallback, 0, WM_RBUTTONDOWN);
        }
        returned = true;
        person.join();
        MSG msg{};
        EXPECT_EQ(PeekMessageW(&msg, frame->Window(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE, c.closes) << c.what;
        EXPECT_EQ(menuShown.load(), !c.closes) << c.what;
    }
}

// The mask timer (every 3 s) closes the tray once the printer's status monitor is switched off
// ("STMSetting" of its driver data), leaving its target key while the printer is there; while
// the monitor is on, or while a utility runs, it re-arms.
TEST_F(TrayFrame, TheMaskTimerClosesTheTrayOnceTheStatusMonitorIsSwitchedOff) {
    ASSERT_NO_FATAL_FAILURE(Start());
    HANDLE raw = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer->Name()), &raw, &defaults));
    struct Queue {
        HANDLE h;
        ~Queue() {
            Set(0);  // switched on again (Wine deletes no printer data)
            ClosePrinter(h);
        }
        void Set(DWORD value) {
            SetPrinterDataExW(h, L"PrinterDriverData", L"STMSetting", REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
        }
    } queue{raw};
    auto fire = [&] {
        SendMessageW(frame->Window(), WM_TIMER, kTimerMaskCheck, 0);
        MSG msg{};
        const bool closes = PeekMessageW(&msg, frame->Window(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
        const bool armed = KillTimer(frame->Window(), kTimerMaskCheck) != FALSE;
        if (armed) SetTimer(frame->Window(), kTimerMaskCheck, 3000, nullptr);
        return std::make_pair(closes, armed);
    };
    queue.Set(0);
    EXPECT_EQ(fire(), std::make_pair(false, true)) << "switched on: re-armed";
    // A utility running (a nozzle check that holds) keeps the tray whatever the setting.
    stmtest::Write(Beside(L"KvPrnUtil.hold"), "hold");
    Command(920);
    ASSERT_EQ(LinesOnce(Beside(L"KvPrnUtil.log"), 1).size(), 1u);
    queue.Set(1);
    EXPECT_EQ(fire(), std::make_pair(false, true)) << "a utility runs: re-armed";
    DeleteFileW(Beside(L"KvPrnUtil.hold").c_str());
    const std::wstring name = L"STM_UtyCall_OBJ_" + std::wstring(printer->Name());
    kv::platform::UniqueHandle semaphore(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()));
    ASSERT_TRUE(semaphore);
    ASSERT_EQ(WaitForSingleObject(semaphore.get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the check ends";
    ReleaseSemaphore(semaphore.get(), 1, nullptr);
    EXPECT_EQ(fire(), std::make_pair(true, false)) << "switched off: the tray closes";
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, target.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << "the target key stays";
    if (key != nullptr) RegCloseKey(key);
}

// The tray's usage counters (kind 3, 14 counters) go to the driver's usage-log module when the
// 15-minute timer asks and when the tray ends; each write hands over what was counted since the
// last one (the counters are emptied after a write, never added twice).
TEST_F(TrayFrame, TheUsageCountersAreWrittenEveryQuarterHourAndAtTheEndEachCountOnce) {
    // The usage log switched on for the model: the module in the driver's data file, the profile's
    // STM_LOG, the serial id from the profile's status module.
    for (const wchar_t* module : {L"KvAppLog.dll", L"KvStmSerial.dll"}) stmtest::CopyBesideProgram(module, printer->Folder());
    stmtest::Write(Beside(L"KvAppLog.ini"), "[Answers]\r\nDeviceID=KV470\r\n[Stored]\r\nCounters=\r\n");
    stmtest::Write(Beside(L"KvStmSerial.ini"), "[Serial]\r\nCached=AB12C34567\r\n");
    DeleteFileW(Beside(L"KvAppLog.log").c_str());
    const std::wstring vif = stmtest::DriverFolder() + L"\\" + std::wstring(kFile.begin(), kFile.end()) + L".INF";
    struct SwitchedOn {
        std::wstring vif, profile;
        SwitchedOn(const std::wstring& v, const std::wstring& p) : vif(v), profile(p) {
            WritePrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", L"KvAppLog.dll", vif.c_str());
            WritePrivateProfileStringW(L"KV470", L"PrnDll", L"KvStmSerial.dll", profile.c_str());
            WritePrivateProfileStringW(L"KV470", L"STM_LOG", L"1", profile.c_str());
        }
        ~SwitchedOn() {
            WritePrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", nullptr, vif.c_str());
            WritePrivateProfileStringW(L"KV470", L"PrnDll", L"KvStmRecord.dll", profile.c_str());
            WritePrivateProfileStringW(L"KV470", L"STM_LOG", nullptr, profile.c_str());
        }
    } on(vif, printer->profile);
    auto counters = [](std::initializer_list<int> counted) {
        std::vector<int> c(14, 0);
        for (int i : counted) ++c[static_cast<size_t>(i)];
        std::string out = "IncrementMultiLog STM_TrayIcon_AB12C34567.xml 14:";
        for (int v : c) out += " " + std::to_string(v);
        return out + "\r\n";
    };
    auto quarterHour = [&] {
        SendMessageW(frame->Window(), WM_TIMER, kTimerUsageLog, 0);
        MSG msg{};
        ASSERT_TRUE(PeekMessageW(&msg, frame->Window(), WM_ULVEX_FLUSH_STMLOG, WM_ULVEX_FLUSH_STMLOG, PM_REMOVE))
            << "the timer asks for the write";
        DispatchMessageW(&msg);
    };
    ASSERT_NO_FATAL_FAILURE(Start());  // counter 1: the tray started
    Command(IDM_STATUS_WINDOW);    // counter 2: the status window
    Command(928);                  // counter 11: the ink-change check
    quarterHour();
    std::string expected = counters({1, 2, 11});
    EXPECT_EQ(ReadAll(Beside(L"KvAppLog.log")), expected);
    Command(927);  // counter 11: the launch manager
    Command(920);  // counter 4: the nozzle check, counted by the utility worker once it has run
    const std::wstring name = L"STM_UtyCall_OBJ_" + std::wstring(printer->Name());
    kv::platform::UniqueHandle semaphore(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()));
    ASSERT_TRUE(semaphore);
    ASSERT_EQ(WaitForSingleObject(semaphore.get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the check ends";
    ReleaseSemaphore(semaphore.get(), 1, nullptr);
    quarterHour();
    expected += counters({4, 11});
    EXPECT_EQ(ReadAll(Beside(L"KvAppLog.log")), expected) << "only what was counted since the last write";
    quarterHour();
    EXPECT_EQ(ReadAll(Beside(L"KvAppLog.log")), expected) << "nothing counted: nothing written";
    Command(IDM_SET_ENV);  // counter 3: the preferences
    frame.reset();
    expected += counters({3});
    EXPECT_EQ(ReadAll(Beside(L"KvAppLog.log")), expected) << "the tray's end writes what is left";
    for (const wchar_t* file : {L"KvAppLog.ini", L"KvAppLog.log", L"KvStmSerial.ini"}) DeleteFileW(Beside(file).c_str());
}
