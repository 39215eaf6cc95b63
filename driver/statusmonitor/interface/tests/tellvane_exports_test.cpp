// The status module as its callers see it: Tellvane loaded by path and bound by name, against
// Wine queues of emulated KV470s: the status getter's replies byte for byte and its codes, the
// device id, the model name, pass-through commands locally and over the network, the firmware
// version, and the answers of the exports that wait for the status window and its neighbours.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "tests/windriver/DialogDriver.h"
#include "driver/statusmonitor/utilities/tests/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using stmtest::TellvanePrinter;

std::string Bytes(const BYTE* block, int n) {
    return block != nullptr && n > 0 ? std::string(reinterpret_cast<const char*>(block), static_cast<size_t>(n)) : "";
}

TEST(TellvaneModule, LoadsByPathAndBindsEveryExportByName) {
    ASSERT_NE(stmtest::Tellvane(), nullptr);
    for (const char* name : {"PrGetPrinterStatus3", "PrGoNordaUrlFreeForDriver", "PrTrelmoPopUp", "GetInkSelectNumber"})
        EXPECT_NE(GetProcAddress(stmtest::Tellvane(), name), nullptr) << name;
    // One function under two names.
    EXPECT_EQ(GetProcAddress(stmtest::Tellvane(), "PrGoNordaUrlFree"),
              GetProcAddress(stmtest::Tellvane(), "PrGoNordaUrlFreeForDriver"));
}

// A caller loads the module for one printer and frees it again; the process goes on and its
// exceptions no longer reach the freed module's exception handler.
// The status window's icons in the UI resource module, for printers without a bitmap module:
// each icon group holds an image of exactly each size the window asks for (32 bits per pixel),
// and the icon loads at that size and draws a shape (not just its transparent ground).
TEST(TellvaneUiResources, TheStatusWindowsIconsAtEachSize) {
    const HMODULE ui = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(ui, nullptr);
    const struct {
        int id, size;
    } cases[] = {{621, 16}, {621, 32}, {621, 48}, {631, 32}, {31705, 24}, {31705, 32}, {31705, 48},
                 {31706, 24}, {31706, 32}, {31706, 48}};
    for (const auto& c : cases) {
        HRSRC group = FindResourceW(ui, MAKEINTRESOURCEW(c.id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
        ASSERT_NE(group, nullptr) << c.id;
        auto* directory = static_cast<BYTE*>(LockResource(LoadResource(ui, group)));
        ASSERT_NE(directory, nullptr) << c.id;
        const int image = LookupIconIdFromDirectoryEx(directory, TRUE, c.size, c.size, LR_DEFAULTCOLOR);
        HRSRC one = image != 0 ? FindResourceW(ui, MAKEINTRESOURCEW(image), MAKEINTRESOURCEW(3) /* RT_ICON */) : nullptr;
        ASSERT_NE(one, nullptr) << c.id << " " << c.size;
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(ui, one)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biWidth, c.size) << c.id << ": an image of its own at this size";
        EXPECT_EQ(header->biHeight, 2 * c.size) << c.id;
        EXPECT_EQ(header->biBitCount, 32) << c.id;
        HICON icon = static_cast<HICON>(LoadImageW(ui, MAKEINTRESOURCEW(c.id), IMAGE_ICON, c.size, c.size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << c.id;
        // Drawn on white: at least its outline is coloured.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, c.size, c.size);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = {0, 0, c.size, c.size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc, 0, 0, icon, c.size, c.size, 0, nullptr, DI_NORMAL);
        int coloured = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) coloured += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        EXPECT_GE(coloured, 2 * c.size) << c.id << " " << c.size;  // at least an outline
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        DestroyIcon(icon);
    }
    FreeLibrary(ui);
}

TEST(TellvaneModule, FreedTheProcesssExceptionsGoOn) {
    TellvanePrinter printer(L"Un", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    const std::wstring copy = stmtest::ProgramFolder() + L"statusmodule\\TellvaneOnce_" +
                              std::to_wstring(GetCurrentProcessId()) + L".dll";
    ASSERT_TRUE(CopyFileW((stmtest::ProgramFolder() + L"statusmodule\\" + stmtest::kTellvaneFile).c_str(), copy.c_str(),
                          FALSE));
    HMODULE once = LoadLibraryW(copy.c_str());
    ASSERT_NE(once, nullptr);
    ASSERT_NE(once, stmtest::Tellvane());
    const auto read = reinterpret_cast<decltype(&::PrGetPrinterStatus3)>(
        reinterpret_cast<void*>(GetProcAddress(once, "PrGetPrinterStatus3")));
    const auto release = reinterpret_cast<decltype(&::PrReleasePrinterStatus)>(
        reinterpret_cast<void*>(GetProcAddress(once, "PrReleasePrinterStatus")));
    BYTE* reply = nullptr;
    EXPECT_GT(read(printer.Name(), &reply, nullptr, nullptr), 0);  // its library calls were guarded
    release(reply);
    ASSERT_TRUE(FreeLibrary(once));
    bool caught = false;
    try {
        throw std::runtime_error("after the module went");
    } catch (const std::exception&) {
        caught = true;
    }
    OutputDebugStringW(L"after the module went\n");
    EXPECT_TRUE(caught);
    DeleteFileW(copy.c_str());
}

TEST(TellvaneStatusGetter, TheThreeExportsGiveTheEmulatorsExactReply) {
    TellvanePrinter printer(L"St", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    const std::string expected = printer.Reply();
    ASSERT_GT(expected.size(), 10u);

    BYTE* reply = nullptr;
    BYTE genuine = 7;
    int n = TV_EXPORT(PrGetPrinterStatus3)(printer.Name(), &reply, &genuine, nullptr);
    EXPECT_EQ(Bytes(reply, n), expected);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply[n], 0);             // one zero byte after the reply
    EXPECT_EQ(genuine, 0);              // not determined: the printer has no tables
    EXPECT_NE(GlobalSize(reply), 0u);   // a GlobalAlloc block
    TV_EXPORT(PrReleasePrinterStatus)(reply);

    reply = nullptr;
    genuine = 7;
    n = TV_EXPORT(PrGetPrinterStatus2)(printer.Name(), &reply, &genuine);
    EXPECT_EQ(Bytes(reply, n), expected);
    EXPECT_EQ(genuine, 0);
    TV_EXPORT(PrReleasePrinterStatus)(reply);

    reply = nullptr;
    n = TV_EXPORT(PrGetPrinterStatus)(printer.Ansi(), &reply);
    EXPECT_EQ(Bytes(reply, n), expected);
    EXPECT_EQ(GlobalFree(reply), nullptr);  // the oldest callers free it themselves
    TV_EXPORT(PrReleasePrinterStatus)(nullptr);  // nothing happens
}

TEST(TellvaneStatusGetter, ResultCodes) {
    TellvanePrinter printer(L"Codes", "KV470");
    TellvanePrinter lower(L"Case", "kv470");  // the model check keeps letter case
    ASSERT_TRUE(printer.queue->Ok() && lower.queue->Ok());
    BYTE* reply = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus3)(L"", &reply, nullptr, nullptr), -50);
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus3)(printer.Name(), nullptr, nullptr, nullptr), -51);
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus)(nullptr, &reply), -50);
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus2)(L"KV470 no such printer", &reply, nullptr), -53);  // no driver, no library
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus2)(lower.Name(), &reply, nullptr), -57);
    EXPECT_EQ(reply, nullptr);
    // A fault inside the library's status read: -99, and the next call goes on.
    ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_CRASH, 1, 0, KVEMU_FN_GET_STATUS, 0));
    BYTE genuine = 5;
    EXPECT_EQ(TV_EXPORT(PrGetPrinterStatus3)(printer.Name(), &reply, &genuine, nullptr), -99);
    EXPECT_EQ(genuine, 0);
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    reply = nullptr;
    EXPECT_GT(TV_EXPORT(PrGetPrinterStatus3)(printer.Name(), &reply, nullptr, nullptr), 0);
    TV_EXPORT(PrReleasePrinterStatus)(reply);
}

// The other process of the guard test: one PrGetPrinterStatus3 for the printer named in the
// environment, its start time (ms of the system clock) written back through the environment's file.
TEST(TellvaneStatusGetter, DISABLED_ChildReadsOnce) {
    const char* name = std::getenv("KV_TV_PRINTER");
    const char* out = std::getenv("KV_TV_OUT");
    ASSERT_TRUE(name != nullptr && out != nullptr);
    const std::wstring printer(name, name + std::strlen(name));
    BYTE* reply = nullptr;
    const int n = TV_EXPORT(PrGetPrinterStatus3)(printer.c_str(), &reply, nullptr, nullptr);
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
    stmtest::Write(std::wstring(out, out + std::strlen(out)), std::to_string(n) + " " + std::to_string(ms));
    EXPECT_GT(n, 0);
}

TEST(TellvaneStatusGetter, TwoProcessesReadingOnePrinterStartASecondApart) {
    TellvanePrinter printer(L"Guard", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    // This process holds the printer's guard while the other process asks.
    HANDLE held = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                     (L"PrGetPrintSt3_" + std::wstring(printer.Name())).c_str());
    ASSERT_NE(held, nullptr);
    const std::wstring out = stmtest::ProgramFolder() + L"tellvane_guard_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(out.c_str());
    SetEnvironmentVariableA("KV_TV_PRINTER", printer.Ansi());
    SetEnvironmentVariableW(L"KV_TV_OUT", out.c_str());
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    auto child = stmtest::StartThisProgram(L"TellvaneStatusGetter.DISABLED_ChildReadsOnce --gtest_also_run_disabled_tests");
    ASSERT_TRUE(child);
    EXPECT_EQ(WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
    CloseHandle(held);
    FILE* f = _wfopen(out.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    long long result = 0, ms = 0;
    EXPECT_EQ(fscanf(f, "%lld %lld", &result, &ms), 2);
    fclose(f);
    DeleteFileW(out.c_str());
    EXPECT_GT(result, 0);
    EXPECT_GE(ms - before, 1000);  // the second caller waited its second for the first
}

TEST(TellvanePassThrough, DeviceIdModelNameAndFirmwareVersion) {
    TellvanePrinter printer(L"Id", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    DWORD size = 0;
    EXPECT_EQ(TV_EXPORT(PrGetDeviceID)(printer.Name(), nullptr, &size), 1);  // the size only
    ASSERT_GT(size, 0u);
    std::string id(size + 1, '\0');
    DWORD room = size + 1;
    EXPECT_EQ(TV_EXPORT(PrGetDeviceID)(printer.Name(), &id[0], &room), 1);
    EXPECT_NE(id.find("MDL:KV470;"), std::string::npos);
    room = 3;
    EXPECT_EQ(TV_EXPORT(PrGetDeviceID)(printer.Name(), &id[0], &room), 0);  // too small

    DWORD chars = 0;
    EXPECT_EQ(TV_EXPORT(PrGetModelIdByComminication)(printer.Name(), nullptr, &chars), 0);
    EXPECT_EQ(chars, 6u);  // "KV470" and its zero
    wchar_t model[16] = {};
    chars = 16;
    EXPECT_EQ(TV_EXPORT(PrGetModelIdByComminication)(printer.Name(), model, &chars), 1);
    EXPECT_STREQ(model, L"KV470");

    // The version request: the size first, a buffer too small is refused and its size kept.
    BYTE version[64] = {};
    DWORD versionSize = 0;
    EXPECT_EQ(TV_EXPORT(PrGetFirmwareVersion)(printer.Name(), nullptr, &versionSize), 1);
    ASSERT_GT(versionSize, 0u);
    DWORD small = versionSize - 1;
    EXPECT_EQ(TV_EXPORT(PrGetFirmwareVersion)(printer.Name(), version, &small), 0);
    EXPECT_EQ(small, versionSize - 1);
    DWORD full = sizeof(version);
    EXPECT_EQ(TV_EXPORT(PrGetFirmwareVersion)(printer.Name(), version, &full), 1);
    EXPECT_EQ(full, sizeof(version));
    EXPECT_EQ(versionSize, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version), versionSize), "KV10.00") << "the printer's version alone";
    // The printer's refusal and busy answers give no version.
    for (uint32_t fault : {KVEMU_FAULT_NA, KVEMU_FAULT_BUSY}) {
        ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), fault, 1, 0, 0, 0));
        EXPECT_EQ(TV_EXPORT(PrGetFirmwareVersion)(printer.Name(), version, &full), 0) << fault;
        KvEmuClearFaults(printer.Ansi());
    }
    // No answer at all: 0.
    ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_NO_REPLY, 1, 0, 0, 0));
    EXPECT_EQ(TV_EXPORT(PrGetFirmwareVersion)(printer.Name(), version, &full), 0);
    KvEmuClearFaults(printer.Ansi());
}

TEST(TellvanePassThrough, CommandsLocallyAndOverTheNetwork) {
    TellvanePrinter printer(L"D4", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    const BYTE vi[] = {'v', 'i', 0x01, 0x00, 0x00};
    BYTE* reply = reinterpret_cast<BYTE*>(&printer);  // a stale pointer of the caller's
    DWORD length = 0;
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), vi, sizeof(vi), &reply, &length), 0);
    ASSERT_NE(reply, nullptr);
    const std::string local = Bytes(reply, static_cast<int>(length));
    EXPECT_NE(local.find("vi:"), std::string::npos);
    EXPECT_EQ(reply[length], 0);
    TV_EXPORT(PrD4ReplyFree)(reply);
    // Argument codes; the reply pointer is nulled at entry.
    reply = reinterpret_cast<BYTE*>(&printer);
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), nullptr, 5, &reply, &length), -62);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), vi, 1, &reply, &length), -63);
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), vi, sizeof(vi), &reply, nullptr), -64);
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), vi, sizeof(vi), nullptr, &length), -51);
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(L"", vi, sizeof(vi), &reply, &length), -50);

    // Over the network: the same answer through the SNMP road.
    ASSERT_EQ(0, KvEmuSetNetwork(printer.Ansi(), KVEMU_NETWORK_D4_LISTED));
    const uint32_t before = KvEmuCommandCount(printer.Ansi());
    EXPECT_EQ(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), vi, sizeof(vi), &reply, &length), 0);
    EXPECT_EQ(Bytes(reply, static_cast<int>(length)), local);
    TV_EXPORT(PrD4ReplyFree)(reply);
    EXPECT_GT(KvEmuCommandCount(printer.Ansi()), before);
    EXPECT_EQ(TV_EXPORT(PrGetD4CommandResponse)(printer.Name(), vi, sizeof(vi), nullptr, nullptr), 1);
    // A command whose identifier passes 128 bytes is refused.
    std::string longCommand(120, '\x90');
    longCommand[0] = 'v';
    longCommand[1] = 'i';
    reply = nullptr;
    EXPECT_LE(TV_EXPORT(PrSendReceiveD4Command)(printer.Name(), reinterpret_cast<const BYTE*>(longCommand.data()),
                                                static_cast<DWORD>(longCommand.size()), &reply, &length),
              0);
    EXPECT_EQ(reply, nullptr);
    KvEmuSetNetwork(printer.Ansi(), 0);
}

TEST(TellvaneWaitingExports, AnswerWithoutAWindow) {
    const wchar_t* p = L"KV470 none";
    EXPECT_EQ(TV_EXPORT(PrStartView)(2, p, L"d", L"USB001", L"KV470", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(TV_EXPORT(PrStartPreference)(p, L"d", L"USB001", L"KV470", nullptr, nullptr), 1);
    // No such printer: no sheet (another launcher's), the request counted as handled.
    EXPECT_EQ(TV_EXPORT(PrDocumentProperties)(L"\\\\server\\KV470"), 1);
    EXPECT_EQ(TV_EXPORT(PrIconInstall)(p, L"d", L"KV470"), 1);

    InkStatusInfo ink{};
    DWORD size = sizeof(ink), level = 0;
    // No such printer: its usage-information registry layer does not open.
    EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(p, 1, &level, &ink, &size), -69);
    EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(p, 2, &level, &ink, &size), -58);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(L"", 1, &level, &ink, &size), -51);
    EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(p, 1, &level, &ink, nullptr), -50);
    EXPECT_EQ(TV_EXPORT(PrGetInkStatusEx)(p, 1, nullptr, &ink, &size), -69);
    EXPECT_EQ(TV_EXPORT(PrGetInkStatusEx)(nullptr, 1, nullptr, &ink, &size), -50);

    CsicAnswerInfo answer{};
    CsicDetailInfo detail{};
    DWORD detailSize = sizeof(detail);
    // The genuine-cartridge checks: their argument checks, then a printer that does not exist
    // (its usage-information registry layer does not open): -1, nothing written.
    const struct {
        const wchar_t* printer;
        bool withSize;
        int result;
    } checks[] = {{nullptr, true, -50}, {L"", true, -50}, {p, false, -51}, {p, true, -1}};
    for (const auto& c : checks) {
        const std::string ansi = c.printer != nullptr ? std::string(c.printer, c.printer + wcslen(c.printer)) : "";
        const char* a = c.printer != nullptr ? ansi.c_str() : nullptr;
        DWORD* sizeArg = c.withSize ? &detailSize : nullptr;
        detail.dwCount = 77;
        answer.dwAnswer = 77;
        EXPECT_EQ(TV_EXPORT(PrCheckGenuineCartridgeA)(a, &answer, &detail, sizeArg), c.result) << c.result;
        EXPECT_EQ(TV_EXPORT(PrCheckGenuineCartridgeW)(c.printer, &answer, &detail, sizeArg), c.result) << c.result;
        EXPECT_EQ(TV_EXPORT(PrCheckGenuineCartridge2A)(a, &answer, &detail, sizeArg), c.result) << c.result;
        EXPECT_EQ(TV_EXPORT(PrCheckGenuineCartridge2W)(c.printer, &answer, &detail, sizeArg), c.result) << c.result;
        EXPECT_EQ(detail.dwCount, 77u);
        EXPECT_EQ(answer.dwAnswer, 77u);
    }

    EXPECT_EQ(TV_EXPORT(PrSmrtTrelmoPopUp)(p, L"d", L"USB001", L"KV470", nullptr), 1);
    EXPECT_EQ(TV_EXPORT(PrMaintenancePopUp)(p, L"d", L"USB001", L"KV470"), 1);
    EXPECT_EQ(TV_EXPORT(PrPackagePopUp)(p, L"d", L"USB001", L"KV470", L"pkg", L"site"), 1);
    EXPECT_EQ(TV_EXPORT(PrTrelmSameDrvs)(L"d", L"KV470", L"AUTO"), 1);
    EXPECT_EQ(TV_EXPORT(PrTrelmoPopUp)(p, L"d", L"USB001", L"KV470", L"AUTO20", L"64", L"01", L"0B"), 1);
    EXPECT_EQ(TV_EXPORT(PrQyPromoMsgDlg)(nullptr, p), 2);
    EXPECT_EQ(TV_EXPORT(PrQyPromoMsgDlg2)(nullptr, nullptr, p), 2);
    EXPECT_EQ(TV_EXPORT(PrFirstPromoDlg)(p, L"d", L"USB001", L"KV470"), -1);
    EXPECT_EQ(TV_EXPORT(PrEntryIconDlg)(p, L"d", L"USB001", L"KV470"), -1);
    EXPECT_EQ(TV_EXPORT(PrPrintNotifyDlg)(p, L"d", L"USB001", L"KV470"), -1);

    DWORD urlSize = 99;
    wchar_t buffer[8] = {L'x'};
    // A printer that cannot be set up: -1, nothing copied, the block pointer left alone.
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl)(p, L"d", L"USB001", L"KV470", 2, L"CLK=1", &urlSize, buffer), -1);
    EXPECT_EQ(buffer[0], L'x');
    wchar_t* block = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrl2)(p, L"d", L"USB001", L"KV470", 6, L"", &urlSize, &block), -1);
    EXPECT_EQ(block, nullptr);
    DWORD length = 0;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrlForDriver)(p, 6, 0, &length, &block), -1);  // no such printer
    EXPECT_EQ(block, nullptr);
}

TEST(TellvaneWaitingExports, TheGenuineCartridgeQueryHandsOutTheReplyWithoutAMask) {
    TellvanePrinter printer(L"Gc", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    BYTE* reply = nullptr;
    DWORD mask = 0xFFFF;
    EXPECT_EQ(TV_EXPORT(PrGetGenuineCartridge)(printer.Name(), &reply, &mask), 0);
    EXPECT_EQ(mask, 0u);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 10), "@BDC ST2\r\n");
    TV_EXPORT(PrReleasePrinterStatus)(reply);
}

// A printer whose profile gives the model's values, the table module and the UI resource module.
const std::string kQueryProfile =
    "QYWVER=1.02.0003 long version text\r\nDRVNAME=KV470 Series Driver\r\nMaintenanceTankNum=2\r\n"
    "[CSIC]\r\nIInum=3\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";

TEST(TellvaneQueries, TheMonitorInformation) {
    TellvanePrinter printer(L"Monitor", "KV470", kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok());
    StmMonitorInfo info{};
    DWORD size = sizeof(info), level = 0;
    EXPECT_EQ(TV_EXPORT(PrGetStmSpec)(printer.Name(), 2, &level, &info, &size), -58);
    EXPECT_EQ(level, 1u);
    size = 100;
    EXPECT_EQ(TV_EXPORT(PrGetStmSpec)(printer.Name(), 1, nullptr, &info, &size), -57);
    EXPECT_EQ(size, 560u);
    EXPECT_EQ(TV_EXPORT(PrGetStmSpec)(printer.Name(), 1, nullptr, nullptr, &size), -50);
    ASSERT_EQ(TV_EXPORT(PrGetStmSpec)(printer.Name(), 1, nullptr, &info, &size), 0);
    EXPECT_EQ(info.dwTimeOut, 20u);
    EXPECT_STREQ(info.szVersion, L"1.02.0003 long ");  // cut to 15 characters
    EXPECT_STREQ(info.szDriverName, L"KV470 Series Driver");
    EXPECT_EQ(info.byCsicSupport, 1);
    EXPECT_EQ(info.byCsicItems, 3);
    EXPECT_EQ(info.byMaintenanceTanks, 2);
    EXPECT_EQ(TV_EXPORT(PrGetStmSpec)(L"", 1, nullptr, &info, &size), -51);
    EXPECT_EQ(TV_EXPORT(PrGetStmSpec)(L"KV470 no such printer", 1, nullptr, &info, &size), -69);  // no registry layer for it
}

TEST(TellvaneQueries, StaticInksAndInkNames) {
    TellvanePrinter printer(L"Ink", "KV470", kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok());
    StaticInkInfo inks[20] = {};
    DWORD size = 10;
    EXPECT_EQ(TV_EXPORT(PrGetStaticInkInfo)(printer.Name(), 1, nullptr, inks, &size), -57);
    EXPECT_EQ(size, 6 * sizeof(StaticInkInfo));  // the KV470's six inks
    ASSERT_EQ(TV_EXPORT(PrGetStaticInkInfo)(printer.Name(), 1, nullptr, inks, &size), 0);
    // The colour bits of the colour-notification table's colour ids, slot by slot.
    const DWORD expected[6] = {0x8, 0x10, 0x2, 0x20, 0x1, 0x4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inks[i].dwColorCode, expected[i]) << i;

    wchar_t name[64] = {};
    DWORD length = 64;
    ASSERT_EQ(TV_EXPORT(PrGetInkName)(printer.Name(), 0x5, name, &length), 0);
    EXPECT_STREQ(name, L"Black/Magenta");
    length = 5;
    EXPECT_EQ(TV_EXPORT(PrGetInkName)(printer.Name(), 0x5, name, &length), -57);
    EXPECT_EQ(length, 14u);
    length = 64;
    EXPECT_EQ(TV_EXPORT(PrGetInkName)(printer.Name(), 0x8000, name, &length), -68);
    EXPECT_EQ(TV_EXPORT(PrGetInkName)(printer.Name(), 0x80000000, name, &length), 0);
    EXPECT_STREQ(name, L"Green");
    EXPECT_EQ(TV_EXPORT(PrGetInkName)(printer.Name(), 0x1, name, nullptr), -50);
}

TEST(TellvaneQueries, TheMonitoringPeriodAndTheQueryLock) {
    TellvanePrinter plain(L"Tm", "KV470", kQueryProfile);
    TellvanePrinter timed(L"Tm7", "KV470", kQueryProfile, "REGENTER = DRV, \"LocalMonitoringTimer\", \"7\"\r\n");
    ASSERT_TRUE(plain.queue->Ok() && timed.queue->Ok());
    int32_t network = 9, seconds = 0;
    ASSERT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(plain.Name(), &network, &seconds), 0);
    EXPECT_EQ(network, 0);
    EXPECT_EQ(seconds, 10);  // no value in the template: 10
    ASSERT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(timed.Name(), &network, &seconds), 0);
    EXPECT_EQ(seconds, 7);
    // Another query holds the lock: -72 at once.
    HANDLE held = CreateMutexW(nullptr, TRUE, L"STMYOT_MUTEX_RYXAPI");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(plain.Name(), &network, &seconds), -72);
    ReleaseMutex(held);
    CloseHandle(held);
    EXPECT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(plain.Name(), &network, &seconds), 0);
    EXPECT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(plain.Name(), nullptr, &seconds), -50);
    EXPECT_EQ(TV_EXPORT(PrGetStmMonitorTimer)(L"", &network, &seconds), -51);
}

TEST(TellvaneApplet, TheAppletDataAndItsExpansionArea) {
    TellvanePrinter printer(L"Ap", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_EQ(0, KvEmuSetSerial(printer.Ansi(), "AB12CD34EF"));
    // The size first (the printer's answer says it), then the data.
    DWORD size = 0, id = 0;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), nullptr, &size, nullptr, nullptr, 0, &id, nullptr), 0);
    ASSERT_EQ(size, 64u);
    std::vector<BYTE> applet(size);
    ASSERT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), applet.data(), &size, nullptr, nullptr, 0, &id, nullptr), 1);
    EXPECT_EQ(id, 8u);  // version byte 0x10
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&applet[31]), 10), "AB12CD34EF");
    DWORD oldId = 0;
    size = 64;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfo)(printer.Name(), applet.data(), &size, nullptr, nullptr, 0, &oldId), 1);
    EXPECT_EQ(oldId, 8u);

    // Expansion id 2: blocks 145 to 152, 1024 bytes.
    DWORD expansionSize = 0, expansionId = 0;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), nullptr, nullptr, nullptr, &expansionSize, 2, nullptr,
                                          &expansionId),
              0);
    EXPECT_EQ(expansionSize, 1024u);
    std::vector<BYTE> area(1024);
    ASSERT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), nullptr, nullptr, area.data(), &expansionSize, 2, nullptr,
                                          &expansionId),
              1);
    EXPECT_EQ(expansionId, 7u);
    EXPECT_EQ(area[0], static_cast<BYTE>(145 * 7));
    EXPECT_EQ(area[128], static_cast<BYTE>(146 * 7));
    expansionSize = 1024;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), nullptr, nullptr, area.data(), &expansionSize, 12, nullptr,
                                          &expansionId),
              0);  // no such area

    // Blocks by number: 250 to 260 of 256 are refused, 255 and 256 read.
    DWORD blocksSize = 2048;
    std::vector<BYTE> blocks(2048);
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfoExBlock)(printer.Name(), 250, 11, &blocksSize, blocks.data(), &id), 0);
    EXPECT_EQ(blocksSize, 0u);
    blocksSize = 2048;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfoExBlock)(printer.Name(), 255, 2, &blocksSize, blocks.data(), &id), 1);
    EXPECT_EQ(blocksSize, 256u);
    EXPECT_EQ(blocks[128], static_cast<BYTE>(256 * 7));
    // A busy answer: nothing.
    ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_BUSY, 1, 0, 0, 0));
    blocksSize = 2048;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfoExBlock)(printer.Name(), 1, 2, &blocksSize, blocks.data(), &id), 0);
    EXPECT_EQ(blocksSize, 0u);
    KvEmuClearFaults(printer.Ansi());

    // The size kept in the target key answers without asking the printer.
    wchar_t key[MAX_PATH] = {};
    ASSERT_EQ(GetTargetPrnKey(printer.Name(), false, key, MAX_PATH) == 0 ||
                  AddTargetPrnKey(printer.Name(), false, key, MAX_PATH) == 0,
              true);
    {
        CStmRegKey target(HKEY_CURRENT_USER, key, false, KEY_ALL_ACCESS);
        ASSERT_TRUE(target.SetDWORD(L"AppletSize", 300));
    }
    const uint32_t before = KvEmuCommandCount(printer.Ansi());
    size = 0;
    EXPECT_EQ(TV_EXPORT(PrGetAppletInfo2)(printer.Name(), nullptr, &size, nullptr, nullptr, 0, &id, nullptr), 0);
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(KvEmuCommandCount(printer.Ansi()), before);
    {
        CStmRegKey target(HKEY_CURRENT_USER, key, false, KEY_ALL_ACCESS);
        RegDeleteValueW(target.Handle(), L"AppletSize");
    }

    // The usage record from the applet data (format 8: rear at 7, front at 11, CD at 19).
    PrinterUsageInfo usage{};
    DWORD usageSize = 8;
    EXPECT_EQ(TV_EXPORT(PrGetPrinterUsage)(printer.Name(), 1, nullptr, &usage, &usageSize), -57);
    EXPECT_EQ(usageSize, 16u);
    ASSERT_EQ(TV_EXPORT(PrGetPrinterUsage)(printer.Name(), 1, nullptr, &usage, &usageSize), 0);
    uint32_t rear = 0;
    std::memcpy(&rear, &applet[7], 4);
    EXPECT_EQ(usage.dwNumOfPrintRear, rear);
    EXPECT_EQ(usage.dwNumOfPrint, usage.dwNumOfPrintRear + usage.dwNumOfPrintFront);
}

TEST(TellvaneSerial, ReadFromThePrinterKeptAndServedWhenItIsOff) {
    TellvanePrinter printer(L"Sn", "KV470", kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_EQ(0, KvEmuSetSerial(printer.Ansi(), "AB12CD34EF"));
    BYTE serial[32] = {};
    DWORD size = 10;
    BYTE kind = 0;
    EXPECT_EQ(TV_EXPORT(PrGetSerialID)(printer.Name(), serial, &size, &kind), -59);
    EXPECT_EQ(size, 19u);
    // Nothing kept yet.
    size = sizeof(serial);
    EXPECT_LT(TV_EXPORT(PrGetSerialID2)(printer.Name(), serial, &size, &kind, 1), 0);

    size = sizeof(serial);
    ASSERT_EQ(TV_EXPORT(PrGetSerialID)(printer.Name(), serial, &size, &kind), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 10), "AB12CD34EF");
    EXPECT_EQ(kind, 1);  // the short form
    EXPECT_EQ(size, 11u);

    // Kept under HKLM: the cache alone, and the printer switched off.
    BYTE kept[32] = {};
    size = sizeof(kept);
    kind = 9;
    ASSERT_EQ(TV_EXPORT(PrGetSerialID2)(printer.Name(), kept, &size, &kind, 1), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), 10), "AB12CD34EF");
    EXPECT_EQ(kind, 1);
    size = 4;
    EXPECT_EQ(TV_EXPORT(PrGetSerialID2)(printer.Name(), kept, &size, &kind, 1), -59);
    EXPECT_EQ(size, 10u);
    size = sizeof(kept);
    EXPECT_EQ(TV_EXPORT(PrGetSerialID2)(printer.Name(), nullptr, &size, &kind, 1), -51);
    ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_DISCONNECTED, 100, 0, 0, 0));
    std::memset(kept, 0, sizeof(kept));
    size = sizeof(kept);
    EXPECT_EQ(TV_EXPORT(PrGetSerialID)(printer.Name(), kept, &size, &kind), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), 10), "AB12CD34EF");
    KvEmuClearFaults(printer.Ansi());

    // A kept key without its serial: -65.
    const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + printer.driver + L"\\" + printer.Name();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    RegDeleteValueW(k, L"SerialID_Data");
    RegCloseKey(k);
    size = sizeof(kept);
    EXPECT_EQ(TV_EXPORT(PrGetSerialID2)(printer.Name(), kept, &size, &kind, 1), -65);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());

    EXPECT_EQ(TV_EXPORT(PrSetSerialData)(L"X1"), 1);
    EXPECT_EQ(TV_EXPORT(PrSetSerialData)(L""), 0);
}

// A printer whose "cd" answer holds no serial ("cd:00:NA;"): the serial number its status reply
// carries is taken (the short form), when every character is a digit or a capital letter.
TEST(TellvaneSerial, TakenFromTheStatusReplyWhenTheCdAnswerHasNone) {
    const struct {
        const wchar_t* tag;
        const char* serial;
        int32_t result;
    } cases[] = {{L"Sa", "KV47012345", 10}, {L"Sb", "kv47012345", -60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        TellvanePrinter printer(c.tag, "KV470", kQueryProfile);
        ASSERT_TRUE(printer.queue->Ok());
        ASSERT_EQ(0, KvEmuSetSerial(printer.Ansi(), c.serial));
        ASSERT_EQ(0, KvEmuQueueFault(printer.Ansi(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4));
        BYTE serial[32] = {};
        DWORD size = sizeof(serial);
        BYTE kind = 0;
        EXPECT_EQ(TV_EXPORT(PrGetSerialID)(printer.Name(), serial, &size, &kind), c.result);
        if (c.result > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 10), c.serial);
            EXPECT_EQ(kind, 1) << "the short form";
            EXPECT_EQ(size, 11u);
        }
        // The "cd" request was asked (and answered NA), so the status step decided.
        bool askedCd = false;
        for (uint32_t i = 0; i < KvEmuCommandCount(printer.Ansi()); ++i) {
            KvEmuCommand command{};
            if (KvEmuGetCommand(printer.Ansi(), i, &command) == 0 && command.size >= 2 && command.bytes[0] == 'c' &&
                command.bytes[1] == 'd')
                askedCd = true;
        }
        EXPECT_TRUE(askedCd);
        const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + printer.driver + L"\\" + printer.Name();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
}

// The printer's target key (made when missing) and its DWORD values.
struct TargetKey {
    explicit TargetKey(const wchar_t* printer) {
        wchar_t path[MAX_PATH] = {};
        if (GetTargetPrnKey(printer, false, path, MAX_PATH) != 0) AddTargetPrnKey(printer, false, path, MAX_PATH);
        key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    }
    void Set(const wchar_t* name, DWORD value) { key.SetDWORD(name, value); }
    void Clear() {
        for (const wchar_t* v : {L"SO_GetBanner", L"SO_ShowPromotionDlg", L"First_time_start"})
            RegDeleteValueW(key.Handle(), v);
    }
    DWORD Get(const wchar_t* name) const { return key.GetDWORD(name, 0xFFFFFFFF); }
    CStmRegKey key;
};

TEST(TellvanePromotion, AcceptRetryAndTheFirstStartDefaults) {
    TellvanePrinter printer(L"Pr", "KV470", "PromotionDlg=1\r\n" + kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok());
    const wchar_t* p = printer.Name();
    TargetKey target(p);
    ASSERT_TRUE(target.key.IsOpen());
    target.Clear();
    EXPECT_EQ(TV_EXPORT(PrResetPromotionCondition)(p), 1);  // nothing answered yet
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion)(p), 0);
    EXPECT_EQ(TV_EXPORT(PrIsRetryPromotion)(p), 0);

    // Kind 1 with the first dialog form: the first-start defaults.
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion2)(p, 1), 1);
    EXPECT_EQ(target.Get(L"SO_ShowPromotionDlg"), 1u);
    EXPECT_EQ(target.Get(L"SO_GetBanner"), 1u);
    EXPECT_EQ(target.Get(L"First_time_start"), 1u);
    HKEY consent = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\UsageInformation", 0, KEY_READ, &consent),
              ERROR_SUCCESS);
    if (consent != nullptr) RegCloseKey(consent);
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion)(p), 1);
    EXPECT_EQ(TV_EXPORT(PrResetPromotionCondition)(p), 0);

    // Declined with the dialog still to be offered again: retry only while it was not answered.
    const struct {
        DWORD banner, shown;
        int retry;
    } cases[] = {{0, 2, 1}, {0, 1, 0}, {0, 0, 0}, {1, 2, 0}};
    for (const auto& c : cases) {
        target.Set(L"SO_GetBanner", c.banner);
        target.Set(L"SO_ShowPromotionDlg", c.shown);
        EXPECT_EQ(TV_EXPORT(PrIsRetryPromotion)(p), c.retry) << c.banner << " " << c.shown;
    }
    // Kind 2 with an accepted banner: 1 without writing.
    target.Set(L"SO_GetBanner", 1);
    target.Set(L"SO_ShowPromotionDlg", 2);
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion2)(p, 2), 1);
    EXPECT_EQ(target.Get(L"SO_ShowPromotionDlg"), 2u);
    target.Clear();
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion)(nullptr), 0);
    EXPECT_EQ(TV_EXPORT(PrIsAcceptPromotion2)(L"KV470 no such printer", 1), 0);
}

TEST(TellvaneRegion, ArgumentsAndAPrinterWithoutItsInformationModule) {
    TellvanePrinter printer(L"Rg", "KV470", kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok());
    wchar_t region[16] = {};
    DWORD size = 16;
    EXPECT_EQ(TV_EXPORT(PrGetREGION)(nullptr, region, &size), -1);
    EXPECT_EQ(TV_EXPORT(PrGetREGION)(L"KV470 no such printer", region, &size), -1);
    EXPECT_EQ(TV_EXPORT(PrGetREGION)(printer.Name(), region, &size), 0);  // no module-information module
    wchar_t* url = nullptr;
    DWORD length = 0;
    EXPECT_EQ(TV_EXPORT(PrGetGoNordaUrlForDriver)(nullptr, 2, 1, &length, &url), -1);
    // The address of a real printer fixes the module's printer for the process: it is asked in
    // the URL tests (ordering/tests/url_service_test.cpp), whose process serves that printer.
    EXPECT_EQ(TV_EXPORT(PrDisplaySpoolJob)(L"", nullptr), -1);
}

TEST(TellvaneBuyInk, TheMessageBoxOfTheCallersTexts) {
    TellvanePrinter printer(L"Bi", "KV470", kQueryProfile);
    TellvanePrinter silent(L"Bs", "KV470", "BuyInkMsgDlg=0\r\n" + kQueryProfile);
    ASSERT_TRUE(printer.queue->Ok() && silent.queue->Ok());
    HMODULE texts = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(texts, nullptr);
    wchar_t expected[256] = {};
    LoadStringW(texts, 31080, expected, 256);
    const struct {
        int mode;  // -1: PrBuyInkMsgDlg2
        int button;
        const wchar_t* caption;
        UINT text;
        const wchar_t* png;
    } cases[] = {
        {-1, IDCANCEL, L"Online Ink Purchase Utility", 31080, L"buy_ink_message.png"},
        {1, IDOK, L"Send to Mobile Phone", 31089, L"buy_ink_mobile.png"},
    };
    for (const auto& c : cases) {
        afx::testing::DialogDriver driver;
        INT_PTR answer = 0;
        driver.Start([&] {
            answer = c.mode < 0 ? TV_EXPORT(PrBuyInkMsgDlg2)(nullptr, texts, printer.Name())
                                : TV_EXPORT(PrBuyInkMsgDlgEx)(texts, printer.Name(), c.mode);
        });
        const afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(std::wstring(box.caption), c.caption);
        wchar_t text[256] = {};
        LoadStringW(texts, c.text, text, 256);
        EXPECT_EQ(std::wstring(box.text), text);
        driver.Capture(box.hwnd, afx::testing::DialogDriver::CapturePath(c.png));
        EXPECT_TRUE(driver.AnswerMessageBox(box, c.button));
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_EQ(answer, c.button);
    }
    // The profile switches the message off; no module or no model: IDOK without a box.
    EXPECT_EQ(TV_EXPORT(PrBuyInkMsgDlg)(texts, silent.Name()), IDOK);
    EXPECT_EQ(TV_EXPORT(PrBuyInkMsgDlg)(nullptr, printer.Name()), IDOK);
    EXPECT_EQ(TV_EXPORT(PrBuyInkMsgDlg2Ex)(nullptr, texts, L"KV470 no such printer", 1), IDOK);
    FreeLibrary(texts);
}

// Last in this program: the maintenance pop-up fixes this module's printer information.
TEST(TellvaneOrdering, TheMaintenancePopUpHandsTheBannerToTheOrderingLibrary) {
    TellvanePrinter printer(L"Or", "KV470", kQueryProfile, "REGENTER = DRV, \"SMRT_TRELMO\", \"KvOrder.dll\"\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    const std::wstring log = printer.Folder() + L"\\KvOrder.log";
    DeleteFileW(log.c_str());
    // Without the driver's ordering key nothing is offered.
    EXPECT_EQ(TV_EXPORT(PrMaintenancePopUpFY11)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470", L"banner"), 1);
    EXPECT_EQ(GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::wstring io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(TV_EXPORT(PrMaintenancePopUpFY11)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                                L"/WPB banner text"),
              1);
    auto readLog = [&log] {
        std::ifstream in(log.c_str());
        std::stringstream lines;
        lines << in.rdbuf();
        return lines.str();
    };
    const std::string text = readLog();
    EXPECT_EQ(text.rfind("FY11TrelmoMaintenancePopUpW\t" + stmtest::Narrow(printer.Name()) + "\t", 0), 0u) << text;
    EXPECT_NE(text.find("Fennick"), std::string::npos) << text;   // the table module's path
    EXPECT_NE(text.find("KV470STMUI.dll"), std::string::npos) << text;  // the UI resource module's path
    EXPECT_NE(text.find("\t/WPB banner text\n"), std::string::npos) << text;

    // The maintenance pop-up: only for a printer with a target key; the library's answer 1
    // (ordered) or another value becomes "MainteOrderDisable"; a second call from this program
    // while one is showing (its mutex exists) returns at once.
    const std::string fy09 = "FY09TrelmoMaintenancePopUpW\t" + stmtest::Narrow(printer.Name()) + "\t";
    DeleteFileW(log.c_str());
    wchar_t target[MAX_PATH] = {};
    if (GetTargetPrnKey(printer.Name(), false, target, MAX_PATH) != 0) {
        EXPECT_EQ(TV_EXPORT(PrMaintenancePopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 1);
        EXPECT_EQ(readLog().find(fy09), std::string::npos);
        ASSERT_EQ(AddTargetPrnKey(printer.Name(), false, target, MAX_PATH), 0);
    }
    const std::wstring answerFile = printer.Folder() + L"\\KvOrder.ini";
    const struct {
        const char* answer;  // KvOrder.ini (null: none, the library answers 1)
        DWORD disabled;
    } answers[] = {{nullptr, 1}, {"0", 0}, {"1", 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer != nullptr ? a.answer : "no answer file");
        DeleteFileW(answerFile.c_str());
        if (a.answer != nullptr) std::ofstream(answerFile.c_str()) << a.answer;
        DeleteFileW(log.c_str());
        EXPECT_EQ(TV_EXPORT(PrMaintenancePopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 1);
        const std::string called = readLog();
        EXPECT_EQ(called.rfind(fy09, 0), 0u) << called;
        EXPECT_NE(called.find("KV470STMUI.dll"), std::string::npos) << called;
        DWORD value = 99, size = sizeof(value);
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, target, L"MainteOrderDisable", RRF_RT_REG_DWORD, nullptr, &value, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, a.disabled);
    }
    DeleteFileW(answerFile.c_str());
    {
        std::wstring key(target), program(MAX_PATH, L'\0');
        key = key.substr(key.rfind(L'\\') + 1);
        program.resize(GetModuleFileNameW(nullptr, &program[0], MAX_PATH));
        program = program.substr(program.find_last_of(L"\\/") + 1);
        HANDLE showing = CreateMutexW(nullptr, FALSE, (L"/KEY " + key + L"/MOD " + program).c_str());
        ASSERT_NE(showing, nullptr);
        DeleteFileW(log.c_str());
        EXPECT_EQ(TV_EXPORT(PrMaintenancePopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 1);
        EXPECT_EQ(readLog().find(fy09), std::string::npos);
        CloseHandle(showing);
    }
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());
}

}  // namespace
