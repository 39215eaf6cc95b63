#include "station/sdk/tests/print_fixture.h"
#include "layers/driverinstall/driver_install.h"

#include "common/tests/test_files.h"
#include "station/sdk/QRMYotAccessor.h"
#include "driver/ui/api/QRMYotApi.h"

#include <cstring>
#include <fstream>
#include <mutex>

namespace sdktest {
namespace {
std::mutex g_completionLock;
std::vector<Completion> g_completions;
}  // namespace

void __cdecl OnCompletion(QRMPrintCompletionData* d)
{
    Completion c;
    c.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->Handle));
    c.njob = d->nNJobID;
    c.page = d->nPageID;
    c.object = d->eCompleteObject;
    c.result = d->eCompleteResult;
    c.copy = d->stPrintProgress[0];
    c.copies = d->stPrintProgress[1];
    c.thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_completionLock);
    g_completions.push_back(c);
}

std::vector<Completion> TakeCompletions()
{
    std::lock_guard<std::mutex> lock(g_completionLock);
    std::vector<Completion> out;
    out.swap(g_completions);
    return out;
}

std::vector<Completion> Pages(const std::vector<Completion>& all)
{
    std::vector<Completion> out;
    for (const Completion& c : all)
        if (c.object == 1) out.push_back(c);
    return out;
}

std::vector<Completion> Jobs(const std::vector<Completion>& all)
{
    std::vector<Completion> out;
    for (const Completion& c : all)
        if (c.object == 0) out.push_back(c);
    return out;
}

uint32_t TestImage::Pixel(int x, int y) const
{
    return (static_cast<uint32_t>((x ^ y) & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | (x & 0xFF);
}

TestImage MakeImage(int width, int height)
{
    TestImage image;
    image.width = width;
    image.height = height;
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as most files are
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    image.bmp.resize(file.bfSize, 0);
    std::memcpy(image.bmp.data(), &file, sizeof(file));
    std::memcpy(image.bmp.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.bmp.data() + file.bfOffBits + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = image.Pixel(x, y);
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return image;
}

uint32_t RecordedPage::Pixel(int x, int y) const
{
    const uint8_t* p = pixels.data() + static_cast<size_t>(y) * info.stride + static_cast<size_t>(x) * 3;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

std::vector<RecordedPage> RecordedPages()
{
    std::vector<RecordedPage> out;
    const DWORD count = KvPeDcPageCount();
    for (DWORD i = 0; i < count; ++i) {
        RecordedPage page;
        if (KvPeGetDcPage(i, &page.info, nullptr, 0) != KVPE_OK) continue;
        page.pixels.resize(static_cast<size_t>(page.info.stride) * page.info.height);
        KvPeGetDcPage(i, nullptr, page.pixels.data(), static_cast<DWORD>(page.pixels.size()));
        out.push_back(std::move(page));
    }
    return out;
}

SdkPrint::SdkPrint(const std::wstring& driverName, bool tapped)
    : Kv470DriverQueue(true, driverName), SdkPrinter(QueueName(), m_install->Ok() ? DriverName() : std::wstring(kv470emu::EmuQueue::kDefaultDriver)),
      m_tapped(tapped)
{
}

void SdkPrint::SetUp()
{
    ASSERT_TRUE(Kv470DriverQueue::Ok()) << Error();
    SdkPrinter::SetUp();
    if (HasFatalFailure()) return;
    m_yotPath = CQRMYotAccessor::GetDLLPath();
    ASSERT_FALSE(m_yotPath.empty());
    // The driver's own settings module, where the SDK looks for it.
    ASSERT_EQ(lstrcmpiW(m_yotPath.c_str(), SettingsModulePath().c_str()), 0);
    m_yot = LoadLibraryW(m_yotPath.c_str());
    ASSERT_NE(m_yot, nullptr);
    ASSERT_FALSE(IsSettingsTap(m_yot)) << "the settings-API tap is left in the settings module's place";
    m_devmode = ModuleDevmode(m_yot, m_queue.Name());
    ASSERT_EQ(m_devmode.size(), kYotDevmodeSize) << "the driver's DEVMODE of the queue";
    if (m_tapped) {
        FreeLibrary(m_yot);
        m_yot = nullptr;
        m_tap = std::make_unique<kv::layers::SettingsTapInstall>(m_yotPath, ProgramFolder(), kKv470SettingsModule);
        ASSERT_TRUE(m_tap->Ok()) << "cannot put the settings tap in the settings module's place";
        m_yot = LoadLibraryW(m_yotPath.c_str());
        ASSERT_NE(m_yot, nullptr);
        ASSERT_NE(GetProcAddress(m_yot, "SettingsTapReset"), nullptr) << "the tap is what loaded";
        Tap<PFN_SettingsTapReset>("SettingsTapReset")();
    }
    // The job's paper is the printer's: A4 wide, the SDK's media 700 (the printer's paper 0).
    ASSERT_EQ(Devmode()->dmMediaType, 700u);
    ASSERT_EQ(Devmode()->dmPaperWidth, 2100);
    KvPeClearDcPages();
    KvPeSetDcPageSize(200, 300);
    const std::string emu = Emu();
    // A4 roll, printer paper 0 (driver media 700), enough of it left for a few of the driver's
    // A4 pages.
    KvEmuSetPaper(emu.c_str(), 2976, 0, 5000);
    KvEmuSetDocumentOutcome(emu.c_str(), 2, -1, 1);
    // The printer takes each document whole at its end unless a test lets it print while spooling.
    KvEmuSetPrintWhileSpooling(emu.c_str(), 0);
    TakeCompletions();
    // [Document] and [Page] of the settings file keep their defaults unless a test writes them
    // (the settings file of either build's library).
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini", Fixture("Ashgrove.dll.ini"));
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x86\\Ashgrove.dll.ini", Fixture("Ashgrove.dll.ini"));
}

void SdkPrint::TearDown()
{
    SdkPrinter::TearDown();
    if (m_yot) FreeLibrary(m_yot);
    m_yot = nullptr;
    m_tap.reset();  // the driver's settings module goes back
    KvPeClearDcPages();
}

std::wstring SdkPrint::WriteImage(const TestImage& image, const wchar_t* name)
{
    const std::wstring relative = std::wstring(L"ProgramData\\images\\") + name;
    return kvtest::WriteTestFile(relative, std::string(image.bmp.begin(), image.bmp.end()));
}

void SdkPrint::Run(int steps)
{
    for (int i = 0; i < steps; ++i) Advance(500);
    for (Completion& c : TakeCompletions()) m_completions.push_back(c);
}

bool SdkPrint::RunUntilJobCompletions(size_t count, int steps)
{
    auto jobs = [this] {
        size_t n = 0;
        for (const Completion& c : m_completions) n += c.object == 0 ? 1 : 0;
        return n;
    };
    for (int i = 0; i < steps && jobs() < count; ++i) {
        Advance(500);
        for (Completion& c : TakeCompletions()) m_completions.push_back(c);
    }
    return jobs() >= count;
}

std::vector<uint8_t> SdkPrint::Sized(short width, short length) const
{
    std::vector<uint8_t> d = m_devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    dm->dmPaperSize = DMPAPER_USER;
    dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm->dmPaperWidth = width;
    dm->dmPaperLength = length;
    return d;
}

}  // namespace sdktest
