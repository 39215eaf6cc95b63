// The URL service (CGoNordaUrl) over the stand-in URL-service module beside an emulated
// KV470's driver data file, and the status module's URL exports over the driver's registry
// keys ("GONORDA" asking the service).
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/driverinstall/driver_install.h"
#include "driver/statusmonitor/ordering/GoNordaUrl.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

const std::string kProfile =
    "QYWVER=1.02\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";
constexpr wchar_t kInfo[] = L"User Mode Printer Driver Information";

// An emulated KV470 whose driver data file names the URL-service stand-in.
struct UrlPrinter {
    explicit UrlPrinter(const std::wstring& tag, const wchar_t* module = L"KvGoNorda.dll",
                        const wchar_t* key = L"GoNordaModuleI")
        : printer(tag, "KV470", kProfile) {
        dataFile = kv::layers::QueueDataFile(printer.Name());
        folder = dataFile.substr(0, dataFile.rfind(L'\\'));
        stmtest::CopyBesideProgram(L"KvGoNorda.dll", folder);
        stmtest::CopyBesideProgram(L"KvGoNordaV1.dll", folder);
        WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", L"", dataFile.c_str());
        if (module != nullptr) WritePrivateProfileStringW(kInfo, key, module, dataFile.c_str());
        DeleteFileW(Log().c_str());
        DeleteFileW(Ini().c_str());
        ioKey = L"Software\\Norda\\" + printer.driver + L" IO_URL";
        tsKey = L"Software\\Norda\\" + printer.driver + L" TS_URL";
    }
    ~UrlPrinter() {
        DeleteFileW(Log().c_str());
        DeleteFileW(Ini().c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, ioKey.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, tsKey.c_str());
    }
    std::wstring Log() const { return folder + L"\\KvGoNorda.log"; }
    std::wstring Ini() const { return folder + L"\\KvGoNorda.ini"; }
    void Answer(int category, const wchar_t* url) const {
        WritePrivateProfileStringW(L"Urls", std::to_wstring(category).c_str(), url, Ini().c_str());
    }
    void Reply(const wchar_t* key, const wchar_t* value) const {
        WritePrivateProfileStringW(L"Reply", key, value, Ini().c_str());
    }
    std::string Calls() const {
        std::ifstream in(Log().c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void SetValue(const std::wstring& path, const wchar_t* name, const wchar_t* value) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    const wchar_t* Name() const { return printer.Name(); }
    const wchar_t* Driver() const { return printer.driver.c_str(); }

    TellvanePrinter printer;
    std::wstring dataFile, folder, ioKey, tsKey;
};

const wchar_t kAddressW[] = L"http://ink.example.com/order?m=KV470";
constexpr DWORD kAddressBytes = (sizeof(kAddressW) / sizeof(wchar_t)) * 2;  // (n + 1) * 2

TEST(UrlService, TheSizeRuleExactAndOneByteLess) {
    UrlPrinter p(L"Us");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.Answer(2, kAddressW);
    CGoNordaUrl service(p.Name());
    EXPECT_EQ(std::wstring(service.GetModelName().c_str()), L"KV470");
    wchar_t buffer[128] = {};
    DWORD size = kAddressBytes - 1;
    EXPECT_EQ(service.GetGoNordaUrl(buffer, L"CLK=1", 2, &size), 2);
    EXPECT_EQ(size, kAddressBytes);
    EXPECT_EQ(buffer[0], 0);  // nothing copied
    EXPECT_EQ(service.GetGoNordaUrl(buffer, L"CLK=1", 2, &size), 0);
    EXPECT_EQ(size, kAddressBytes);
    EXPECT_STREQ(buffer, kAddressW);
    // The printer name goes to VQ_GetURL2W, the module's copy is freed with VQ_freeW.
    const std::string expected = "VQ_GetURL2W\t2\t" + stmtest::Narrow(p.Name()) + "\tCLK=1\nVQ_freeW\n";
    EXPECT_EQ(p.Calls(), expected + expected);
    CStmString url;
    size = 0;
    EXPECT_EQ(service.GetGoNordaUrl2(url, nullptr, 0x102, &size), 0);  // the low byte is the category
    EXPECT_STREQ(url.c_str(), kAddressW);
    EXPECT_EQ(size, kAddressBytes);
}

TEST(UrlService, AnOlderModuleAnswersByModelNameAndItsCopyIsFreedByTheCaller) {
    UrlPrinter p(L"Uv", L"KvGoNordaV1.dll");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.Answer(6, L"http://support.example.com/");
    CGoNordaUrl service(p.Name());
    CStmString url;
    DWORD size = 0;
    EXPECT_EQ(service.GetGoNordaUrl2(url, L"x=1", 6, &size), 0);
    EXPECT_STREQ(url.c_str(), L"http://support.example.com/");
    EXPECT_EQ(p.Calls(), "VQ_GetURLW\t6\tKV470\tx=1\n");  // no VQ_freeW in this module
}

TEST(UrlService, TheSecondModuleKeyServesWhenTheFirstIsEmptyAndOnlyBareNamesLoad) {
    UrlPrinter second(L"Uk");
    ASSERT_TRUE(second.printer.queue->Ok());
    second.Answer(7, L"http://smart.example.com/");
    CGoNordaUrl service(second.Name());
    CStmString path;
    ASSERT_TRUE(service.GetModuleName(path));
    EXPECT_EQ(std::wstring(path.c_str()), second.folder + L"\\KvGoNorda.dll");
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", L"KvGoNordaV1.dll", second.dataFile.c_str());
    ASSERT_TRUE(service.GetModuleName(path));
    EXPECT_EQ(std::wstring(path.c_str()), second.folder + L"\\KvGoNordaV1.dll");
    // A name with a folder part is not loaded: failure, buffer and size untouched.
    for (const wchar_t* name : {L"..\\KvGoNorda.dll", L"C:\\KvGoNorda.dll", L"sub/KvGoNorda.dll"}) {
        WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", name, second.dataFile.c_str());
        wchar_t buffer[64] = {L'q'};
        DWORD size = 77;
        EXPECT_EQ(service.GetGoNordaUrl(buffer, nullptr, 7, &size), 1);
        EXPECT_EQ(size, 77u);
        EXPECT_EQ(buffer[0], L'q');
    }
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", nullptr, second.dataFile.c_str());
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI", nullptr, second.dataFile.c_str());
    CStmString none;
    EXPECT_FALSE(service.GetModuleName(none));
}

TEST(UrlService, EachMalformedReplyIsAFailure) {
    UrlPrinter p(L"Um");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.Answer(2, kAddressW);
    struct Case {
        const wchar_t* length;
        const wchar_t* unterminated;
    } cases[] = {{L"0", L"0"}, {L"-1", L"0"}, {L"-2147483648", L"0"}, {L"5000", L"0"}, {L"2049", L"0"}, {L"", L"1"}};
    for (const Case& c : cases) {
        p.Reply(L"Length", c.length[0] != 0 ? c.length : nullptr);
        p.Reply(L"Unterminated", c.unterminated);
        CGoNordaUrl service(p.Name());
        wchar_t buffer[64] = {L'q'};
        DWORD size = 4096;
        EXPECT_EQ(service.GetGoNordaUrl(buffer, nullptr, 2, &size), 1) << stmtest::Narrow(c.length);
        EXPECT_EQ(size, 4096u);
        EXPECT_EQ(buffer[0], L'q');
    }
    // A category the service does not know: length 0.
    p.Reply(L"Length", nullptr);
    p.Reply(L"Unterminated", nullptr);
    CGoNordaUrl service(p.Name());
    CStmString url;
    DWORD size = 0;
    EXPECT_EQ(service.GetGoNordaUrl2(url, nullptr, 9, &size), 1);
    // A length longer than the text but with its terminator inside is taken to the terminator.
    p.Reply(L"Length", L"100");
    EXPECT_EQ(service.GetGoNordaUrl2(url, nullptr, 2, &size), 0);
    EXPECT_STREQ(url.c_str(), kAddressW);
    EXPECT_EQ(size, kAddressBytes);
}

TEST(UrlService, APrinterWithoutModelOrQueueFails) {
    CGoNordaUrl none(L"KV470 no such printer");
    EXPECT_TRUE(none.GetModelName().IsEmpty());
    wchar_t buffer[8] = {};
    DWORD size = 16;
    EXPECT_EQ(none.GetGoNordaUrl(buffer, nullptr, 2, &size), 1);
    CGoNordaUrl empty(L"");
    EXPECT_EQ(empty.GetGoNordaUrl(buffer, nullptr, 2, &size), 1);
    EXPECT_EQ(size, 16u);
}

// ---- The exports --------------------------------------------------------------------------

TEST(UrlExports, StoredAddressesAndGonordaAskingTheService) {
    UrlPrinter p(L"Ux");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.SetValue(p.ioKey, L"INK_IntroURL", L"GONORDA");
    p.SetValue(p.ioKey, L"INK_SmartURL", L"GONORDAX");  // only begins with it: an address
    p.Answer(11, L"http://intro.example.com/");
    const wchar_t* d = p.Driver();
    wchar_t buffer[128] = {};
    DWORD size = sizeof(buffer);
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p.Name(), d, L"USB001", L"KV470", 11, L"", &size, buffer), 0);
    EXPECT_STREQ(buffer, L"http://intro.example.com/");
    EXPECT_EQ(p.Calls(), "VQ_GetURL2W\t11\t" + stmtest::Narrow(p.Name()) + "\t(null)\nVQ_freeW\n");
    size = 0;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p.Name(), d, L"USB001", L"KV470", 7, nullptr, &size, buffer), 2);
    EXPECT_EQ(size, 18u);  // "GONORDAX": (8 + 1) * 2
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p.Name(), d, L"USB001", L"KV470", 7, nullptr, &size, buffer), 0);
    EXPECT_STREQ(buffer, L"GONORDAX");
    // No value: 1; an unhandled category asks the service, which knows none: 1.
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p.Name(), d, L"USB001", L"KV470", 29, nullptr, &size, buffer), 1);
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p.Name(), d, L"USB001", L"KV470", 50, nullptr, &size, buffer), 1);
}

TEST(UrlExports, TheSupportAddressComesFromTheFirstSubkeyThatHoldsOne) {
    UrlPrinter p(L"Ut");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.SetValue(p.tsKey + L"\\E", L"Other", L"x");
    p.SetValue(p.tsKey + L"\\F", L"Other", L"y");
    p.SetValue(p.tsKey + L"\\G", L"TSupportURL", L"http://support.example.com/g");
    p.SetValue(p.tsKey + L"\\H", L"TSupportURL", L"http://support.example.com/h");
    wchar_t* block = nullptr;
    DWORD size = 0;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl2)(p.Name(), p.Driver(), L"USB001", L"KV470", 6, nullptr, &size, &block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, L"http://support.example.com/g");
    EXPECT_EQ(size, (28u + 1) * 2);
    TV_EXPORT(PrGoNordaUrlFree)(block);
    // "E" itself first.
    p.SetValue(p.tsKey + L"\\E", L"TSupportURL", L"GONORDA");
    p.Answer(6, L"http://service.example.com/support");
    block = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl2)(p.Name(), p.Driver(), L"USB001", L"KV470", 6, nullptr, &size, &block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, L"http://service.example.com/support");
    TV_EXPORT(PrGoNordaUrlFree)(block);
    // Without the support key: 1 and an empty text.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, p.tsKey.c_str());
    block = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl2)(p.Name(), p.Driver(), L"USB001", L"KV470", 6, nullptr, &size, &block), 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    TV_EXPORT(PrGoNordaUrlFree)(block);
}

TEST(UrlExports, TheInkPurchaseAddressOverTheServiceKeepsTheCallersText) {
    UrlPrinter p(L"Ui");
    ASSERT_TRUE(p.printer.queue->Ok());
    p.SetValue(p.ioKey, L"INK_OrderURL", L"GONORDA");
    p.Answer(2, kAddressW);
    wchar_t* block = nullptr;
    DWORD size = 0;
    // Category 0x102 is category 2.
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl2)(p.Name(), p.Driver(), L"USB001", L"KV470", 0x102, L"CLK=1", &size, &block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, kAddressW);
    EXPECT_EQ(size, kAddressBytes);
    TV_EXPORT(PrGoNordaUrlFree)(block);
    const std::string calls = p.Calls();
    EXPECT_EQ(calls.rfind("VQ_GetURL2W\t2\t" + stmtest::Narrow(p.Name()) + "\t", 0), 0u) << calls;
    EXPECT_NE(calls.find("CLK=1\n"), std::string::npos) << calls;  // the caller's text travels on
}

TEST(UrlExports, TheDriversAddressForAPrinterAndItsFreeing) {
    UrlPrinter p(L"Ud");
    ASSERT_TRUE(p.printer.queue->Ok());
    wchar_t* url = nullptr;
    DWORD length = 0;
    // No ordering key: 1 and an empty address block.
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrlForDriver)(p.Name(), 2, 1, &length, &url), 1);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url[0], 0);
    TV_EXPORT(PrGoNordaUrlFreeForDriver)(url);
    // The ink purchase page over the service: the counter travels as "CLK=<n>".
    p.SetValue(p.ioKey, L"INK_OrderURL", L"GONORDA");
    p.Answer(2, kAddressW);
    url = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrlForDriver)(p.Name(), 2, 3, &length, &url), 0);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, kAddressW);
    TV_EXPORT(PrGoNordaUrlFreeForDriver)(url);
    EXPECT_NE(p.Calls().find("CLK=3\n"), std::string::npos) << p.Calls();
}

}  // namespace
