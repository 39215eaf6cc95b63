#include "station/sdk/tests/print_road_fixture.h"

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/sdk/QRMRequestStatus.h"

namespace sdktest {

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
    const std::string installed = InstallPrintModules(m_install->DriverFolder());
    ASSERT_TRUE(installed.empty()) << installed;
    // The module list with the print-mode definition file, and the file.
    const std::string modules = WithPrintModeFile(
        kvtest::ReadTestFile(kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml"));
    ASSERT_FALSE(modules.empty());
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", modules);
    const std::string printMode = PrintModeDefinition();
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
    const std::vector<kv::printprocessor::SpooledDocument> documents = kv::printprocessor::RecordedDocuments();
    ASSERT_FALSE(documents.empty()) << "the recording device context kept the document";
    ASSERT_EQ(documents.back().queue, m_queue.Name());
    PlayAndDecode(documents.back(), Emu(), out);
}

std::vector<uint8_t> SdkPrintRoad::JobDevmode(bool gray) const
{
    std::vector<uint8_t> d = m_devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    dm->dmFields |= DM_COLOR;
    dm->dmColor = gray ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    return d;
}

}  // namespace sdktest
