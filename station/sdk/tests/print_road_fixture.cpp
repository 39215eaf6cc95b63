#include "station/sdk/tests/print_road_fixture.h"

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "layers/driverinstall/driver_install.h"
#include "station/sdk/QRMRequestStatus.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace sdktest {
namespace {

const bool k64 = sizeof(void*) == 8;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string NarrowText(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring InfoValue(const std::wstring& info, const std::wstring& key)
{
    const size_t at = info.find(key);
    if (at == std::wstring::npos) return {};
    const size_t value = at + key.size();
    return info.substr(value, info.find_first_of(L"\r\n", value) - value);
}

}  // namespace

TestImage Photo(int width, int height, bool gray)
{
    TestImage image = MakeImage(width, height);
    const int stride = (width * 3 + 3) & ~3;
    uint8_t* bits = image.bmp.data() + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bits + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
            if (gray) {
                p[0] = p[1] = p[2] = static_cast<uint8_t>(30 + (x + y) % 180);
            } else {
                p[0] = static_cast<uint8_t>(60 + (x * 150) / width);    // blue
                p[1] = static_cast<uint8_t>(40 + (y * 160) / height);   // green
                p[2] = static_cast<uint8_t>(200 - (x * 120) / width);   // red
            }
        }
    return image;
}

void SdkPrintRoad::SetUp()
{
    SdkPrint::SetUp();
    if (HasFatalFailure()) return;
    const std::wstring folder = m_install->DriverFolder();
    const std::string text = ReadFile(NarrowText(folder + L"TAV470.INI"));
    const std::wstring info(text.begin(), text.end());
    const std::wstring render = InfoValue(info, L"IMMDModule64=");
    ASSERT_FALSE(render.empty()) << "the driver-information file names the rendering module";
    std::vector<std::pair<std::wstring, std::wstring>> files;
    for (const wchar_t* f :
         {L"Oakridge.dll", k64 ? L"Selby.dll" : L"Selby32.dll", k64 ? L"Pembury.dll" : L"Pembury32.dll",
          k64 ? L"Radwell.dll" : L"Radwell32.dll", k64 ? L"Thornbury.dll" : L"Thornbury32.dll",
          k64 ? L"Vantry64.dll" : L"Vantry32.dll", k64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll", L"Tavlmw.dll"})
        files.emplace_back(f, f);
    files.emplace_back(k64 ? L"KvRender64.dll" : L"KvRender32.dll", render);
    for (const auto& [built, name] : files)
        ASSERT_TRUE(kv::layers::InstallFile(ProgramFolder() + built, folder + name))
            << "cannot install " << NarrowText(built) << " as " << NarrowText(name);
    // The module list with the print-mode definition file, and the file.
    std::string modules = kvtest::ReadTestFile(kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml");
    ASSERT_NE(modules.find("</module>"), std::string::npos);
    modules.insert(modules.find("</module>"), "  <PrintModeFile name=\"PrintMode.xml\" path=\"Data\"/>\n  ");
    modules.insert(modules.find("</path>"),
                   "  <Data directory01=\"*AllUserProfile*\" directory02=\"Quintara\" directory03=\"KV470\"/>\n  ");
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", modules);
    const std::string printMode = ReadFile(std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml");
    ASSERT_FALSE(printMode.empty());
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", printMode);
    ASSERT_TRUE(ZULSetProcessFolderRootForTests(kvtest::TestFolder()));
    // Pages of the paper's size at the recording DC's 60 dpi.
    KvPeSetDcPageSize(0, 0);
}

void SdkPrintRoad::TearDown()
{
    ZULSetProcessFolderRootForTests(L"");
    SdkPrint::TearDown();
}

::testing::AssertionResult SdkPrintRoad::PrintJob(const std::vector<uint8_t>& devmode, const QRMPrintSettingEX* settings,
                                                     const std::vector<std::wstring>& images)
{
    uint32_t job = 0;
    if (const int r = m_printer->BeginJob(1, reinterpret_cast<const DEVMODEW*>(devmode.data()), &job, OnCompletion,
                                          nullptr, settings))
        return ::testing::AssertionFailure() << "BeginJob " << r;
    for (const std::wstring& image : images) {
        uint32_t page = 0;
        if (const int r = m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_FILE, image.c_str(), nullptr, 1, &page,
                                                  nullptr, false, nullptr, nullptr))
            return ::testing::AssertionFailure() << "PrintRequest " << r;
    }
    if (const int r = m_printer->EndJob(1, job)) return ::testing::AssertionFailure() << "EndJob " << r;
    if (!RunUntilJobCompletions(1)) return ::testing::AssertionFailure() << "no job completion";
    for (const Completion& c : Jobs(m_completions))
        if (c.result != QRM_PRINT_COMPLETE_RESULT_SUCCESS)
            return ::testing::AssertionFailure() << "the job completed with " << c.result;
    return ::testing::AssertionSuccess();
}

void SdkPrintRoad::PlayLastDocument(PrintedDocument* out)
{
    std::vector<kv::printprocessor::SpooledDocument> documents = kv::printprocessor::RecordedDocuments();
    ASSERT_FALSE(documents.empty()) << "the recording device context kept the document";
    const kv::printprocessor::SpooledDocument& document = documents.back();
    ASSERT_EQ(document.queue, m_queue.Name());
    const std::string emu = Emu();
    KvPeResetJobDecoding(emu.c_str());
    const uint64_t before = KvEmuJobBytes(emu.c_str(), nullptr, 0);
    std::string error;
    std::atomic<bool> done{false};
    bool played = false;
    std::thread worker([&] {
        played = kv::printprocessor::PlayDocument(document, &out->played, &error);
        done = true;
    });
    while (!done)
        if (KvPeClockSleepers() > 0)
            KvPeClockAdvance(500);
        else
            SwitchToThread();
    worker.join();
    ASSERT_TRUE(played) << error;
    out->decoded.size = sizeof out->decoded;
    ASSERT_EQ(KvPeGetDecodedJob(emu.c_str(), &out->decoded), 0);
    EXPECT_EQ(out->decoded.ok, 1) << out->decoded.error;
    const uint64_t received = KvEmuJobBytes(emu.c_str(), nullptr, 0) - before;
    ASSERT_GT(received, 0u) << "the printer received the job";
    EXPECT_EQ(out->decoded.offset, received) << "the whole job decodes";
    constexpr uint8_t kInks[6] = KV_EMU_INK_CODES;
    for (int page = 0; page < out->decoded.printedPages && page < 4; ++page) {
        std::set<uint8_t> inks;
        for (int ink = 0; ink < 6; ++ink)
            if (out->decoded.inkDots[page][ink] > 0) inks.insert(kInks[ink]);
        out->inks.push_back(inks);
    }
}

std::vector<uint8_t> SdkPrintRoad::JobDevmode(bool gray) const
{
    std::vector<uint8_t> d = m_devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    dm->dmFields |= DM_COLOR;
    dm->dmColor = gray ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    return d;
}

void ExpectWholeArea(const KvEmuDecodedJob& d, const KvEmuPrintedArea& a, int width, int length, bool borderless)
{
    ASSERT_GT(d.pageUnit, 0) << "the job names its page unit";
    const int h = a.horizontalResolution, v = a.verticalResolution;
    ASSERT_GT(h, 0);
    ASSERT_GT(v, 0);
    const int paperWidth = static_cast<int>(static_cast<long long>(d.paperWidth) * h / d.pageUnit);
    EXPECT_NEAR(paperWidth, width * h / 254, 2) << "the job's paper width (ESC ( S)";
    const int paperLength = length * v / 254;
    const int margin = 43 * h / 360, marginLines = 43 * v / 360;
    ::testing::Message where;
    where << "ink at columns " << a.left << ".." << a.right << " of a paper " << paperWidth << " dots wide, lines " << a.top
          << ".." << a.bottom << " of " << paperLength;
    EXPECT_EQ(a.columnRuns, 1) << where;
    EXPECT_EQ(a.lineRuns, 1) << where;
    EXPECT_EQ(a.left, 0) << where;
    EXPECT_EQ(a.top, 0) << where;
    if (borderless) {
        EXPECT_NEAR(a.right - a.left, paperWidth, 2) << "edge to edge: " << where;
        EXPECT_NEAR(a.bottom - a.top, paperLength, 2) << "top to bottom: " << where;
    } else {
        EXPECT_NEAR(a.right - a.left, paperWidth - 2 * margin, 2) << where;
        EXPECT_NEAR(a.bottom - a.top, paperLength - 2 * marginLines, 2) << where;
    }
}

}  // namespace sdktest
