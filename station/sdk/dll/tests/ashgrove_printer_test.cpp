// Ashgrove.dll by name over the emulated platform, with what an installer leaves in the
// prefix's folders (module list, registered-printer database): enumeration, handles, lock
// calls, the instance mutex after an open with flag 4, and unloading with a printer open.
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/dll/AshgroveApp.h"
#include "station/sdk/QRMYotAccessor.h"
#include "station/sdk/QRMYotApi.h"
#include "station/sdk/QRMRequestStatus.h"

#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

void Write(const std::wstring& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

struct Sdk {
    HMODULE module = nullptr;
    template <class F>
    F Bind(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

class AshgrovePrinter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_queue = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 Ashgrove"));
        ASSERT_TRUE(s_queue->Ok());
        // What the installer leaves: the module list and the registered-printer database.
        const std::wstring suite = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Quintara\\KV470\\";
        const std::wstring data = Folder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\maintenance\\";
        std::ifstream modules(std::string(KV_SDK_FIXTURES_NATIVE) + "/ZULModules.xml", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(modules)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        Write(suite + L"ZULModules.xml", text);
        s_database = data + L"ZUL_PrinterIdInfo.dat";
        Write(s_database, "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=SNA1\r\nUSBID=KV47000001SERIAL01\r\n"
                          "QueueName=" + Narrow(s_queue->Name()) + "\r\n");
        Write(data + L"ZUL_PrinterIdInfo_SNA1.dat", "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\n"
                                                    "PaperMaxLen=0\r\nBuzzer=1\r\nPowerSave=0\r\nLastNotification=0\r\n");
    }
    static void TearDownTestSuite()
    {
        DeleteFileW(s_database.c_str());
        delete s_queue;
    }
    void SetUp() override
    {
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        const CHIDInfo model;
        ASSERT_EQ(KvPePlugPrinter(s_queue->Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), L"KV47000001SERIAL01"),
                  KVPE_OK);
        KvEmuReset(Narrow(s_queue->Name()).c_str());
        m_sdk.module = LoadLibraryW(L"Ashgrove.dll");
        ASSERT_NE(m_sdk.module, nullptr);
    }
    void TearDown() override
    {
        if (m_sdk.module) FreeLibrary(m_sdk.module);
    }
    static inline kv470emu::EmuQueue* s_queue = nullptr;
    static inline std::wstring s_database;
    Sdk m_sdk;
};

using OpenEx = int(__cdecl*)(const wchar_t*, void**, QRMEventCallback, QRMFinishPrintCallback,
                             QRMFinishMaintenanceCallback, QRMFinishInitializeCallback, QRMChangeStateCallback2, uint32_t);
using Close = int(__cdecl*)(void*);

}  // namespace

TEST_F(AshgrovePrinter, EnumerationHandlesAndLockCalls)
{
    auto enumerate = m_sdk.Bind<int(__cdecl*)(QRMRegisteredPrinter*, uint32_t, uint32_t*)>("QRM_EnumRegisteredPrinters");
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto status = m_sdk.Bind<int(__cdecl*)(void*, int32_t*)>("QRM_GetPrinterStatus");
    auto info = m_sdk.Bind<int(__cdecl*)(void*, int32_t, void*)>("QRM_GetPrinterInformation");
    auto lock = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Lock");
    auto unlock = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_Unlock");
    auto check = m_sdk.Bind<int(__cdecl*)(void*, uint32_t, int32_t*)>("QRM_CheckLock");

    uint32_t needed = 0;
    ASSERT_EQ(enumerate(nullptr, 0, &needed), 0);
    ASSERT_EQ(needed, sizeof(QRMRegisteredPrinter));
    QRMRegisteredPrinter listed{};
    uint32_t shortNeeded = 0;
    EXPECT_EQ(enumerate(&listed, needed - 1, &shortNeeded), -1);
    EXPECT_EQ(shortNeeded, needed) << "the size is set when the buffer is one byte short";
    ASSERT_EQ(enumerate(&listed, needed, &needed), 0);
    EXPECT_EQ(std::wstring(listed.PrinterName), s_queue->Name());

    void* h1 = nullptr;
    void* h2 = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h1, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    ASSERT_EQ(open(s_queue->Name().c_str(), &h2, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h2), reinterpret_cast<uintptr_t>(h1) + 1);
    int32_t state = -1;
    EXPECT_EQ(status(h1, &state), 0);
    QRMPrinterInfo printer{};
    EXPECT_EQ(info(h1, 0, &printer), 0);

    EXPECT_EQ(lock(h1, 1), 0);
    EXPECT_EQ(lock(h1, 1), -1002);
    EXPECT_EQ(unlock(h1, 1), 0);
    EXPECT_EQ(lock(h1, 4), 0);
    EXPECT_EQ(lock(h2, 4), 0) << "the printing target again, from any handle of the process";
    EXPECT_EQ(lock(h1, 3), -1);
    EXPECT_EQ(check(h1, 4, &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(unlock(h1, 4), 0);
    EXPECT_EQ(unlock(h1, 2), 0) << "a target not held";

    EXPECT_EQ(close(h1), 0);
    EXPECT_EQ(status(h1, &state), -1) << "a closed handle";
    EXPECT_EQ(close(h1), -1);
    void* h3 = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h3, nullptr, nullptr, nullptr, nullptr, nullptr, 3), 0);
    EXPECT_GT(reinterpret_cast<uintptr_t>(h3), reinterpret_cast<uintptr_t>(h2)) << "never reused";
    EXPECT_EQ(close(h2), 0);
    EXPECT_EQ(close(h3), 0);
}

TEST_F(AshgrovePrinter, AnOpenWithFlag4ClosesTheInstanceMutexAndTheLibraryOutlivesItsClient)
{
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, nullptr, nullptr, nullptr, nullptr, 4 | 3), 0);
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, ASHGROVE_INSTANCE_MUTEX);
    EXPECT_EQ(mutex, nullptr) << "no instance mutex after an open with flag 4";
    if (mutex) CloseHandle(mutex);
    // The client lets the library go with a printer open: it stays mapped for its threads.
    ASSERT_TRUE(FreeLibrary(m_sdk.module));
    EXPECT_NE(GetModuleHandleW(L"Ashgrove.dll"), nullptr);
    EXPECT_EQ(close(h), 0);
    m_sdk.module = nullptr;
    // After the last close the library unloads.
    for (int i = 0; i < 2000 && GetModuleHandleW(L"Ashgrove.dll") != nullptr; ++i) Sleep(1);
    EXPECT_EQ(GetModuleHandleW(L"Ashgrove.dll"), nullptr);
}

namespace {
std::mutex g_lock;
std::vector<QRMPrintCompletionData> g_completions;
std::vector<std::wstring> g_printed;
void __cdecl OnCompletion(QRMPrintCompletionData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_completions.push_back(*d);
}
void CALLBACK OnPrint(QRMFinishPrintCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_printed.emplace_back(d->DocumentName);
}
}  // namespace

TEST_F(AshgrovePrinter, APageThroughTheExportsEndsInItsCompletionsAndTheFinishPrintCallback)
{
    // The printer-information stand-in where the library looks for it.
    const std::wstring target = CQRMYotAccessor::GetDLLPath();
    CreateDirectoryW(target.substr(0, target.find_last_of(L'\\')).c_str(), nullptr);
#ifdef _WIN64
    CopyFileW(L"QYSET64.DLL", target.c_str(), FALSE);
#else
    CopyFileW(L"QYSET32.DLL", target.c_str(), FALSE);
#endif
    ASSERT_NE(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string emu = Narrow(s_queue->Name());
    KvEmuSetPaper(emu.c_str(), 2976, 0, 500);
    KvEmuSetWorkPolls(emu.c_str(), 1);
    KvPeClearDcPages();
    KvPeSetDcPageSize(64, 48);
    ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK);
    auto open = m_sdk.Bind<OpenEx>("QRM_OpenPrinterEx");
    auto close = m_sdk.Bind<Close>("QRM_ClosePrinter");
    auto begin = m_sdk.Bind<int(__cdecl*)(void*, DEVMODEW*, uint32_t*, QRMPrintCompletionCallback, HDC,
                                          QRMPrintSettingEX*)>("QRM_BeginJob");
    auto request = m_sdk.Bind<int(__cdecl*)(void*, uint32_t, uint32_t, const void*, const RECT*, uint32_t, uint32_t*,
                                            DEVMODEW*, uint8_t, QRMOptionalDrawCallback, void*)>("QRM_PrintRequest");
    auto end = m_sdk.Bind<int(__cdecl*)(void*, uint32_t)>("QRM_EndJob");
    auto printing = m_sdk.Bind<int(__cdecl*)(void*, QRMPrintingInformation*)>("QRM_GetPrintingInformation");
    void* h = nullptr;
    ASSERT_EQ(open(s_queue->Name().c_str(), &h, nullptr, OnPrint, nullptr, nullptr, nullptr, 3), 0);

    // The driver's DEVMODE naming the loaded paper (A4 roll, media 700), 100 mm pages.
    std::vector<uint8_t> d(kYotDevmodeSize, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    lstrcpynW(dm->dmDeviceName, s_queue->Name().c_str(), CCHDEVICENAME);
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(kYotDevmodeSize - sizeof(DEVMODEW));
    dm->dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_MEDIATYPE;
    dm->dmPaperLength = 1000;
    dm->dmPaperWidth = 2100;
    dm->dmMediaType = 700;
    d[kYotDevmodeVersionOffset + 1] = 0x10;
    // A 16 x 8 BMP of one colour.
    std::vector<uint8_t> bmp(54 + 16 * 8 * 3, 0);
    BITMAPFILEHEADER* file = reinterpret_cast<BITMAPFILEHEADER*>(bmp.data());
    file->bfType = 0x4D42;
    file->bfSize = static_cast<DWORD>(bmp.size());
    file->bfOffBits = 54;
    BITMAPINFOHEADER* bi = reinterpret_cast<BITMAPINFOHEADER*>(bmp.data() + 14);
    bi->biSize = 40;
    bi->biWidth = 16;
    bi->biHeight = 8;
    bi->biPlanes = 1;
    bi->biBitCount = 24;
    for (size_t i = 54; i < bmp.size(); i += 3) {
        bmp[i] = 0x30;
        bmp[i + 1] = 0x60;
        bmp[i + 2] = 0x90;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"ashgrove_page_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    Write(path, std::string(bmp.begin(), bmp.end()));

    uint32_t job = 0, printId = 0;
    ASSERT_EQ(begin(h, dm, &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(request(h, job, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 1, &printId, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_EQ(end(h, job), 0);
    QRMPrintingInformation counts{};
    ASSERT_EQ(printing(h, &counts), 0);
    EXPECT_EQ(counts.nSDKTotal, 1u);
    bool done = false;
    for (int i = 0; i < 300 && !done; ++i) {
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(5000);
        std::lock_guard<std::mutex> lock(g_lock);
        done = g_completions.size() >= 2 && !g_printed.empty();
    }
    ASSERT_TRUE(done) << "completions " << g_completions.size() << ", finish-print callbacks " << g_printed.size();
    EXPECT_EQ(g_completions[0].eCompleteObject, 1);
    EXPECT_EQ(g_completions[0].eCompleteResult, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(g_completions[1].eCompleteObject, 0);
    EXPECT_EQ(g_completions[1].nNJobID, job);
    KvPeDcPage page{};
    ASSERT_EQ(KvPeGetDcPage(0, &page, nullptr, 0), KVPE_OK);
    EXPECT_EQ(g_printed[0], std::wstring(page.document)) << "the printer reported the document printed under its name";
    std::vector<uint8_t> pixels(page.stride * page.height);
    ASSERT_EQ(KvPeGetDcPage(0, nullptr, pixels.data(), static_cast<DWORD>(pixels.size())), KVPE_OK);
    const uint8_t* centre = pixels.data() + 24 * page.stride + 32 * 3;  // inside the centred image
    EXPECT_EQ(centre[0], 0x30);
    EXPECT_EQ(centre[1], 0x60);
    EXPECT_EQ(centre[2], 0x90);
    EXPECT_EQ(close(h), 0);
    KvPeClockReal();
    DeleteFileW(path.c_str());
}
