// The print road of an installed KV470 queue: the driver as the spooler installs it (configuration
// module, data set, settings module, the driver-side utility library, band output and the modules
// it loads), the suite's module list and print-mode definition file where the utility library
// finds them, a DEVMODE made by the driver for each media and colour, its job blocks from the
// exchange-block exports, and a page through the installed band output with the modules the
// blocks name. Each job must start with InitJob 0 and equal, byte for byte, the job printed from
// the job-parameter builder's core on the same settings.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/ui/api/QRMYotApi.h"
#include "driver/ui/api/YotRecords.h"
#include "driver/ui/engine/PrivateDevMode.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/printer/job_decoder.h"
#include "layers/ptservice/PtService.h"
#include "layers/rendering/selby_harness.h"
#include "platform/emulated_forms.h"
#include "platform/handles.h"
#include "station/sdk/QRMYotAccessor.h"

namespace kv::driversystem {
namespace {

using test::kConfigModule;
using test::CreateMabelInfoFn;
using test::CreateStructFn;
using test::DestroyMabelInfoFn;
using test::DestroyStructFn;
using test::DocumentPropertiesFn;
using test::kSettingsModule;
using test::Narrow;
constexpr auto& Writer = test::AcceptingWriter;

std::wstring ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// A page of colour patches and a gray ramp, so every ink and dot size of the job is exercised.
kvrender::PpmImage TestPage() {
    kvrender::PpmImage image;
    image.width = 96;
    image.height = 80;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            const int patch = x / 16;
            const std::uint8_t ramp = static_cast<std::uint8_t>(255 - y * 3);
            p[0] = patch & 1 ? ramp : 255;
            p[1] = patch & 2 ? ramp : 255;
            p[2] = patch & 4 ? ramp : patch == 0 ? ramp : 255;
            if (patch == 0) p[0] = p[1] = ramp;
        }
    return image;
}

// A page image of the whole print area in one mid colour, so that every pixel fires dots.
kvrender::PpmImage FullPage(int width, int height) {
    kvrender::PpmImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = 70;
        image.rgb[i + 1] = 110;
        image.rgb[i + 2] = 150;
    }
    return image;
}

class InstalledPrintRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite's installed files under a folder of this program's own, for every module of
        // the process (the utility library in the driver folder included): the module list and
        // the data set's print-mode definition file.
        suite_ = std::make_unique<test::SuiteFiles>();
        emulator_ = suite_->Emulator();
        printMode_ = suite_->PrintMode();
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Print Road", test::DriverModules(test::PrintModules()));
        if (!install_->Ok()) return;
        CopyFileW((ProgramFolder() + kSettingsModule).c_str(), (install_->DriverFolder() + kSettingsModule).c_str(), FALSE);
        module_ = LoadLibraryW((install_->DriverFolder() + kConfigModule).c_str());
        settings_ = LoadLibraryW((install_->DriverFolder() + kSettingsModule).c_str());
    }
    static void TearDownTestSuite() {
        if (settings_) FreeLibrary(settings_);
        if (module_) FreeLibrary(module_);
        install_.reset();
        suite_.reset();
        emulator_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(emulator_, nullptr);
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        ASSERT_NE(settings_, nullptr);
        ASSERT_FALSE(printMode_.empty());
    }
    template <typename Fn>
    static Fn Export(HMODULE module, const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    // The DEVMODE an application gets for the queue with a media chosen through the settings
    // interface (as the print-job SDK chooses it) and then its colour set in the public field and
    // merged by the driver's document properties.
    std::vector<std::uint8_t> DevMode(std::int32_t media, short colour) {
        std::vector<std::uint8_t> out;
        auto create = Export<PFN_YOT_CreateInstance>(settings_, "YOT_CreateInstance");
        auto bind = Export<PFN_YOT_PrinterSpecifiesW>(settings_, "YOT_PrinterSpecifiesW");
        auto set = Export<PFN_YOT_SetDataW>(settings_, "YOT_SetDataW");
        auto get = Export<PFN_YOT_GetDevModeW>(settings_, "YOT_GetDevModeW");
        auto dispose = Export<PFN_YOT_DisposeInstance>(settings_, "YOT_DisposeInstance");
        if (!create || !bind || !set || !get || !dispose) return out;
        YotHandle handle{};
        YOT_PRINTERTYPEW type{};
        std::vector<std::uint8_t> devMode;
        lastResult_ = create(&handle, kYotInterfaceVersion);
        if (lastResult_ == 0) lastResult_ = 1000 + bind(&handle, &type, install_->Queue().c_str());
        if (lastResult_ == 1000) {
            std::vector<std::uint8_t> settings(kYotSettingsSize, 0);
            std::vector<wchar_t> alert(kYotAlertChars, L'\0');
            const std::int32_t flag = 1;
            std::memcpy(&settings[YOT_SETTINGS_MEDIA_VALUE], &media, sizeof media);
            std::memcpy(&settings[YOT_SETTINGS_MEDIA_FLAG], &flag, sizeof flag);
            std::uint32_t size = 0;
            if (set(&handle, alert.data(), settings.data()) == 0 && get(&handle, nullptr, &size) == 0 && size > 0) {
                devMode.assign(size, 0);
                if (get(&handle, devMode.data(), &size) != 0) devMode.clear();
            }
        }
        dispose(&handle);
        if (devMode.empty()) return out;
        auto* public_ = reinterpret_cast<DEVMODEW*>(devMode.data());
        public_->dmColor = colour;
        public_->dmFields |= DM_COLOR;
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), &defaults)) return out;
        auto props = Export<DocumentPropertiesFn>(module_, "DrvDocumentProperties");
        const LONG needed = props(nullptr, printer.get(), nullptr, nullptr, nullptr, 0);
        if (needed <= 0) return out;
        out.assign(static_cast<std::size_t>(needed), 0);
        if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                  reinterpret_cast<PDEVMODEW>(devMode.data()), DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
            out.clear();
        return out;
    }

    // The DEVMODE the settings interface gives for the queue after setting the marked items of a
    // settings record (item, value), or, with a preset id, after applying that preset of the
    // driver's list. Empty when a call fails.
    std::vector<std::uint8_t> SettingsDevMode(std::initializer_list<std::pair<std::int32_t, std::int32_t>> items,
                                              std::int32_t preset = 0) {
        using CreateFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t);
        using BindFn = std::int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPEW*, const wchar_t*);
        using SetDataFn = std::int32_t(YOT_API*)(YotHandle*, wchar_t*, const YotSettingsW*);
        using SetPresetFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t, std::int32_t);
        auto create = Export<CreateFn>(settings_, preset ? "YOTPreset_CreateInstance" : "YOT_CreateInstance");
        auto bind = Export<BindFn>(settings_, preset ? "YOTPreset_PrinterSpecifiesW" : "YOT_PrinterSpecifiesW");
        auto set = Export<SetDataFn>(settings_, "YOT_SetDataW");
        auto apply = Export<SetPresetFn>(settings_, "YOTPreset_SetPresetOfPresetID");
        auto get = Export<PFN_YOT_GetDevModeW>(settings_, "YOT_GetDevModeW");
        auto dispose = Export<PFN_YOT_DisposeInstance>(settings_, "YOT_DisposeInstance");
        std::vector<std::uint8_t> devMode;
        if (!create || !bind || !set || !apply || !get || !dispose) return devMode;
        YotHandle handle{};
        YOT_PRINTERTYPEW type{};
        lastResult_ = create(&handle, kYotInterfaceVersion);
        if (lastResult_ == 0) lastResult_ = 1000 + bind(&handle, &type, install_->Queue().c_str());
        if (lastResult_ == 1000) {
            YotSettingsW record{};
            for (YotItem& slot : record.stItem) slot.lValue = -1;
            for (auto [item, value] : items) {
                record.stItem[driverui::YotSettingsSlot(item)].lValue = value;
                record.stItem[driverui::YotSettingsSlot(item)].lSetFlag = 1;
            }
            std::vector<wchar_t> alert(kYotAlertChars, L'\0');
            lastResult_ = preset ? apply(&handle, preset, 1) : items.size() == 0 ? 0 : set(&handle, alert.data(), &record);
            const bool applied = lastResult_ == 0;
            std::uint32_t size = 0;
            if (applied && get(&handle, nullptr, &size) == 0 && size > 0) {
                devMode.assign(size, 0);
                if (get(&handle, devMode.data(), &size) != 0) devMode.clear();
            }
        }
        dispose(&handle);
        return devMode;
    }

    // The job blocks of a DEVMODE from the installed driver's exchange-block exports, printed
    // with the test page through the installed band output: every call of band output answers 0,
    // and the job equals the one printed from the job-parameter builder's core on the same print
    // mode, media and colour. mode is the print-mode record the blocks must name (64, 80, 112).
    // The builder's core kit makes colour and black jobs only: a job of grayscale printed as
    // colour (compare false) is checked for band output's answers alone.
    // The settings interface's last answer (1000 + the binding's when the binding failed).
    std::int32_t lastResult_ = 0;

    // fullPage: the page image fills the whole print area the blocks give (every pixel a mid
    // colour that fires dots), in place of the small test page.
    void PrintsTheBuildersJob(const std::vector<std::uint8_t>& devMode, int mode, bool compare = true,
                              kvrender::RenderedJob* printed = nullptr, bool fullPage = false) {
        auto create = Export<CreateMabelInfoFn>(module_, "CreateMabelInfo");
        auto destroy = Export<DestroyMabelInfoFn>(module_, "DestroyMabelInfo");
        auto createStruct = Export<CreateStructFn>(module_, "CreateStruct");
        auto destroyStruct = Export<DestroyStructFn>(module_, "DestroyStruct");
        ASSERT_TRUE(create && destroy && createStruct && destroyStruct);
        ASSERT_GE(devMode.size(), sizeof(DEVMODEW));
        kvrender::SelbyHarness selby(Narrow(install_->DriverFolder()));
        ASSERT_TRUE(selby.Loaded()) << "band output in " << selby.Folder();
        const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
        const int colourMode = dm->dmColor == DMCOLOR_MONOCHROME ? 0 : 3;  // black alone, or the six inks

        const MabelRequest request{devMode.data(), nullptr, L"user", L"page", &Writer, install_->Queue().c_str()};
        MabelInfo* info = create(&request);
        ASSERT_NE(info, nullptr);
        auto* prt = static_cast<PRTSTRUCT*>(createStruct(1, info, nullptr, nullptr));
        auto* ht = static_cast<HTSTRUCT*>(createStruct(0, info, nullptr, nullptr));
        auto* modules = static_cast<OUTMODSTRUCT*>(createStruct(2, info, nullptr, nullptr));
        ASSERT_TRUE(prt && ht && modules);
        const kvrender::PpmImage page = fullPage ? FullPage(prt->areaWidth, prt->areaHeight) : TestPage();
        EXPECT_EQ(prt->mediaType, BandMedia(static_cast<int>(dm->dmMediaType)))
            << "band output's media of the print-mode definition file";
        EXPECT_EQ(prt->colourMode, colourMode);
        const int resolutionX = mode == 112 ? 1440 : 720, resolutionY = mode == 64 ? 360 : 720;
        EXPECT_EQ(prt->printResolutionX, resolutionX) << "print mode " << mode;
        EXPECT_EQ(prt->printResolutionY, resolutionY) << "print mode " << mode;

        kvrender::RenderedJob installed;
        std::string error;
        ASSERT_TRUE(selby.RenderNamedModules(*prt, *ht, *modules, page, 32, &installed, &error))
            << error << " (InitJob " << installed.initJob << ")";
        EXPECT_EQ(installed.initJob, 0);
        EXPECT_EQ(installed.initPage, 0);
        EXPECT_EQ(installed.bandOut, 0);
        EXPECT_EQ(installed.terminatePage, 0);
        EXPECT_EQ(installed.destroyJob, 0);
        EXPECT_GT(installed.payload.size(), 1000u);
        if (printed) *printed = installed;
        if (compare) {
            const auto core = kvtest::RealJobBlocks::Make(kvtest::Kv470Job{mode, prt->mediaType, colourMode}, &error);
            ASSERT_TRUE(core) << error;
            kvrender::RenderedJob expected;
            ASSERT_TRUE(selby.RenderNamedModules(*core->prt, *core->page, *modules, page, 32, &expected, &error))
                << error;
            EXPECT_TRUE(installed.payload == expected.payload)
                << "the installed driver's job (" << installed.payload.size() << " bytes) differs from the builder's ("
                << expected.payload.size() << " bytes)";
            // The sub-blocks the model data's header and paper tables fill, byte for byte: the media
            // options, the trim information, and the colour-weight and ink-weight strings.
            EXPECT_TRUE(SameRecord(prt->mediaOpt, core->prt->mediaOpt)) << "the media-option sub-block";
            EXPECT_TRUE(SameRecord(prt->trimInfo, core->prt->trimInfo)) << "the trim information";
            EXPECT_TRUE(SameBytes(ht->colourWeight, core->page->colourWeight, 32)) << "the colour-weight string";
            EXPECT_TRUE(SameBytes(ht->inkWeight, core->page->inkWeight, 8)) << "the ink-weight string";
        }
        // The model's media-option flags give the printer its paper kind: the firmware id of the
        // print-mode definition file, in the job's remote-mode paper command.
        ASSERT_NE(prt->mediaOpt, nullptr) << "the KV470's media-option sub-block";
        EXPECT_EQ(prt->mediaOpt->flags, 0x40000000u);
        EXPECT_EQ(prt->mediaOpt->mediaId, FirmwareMedia(static_cast<int>(dm->dmMediaType)));
        const std::uint8_t paperKind[] = {'L', 'B', 3, 0, 0, 1, static_cast<std::uint8_t>(prt->mediaOpt->mediaId)};
        EXPECT_NE(std::search(installed.payload.begin(), installed.payload.end(), std::begin(paperKind), std::end(paperKind)),
                  installed.payload.end())
            << "the printer is told paper kind " << prt->mediaOpt->mediaId;
        EXPECT_EQ(destroyStruct(0, ht, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroyStruct(1, prt, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroyStruct(2, modules, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroy(info), 1);
    }

    // Band output's media id of a driver media, as the data set's print-mode definition file
    // gives it (unit 3).
    int BandMedia(int media) const {
        const std::string key = "drv_id=\"" + std::to_string(media) + "\" htm_id=\"";
        const std::size_t at = printMode_.find(key);
        return at == std::string::npos ? -1 : std::stoi(printMode_.substr(at + key.size()));
    }
    // The printer's (firmware) id of a driver media in the same file (unit 4).
    int FirmwareMedia(int media) const {
        const std::string key = "drv_id=\"" + std::to_string(media) + "\" htm_id=\"";
        const std::size_t at = printMode_.find(key);
        if (at == std::string::npos) return -1;
        const std::size_t fw = printMode_.find("fw_id=\"", at);
        return fw == std::string::npos ? -1 : std::stoi(printMode_.substr(fw + 7));
    }
    // Two optional records of a block alike: both absent, or both present with the same bytes.
    template <typename Record>
    static bool SameRecord(const Record* a, const Record* b) {
        return (a == nullptr) == (b == nullptr) && (a == nullptr || std::memcmp(a, b, sizeof(Record)) == 0);
    }
    static bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
        return (a == nullptr) == (b == nullptr) && (a == nullptr || std::memcmp(a, b, size) == 0);
    }

    static std::unique_ptr<test::SuiteFiles> suite_;
    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE emulator_, module_, settings_;
    static std::string printMode_;
};
std::unique_ptr<test::SuiteFiles> InstalledPrintRoad::suite_;
std::unique_ptr<test::InstalledQueue> InstalledPrintRoad::install_;

// The printer's bytes of a job decoded as the emulated KV470 decodes them: its pages with their
// mode codes and the dots each page fired.
struct PrinterDecoded {
    kv470emu::DecodedJob job;
    std::vector<std::uint8_t> modeCodes;
    std::vector<std::int64_t> dots;
};
::testing::AssertionResult DecodeAsThePrinter(const std::vector<std::uint8_t>& payload, PrinterDecoded* out) {
    kv470emu::JobDecoder decoder(kv470emu::Kv470HeadFacts, [out](kv470emu::DecodedPage& page) {
        out->modeCodes.push_back(page.modeCode);
        std::int64_t dots = 0;
        if (page.raster)
            for (const auto& [colour, plane] : page.raster->planes)
                for (const auto& [line, values] : plane.dots)
                    for (const std::uint8_t d : values) dots += d != 0;
        out->dots.push_back(dots);
    });
    if (!decoder.Feed(payload.data(), payload.size()) || !decoder.Finish())
        return ::testing::AssertionFailure() << "the printer refused the job at byte " << decoder.Offset() << ": "
                                             << decoder.Error();
    out->job = decoder.Job();
    return ::testing::AssertionSuccess();
}

// The KV470's overspray on a borderless page: how far past the paper's edges its ink may run,
// 1/360 inch (the data set's borderless expansion: none, the head prints to the edges).
constexpr int kOverspray360 = 0;
// The paper's margins on a page with margins (the data set's trim), 1/360 inch.
constexpr int kMargin360 = 43;
// What a borderless user-defined paper whose width no paper of the model has (within 42/360 in)
// keeps on its right edge on the roll (the user-paper width rule of the job blocks: 42/360 in and
// half the trim margins, none on the borderless roll), 1/360 inch.
constexpr int kUserWidthKept360 = 42;

// One page decoded, its ink within the paper (width and length in 0.1 mm) as one block: its print
// area starts at the head's position 0 and the paper's first line. Borderless, the ink covers the
// paper from edge to edge (less `kept` dots on the right) and runs past no edge by more than the
// overspray; with margins, it covers the paper less its margins on every side.
void ExpectPrintedArea(const kv470emu::DecodedJob& job, int width, int length, bool borderless, int kept360 = 0) {
    ASSERT_EQ(job.printedAreas.size(), 1u) << "one page";
    const kv470emu::PrintedArea& a = job.printedAreas[0];
    ASSERT_FALSE(a.Empty()) << "ink on the page";
    ASSERT_GT(job.pageUnit, 0) << "the job names its page unit";
    // The paper in the page's dots, from the job's own paper width and from the DEVMODE's length.
    const int h = a.horizontalResolution, v = a.verticalResolution;
    const int paperWidth = static_cast<int>(static_cast<long long>(job.paperWidth) * h / job.pageUnit);
    EXPECT_NEAR(paperWidth, width * h / 254, 2) << "the job's paper width (ESC ( S)";
    const int paperLength = length * v / 254;
    const int overspray = kOverspray360 * h / 360, oversprayLines = kOverspray360 * v / 360;
    const int margin = kMargin360 * h / 360, marginLines = kMargin360 * v / 360, kept = kept360 * h / 360;
    ::testing::Message where;
    where << "ink at columns " << a.left << ".." << a.right << " of a paper " << paperWidth << " dots wide, lines "
          << a.top << ".." << a.bottom << " of " << paperLength;
    EXPECT_EQ(a.columnRuns.size(), 1u) << where;
    EXPECT_EQ(a.lineRuns.size(), 1u) << where;
    EXPECT_EQ(a.left, 0) << where;
    EXPECT_EQ(a.top, 0) << where;
    if (borderless) {
        EXPECT_GE(a.Width(), paperWidth - kept - 1) << "to the right edge: " << where;
        EXPECT_LE(a.Width(), paperWidth - kept + 2 * overspray + 1) << where;
        EXPECT_GE(a.Height(), paperLength - 1) << "to the bottom edge: " << where;
        EXPECT_LE(a.Height(), paperLength + 2 * oversprayLines + 1) << where;
    } else {
        EXPECT_NEAR(a.Width(), paperWidth - 2 * margin, 2) << where;
        EXPECT_NEAR(a.Height(), paperLength - 2 * marginLines, 2) << where;
    }
}

HMODULE InstalledPrintRoad::emulator_ = nullptr;
HMODULE InstalledPrintRoad::module_ = nullptr;
HMODULE InstalledPrintRoad::settings_ = nullptr;
std::string InstalledPrintRoad::printMode_;

TEST_F(InstalledPrintRoad, EveryMediaAndColourPrintsTheBuildersJobThroughTheInstalledBandOutput) {
    auto create = Export<CreateMabelInfoFn>(module_, "CreateMabelInfo");
    auto destroy = Export<DestroyMabelInfoFn>(module_, "DestroyMabelInfo");
    auto createStruct = Export<CreateStructFn>(module_, "CreateStruct");
    auto destroyStruct = Export<DestroyStructFn>(module_, "DestroyStruct");
    ASSERT_TRUE(create && destroy && createStruct && destroyStruct);
    kvrender::SelbyHarness selby(Narrow(install_->DriverFolder()));
    ASSERT_TRUE(selby.Loaded()) << "band output in " << selby.Folder();
    const kvrender::PpmImage page = TestPage();

    const struct {
        int media;
        short dmColor;
        int colourMode;   // band output's: 0 black alone, 3 the six inks
    } cases[] = {
        {700, DMCOLOR_MONOCHROME, 0}, {700, DMCOLOR_COLOR, 3}, {701, DMCOLOR_MONOCHROME, 0},
        {701, DMCOLOR_COLOR, 3},      {702, DMCOLOR_MONOCHROME, 0}, {702, DMCOLOR_COLOR, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("media " + std::to_string(c.media) + ", dmColor " + std::to_string(c.dmColor));
        std::vector<std::uint8_t> devMode = DevMode(c.media, c.dmColor);
        ASSERT_FALSE(devMode.empty());
        const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
        ASSERT_EQ(dm->dmMediaType, static_cast<DWORD>(c.media)) << "the settings interface chose the media";
        ASSERT_EQ(dm->dmColor, c.dmColor);

        const MabelRequest request{devMode.data(), nullptr, L"user", L"page", &Writer, install_->Queue().c_str()};
        MabelInfo* info = create(&request);
        ASSERT_NE(info, nullptr);
        auto* prt = static_cast<PRTSTRUCT*>(createStruct(1, info, nullptr, nullptr));
        auto* ht = static_cast<HTSTRUCT*>(createStruct(0, info, nullptr, nullptr));
        auto* modules = static_cast<OUTMODSTRUCT*>(createStruct(2, info, nullptr, nullptr));
        ASSERT_TRUE(prt && ht && modules);

        // The blocks name what the DEVMODE asked for.
        EXPECT_EQ(prt->mediaType, BandMedia(c.media)) << "band output's media of the print-mode definition file";
        EXPECT_EQ(prt->colourMode, c.colourMode);
        EXPECT_EQ(prt->printResolutionX, prt->imageResolutionX);
        EXPECT_EQ(prt->printResolutionY, prt->imageResolutionY);
        EXPECT_EQ(prt->copies, dm->dmCopies);
        EXPECT_GT(prt->areaWidth, 0);
        EXPECT_GE(prt->areaHeight, page.height);
        const int mode = prt->printResolutionX == 1440 ? 112 : prt->printResolutionY == 720 ? 80 : 64;
        EXPECT_TRUE(prt->printResolutionX == 720 || prt->printResolutionX == 1440) << prt->printResolutionX;

        kvrender::RenderedJob installed;
        std::string error;
        ASSERT_TRUE(selby.RenderNamedModules(*prt, *ht, *modules, page, 32, &installed, &error))
            << error << " (InitJob " << installed.initJob << "; modules " << modules->halftoneModule << ", "
            << modules->rasterModule << ")";
        EXPECT_EQ(installed.initJob, 0);
        EXPECT_EQ(installed.initPage, 0);
        EXPECT_EQ(installed.bandOut, 0);
        EXPECT_EQ(installed.terminatePage, 0);
        EXPECT_EQ(installed.destroyJob, 0);
        EXPECT_GT(installed.payload.size(), 1000u);

        // The same settings through the builder's core over the data set in memory.
        const auto core = kvtest::RealJobBlocks::Make(kvtest::Kv470Job{mode, prt->mediaType, c.colourMode}, &error);
        ASSERT_TRUE(core) << error;
        kvrender::RenderedJob expected;
        ASSERT_TRUE(selby.RenderNamedModules(*core->prt, *core->page, *modules, page, 32, &expected, &error)) << error;
        EXPECT_TRUE(installed.payload == expected.payload)
            << "the installed driver's job (" << installed.payload.size() << " bytes) differs from the builder's ("
            << expected.payload.size() << " bytes)";

        EXPECT_EQ(destroyStruct(0, ht, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroyStruct(1, prt, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroyStruct(2, modules, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroy(info), 1);
    }
}

// The print modes of the KV470: every media in colour, grayscale and grayscale printed as colour
// (the settings interface's colours 1, 2 and 4) at each quality (positions 1 to 3: Speed, Normal,
// Fine, the print-mode records 64, 80 and 112), chosen through the settings interface.
TEST_F(InstalledPrintRoad, EveryMediaColourAndQualityChosenThroughTheSettingsInterfacePrints) {
    constexpr int kModes[] = {64, 80, 112};
    for (const std::int32_t media : {700, 701, 702})
        for (const std::int32_t colour : {1, 2, 4})
            for (const std::int32_t quality : {1, 2, 3}) {
                SCOPED_TRACE("media " + std::to_string(media) + ", colour " + std::to_string(colour) + ", quality " +
                             std::to_string(quality));
                const std::vector<std::uint8_t> devMode = SettingsDevMode({{8, colour}, {9, media}, {10, quality}});
                ASSERT_FALSE(devMode.empty()) << "the settings interface took the print mode";
                const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
                ASSERT_EQ(dm->dmMediaType, static_cast<DWORD>(media));
                ASSERT_EQ(dm->dmColor, colour == 2 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
                ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(devMode, kModes[quality - 1], colour != 4));
            }
}

// The driver's defaults of a new queue (colour, media 700, Normal) and a preset of its list
// applied through the settings interface ("Borderless Photo": Fine, the quality its priority 20
// counts to) print on the KV470's own data set.
TEST_F(InstalledPrintRoad, TheDefaultsAndAPresetPrint) {
    {
        SCOPED_TRACE("the queue's defaults");
        const std::vector<std::uint8_t> devMode = SettingsDevMode({});
        ASSERT_FALSE(devMode.empty());
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(devMode.data())->dmColor, DMCOLOR_COLOR);
        ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(devMode, 80));
    }
    SCOPED_TRACE("preset 7");
    const std::vector<std::uint8_t> devMode = SettingsDevMode({}, 7);
    ASSERT_FALSE(devMode.empty()) << "the preset applied (settings interface answered " << lastResult_ << ")";
    ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(devMode, 112));
}

// Every preset of the KV470's list applied through the installed settings interface prints
// through the installed driver's blocks and band output, and the emulated printer decodes the job:
// one page in the print mode of the preset's quality (its media-quality record 1, 2, 3: the
// print-mode records 64, 80, 112), with dots fired, on the preset's paper.
TEST_F(InstalledPrintRoad, EveryPresetOfTheListPrintsAndThePrinterDecodesIt) {
    constexpr int kModes[] = {0, 64, 80, 112};
    // The presets' papers' widths in 0.1 mm: A4, A3, Letter, Tabloid.
    const std::map<int, int> kPaperWidths = {{DMPAPER_A4, 2100}, {DMPAPER_A3, 2970}, {DMPAPER_LETTER, 2159}, {262, 2794}};
    for (const std::int32_t preset : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10000}) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        const std::vector<std::uint8_t> devMode = SettingsDevMode({}, preset);
        ASSERT_FALSE(devMode.empty()) << "the preset applied (settings interface answered " << lastResult_ << ")";
        const auto& dm = *reinterpret_cast<const driverui::DriverDevMode*>(devMode.data());
        ASSERT_GE(dm.wMediaModeId, 1);
        ASSERT_LE(dm.wMediaModeId, 3);
        const int mode = kModes[dm.wMediaModeId];
        // On the queue's default roll and paper the job is the builder's own (its kit prints there).
        const bool defaultPaper = dm.dmDefaultSource == 257 && dm.dmPaperSize == DMPAPER_A4;
        kvrender::RenderedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(devMode, mode, defaultPaper, &printed));
        PrinterDecoded decoded;
        ASSERT_TRUE(DecodeAsThePrinter(printed.payload, &decoded));
        EXPECT_TRUE(decoded.job.exitedPacketMode);
        ASSERT_EQ(decoded.modeCodes.size(), 1u) << "one page";
        EXPECT_EQ(decoded.modeCodes[0], mode) << "the page printed in the quality's print mode";
        EXPECT_GT(decoded.dots[0], 0) << "dots fired";
        EXPECT_GT(decoded.job.rasterBytes, 0);
        // The job's paper width (ESC ( S, in the page unit: 1/360 inch in Speed, else 1/720) is the
        // preset's paper.
        const int unit = mode == 64 ? 360 : 720;
        ASSERT_EQ(kPaperWidths.count(dm.dmPaperSize), 1u) << dm.dmPaperSize;
        EXPECT_NEAR(decoded.job.paperWidth, kPaperWidths.at(dm.dmPaperSize) * unit / 254, 1)
            << "paper " << dm.dmPaperSize;
    }
}

// The DEVMODE the print-job SDK makes of a job at QRM_BeginJob: the application's DEVMODE (the
// queue's own, from the driver's settings module) with the job's extended print settings (another
// media, a quality of the recommended range, the margins and a user-defined paper), as the SDK's
// binding to the installed settings module makes the request's inner DEVMODE. Its blocks print
// the builder's job on the queue's own paper; on the user-defined paper a page image filling the
// print area prints and the emulated printer decodes it: borderless, the ink reaches the paper's
// four edges (and runs past them by no more than the printer's overspray), but for the right edge
// of a user-defined width that no paper of the model has; with margins it keeps the paper's 3 mm
// margins on every side.
TEST_F(InstalledPrintRoad, TheSdksJobDevModePrintsTheBuildersJob) {
    const std::vector<std::uint8_t> application = SettingsDevMode({});
    ASSERT_FALSE(application.empty());
    ASSERT_EQ(lstrcmpiW(CQRMYotAccessor::GetDLLPath().c_str(), (install_->DriverFolder() + kSettingsModule).c_str()), 0)
        << "the SDK binds the installed settings module";
    CQRMYotAccessor accessor;
    ASSERT_EQ(accessor.Initialize(install_->Queue().c_str()), 0);
    constexpr std::int32_t kBorderless = 2, kWithMargins = 1;   // the margins item's values
    const struct {
        const char* what;
        std::int32_t media, quality, margins;  // -1: not asked
        std::int32_t width, length;            // the paper (0.1 mm), 0: not looked at
        int mode;
        int kept360;                           // 1/360 inch the right edge keeps
        bool userPaper;                        // the paper asked as a user-defined size
    } cases[] = {
        {"the application's DEVMODE as it is", -1, -1, -1, 0, 0, 80, 0, false},
        {"media 701 at quality 3 (Fine)", 701, 3, -1, 0, 0, 112, 0, false},
        {"media 702 at quality 1 (Speed)", 702, 1, -1, 0, 0, 64, 0, false},
        // The queue's own paper, A4 on the roll: edge to edge, or within its margins.
        {"borderless on the queue's A4 at Speed", -1, 1, kBorderless, 2100, 2970, 64, 0, false},
        {"with margins on the queue's A4 at Speed", -1, 1, kWithMargins, 2100, 2970, 64, 0, false},
        // Borderless user-defined papers on the roll: the user-paper width rule of the job blocks
        // compares the width with the widths of the papers the roll takes (the trim margins added,
        // none on the borderless roll). A width within 42/360 in of one (Letter's 8.5 in, or 2 mm
        // more) prints to the right edge; a width no paper of the model has (4 mm more than
        // Letter's, 4 in) keeps 42/360 in there.
        {"borderless on an 8.5 x 13 in paper (Letter's width) at Speed", -1, 1, kBorderless, 2159, 3302, 64, 0, true},
        {"borderless on a paper 2 mm wider than Letter at Speed", -1, 1, kBorderless, 2179, 3302, 64, 0, true},
        {"borderless on a paper 4 mm wider than Letter at Speed", -1, 1, kBorderless, 2199, 3302, 64, kUserWidthKept360,
         true},
        {"borderless on a 4 x 5 in paper at Speed", -1, 1, kBorderless, 1016, 1270, 64, kUserWidthKept360, true},
        {"with margins on a 4 x 5 in paper at Speed", -1, 1, kWithMargins, 1016, 1270, 64, 0, true},
        {"with margins on an 8.5 x 13 in paper at Speed", -1, 1, kWithMargins, 2159, 3302, 64, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t media = c.media, quality = c.quality, margins = c.margins;
        std::int32_t paper[2] = {c.width, c.length};   // the SDK's paper size: width, then length
        QRMPrintSettingEX settings{};
        if (c.media != -1) settings.pnMedia = &media;
        if (c.quality != -1) settings.pnQualityType = &quality;
        if (c.margins != -1) settings.pnMargins = &margins;
        if (c.userPaper) settings.pstPaperSize = paper;
        DEVMODEW* inner = accessor.CreateInnerDevmode(reinterpret_cast<const DEVMODEW*>(application.data()), &settings);
        ASSERT_NE(inner, nullptr) << "the SDK made the job's DEVMODE";

        const auto* bytes = reinterpret_cast<const std::uint8_t*>(inner);
        const std::vector<std::uint8_t> job(bytes, bytes + inner->dmSize + inner->dmDriverExtra);
        accessor.ReleaseInnerDevmode(inner);
        const auto* dm = reinterpret_cast<const DEVMODEW*>(job.data());
        if (c.media != -1) {
            EXPECT_EQ(dm->dmMediaType, static_cast<DWORD>(c.media));
        }
        if (c.margins == -1) {
            ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(job, c.mode));
            continue;
        }
        EXPECT_EQ(dm->dmDefaultSource, c.margins == kBorderless ? 257 : 256) << "the roll or its bordered twin";
        EXPECT_EQ(dm->dmPaperWidth, c.width);
        EXPECT_EQ(dm->dmPaperLength, c.length);
        kvrender::RenderedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(job, c.mode, false, &printed, true));
        PrinterDecoded decoded;
        ASSERT_TRUE(DecodeAsThePrinter(printed.payload, &decoded));
        ExpectPrintedArea(decoded.job, c.width, c.length, c.margins == kBorderless, c.kept360);
    }
}

// A borderless user-defined paper as wide as each roll of the KV470 (24 in and 36 in, the widths of
// Arch D and Arch E) keeps its whole width in the installed driver's printer block: the print
// area reaches the roll's right edge. A width no paper of the model has loses 42/360 in there.
TEST_F(InstalledPrintRoad, ABorderlessUserPaperAsWideAsARollKeepsItsWholeWidth) {
    auto create = Export<CreateMabelInfoFn>(module_, "CreateMabelInfo");
    auto destroy = Export<DestroyMabelInfoFn>(module_, "DestroyMabelInfo");
    auto createStruct = Export<CreateStructFn>(module_, "CreateStruct");
    auto destroyStruct = Export<DestroyStructFn>(module_, "DestroyStruct");
    ASSERT_TRUE(create && destroy && createStruct && destroyStruct);
    const std::vector<std::uint8_t> application = SettingsDevMode({});
    ASSERT_FALSE(application.empty());
    CQRMYotAccessor accessor;
    ASSERT_EQ(accessor.Initialize(install_->Queue().c_str()), 0);
    const struct {
        const char* what;
        std::int32_t width;   // 0.1 mm
        int kept360;          // 1/360 inch the right edge keeps
    } cases[] = {
        {"the 24 in roll's width", 6096, 0},
        {"the 36 in roll's width", 9144, 0},
        {"30 in, no paper's width", 7620, kUserWidthKept360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t quality = 1, margins = 2;   // Speed (720 x 360), borderless
        std::int32_t paper[2] = {c.width, 1270};
        QRMPrintSettingEX settings{};
        settings.pnQualityType = &quality;
        settings.pnMargins = &margins;
        settings.pstPaperSize = paper;
        DEVMODEW* inner = accessor.CreateInnerDevmode(reinterpret_cast<const DEVMODEW*>(application.data()), &settings);
        ASSERT_NE(inner, nullptr) << "the SDK made the job's DEVMODE";
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(inner);
        const std::vector<std::uint8_t> job(bytes, bytes + inner->dmSize + inner->dmDriverExtra);
        accessor.ReleaseInnerDevmode(inner);
        const auto* dm = reinterpret_cast<const DEVMODEW*>(job.data());
        ASSERT_EQ(dm->dmDefaultSource, 257) << "the borderless roll";
        ASSERT_EQ(dm->dmPaperWidth, c.width);

        const MabelRequest request{job.data(), nullptr, L"user", L"page", &Writer, install_->Queue().c_str()};
        MabelInfo* info = create(&request);
        ASSERT_NE(info, nullptr);
        auto* prt = static_cast<PRTSTRUCT*>(createStruct(1, info, nullptr, nullptr));
        ASSERT_NE(prt, nullptr);
        ASSERT_EQ(prt->printResolutionX, 720);
        const int paperDots = c.width * 720 / 254, kept = c.kept360 * 720 / 360;
        EXPECT_NEAR(prt->areaWidth, paperDots - kept, 2) << "the print area, of a paper " << paperDots << " dots wide";
        EXPECT_EQ(prt->areaExWidth, prt->areaWidth);
        EXPECT_EQ(destroyStruct(1, prt, info), reinterpret_cast<void*>(1));
        EXPECT_EQ(destroy(info), 1);
    }
}

// A print ticket converted by the installed driver's provider (through the print-ticket service)
// over the queue's DEVMODE: grayscale and two copies. Its blocks print the builder's job.
TEST_F(InstalledPrintRoad, APrintTicketsDevModePrintsTheBuildersJob) {
    const std::vector<std::uint8_t> base = SettingsDevMode({});
    ASSERT_FALSE(base.empty());
    layers::PtService service;
    ASSERT_EQ(service.Open(install_->DriverFolder() + kConfigModule, install_->Queue()), S_OK);
    const std::wstring ticket =
        L"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        L"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        L"version=\"1\"><psf:Feature name=\"psk:PageOutputColor\"><psf:Option name=\"psk:Monochrome\"/></psf:Feature>"
        L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value>"
        L"</psf:ParameterInit></psf:PrintTicket>";
    std::vector<std::uint8_t> devMode;
    ASSERT_EQ(service.ToDevMode(ticket, base, devMode), S_OK);
    ASSERT_GE(devMode.size(), sizeof(DEVMODEW));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
    EXPECT_EQ(dm->dmColor, DMCOLOR_MONOCHROME) << "the ticket's colour";
    EXPECT_EQ(dm->dmCopies, 2) << "the ticket's copies";
    EXPECT_EQ(dm->dmMediaType, reinterpret_cast<const DEVMODEW*>(base.data())->dmMediaType);
    ASSERT_NO_FATAL_FAILURE(PrintsTheBuildersJob(devMode, 80));
}

}  // namespace
}  // namespace kv::driversystem
