// The printer parameter block over the in-memory host: a whole block of a KV470-like job, the
// versions, the exchange, the media-id conversion, the ink information, calibration, gray
// adjustment, print information, comparison, the geometry tables, the sub-blocks, and the
// release after a failed allocation at every step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kv::jobblocks {
namespace {

using testing::MemoryJobBlockHost;

// The three parts of a job, kept apart so that a test can alter one value and build again.
struct Job {
    JobSettings settings;
    JobModel model;
    JobTexts texts;
    // Put together at each call, so it carries the changes made to the members up to that moment.
    JobInputs In() const { return {settings, model, texts}; }
};

// A KV470-like job: 720 x 720 dpi, an A4-sized extent, bordered, colour, three copies.
Job Kv470Job() {
    Job j;
    JobSettings& s = j.settings;
    s.resolutionX = 720;
    s.resolutionY = 720;
    // At 720 dpi a unit of 1/360 inch is two dots, so 5952 x 8418 is exactly the 2976 x 4209 of
    // paper 9 below.
    s.extentWidth = 5952;
    s.extentLength = 8418;
    s.printMargins = {120, 120, 120, 240};
    s.layoutCode = 0;
    s.optionFlags = 0x1;
    s.color = 2;
    s.copies = 3;
    s.dmMediaType = 12;
    s.devModeDword2F8 = 5;
    s.mediaOption[0] = 1;
    // Each entry is ten times its index, so an item copied from the wrong place shows in its
    // value. mediaOption6 is 66 rather than 60 to tell it from entry 6 of this array.
    for (int i = 1; i < 10; ++i) s.mediaOption[i] = static_cast<std::uint16_t>(10 * i);
    s.mediaOption6 = 66;
    s.mediaOptionPercent = 10;
    s.printerName = L"KV470 queue";
    JobModel& m = j.model;
    const std::int32_t versions[9] = {10, 3, 1, 3, 1, 1, 1, 1, 1};
    std::copy(std::begin(versions), std::end(versions), m.versions);
    m.caps[0] = 0x4000;
    m.modelFlags2 = 0x2;
    m.mediaWordValid = true;
    // The high half is the vertical and the low half the horizontal print resolution: the block
    // shows 1440 across and 720 down, unlike the 720 x 720 of the image.
    m.mediaWord = (720 << 16) | 1440;
    m.mediaFlags = 0x4000;
    m.modeColor = {true, 7, 9, 0};
    m.modeMode0 = {true, 3, 4, 0};
    m.modeMode2 = {true, 24, 25, 0};
    m.sourceMaxWidthValid = true;
    // 44 inches, or 31680 dots at 720 dpi, which is far wider than the job, so the source's width
    // does not limit it unless a test lowers this.
    m.sourceMaxWidth = 44 * 360;
    m.baseMediaValid = true;
    m.baseMediaId = 12;
    m.mediaOptionFlags = 0x209;
    m.printerIdLength = 1;
    // Each byte is 0x10 plus its index, so the codes in the block tell which positions the mask
    // picked.
    for (int i = 0; i < 16; ++i) m.variantId[i] = static_cast<std::uint8_t>(0x10 + i);
    m.variantMask = 0xD;   // bytes 0, 2 and 3
    // The last two numbers of a paper index the trims below: the default trim is entry 0, 36 on
    // every side, and the borderless trim is entry 1, all zero.
    m.papers = {{9, 2976, 4209, true, 0, 1}, {256, 0, 0, true, 0, 1}};
    m.trims = {{36, 36, 36, 36}, {0, 0, 0, 0}};
    j.texts.jobFlags = 0x1;
    const char reply[] = "@BDC ST2\0junk";
    // sizeof takes in the embedded zero, the text after it and the final terminator. The block
    // must therefore cut the reply at the first zero itself.
    j.texts.statusReply.assign(reply, reply + sizeof reply);
    j.texts.userText = L"alice";
    j.texts.documentText = L"Report.pdf";
    return j;
}

// Every test gets its own host, builder and job, so changes to the model or the registry do not
// carry over. The host stands before the builder because the builder is constructed on it.
class PrinterBlock : public ::testing::Test {
protected:
    MemoryJobBlockHost host;
    CVESKParam builder{host};
    Job job = Kv470Job();

    // The first byte is the length of the id that follows. It equals the model's printerIdLength
    // of 1, without which the id is not taken over.
    void SetUp() override { host.registry[kItemPrinterId] = {1, 0x2A, 0, 0, 0, 0, 0, 0}; }

    // Builds a block from the job as it stands; the caller releases it. Null comes back if the
    // allocation was refused, and a filling that fails is reported here.
    PRTSTRUCT* Build() {
        // Read again for each block, so a test that changes a version between two builds sees it
        // take effect.
        builder.ReadVersions(job.model);
        PRTSTRUCT* prt = builder.AllocPRTSTRUCT();
        if (prt) {
            EXPECT_TRUE(builder.bGetPRTSTRUCT(prt, job.In()));
        }
        return prt;
    }
    void TearDown() override {}
};

TEST_F(PrinterBlock, Kv470JobFillsEveryFieldAndSubBlock) {
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt, nullptr);
    EXPECT_EQ(prt->version, 100);
    // This 7 comes from job flag 0x1, while the equal colourMode below is the first value of
    // modeColor. The two agree by the choice of the test data.
    EXPECT_EQ(prt->printType, 7);
    EXPECT_EQ(prt->colourMode, 7);
    EXPECT_EQ(prt->imageResolutionX, 720);
    EXPECT_EQ(prt->imageResolutionY, 720);
    EXPECT_EQ(prt->printResolutionX, 1440);
    EXPECT_EQ(prt->printResolutionY, 720);
    EXPECT_EQ(prt->paperWidth, 5952);
    // The job's own length of 8418 does not appear here. It enters through areaHeight below.
    EXPECT_EQ(prt->paperLength, 2692914);
    // The extent less the margins: 5952 - 120 - 120 = 5712 across and 8418 - 120 - 240 = 8058
    // down. With layout code 0 no trim is taken off, so the extended area is the same.
    EXPECT_EQ(prt->areaWidth, 5712);
    EXPECT_EQ(prt->areaHeight, 8058);
    EXPECT_EQ(prt->areaExWidth, 5712);
    EXPECT_EQ(prt->areaExHeight, 8058);
    EXPECT_EQ(prt->startPosition, 0);
    // The job's media id 12 after the host's conversion for one id unit. The media options carry
    // the same id converted for another unit, 2012, so a mix-up of the two would show.
    EXPECT_EQ(prt->mediaType, 1012);
    EXPECT_EQ(prt->bitsPerDot, 2);
    EXPECT_EQ(prt->copies, 3);
    EXPECT_EQ(prt->firstFlags, 0x1u);
    EXPECT_EQ(prt->secondFlags, 0x80800002u);
    EXPECT_EQ(prt->passValue, 0);
    EXPECT_EQ(prt->mediaCode, 0);
    EXPECT_EQ(prt->reserved92, 0xFFFF);
    EXPECT_EQ(prt->remoteRecord, nullptr);
    EXPECT_EQ(prt->colourMode2, 9);
    EXPECT_EQ(prt->lengthInfo, nullptr);   // layout code 0 has no length information
    EXPECT_EQ(prt->value120, 0);
    ASSERT_NE(prt->statusReply, nullptr);
    EXPECT_STREQ(prt->statusReply, "@BDC ST2");
    ASSERT_NE(prt->mediaOpt, nullptr);
    const PRTMediaOpt& mo = *prt->mediaOpt;
    EXPECT_EQ(mo.version, 3);
    EXPECT_EQ(mo.flags, 0x209u);
    EXPECT_EQ(mo.scale, 1126);   // (10 + 100) * 1024 / 100
    EXPECT_EQ(mo.item1, 10);
    EXPECT_EQ(mo.item2, 20);
    EXPECT_EQ(mo.item4, 40);
    EXPECT_EQ(mo.item5, 50);
    // Taken from mediaOption6, not from entry 6 of the option array, which holds 60.
    EXPECT_EQ(mo.item6, 66);
    EXPECT_EQ(mo.item3, 30);
    EXPECT_EQ(mo.item7, 70);
    EXPECT_EQ(mo.item8, 80);
    EXPECT_EQ(mo.item9, 90);
    EXPECT_EQ(mo.mediaId, 2012);
    ASSERT_NE(prt->jobIdent, nullptr);
    const PRTJobIdent& ji = *prt->jobIdent;
    EXPECT_EQ(ji.version, 1);
    ASSERT_EQ(ji.codeCount, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(ji.codes, ji.codes + 3), (std::vector<std::uint8_t>{0x10, 0x12, 0x13}));
    EXPECT_STREQ(ji.userText, "alice");
    // The lengths count the text without its terminator.
    EXPECT_EQ(ji.userLength, 5);
    EXPECT_STREQ(ji.documentText, "Report.pdf");
    EXPECT_EQ(ji.documentLength, 10);
    EXPECT_EQ(prt->trimInfo, nullptr);   // a sheet source
    EXPECT_TRUE(host.Logged("Bordered print."));
    EXPECT_EQ(prt->outputOption, 5);
    ASSERT_NE(prt->headInfo, nullptr);
    EXPECT_EQ(prt->headInfo->version, 1);
    // The record is copied with its length byte in front, so the id itself starts at data[1].
    EXPECT_EQ(prt->headInfo->data[0], 1);
    EXPECT_EQ(prt->headInfo->data[1], 0x2A);
    EXPECT_TRUE(host.Logged("Set head info."));
    EXPECT_STREQ(prt->outputModule, "C:\\drivers\\KVOUT64.DLL");
    EXPECT_EQ(prt->calibInfo, nullptr);
    EXPECT_TRUE(host.Logged("No BRS."));
    EXPECT_EQ(prt->inkInfo, nullptr);
    EXPECT_EQ(prt->countRef, nullptr);
    EXPECT_EQ(prt->mediaClassCopy, 2);
    EXPECT_EQ(prt->grayAdjust, nullptr);
    EXPECT_TRUE(host.Logged("No Gray adjust."));
    // The log holds the text of a check that failed. Here the host supplies no print information,
    // which is why the heights stay at 8058, and the block is still valid.
    EXPECT_TRUE(host.Logged("GetPrintInfo( lpstVESKInfo, stPrintInfo ) != FALSE"));
    EXPECT_TRUE(host.Logged("src_print_area(x,y)=(5712,8058)"));
    EXPECT_EQ(builder.ReleasePRTSTRUCT(prt), 1);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, VersionsOutsideOneToTenGiveNoBlock) {
    for (std::int32_t v : {0, 11, 0x10000}) {
        // A builder per version, because a refusal sets the error and the same builder would then
        // refuse the valid versions too.
        CVESKParam b(host);
        job.model.versions[kVerPrt] = v;
        b.ReadVersions(job.model);
        EXPECT_EQ(b.AllocPRTSTRUCT(), nullptr) << v;
        EXPECT_EQ(b.error, kBuilderBadArgument) << v;
    }
    for (std::int32_t v : {1, 5, 10}) {
        CVESKParam b(host);
        job.model.versions[kVerPrt] = v;
        b.ReadVersions(job.model);
        PRTSTRUCT* prt = b.AllocPRTSTRUCT();
        ASSERT_NE(prt, nullptr) << v;
        b.bGetPRTSTRUCT(prt, job.In());
        // The block states 100 whichever accepted version the model gave.
        EXPECT_EQ(prt->version, 100) << v;
        b.ReleasePRTSTRUCT(prt);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, ColourTypeByJobFlagsOptionsAndColour) {
    // Job flag 0x1 decides first and gives 7. Then option 0x400 gives 2, even with colour 1.
    // Otherwise the colour decides, 1 giving 0 and 2 giving 2, and job flag 0x80 makes the saved
    // colour count in its place: colour 2 with saved colour 1 gives 0.
    struct Case {
        std::uint32_t jobFlags, option;
        std::int16_t color, saved;
        std::int32_t type;
    } cases[] = {{0x1, 0, 1, 1, 7},     {0x0, 0x400, 1, 1, 2}, {0x0, 0, 1, 2, 0},
                 {0x80, 0, 2, 1, 0},    {0x80, 0, 2, 2, 2},    {0x0, 0, 2, 1, 2}};
    for (const Case& c : cases) {
        job.texts.jobFlags = c.jobFlags;
        job.settings.optionFlags = c.option;
        job.settings.color = c.color;
        job.settings.savedColor = c.saved;
        PRTSTRUCT* prt = Build();
        ASSERT_NE(prt, nullptr);
        EXPECT_EQ(prt->printType, c.type) << c.jobFlags << " " << c.option << " " << c.color << " " << c.saved;
        builder.ReleasePRTSTRUCT(prt);
    }
}

TEST_F(PrinterBlock, ExchangeSwapsAllThreeSizePairs) {
    // The bit asks for the exchange, but it takes effect only together with job flag 0x1, which
    // the job has set. The second build below shows the case without it.
    job.settings.flagsB = 0x200;
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt, nullptr);
    EXPECT_EQ(prt->paperWidth, 2692914);
    EXPECT_EQ(prt->paperLength, 5952);
    EXPECT_EQ(prt->areaWidth, 8058);
    EXPECT_EQ(prt->areaHeight, 5712);
    EXPECT_EQ(prt->areaExWidth, 8058);
    EXPECT_EQ(prt->areaExHeight, 5712);
    builder.ReleasePRTSTRUCT(prt);
    // Without job flag 0x1 nothing is exchanged.
    job.texts.jobFlags = 0;
    prt = Build();
    EXPECT_EQ(prt->paperWidth, 5952);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, FailedMediaConversionGivesMediaTypeZeroAndNoMediaOptions) {
    // The two conversions stand apart. The Mabel unit feeds mediaType, which becomes 0 on failure;
    // the FW unit feeds the media options, which are left out on failure. In the third row only
    // the first fails, so the options are still there.
    struct Case {
        int mabel, fw;
        std::int32_t mediaType;
        bool mediaOpt;
        const char* check;
    } cases[] = {
        {kHostNoModule, kHostNoModule, 0, false, "hModule != NULL"},
        {kHostNoFunction, kHostNoFunction, 0, false, "fncConvertID != NULL"},
        {-5, kZulNoError, 0, true, "nRet == ZULERROR_NO_ERROR"},
        {kZulNoError, -5, 1012, false, "nRet == ZULERROR_NO_ERROR"},
    };
    for (const Case& c : cases) {
        host.log.clear();
        // Gives each id unit its own result, so one conversion can fail while the other succeeds.
        host.convertResultByUnit = {{kZulIdUnitMabel, c.mabel}, {kZulIdUnitFW, c.fw}};
        PRTSTRUCT* prt = Build();
        ASSERT_NE(prt, nullptr);
        EXPECT_EQ(prt->mediaType, c.mediaType) << c.mabel;
        EXPECT_EQ(prt->mediaOpt != nullptr, c.mediaOpt) << c.fw;
        EXPECT_TRUE(host.Logged(c.check)) << c.check;
        EXPECT_EQ(host.Logged("Error @ convert media id."), c.mabel != kZulNoError);
        EXPECT_EQ(host.Logged("Error @ convert  printer media id."), c.fw != kZulNoError);
        EXPECT_NE(prt->jobIdent, nullptr);   // the rest of the block stands
        builder.ReleasePRTSTRUCT(prt);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, InkInformationFromItem281) {
    job.model.caps[1] = 0x200;
    // A leading 0 is passed on as 0x0F if the item holds something else: {0, 1, 7} becomes {0x0F,
    // 1, 7}, while {5, 1} is passed unchanged. Two zero bytes or an empty item give no ink
    // information.
    struct Case {
        std::vector<std::uint8_t> value;
        bool present;
        std::vector<std::uint8_t> passed;
    } cases[] = {
        {{0x00, 0x00}, false, {}},
        {{0x00, 0x01, 0x07}, true, {0x0F, 0x01, 0x07}},
        {{0x05, 0x01}, true, {0x05, 0x01}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        host.registry[kItemInkInfo] = c.value;
        PRTSTRUCT* prt = Build();
        ASSERT_EQ(prt->inkInfo != nullptr, c.present) << c.value.size();
        if (c.present) {
            // The block holds a bare pointer without a length, so only as many bytes as the case
            // expects are compared.
            EXPECT_EQ(std::vector<std::uint8_t>(prt->inkInfo, prt->inkInfo + c.passed.size()), c.passed);
        }
        builder.ReleasePRTSTRUCT(prt);
    }
    // An item that does not exist has to give the same result as the empty one in the table.
    host.registry.erase(kItemInkInfo);
    PRTSTRUCT* prt = Build();
    EXPECT_EQ(prt->inkInfo, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    // Without capability 0x200 of the second word the item is not read.
    job.model.caps[1] = 0;
    host.registry[kItemInkInfo] = {0x05, 0x01};
    prt = Build();
    EXPECT_EQ(prt->inkInfo, nullptr);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, CalibrationTakesOverTheExpandedBrsFile) {
    // The calibration block needs both this flag and a file name in the builder.
    builder.flags = kBrsApplies;
    builder.m_lpszBRSFileExp = L"C:\\cache\\KV470_12_0.brx";
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt->calibInfo, nullptr);
    EXPECT_EQ(prt->calibInfo->version, 1);
    EXPECT_STREQ(prt->calibInfo->lpszBRS_File, "C:\\drivers\\KVBRS64.DLL");
    EXPECT_STREQ(prt->calibInfo->lpszCalibFile, "C:\\cache\\KV470_12_0.brx");
    // The name moves into the block and the builder's copy is emptied, with kBrsNameTaken as the
    // record of it. A later block gets a calibration only if the name is set again.
    EXPECT_TRUE(builder.m_lpszBRSFileExp.empty());
    EXPECT_TRUE(builder.flags & kBrsNameTaken);
    // Bit 0x100 tells the reader of the block that a calibration is present. The same job without
    // one has 0x1 alone in this word.
    EXPECT_EQ(prt->firstFlags & 0x100, 0x100u);
    EXPECT_TRUE(host.Logged("lpszBRS_File:C:\\drivers\\KVBRS64.DLL\nlpszCalibFile:C:\\cache\\KV470_12_0.brx"));
    builder.ReleasePRTSTRUCT(prt);
    // A calibration version other than 1 gives none.
    job.model.versions[kVerCalib] = 2;
    // The name is filled in again so that the version, and not a missing name, is the reason for
    // the null below.
    builder.m_lpszBRSFileExp = L"C:\\cache\\x.brx";
    prt = Build();
    EXPECT_EQ(prt->calibInfo, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, GrayAdjustmentBlockSkipAbortAndPaths) {
    host.grayResult = kZulNoError;
    host.grayModule = L"C:\\drivers\\KVGRAY.DLL";
    host.grayFile = L"C:\\data\\gray_12.dat";
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt->grayAdjust, nullptr);
    EXPECT_EQ(prt->grayAdjust->version, 1);
    EXPECT_STREQ(prt->grayAdjust->lpszModulePath, "C:\\drivers\\KVGRAY.DLL");
    // The adjustment file is kept as wide text, whereas the module path above it is narrow.
    EXPECT_STREQ(prt->grayAdjust->lpszAdjustFilePath, L"C:\\data\\gray_12.dat");
    EXPECT_TRUE(host.Logged("lpszAdjustFilePath:C:\\data\\gray_12.dat"));
    builder.ReleasePRTSTRUCT(prt);

    host.log.clear();
    // The bit leaves the gray adjustment out although the host would supply one, and has its own
    // log line to tell it from a lookup that gave nothing.
    job.settings.flagsB = 0x200000;
    prt = Build();
    EXPECT_EQ(prt->grayAdjust, nullptr);
    EXPECT_TRUE(host.Logged("Skip Gray adjust."));
    builder.ReleasePRTSTRUCT(prt);

    job.settings.flagsB = 0;
    host.log.clear();
    // The lookup itself still succeeds. The abort mark alone is enough to leave the block out.
    host.grayAbort = true;
    prt = Build();
    EXPECT_EQ(prt->grayAdjust, nullptr);
    EXPECT_TRUE(host.Logged("bAbort == false"));
    EXPECT_TRUE(host.Logged("No Gray adjust."));
    builder.ReleasePRTSTRUCT(prt);

    host.grayAbort = false;
    // The module path is still set, so this shows that both paths are needed for a gray
    // adjustment.
    host.grayFile.clear();
    prt = Build();
    EXPECT_EQ(prt->grayAdjust, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, PrintInformationExtendsTheSourceArea) {
    host.cutResult = kZulNoError;
    // The first value is the cut length and is added to the area and the extended area alike: 8058
    // + 500 = 8558. The other two come back only through GetPrintInfo.
    host.cut[0] = 500;
    host.cut[1] = 7;
    host.cut[2] = 8;
    PRTSTRUCT* prt = Build();
    EXPECT_EQ(prt->areaHeight, 8058 + 500);
    EXPECT_EQ(prt->areaExHeight, 8058 + 500);
    EXPECT_EQ(prt->secondFlags, 0x80800002u);
    // The host is asked with the job's unconverted media id, not with the 1012 that the block
    // shows.
    EXPECT_EQ(host.cutMedia.back(), 12);
    builder.ReleasePRTSTRUCT(prt);

    // Flag word A bit 0x4: the trim margins (1/360 inch) come off the cut length and 0x400 is set.
    job.settings.flagsA = 0x4;
    job.settings.trimEntry = 0;   // 36 all round
    // This result still counts as an answer: GetPrintInfo succeeds below and delivers the cut
    // values. The three results in the loop at the end are the ones that make it return false.
    host.cutResult = kZulFileNotExists;
    prt = Build();
    EXPECT_EQ(prt->secondFlags, 0x80800402u);
    EXPECT_EQ(prt->areaHeight, prt->areaExHeight);
    PrintInfo info{32, 2, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(builder.GetPrintInfo(job.In(), &info));
    // The cut length is reported as the host gave it. The trim margins are passed beside it, not
    // yet taken off.
    EXPECT_EQ(info.cutLength, 500);
    EXPECT_EQ(info.trimLeft, 36);
    EXPECT_EQ(info.trimBottom, 36);
    EXPECT_EQ(info.cutSecond, 7);
    EXPECT_EQ(info.cutThird, 8);
    builder.ReleasePRTSTRUCT(prt);

    for (int r : {kHostNoModule, kHostNoFunction, -3}) {
        host.cutResult = r;
        EXPECT_FALSE(builder.GetPrintInfo(job.In(), &info)) << r;
    }
}

TEST_F(PrinterBlock, ComparisonIgnoresLengthsOrComparesPaths) {
    host.grayResult = kZulNoError;
    host.grayModule = L"C:\\drivers\\KVGRAY.DLL";
    host.grayFile = L"C:\\data\\gray_12.dat";
    PRTSTRUCT* a = Build();
    PRTSTRUCT* b = Build();
    // The comparison gives 1 for equal, 2 for different and 999 if a block is missing. Mode 0
    // compares the lengths but not the gray adjustment's path; mode 1 compares the path but passes
    // over the lengths.
    EXPECT_EQ(ComparePrinterBlocks(a, b, 0), 1);
    EXPECT_EQ(ComparePrinterBlocks(a, b, 1), 1);
    EXPECT_EQ(ComparePrinterBlocks(a, nullptr, 0), 999);
    b->areaHeight += 1;
    EXPECT_EQ(ComparePrinterBlocks(a, b, 1), 1);
    EXPECT_EQ(ComparePrinterBlocks(a, b, 0), 2);
    // Put back so that the checks on paths and options each look at a single difference.
    b->areaHeight -= 1;
    // Blocks already built keep their own copy of the path, so changing the host's value affects
    // only the next block.
    host.grayFile = L"C:\\DATA\\GRAY_12.DAT";
    PRTSTRUCT* c = Build();
    EXPECT_EQ(ComparePrinterBlocks(a, c, 1), 1);   // case is ignored
    host.grayFile = L"C:\\data\\gray_13.dat";
    PRTSTRUCT* d = Build();
    EXPECT_EQ(ComparePrinterBlocks(a, d, 0), 1);
    EXPECT_EQ(ComparePrinterBlocks(a, d, 1), 2);
    // The const belongs to the member's type only. The sub-block lies in memory that the host
    // handed out, so writing to it is allowed.
    const_cast<PRTMediaOpt*>(b->mediaOpt)->item9 = 1;
    EXPECT_EQ(ComparePrinterBlocks(a, b, 0), 2);
    // Job identification on one side only differs; on neither side (a model without it) it does not.
    const PRTJobIdent* ident = c->jobIdent;
    // Only unhooked, not freed. The pointer has to be put back before the release, or the
    // sub-block would stay alive and fail the check at the end.
    const_cast<PRTSTRUCT*>(c)->jobIdent = nullptr;
    EXPECT_EQ(ComparePrinterBlocks(a, c, 1), 2);
    const PRTJobIdent* identA = a->jobIdent;
    a->jobIdent = nullptr;
    EXPECT_EQ(ComparePrinterBlocks(a, c, 1), 1);
    a->jobIdent = identA;
    c->jobIdent = ident;
    for (PRTSTRUCT* p : {a, b, c, d}) builder.ReleasePRTSTRUCT(p);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, FailedAllocationAtEveryStepReleasesEverything) {
    // Ink information, calibration and gray adjustment are all switched on, so that the
    // allocations of these optional sub-blocks are among those made to fail.
    host.registry[kItemInkInfo] = {1, 2};
    job.model.caps[1] = 0x200;
    builder.flags = kBrsApplies;
    builder.m_lpszBRSFileExp = L"C:\\x.brx";
    host.grayResult = kZulNoError;
    host.grayModule = L"m";
    host.grayFile = L"f";
    {
        MemoryJobBlockHost counting;
        counting.registry = host.registry;
        counting.grayResult = kZulNoError;
        counting.grayModule = L"m";
        counting.grayFile = L"f";
        CVESKParam b(counting);
        b.flags = kBrsApplies;
        b.m_lpszBRSFileExp = L"C:\\x.brx";
        b.ReadVersions(job.model);
        PRTSTRUCT* prt = b.AllocPRTSTRUCT();
        b.bGetPRTSTRUCT(prt, job.In());
        b.ReleasePRTSTRUCT(prt);
        // A run without a failure counts the allocations. The fixture's host builds nothing in
        // this test; its failAt merely carries the number out of the scope.
        host.failAt = counting.allocCalls;   // the number of allocations of a whole block
    }
    const int total = host.failAt;
    // Guards the loop itself: if the sub-blocks were silently left out, the total would shrink and
    // the loop would pass while testing little.
    ASSERT_GT(total, 15);
    for (int n = 1; n <= total; ++n) {
        MemoryJobBlockHost h;
        h.registry = host.registry;
        h.grayResult = kZulNoError;
        h.grayModule = L"m";
        h.grayFile = L"f";
        h.failAt = n;
        // Each failure needs a builder of its own, because the error of the previous round would
        // refuse the block before allocation n was reached.
        CVESKParam b(h);
        b.flags = kBrsApplies;
        b.m_lpszBRSFileExp = L"C:\\x.brx";
        b.ReadVersions(job.model);
        PRTSTRUCT* prt = b.AllocPRTSTRUCT();
        // An early n fails inside AllocPRTSTRUCT and gives null. A later one leaves a partly
        // filled block, which has to be released without touching the sub-blocks that were never
        // made.
        if (prt) b.bGetPRTSTRUCT(prt, job.In());
        b.ReleasePRTSTRUCT(prt);
        EXPECT_TRUE(h.live.empty()) << "failure at allocation " << n;
        EXPECT_EQ(b.error, kBuilderOutOfMemory) << n;
        // The error sticks: the next block is refused without asking for memory.
        const int calls = h.allocCalls;
        EXPECT_EQ(b.AllocPRTSTRUCT(), nullptr);
        EXPECT_EQ(h.allocCalls, calls);
    }
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST(DotsOf, RoundsHalfUpAndTruncatesTowardZero) {
    struct Case {
        // The result is (v * resolution + 180) / 360 with C++ division. 1 at 179 gives 359 / 360 =
        // 0 and 1 at 180 gives 1. For -1 at 180 the sum is 0, and at 540 it is -360, giving -1, so
        // negative halves also round upwards. 36 at 720 gives 26100 / 360 = 72.
        std::int32_t v, resolution, dots;
    } cases[] = {{1, 180, 1}, {1, 179, 0}, {-1, 180, 0}, {-1, 540, -1}, {70, 600, 117}, {36, 720, 72}};
    for (const Case& c : cases) EXPECT_EQ(DotsOf(c.v, c.resolution), c.dots) << c.v << " at " << c.resolution;
}

TEST_F(PrinterBlock, TrimReductionAt600Dpi) {
    job.settings.resolutionX = 600;
    job.settings.resolutionY = 600;
    // Opposite sides are added before scaling. Scaled one by one, 35 at 600 dpi gives 58, and
    // twice that is 116 instead of the 117 expected below.
    job.model.trims = {{35, 20, 35, 22}};
    job.settings.trimEntry = 0;
    job.settings.layoutCode = 0x40;
    std::int32_t x = 0, y = 0;
    builder.GetTrimReduction(job.In(), &x, &y);
    EXPECT_EQ(x, 117);   // (70 * 600 + 180) / 360
    EXPECT_EQ(y, 70);    // (42 * 600 + 180) / 360
}

TEST_F(PrinterBlock, TrimReductionByLayoutCodeAndCapabilityC) {
    job.settings.trimEntry = 0;   // 36 on every side: (72 * 720 + 180) / 360 = 144
    // The code decides which directions are reduced: 0x40 both, 0x280 only the width, and 0xB80
    // has a negative height reduction, which makes the area longer. Capability C changes some
    // codes: 0x1280 takes nothing off without it and the width with it.
    struct Case {
        std::uint16_t code;
        bool capC;
        std::int32_t x, y;
    } cases[] = {
        {0x40, false, 144, 144},  {0x48, false, 144, 144},  {0x280, false, 144, 0},    {0x680, false, 144, 0},
        {0xB80, false, 144, -284}, {0x4B80, false, 0, -284}, {0x1280, false, 0, 0},    {0x1280, true, 144, 0},
        {0x4040, true, 144, 0},   {0x4040, false, 0, 0},    {0xB81, true, 144, 144},  {0x1381, true, 144, 144},
        {0x1381, false, 0, 0},    {0x0, false, 0, 0},       {0x2050, false, 144, 144}, {0x5380, true, 144, 0},
    };
    for (const Case& c : cases) {
        job.settings.layoutCode = c.code;
        // Code 0x4040 without capability C uses this rectangle in place of the trim entry. Empty,
        // it gives the zeros expected in that row.
        job.settings.paperTrimRect = {};
        job.model.caps[4] = c.capC ? 0x200 : 0;
        // Neither value is an expected result, so a reduction of 0 has to be written by the call
        // and cannot be left over.
        std::int32_t x = -1, y = -1;
        builder.GetTrimReduction(job.In(), &x, &y);
        EXPECT_EQ(x, c.x) << std::hex << c.code << " C=" << c.capC;
        EXPECT_EQ(y, c.y) << std::hex << c.code << " C=" << c.capC;
    }
}

TEST_F(PrinterBlock, TrimMarginsOfTheCurrentPaper) {
    job.model.trims = {{10, 20, 30, 40}, {1, 2, 3, 4}};
    // Paper 9 stands here twice. The unusable one comes first with default trim 1, so finding trim
    // 0 below proves that it was passed over.
    job.model.papers = {{9, 2976, 4209, false, 1, 1}, {9, 2976, 4209, true, 0, 1}, {11, 100, 100, true, 1, 1}};
    job.settings.currentPaperId = 9;
    job.settings.trimEntry = 1;
    Margins m = builder.rctGet_ExMargin4Trim(job.In(), -1);   // the usable paper 9's default trim 0
    EXPECT_EQ(m.left, 10);
    EXPECT_EQ(m.bottom, 40);
    // The second argument chooses the source of the index: -1 takes the default trim of the
    // current paper, and 0 takes the settings' trimEntry, here 1.
    m = builder.rctGet_ExMargin4Trim(job.In(), 0);
    EXPECT_EQ(m.top, 2);
    EXPECT_TRUE(host.Logged("Margin4Trim. Left=1, Top=2, Right=3, Bottom=4, TrimIndex=1"));
    // A negative entry stands for no trim and gives zero margins instead of reading before the
    // list.
    job.settings.trimEntry = -1;
    m = builder.rctGet_ExMargin4Trim(job.In(), 0);
    EXPECT_EQ(m.left, 0);
    job.settings.currentPaperId = 77;   // none matches: the last paper (default trim 1)
    m = builder.rctGet_ExMargin4Trim(job.In(), -1);
    EXPECT_EQ(m.left, 1);
    // Layout 0x4040 without capability C: the paper's trim rectangle, nothing logged.
    job.settings.layoutCode = 0x4040;
    job.settings.paperTrimRect = {5, 6, 7, 8};
    host.log.clear();
    m = builder.rctGet_ExMargin4Trim(job.In(), 0);
    EXPECT_EQ(m.right, 7);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(PrinterBlock, LengthInformationByLayoutCode) {
    job.settings.trimEntry = 0;   // scaled margins 72 each side at 720 dpi
    // Without capability C the block holds real measures. For 0xA80 the scaled margin of 72 is the
    // leading part and comes off the length, 2692914 - 72 = 2692842; 0xB80 loses another 284 and
    // gives 2692558. With capability C only the kind is given and both measures are 0, and the
    // kind itself may change: 0x480 goes from 3 to 1 and 0xA80 from 3 to 2.
    struct Case {
        std::uint16_t code;
        bool capC;
        bool present;
        std::uint16_t kind;
        std::int32_t leading, length;
    } cases[] = {
        {0x480, false, true, 3, 0, 2692914},      {0x680, false, true, 3, 0, 2692914},
        {0x580, false, true, 1, 0, 2692914},      {0x780, false, true, 1, 0, 2692914},
        {0xA80, false, true, 3, 72, 2692914 - 72}, {0xB80, false, true, 2, 72, 2692914 - 284 - 72},
        {0x40, false, false, 0, 0, 0},           {0x480, true, true, 1, 0, 0},
        {0x4780, true, true, 1, 0, 0},           {0x980, true, true, 2, 0, 0},
        {0x4B80, true, true, 2, 0, 0},           {0xA80, true, true, 2, 0, 0},
        {0x40, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        job.settings.layoutCode = c.code;
        job.model.caps[4] = c.capC ? 0x200 : 0;
        PRTSTRUCT* prt = Build();
        ASSERT_NE(prt, nullptr);
        ASSERT_EQ(prt->lengthInfo != nullptr, c.present) << std::hex << c.code << " C=" << c.capC;
        if (c.present) {
            EXPECT_EQ(prt->lengthInfo->version, 1);
            EXPECT_EQ(prt->lengthInfo->kind, c.kind) << std::hex << c.code;
            EXPECT_EQ(prt->lengthInfo->leading, c.leading) << std::hex << c.code;
            EXPECT_EQ(prt->lengthInfo->length, c.length) << std::hex << c.code;
        }
        builder.ReleasePRTSTRUCT(prt);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, NegativeReductionOf0xB80GrowsTheExtendedLength) {
    job.settings.layoutCode = 0xB80;
    PRTSTRUCT* prt = Build();
    EXPECT_EQ(prt->areaHeight, 8058);
    // The reduction is subtracted from the extended length only, so -284 gives 8058 + 284 = 8342
    // while areaHeight keeps its value.
    EXPECT_EQ(prt->areaExHeight, 8058 + 284);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, TrimInformationForRollSources) {
    // Marks a roll source as long as capability C is absent. With the sheet source of the
    // unchanged job there is no trim information at all.
    job.model.sourceCaps = 0x400000;
    job.model.trims = {{36, 36, 36, 36}, {18, 18, 18, 18}, {0, 0, 0, 0}};
    // The default trim is entry 1 and the settings choose entry 0, so the two sets of margins
    // differ and an exchange of them would turn the sign of the offset.
    job.model.papers = {{9, 2976, 4209, true, 1, 2}};
    job.settings.currentPaperId = 9;
    job.settings.trimEntry = 0;   // J = 72 each side; O = default trim 1 = 36 each side
    job.settings.layoutCode = 0x580;
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt->trimInfo, nullptr);
    const PRTTrimInfo& t = *prt->trimInfo;
    EXPECT_EQ(t.version, 1);
    // The default trim's scaled left margin less that of the chosen entry: 18 units are 36 dots
    // and 36 units are 72, which gives -36.
    EXPECT_EQ(t.offsetX, 36 - 72);
    EXPECT_EQ(t.areaWidth, 5712 - 72);
    EXPECT_EQ(t.pageWidth, 5712 - 72);
    EXPECT_EQ(t.areaLength, 8058);
    EXPECT_EQ(t.pageLength, 8058 - 72);
    EXPECT_EQ(t.offsetY, 0);
    EXPECT_TRUE(host.Logged("Layout Offset. x=-36, y=0"));
    EXPECT_TRUE(host.Logged("AdjTrimRect. left=72, top=72, right=72, bottom=72"));
    builder.ReleasePRTSTRUCT(prt);

    // Capability C needs source capability 0x40000; codes 0x4xxx keep the widths.
    job.model.caps[4] = 0x200;
    // The first build logged that the print is bordered, so the log has to be empty before the
    // absence of that line means anything.
    host.log.clear();
    prt = Build();
    EXPECT_EQ(prt->trimInfo, nullptr);
    EXPECT_FALSE(host.Logged("Bordered print."));
    EXPECT_TRUE(host.Logged("Trim struct is null."));
    builder.ReleasePRTSTRUCT(prt);
    job.model.sourceCaps = 0x40000;
    job.settings.layoutCode = 0x4380;
    prt = Build();
    ASSERT_NE(prt->trimInfo, nullptr);
    EXPECT_EQ(prt->trimInfo->offsetX, 0);
    EXPECT_EQ(prt->trimInfo->areaWidth, prt->areaWidth);
    builder.ReleasePRTSTRUCT(prt);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, UserPaperWidthCheck) {
    // A user paper on a roll: L + R = 72, a = 72 * 720 + 180, c = 42 * 720 + 180.
    job.settings.rollFlags = 0x8;
    job.settings.paperSize = 256;
    job.settings.trimEntry = 0;
    job.settings.printMargins = {};
    // The user paper comes first and has no size of its own. The check therefore has to go on to a
    // model paper with a width to compare with.
    job.model.papers = {{256, 0, 0, true, 0, 0}, {9, 2976, 4209, true, 0, 0}};
    // The area width 5952: the model paper 2976/360 inch gives 5952 + 144 - 5952 = 144 > 84: reduced
    // by 84 + 72 = 156.
    PRTSTRUCT* prt = Build();
    // The threshold is 30420 / 360 = 84 dots, and half of the 144 dots of trim is 72. Together
    // they make the 156, leaving 5796.
    EXPECT_EQ(prt->areaWidth, 5952 - 156);
    EXPECT_EQ(prt->areaExWidth, 5952 - 156);
    builder.ReleasePRTSTRUCT(prt);
    // Within 42/360 inch of the model paper's width: unchanged.
    job.settings.extentWidth = 5952 + 100;
    prt = Build();
    // Here the difference is 5952 + 144 - 6052 = 44, which is not above 84, so the full width
    // stays.
    EXPECT_EQ(prt->areaWidth, 6052);
    builder.ReleasePRTSTRUCT(prt);
    // A model paper size is not checked.
    job.settings.extentWidth = 5952;
    job.settings.paperSize = 9;
    prt = Build();
    EXPECT_EQ(prt->areaWidth, 5952);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, BottomAllowanceAndSourceWidthUnderCapabilityC) {
    job.model.caps[4] = 0x200;
    job.settings.layoutCode = 0x40;
    job.settings.trimEntry = 0;   // 36 + 36 of the settings, default trim 0: 36 + 36 -> S = 144
    job.model.papers = {{9, 2976, 4209, true, 0, 0}};
    job.settings.currentPaperId = 9;
    PRTSTRUCT* prt = Build();
    // S = 144 units of 1/360 inch are 288 dots at 720 dpi. Under capability C this comes off the
    // area itself, not just off the extended length.
    EXPECT_EQ(prt->areaHeight, 8058 - 288);
    builder.ReleasePRTSTRUCT(prt);
    job.model.mediaEntryFlags = 0x200000;
    prt = Build();
    EXPECT_EQ(prt->areaHeight, 8058 - 600);   // (144 + 156) * 720 / 360
    builder.ReleasePRTSTRUCT(prt);
    job.settings.layoutCode = 0x4040;
    job.settings.flagsG = 0x2;
    prt = Build();
    // 312 dots are the 156 units of the step before taken alone, at two dots a unit. The 144 units
    // of trim are not part of it for this code.
    EXPECT_EQ(prt->areaHeight, 8058 - 312);
    builder.ReleasePRTSTRUCT(prt);
    // The widest paper of the source caps both widths.
    job.model.sourceMaxWidth = 2000;   // 4000 dots
    prt = Build();
    EXPECT_EQ(prt->areaWidth, 4000);
    // The limit applies after the other reductions and to both widths, so the extended area cannot
    // be wider than the source either.
    EXPECT_EQ(prt->areaExWidth, 4000);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, DuplexAllowanceGrowsTheExtendedLength) {
    job.settings.duplexPrinting = true;
    job.model.caps[1] = 0x4000;
    job.settings.printMargins = {120, 100, 120, 300};
    job.settings.marginExtension = {0, 10, 0, 20};
    PRTSTRUCT* prt = Build();
    // (300 - 20) is 280 and (100 - 10) is 90. Testing the difference of the two heights leaves out
    // the margins, which change areaHeight as well.
    EXPECT_EQ(prt->areaExHeight - prt->areaHeight, 190);   // |(300 - 20) - (100 - 10)|
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, ModeBitsTable) {
    // The short names stand for the flag words assigned in the loop below; cap1 and cap3 count
    // from one and are caps[0] and caps[2]. Several words can set or veto one bit: 0x1 comes from
    // F, V or S, and E 0x1 cancels the one from S. M 0x10000 forbids 0x2 and 0x4 together, so F
    // 0x6 gives 0x4 alone. With cap3 0x400, F 0x400 gives 0x30 and F 0x800 gives 0x50, but both at
    // once give only 0x10.
    struct Case {
        std::uint32_t F, V, M, M2, S, E, cap1, cap3, jobFlags;
        std::int32_t colorMode, word18C;
        std::uint32_t bits;
    } cases[] = {
        {0x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1},
        {0, 0x8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1},
        {0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0x1},
        {0, 0, 0, 0, 0x20, 0x1, 0, 0, 0, 0, 0, 0x0},
        {0x2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2},
        {0x2, 0, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0, 0x0},
        {0, 0, 0x800, 0, 0, 0, 0, 0, 0, 0, 0, 0x2},
        {0x4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4},
        {0x4, 0x800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0},
        {0x4, 0, 0, 0, 0x200, 0, 0, 0, 0, 0, 0, 0x0},
        {0x6, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0, 0x4},
        {0x2, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0, 0x2},
        {0, 0, 0, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0x400},
        {0, 0, 0x10000000, 0, 0, 0, 0x10000000, 0, 0x80, 0, 0, 0x8},
        {0, 0, 0x10000000, 0, 0, 0, 0x10000000, 0, 0x0, 0, 0, 0x0},
        {0x400, 0, 0, 0, 0, 0, 0, 0x400, 0, 0, 0, 0x30},
        {0x800, 0, 0, 0, 0, 0, 0, 0x400, 0, 0, 0, 0x50},
        {0xC00, 0, 0, 0, 0, 0, 0, 0x400, 0, 0, 0, 0x10},
        {0x200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0},
        {0, 0, 0, 0, 0, 0, 0, 0x8000, 0, 2, 2, 0x280},
        {0, 0, 0, 0, 0, 0, 0, 0x8000, 0, 2, 1, 0x80},
        {0, 0, 0, 0, 0, 0, 0, 0x8000, 0, 1, 2, 0x0},
    };
    for (const Case& c : cases) {
        job.settings.optionFlags = c.F;
        job.model.paperFlags = c.V;
        job.model.mediaFlags = c.M;
        job.model.mediaQualityFlags = c.M2;
        job.model.sourceCaps2 = c.S;
        // The flags go into both records because the colour mode selects which one is read: the
        // rows with colour mode 2 can use modeMode2, the others modeColor.
        job.model.modeColor.flags = c.E;
        job.model.modeMode2.flags = c.E;
        job.model.caps[0] = c.cap1;
        job.model.caps[2] = c.cap3;
        job.texts.jobFlags = c.jobFlags;
        job.settings.colorMode = c.colorMode;
        job.settings.devModeWord18C = c.word18C;
        // Called directly, without a block, so the bits are seen by themselves and not mixed into
        // a flag word.
        EXPECT_EQ(builder.GetModeBits(job.In()), c.bits)
            << std::hex << "F=" << c.F << " V=" << c.V << " M=" << c.M << " S=" << c.S << " cap3=" << c.cap3;
    }
}

TEST_F(PrinterBlock, ModeRecordBySettings) {
    job.model.caps[2] = 0x8000;
    // Colour mode 2 selects modeMode2 together with the capability set above. Otherwise the colour
    // decides: 1 selects modeMode0, and 2 selects modeColor, as in the unchanged job.
    job.settings.colorMode = 2;
    PRTSTRUCT* prt = Build();
    EXPECT_EQ(prt->colourMode, 24);
    EXPECT_EQ(prt->colourMode2, 25);
    builder.ReleasePRTSTRUCT(prt);
    job.settings.colorMode = 0;
    job.settings.color = 1;
    prt = Build();
    EXPECT_EQ(prt->colourMode, 3);
    EXPECT_EQ(prt->colourMode2, 4);
    builder.ReleasePRTSTRUCT(prt);
    // An invalid record counts as zeros; its stored 3 and 4 must not show through, nor may another
    // record step in.
    job.model.modeMode0.valid = false;
    prt = Build();
    EXPECT_EQ(prt->colourMode, 0);
    EXPECT_EQ(prt->colourMode2, 0);
    builder.ReleasePRTSTRUCT(prt);
}

// ---- Sub-blocks ---------------------------------------------------------------------------------

TEST_F(PrinterBlock, MediaOptionFlagsDuplexAndOverride) {
    // The model's word is narrowed by the settings. Without option 0 bit 0x8 goes, so 0x209
    // becomes 0x201. Duplex kind 2 without duplex printing leaves only 0x8, as does duplex
    // printing on a paper with the 0x80000 flag, and this last rule holds against the override
    // too. A model word of 0 gives no media options.
    struct Case {
        std::uint32_t model;
        std::uint16_t option0;
        std::int32_t duplexKind;
        bool duplex, paper80000;
        std::int16_t override;
        std::uint32_t flags;
    } cases[] = {
        {0x209, 1, 0, false, false, 0, 0x209}, {0x209, 0, 0, false, false, 0, 0x201},
        {0x209, 1, 2, false, false, 0, 0x008}, {0x209, 1, 3, true, false, 0, 0x209},
        {0x209, 1, 3, true, true, 0, 0x008},   {0x209, 1, 2, false, false, 1, 0x209},
        {0x209, 1, 2, true, true, 1, 0x008},   {0, 1, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        job.model.mediaOptionFlags = c.model;
        job.settings.mediaOption[0] = c.option0;
        job.settings.duplexKind = c.duplexKind;
        job.settings.duplexPrinting = c.duplex;
        job.settings.paperFlag80000 = c.paper80000;
        job.settings.mediaOverride = c.override;
        // Set in every row, so the rows without the override also show that these two values are
        // ignored then. With it the scale is (-50 + 100) * 1024 / 100 = 512.
        job.settings.overridePercent = -50;
        job.settings.overrideItem9 = 9;
        PRTSTRUCT* prt = Build();
        if (c.model == 0) {
            EXPECT_EQ(prt->mediaOpt, nullptr);
        } else {
            ASSERT_NE(prt->mediaOpt, nullptr);
            EXPECT_EQ(prt->mediaOpt->flags, c.flags) << std::hex << c.model << " " << c.duplexKind << " " << c.override;
            EXPECT_EQ(prt->mediaOpt->scale, c.override == 1 ? 512 : 1126);
            EXPECT_EQ(prt->mediaOpt->item9, c.override == 1 ? 9 : 90);
        }
        builder.ReleasePRTSTRUCT(prt);
    }
}

TEST_F(PrinterBlock, MediaOptionItemsFromRegistryItems) {
    // With these capabilities items 7 and 8 come from the registry and no longer from the
    // settings, which would give 70 and 80.
    job.model.caps[2] = 0x20 | 0x4000;
    host.registry[kItemPlatenInfo] = {0x02, 0, 0, 0};
    // Item 8 is the first two bytes, low byte first: 34 12 reads as 0x1234. The other two bytes do
    // not enter into it.
    host.registry[kItemRtInfo] = {0x34, 0x12, 0x78, 0x56};
    PRTSTRUCT* prt = Build();
    EXPECT_EQ(prt->mediaOpt->item7, 1);
    EXPECT_EQ(prt->mediaOpt->item8, 0x1234);
    builder.ReleasePRTSTRUCT(prt);
    host.registry.erase(kItemRtInfo);
    // Bit 0x2 is clear here, so item 7 is 0. With the other registry item erased, item 8 becomes 0
    // and does not fall back to the settings' 80.
    host.registry[kItemPlatenInfo] = {0x01};
    prt = Build();
    EXPECT_EQ(prt->mediaOpt->item7, 0);
    EXPECT_EQ(prt->mediaOpt->item8, 0);
    builder.ReleasePRTSTRUCT(prt);
}

TEST_F(PrinterBlock, JobIdentTextsBoundedAtADoubleByteCharacter) {
    // 61 single bytes and a lead byte of code page 932 at byte 61, then its trail byte.
    std::wstring user(61, L'a');
    // The user text keeps at most 62 bytes. This lead byte would be the 62nd and its trail byte
    // the 63rd, so both are dropped and 61 remain; half a character must not be kept. The document
    // text is built the same way around its limit of 126.
    user += wchar_t(0x82);
    user += wchar_t(0xA0);
    std::wstring document(125, L'd');
    document += wchar_t(0x93);
    document += wchar_t(0x40);
    job.texts.userText = user;
    job.texts.documentText = document;
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt->jobIdent, nullptr);
    EXPECT_EQ(prt->jobIdent->userLength, 61);
    EXPECT_EQ(std::string(prt->jobIdent->userText), std::string(61, 'a'));
    EXPECT_EQ(prt->jobIdent->documentLength, 125);
    EXPECT_EQ(std::string(prt->jobIdent->documentText), std::string(125, 'd'));
    builder.ReleasePRTSTRUCT(prt);
    // A byte that is no lead byte at the bound stays: 62 bytes.
    host.leadBytes.clear();
    prt = Build();
    EXPECT_EQ(prt->jobIdent->userLength, 62);
    EXPECT_EQ(prt->jobIdent->documentLength, 126);
    builder.ReleasePRTSTRUCT(prt);
    // No text: length 0; a model without capability 0x4000: no block.
    job.texts.userText.clear();
    prt = Build();
    // A missing text still leaves the block in place with a length of 0. Only the missing
    // capability below removes the whole block.
    EXPECT_EQ(prt->jobIdent->userLength, 0);
    builder.ReleasePRTSTRUCT(prt);
    job.model.caps[0] = 0;
    prt = Build();
    EXPECT_EQ(prt->jobIdent, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, HeadInformationMatchesTheModelLength) {
    // The record's first byte has to equal the model's length. If it does not, the block is
    // present but all zero, so presence alone does not mean an id was found. Only the stated
    // number of bytes is copied: length 2 takes 0x11 and 0x22 and leaves 0x33 out. Length 7 plus
    // the length byte fills eight bytes; length 8 would need nine, so no block is made.
    struct Case {
        std::int32_t length;
        std::uint32_t flags2;
        std::vector<std::uint8_t> record;
        bool present;
        std::vector<std::uint8_t> data;
        const char* line;
    } cases[] = {
        {1, 0x2, {1, 0x2A, 0, 0, 0, 0, 0, 0}, true, {1, 0x2A, 0}, "Set head info."},
        {2, 0x2, {2, 0x11, 0x22, 0x33, 0, 0, 0, 0}, true, {2, 0x11, 0x22, 0}, "Set head info."},
        {2, 0x2, {1, 0x2A, 0, 0, 0, 0, 0, 0}, true, {0, 0, 0, 0}, "Can't set head info."},
        {7, 0x2, {7, 1, 2, 3, 4, 5, 6, 7}, true, {7, 1, 2, 3, 4, 5, 6, 7}, "Set head info."},
        {8, 0x2, {8, 1, 2, 3, 4, 5, 6, 7}, false, {}, "Printer ID longer than the head record."},
        {1, 0x0, {1, 0x2A, 0, 0, 0, 0, 0, 0}, false, {}, nullptr},
        {0, 0x2, {1, 0x2A, 0, 0, 0, 0, 0, 0}, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        host.log.clear();
        job.model.printerIdLength = c.length;
        job.model.modelFlags2 = c.flags2;
        host.registry[kItemPrinterId] = c.record;
        PRTSTRUCT* prt = Build();
        ASSERT_EQ(prt->headInfo != nullptr, c.present) << c.length;
        if (c.present) {
            EXPECT_EQ(std::vector<std::uint8_t>(prt->headInfo->data, prt->headInfo->data + c.data.size()), c.data)
                << c.length;
        }
        // The rows without a block because of the flag or a length of 0 name no message, so
        // nothing is asserted about the log for them.
        if (c.line) {
            EXPECT_TRUE(host.Logged(c.line)) << c.line;
        }
        builder.ReleasePRTSTRUCT(prt);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(PrinterBlock, StatusReplyBoundedAndAbsent) {
    job.texts.statusReply.assign(400, 'R');
    PRTSTRUCT* prt = Build();
    ASSERT_NE(prt->statusReply, nullptr);
    // 259 characters and the terminator make 260 bytes. The input has no zero of its own, so the
    // bound alone ends the text.
    EXPECT_EQ(std::strlen(prt->statusReply), 259u);
    builder.ReleasePRTSTRUCT(prt);
    // A zero in the first place makes the text empty, whatever follows. That counts as no reply
    // and gives a null pointer, the same as no bytes at all.
    job.texts.statusReply = {0, 'x'};
    prt = Build();
    EXPECT_EQ(prt->statusReply, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    job.texts.statusReply.clear();
    prt = Build();
    EXPECT_EQ(prt->statusReply, nullptr);
    builder.ReleasePRTSTRUCT(prt);
    EXPECT_TRUE(host.live.empty());
}

}  // namespace
}  // namespace kv::jobblocks
