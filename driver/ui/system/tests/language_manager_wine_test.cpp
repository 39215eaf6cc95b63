// The language manager over the language module and the registry-service module: a driver
// folder of the test's own (driver-information file, both modules), the shortcuts it lists made
// and removed, the region handed over by the installer, and the folder codes.
#include <windows.h>
#include <winspool.h>
#include <shlobj.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "platform/clock.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(folder + L"\\" + name);
            else DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

class LanguageManager : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"kv_lmw_" + std::to_wstring(GetCurrentProcessId());
        DeleteTree(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        for (const wchar_t* m : {L"Tavlmw.dll", test::kRegistryServiceModule})
            ASSERT_TRUE(CopyFileW((ModuleFolder() + m).c_str(), (folder_ + L"\\" + m).c_str(), FALSE)) << Narrow(m);
        info_ = folder_ + L"\\KV470.INI";
        driver_ = L"KV470 Languages " + std::to_wstring(GetCurrentProcessId());
        key_ = L"SOFTWARE\\Norda\\PRINTER\\" + driver_;
        WriteInfo(true);
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str());
        DeleteTree(folder_);
    }
    void WriteInfo(bool withModule) {
        std::wofstream f(Narrow(info_));
        f << L"[User Mode Printer Driver Information]\n";
        if (withModule) f << L"LMWModuleI=Tavlmw.dll\n";
#ifdef _WIN64
        f << L"Vantry0164=Vantry64.dll\n";
#else
        f << L"Vantry01=Vantry32.dll\n";
#endif
        f << L"[Region Setting]\nRegion=W\n"
             L"[LanguageModule]\nLanguages=1033,1031\nDefault=1033\n"
             L"[LanguageModule.1033]\nRegion=W\n[LanguageModule.1031]\nRegion=B\n"
             L"[ShortcutInfo]\nProfileItems=SC_UPDATE_NT,SC_MANUAL,SC_STM_NT\nProfilePath=%40000%\\Links\n"
             L"[ShortcutInfo.Strings]\nProductName=KV470 Tools\n[ShortcutInfo.Strings.1031]\nProductName=KV470 Werkzeuge\n"
             L"[SC_UPDATE_NT]\nSubDir=%ProductName%\nName=Update\nAppName=%11%\\kvupdate.exe\nCmdLine=/update\n"
             L"[SC_MANUAL]\nSubDir=%ProductName%\\Docs\nName=Manual\nAppName=%40000%\\manual.exe\n"
             L"CmdLine=%UnknownMacro% %123% 50%\n"
             L"[SC_STM_NT]\nSubDir=%ProductName%\nName=Status\nAppName=%40000%\\stm.exe\nCmdLine=\n";
    }
    std::unique_ptr<CQYMLManager> Manager(HANDLE printer = nullptr, const wchar_t* printerName = nullptr) {
        auto m = std::make_unique<CQYMLManager>();
        EXPECT_EQ(m->Initialize(driver_.c_str(), info_.c_str(), printerName, printer), S_OK);
        return m;
    }
    bool HasValue(const wchar_t* name) {
        return RegGetValueW(HKEY_LOCAL_MACHINE, key_.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    void SetDword(const wchar_t* name, DWORD value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
        RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(k);
    }
    void SetString(const wchar_t* name, const std::wstring& value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
        RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    std::wstring Links() const { return folder_ + L"\\Links"; }

    std::wstring folder_, info_, driver_, key_;
};

TEST_F(LanguageManager, ProfileAndMacros) {
    auto m = Manager();
    ASSERT_EQ(m->ReadShortcutProfile(), S_OK);
    EXPECT_EQ(m->ProfilePath(), Links());
    ASSERT_EQ(m->Shortcuts().size(), 3u);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const ShortcutRecord& update = m->Shortcuts()[0];
    EXPECT_EQ(update.itemName, L"SC_UPDATE_NT");
    EXPECT_EQ(update.linkPath, Links() + L"\\KV470 Tools\\Update.lnk") << "strings of the module's default language";
    EXPECT_EQ(update.target, std::wstring(system) + L"\\kvupdate.exe");
    EXPECT_EQ(update.arguments, L"/update");
    const ShortcutRecord& manual = m->Shortcuts()[1];
    EXPECT_EQ(manual.linkPath, Links() + L"\\KV470 Tools\\Docs\\Manual.lnk");
    EXPECT_EQ(manual.target, folder_ + L"\\manual.exe");
    EXPECT_EQ(manual.arguments, L"UnknownMacro 123 50%") << "unresolved names stay bare; a lone percent is copied";

    // A missing key ends the reading; the records before it stay.
    WritePrivateProfileStringW(L"SC_STM_NT", L"Name", nullptr, info_.c_str());
    EXPECT_EQ(m->ReadShortcutProfile(), E_FAIL);
    EXPECT_EQ(m->Shortcuts().size(), 2u);
    WritePrivateProfileStringW(L"ShortcutInfo", L"ProfilePath", nullptr, info_.c_str());
    EXPECT_EQ(m->ReadShortcutProfile(), E_FAIL);
    EXPECT_TRUE(m->Shortcuts().empty());
}

TEST_F(LanguageManager, ShortcutsMadeOnceAndRemoved) {
    platform::ManualClock clock;  // the folder waits of the removal
    platform::ScopedClock scoped(clock);
    auto m = Manager();
    const int skip[] = {501, 502, 503};
    ASSERT_EQ(m->UpdateShortcuts(skip, 3), S_OK);
    const std::wstring manual = Links() + L"\\KV470 Tools\\Docs\\Manual.lnk";
    EXPECT_TRUE(Exists(manual)) << "an item of no known kind is made";
    EXPECT_FALSE(Exists(Links() + L"\\KV470 Tools\\Update.lnk")) << "kind 501 skipped";
    EXPECT_FALSE(Exists(Links() + L"\\KV470 Tools\\Status.lnk")) << "kind 503 skipped";
    EXPECT_TRUE(HasValue(L"ShortcutLangID"));
    EXPECT_EQ(m->UpdateShortcuts(nullptr, 0), S_FALSE) << "made before: nothing more";
    EXPECT_FALSE(Exists(Links() + L"\\KV470 Tools\\Update.lnk"));

    // The shortcut points at its program with its arguments.
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link)), S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(manual.c_str(), STGM_READ), S_OK);
    wchar_t target[MAX_PATH] = {}, arguments[MAX_PATH] = {};
    link->GetPath(target, MAX_PATH, nullptr, 0);
    link->GetArguments(arguments, MAX_PATH);
    EXPECT_EQ(Narrow(target), Narrow(folder_ + L"\\manual.exe"));
    EXPECT_STREQ(arguments, L"UnknownMacro 123 50%");
    file->Release();
    link->Release();
    CoUninitialize();

    ASSERT_EQ(m->RemoveShortcuts(), S_OK);
    EXPECT_FALSE(Exists(manual));
    EXPECT_FALSE(Exists(Links() + L"\\KV470 Tools")) << "emptied folders go";
    EXPECT_FALSE(HasValue(L"ShortcutLangID"));

    // Without a skip list every item is made, in the installer's language.
    ASSERT_NO_FATAL_FAILURE(SetDword(L"InstallDefaultLang", 1031));
    auto german = Manager();
    ASSERT_EQ(german->UpdateShortcuts(nullptr, 0), S_OK);
    for (const wchar_t* name : {L"Update.lnk", L"Status.lnk", L"Docs\\Manual.lnk"})
        EXPECT_TRUE(Exists(Links() + L"\\KV470 Werkzeuge\\" + name)) << Narrow(name);
    DWORD language = 0, size = sizeof language;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, key_.c_str(), L"ShortcutLangID", RRF_RT_REG_DWORD, nullptr, &language, &size), 0);
    EXPECT_EQ(language, 1031u);
    // Removed in the language they were made in, whatever the installer's language is now.
    ASSERT_NO_FATAL_FAILURE(SetDword(L"InstallDefaultLang", 1033));
    ASSERT_EQ(Manager()->RemoveShortcuts(), S_OK);
    EXPECT_FALSE(Exists(Links() + L"\\KV470 Werkzeuge"));
    EXPECT_TRUE(Exists(Links())) << "the shortcut root stays";
}

TEST_F(LanguageManager, EmptyFoldersOnlyInsideTheRoot) {
    auto m = Manager();
    ASSERT_EQ(m->ReadShortcutProfile(), S_OK);
    const std::wstring busy = Links() + L"\\A\\B";
    ASSERT_EQ(CQYShortcutHelper::CreateFolderChain(busy + L"\\C\\x.lnk"), S_OK);
    ASSERT_TRUE(Exists(busy + L"\\C"));
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    // A folder holding a sub-folder that never empties: five rounds of a second, then it stays.
    EXPECT_EQ(m->RemoveEmptyFolders(busy + L"\\x.lnk"), 1);
    EXPECT_EQ(clock.SleptMs(), 5000u);
    EXPECT_TRUE(Exists(busy));
    // The empty chain goes up to the root, not beyond.
    EXPECT_EQ(m->RemoveEmptyFolders(busy + L"\\C\\x.lnk"), 0);
    EXPECT_FALSE(Exists(Links() + L"\\A"));
    EXPECT_TRUE(Exists(Links()));
    // A link outside the root removes nothing.
    const std::wstring outside = folder_ + L"\\Elsewhere\\Empty";
    ASSERT_EQ(CQYShortcutHelper::CreateFolderChain(outside + L"\\x.lnk"), S_OK);
    EXPECT_EQ(m->RemoveEmptyFolders(outside + L"\\x.lnk"), 0);
    EXPECT_TRUE(Exists(outside));
    // A file keeps its folder.
    ASSERT_EQ(CQYShortcutHelper::CreateFolderChain(Links() + L"\\D\\x.lnk"), S_OK);
    std::ofstream(Narrow(Links() + L"\\D\\keep.txt")) << "x";
    EXPECT_EQ(m->RemoveEmptyFolders(Links() + L"\\D\\x.lnk"), 1);
    EXPECT_TRUE(Exists(Links() + L"\\D\\keep.txt"));
}

TEST_F(LanguageManager, WithoutTheModuleNothingHappens) {
    WriteInfo(false);
    auto m = Manager();
    EXPECT_EQ(m->UpdateShortcuts(nullptr, 0), E_FAIL);
    EXPECT_EQ(m->RemoveShortcuts(), E_FAIL);
    EXPECT_EQ(m->UpdateInstalledRegion(1), E_FAIL);
    EXPECT_EQ(m->CreateLangInformation(), E_FAIL);
    EXPECT_FALSE(Exists(Links()));
    EXPECT_FALSE(HasValue(L"ShortcutLangID"));
}

TEST_F(LanguageManager, FolderCodes) {
    auto m = Manager();
    wchar_t windows[MAX_PATH] = {}, system[MAX_PATH] = {}, appData[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, appData);
    struct Case { int code; std::wstring expected; };
    for (const Case& c : {Case{10, windows}, Case{11, system}, Case{0x4000 + 0x23, appData}, Case{40000, folder_}}) {
        wchar_t out[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        EXPECT_EQ(m->GetFolderPath(c.code, out, &size), S_OK) << c.code;
        EXPECT_EQ(Narrow(out), Narrow(c.expected)) << c.code;
        EXPECT_EQ(size, c.expected.size() + 1) << c.code;
    }
    wchar_t small[4] = {};
    DWORD size = 4;
    EXPECT_EQ(m->GetFolderPath(40000, small, &size), S_OK);
    EXPECT_EQ(std::wstring(small), folder_.substr(0, 3)) << "copied within the size";
    EXPECT_EQ(size, folder_.size() + 1);
    for (int code : {0, 12, 0x4000 + 0x05, 0x4000, 39999})
        EXPECT_EQ(m->GetFolderPath(code, small, &size), E_INVALIDARG) << code;
    EXPECT_EQ(m->GetFolderPath(10, small, nullptr), E_INVALIDARG);
}

// The region the installer handed over is applied once per printer; without a valid one the
// driver-information file's region goes to the printer.
TEST_F(LanguageManager, InstalledRegion) {
    test::InstalledQueue queue(L"KV470 Region", test::DriverModules());
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue.Queue().c_str()), printer.put(), &all));
    auto m = Manager(printer.get(), queue.Queue().c_str());
    auto printerDword = [&](const wchar_t* name) {
        DWORD type = 0, value = 0, needed = 0;
        return GetPrinterDataW(printer.get(), const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                               &needed) == ERROR_SUCCESS ? value : 0xFFFFFFFFu;
    };
    auto printerText = [&](const wchar_t* name) {
        wchar_t text[64] = {};
        DWORD type = 0, needed = 0;
        GetPrinterDataW(printer.get(), const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(text), sizeof text, &needed);
        return std::wstring(text);
    };

    ASSERT_NO_FATAL_FAILURE(SetString(L"InstalledRegion", L"B"));
    EXPECT_EQ(m->UpdateInstalledRegion(0), S_OK);
    EXPECT_EQ(printerDword(L"ActiveRegionInfo"), 1u);
    EXPECT_FALSE(HasValue(L"InstalledRegion")) << "consumed";

    ASSERT_NO_FATAL_FAILURE(SetString(L"InstalledRegion", L"Q"));
    EXPECT_EQ(m->UpdateInstalledRegion(0), S_OK) << "applied before";
    EXPECT_TRUE(HasValue(L"InstalledRegion")) << "not looked at";

    // A region the module does not know: the file's region is stored for the printer.
    EXPECT_EQ(m->UpdateInstalledRegion(1), S_OK);
    EXPECT_EQ(printerText(L"InstalledRegion"), L"W");
    EXPECT_FALSE(HasValue(L"InstalledRegion"));
    printer.reset();  // the queue and its printer data go with it
}

}  // namespace
}  // namespace kv::driversystem
