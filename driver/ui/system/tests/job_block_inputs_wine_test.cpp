// The job blocks of the exchange-block exports as a function of the job's DEVMODE and queue alone:
// two queues of one driver whose jobs are built on two threads at once give each thread the
// blocks it gets alone (the model data, the BRS list and the utility library are shared by the
// process), and a DEVMODE of another driver, a truncated one and one of an older version of this
// driver give the blocks of the DEVMODE the driver makes of it (its own, with the public fields
// it takes over), read from a copy that ends where a page the process may not read begins.
#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <cstddef>
#include <cwchar>
#include <functional>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/driverinstall/driver_install.h"
#include "platform/emulated_forms.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using test::CreateMabelInfoFn;
using test::CreateStructFn;
using test::DestroyMabelInfoFn;
using test::DestroyStructFn;
using test::DocumentPropertiesFn;
constexpr auto& Writer = test::AcceptingWriter;

std::string Text(const char* text) { return text ? text : "(null)"; }

// Everything the three blocks carry, their sub-blocks' contents included, as text (pointers by
// what they point to).
std::string Digest(const PRTSTRUCT& p, const HTSTRUCT& h, const OUTMODSTRUCT& o) {
    std::ostringstream s;
    s << "prt " << p.version << ' ' << p.printType << ' ' << p.colourMode << ' ' << p.imageResolutionX << 'x'
      << p.imageResolutionY << ' ' << p.printResolutionX << 'x' << p.printResolutionY << " paper " << p.paperWidth << 'x'
      << p.paperLength << " area " << p.areaWidth << 'x' << p.areaHeight << " ex " << p.areaExWidth << 'x' << p.areaExHeight
      << ' ' << p.startPosition << " media " << p.mediaType << ' ' << p.bitsPerDot << " copies " << p.copies << std::hex
      << " flags " << p.firstFlags << ' ' << p.secondFlags << std::dec << ' ' << p.passValue << ' ' << p.mediaCode << ' '
      << p.colourMode2 << ' ' << p.value120 << ' ' << p.outputOption << ' ' << p.mediaClassCopy << " out "
      << Text(p.outputModule) << " reply " << Text(p.statusReply);
    if (p.lengthInfo) s << " length " << p.lengthInfo->kind << ' ' << p.lengthInfo->leading << ' ' << p.lengthInfo->length;
    if (p.mediaOpt) s << " mediaopt " << p.mediaOpt->flags << ' ' << p.mediaOpt->scale << ' ' << p.mediaOpt->mediaId;
    if (p.trimInfo)
        s << " trim " << p.trimInfo->areaWidth << ' ' << p.trimInfo->areaLength << ' ' << p.trimInfo->pageWidth << ' '
          << p.trimInfo->pageLength << ' ' << p.trimInfo->offsetX << ' ' << p.trimInfo->offsetY;
    if (p.headInfo && p.headInfo->data) s << " head " << int(p.headInfo->data[0]) << ' ' << int(p.headInfo->data[1]);
    if (p.calibInfo) s << " calib " << Text(p.calibInfo->lpszBRS_File) << ' ' << Text(p.calibInfo->lpszCalibFile);
    if (p.grayAdjust) s << " gray " << Text(p.grayAdjust->lpszModulePath);
    s << " | ht " << h.version << ' ' << h.pageKind << ' ' << h.staged << ' ' << h.colourSelect;
    for (const std::int32_t a : h.adjust) s << ' ' << a;
    s << " gamma " << h.gamma << ' ' << Text(h.toneCurveKey) << ' ' << Text(h.curveFile);
    if (h.inkWeight) s << " ink " << int(h.inkWeight[0]) << ' ' << int(h.inkWeight[1]);
    if (h.lengthInfo) s << " htlength " << h.lengthInfo->count << ' ' << h.lengthInfo->cut_image_length << ' '
                        << h.lengthInfo->variable_print_area;
    if (h.mode2Adjust)
        for (const std::int32_t v : h.mode2Adjust->values) s << ' ' << v;
    s << " | out " << Text(o.halftoneModule) << ' ' << Text(o.rasterModule) << ' ' << o.resourceCount;
    for (std::int32_t i = 0; o.resourceModules && i < o.resourceCount; ++i) s << ' ' << Text(o.resourceModules[i]);
    return s.str();
}

class JobBlockInputs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = std::make_unique<test::SuiteFiles>();
        emulator_ = suite_->Emulator();
        first_ = std::make_unique<test::InstalledQueue>(L"KV470 Inputs", test::DriverModules(test::PrintModules()));
        if (!first_->Ok()) return;
        // A second queue of the same driver.
        second_ = std::make_unique<layers::DriverInstall>(
            first_->Queue() + L" second", first_->Driver(), modeldata::test::DosPath(KV_DRIVERDATA_DIR),
            ModuleFolder() + test::kConfigModule, L"TAV470.INI", modeldata::test::PackageFiles());
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        second_.reset();
        first_.reset();
        suite_.reset();
        emulator_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(emulator_, nullptr);
        ASSERT_TRUE(first_ && first_->Ok()) << (first_ ? first_->Error() : "no install");
        ASSERT_TRUE(second_ && second_->Ok()) << std::string(second_->Error().begin(), second_->Error().end());
        ASSERT_NE(module_, nullptr);
        create_ = Export<CreateMabelInfoFn>("CreateMabelInfo");
        destroy_ = Export<DestroyMabelInfoFn>("DestroyMabelInfo");
        createStruct_ = Export<CreateStructFn>("CreateStruct");
        destroyStruct_ = Export<DestroyStructFn>("DestroyStruct");
        props_ = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        ASSERT_TRUE(create_ && destroy_ && createStruct_ && destroyStruct_ && props_);
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    // The driver's document properties of a queue: the DEVMODE it makes of `in` (its default
    // when null), with media, colour and paper set in the public fields when given.
    std::vector<std::uint8_t> DriversDevMode(const std::wstring& queue, const DEVMODEW* in, short media = 0,
                                             short colour = 0, short paper = 0) {
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) return {};
        std::vector<std::uint8_t> base(1016, 0), out(1016, 0);
        if (props_(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(base.data()), nullptr, DM_OUT_BUFFER) != IDOK)
            return {};
        if (!in) {
            auto* dm = reinterpret_cast<DEVMODEW*>(base.data());
            if (media) dm->dmMediaType = static_cast<DWORD>(media), dm->dmFields |= DM_MEDIATYPE;
            if (colour) dm->dmColor = colour, dm->dmFields |= DM_COLOR;
            if (paper) dm->dmPaperSize = paper, dm->dmFields |= DM_PAPERSIZE;
            in = dm;
        }
        if (props_(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), const_cast<PDEVMODEW>(in),
                   DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
            return {};
        return out;
    }

    // The digest of the three blocks of one job on a queue; an empty text when a block is missing.
    std::string Blocks(const std::wstring& queue, const void* devMode) {
        const MabelRequest request{devMode, nullptr, L"user", L"page", &Writer, queue.c_str()};
        MabelInfo* info = create_(&request);
        if (!info) return {};
        auto* prt = static_cast<PRTSTRUCT*>(createStruct_(1, info, nullptr, nullptr));
        auto* ht = static_cast<HTSTRUCT*>(createStruct_(0, info, nullptr, nullptr));
        auto* out = static_cast<OUTMODSTRUCT*>(createStruct_(2, info, nullptr, nullptr));
        std::string digest = prt && ht && out ? Digest(*prt, *ht, *out) : std::string();
        if (ht) destroyStruct_(0, ht, info);
        if (prt) destroyStruct_(1, prt, info);
        if (out) destroyStruct_(2, out, info);
        destroy_(info);
        return digest;
    }

    std::wstring SecondQueue() const { return second_->QueueName(); }

    static std::unique_ptr<test::SuiteFiles> suite_;
    static HMODULE emulator_, module_;
    static std::unique_ptr<test::InstalledQueue> first_;
    static std::unique_ptr<layers::DriverInstall> second_;
    CreateMabelInfoFn create_ = nullptr;
    DestroyMabelInfoFn destroy_ = nullptr;
    CreateStructFn createStruct_ = nullptr;
    DestroyStructFn destroyStruct_ = nullptr;
    DocumentPropertiesFn props_ = nullptr;
};
std::unique_ptr<test::SuiteFiles> JobBlockInputs::suite_;
HMODULE JobBlockInputs::emulator_ = nullptr;
HMODULE JobBlockInputs::module_ = nullptr;
std::unique_ptr<test::InstalledQueue> JobBlockInputs::first_;
std::unique_ptr<layers::DriverInstall> JobBlockInputs::second_;

TEST_F(JobBlockInputs, TwoQueuesOnTwoThreadsGetTheBlocksEachGetsAlone) {
    // Different settings on the two queues: media, colour and paper all differ.
    const std::vector<std::uint8_t> a = DriversDevMode(first_->Queue(), nullptr, 700, DMCOLOR_COLOR, DMPAPER_A4);
    const std::vector<std::uint8_t> b = DriversDevMode(SecondQueue(), nullptr, 702, DMCOLOR_MONOCHROME, DMPAPER_A3);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const std::string aloneA = Blocks(first_->Queue(), a.data());
    const std::string aloneB = Blocks(SecondQueue(), b.data());
    ASSERT_FALSE(aloneA.empty());
    ASSERT_FALSE(aloneB.empty());
    ASSERT_NE(aloneA, aloneB) << "the two jobs must differ for the test to tell them apart";

    constexpr int kRounds = 40;
    std::atomic<int> ready{0};
    std::string wrongA, wrongB;
    int badA = 0, badB = 0;
    auto run = [&](const std::wstring& queue, const std::vector<std::uint8_t>& devMode, const std::string& alone,
                   std::string* wrong, int* bad) {
        // Both threads start their rounds together.
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            const std::string got = Blocks(queue, devMode.data());
            if (got != alone) {
                ++*bad;
                if (wrong->empty()) *wrong = got;
            }
        }
    };
    std::thread ta(run, first_->Queue(), std::cref(a), std::cref(aloneA), &wrongA, &badA);
    std::thread tb(run, SecondQueue(), std::cref(b), std::cref(aloneB), &wrongB, &badB);
    ta.join();
    tb.join();
    EXPECT_EQ(badA, 0) << "first queue, alone:\n" << aloneA << "\nwith the other thread:\n" << wrongA;
    EXPECT_EQ(badB, 0) << "second queue, alone:\n" << aloneB << "\nwith the other thread:\n" << wrongB;
}

// A copy of `bytes` that ends where a page without access begins: a read past its end faults.
class GuardedCopy {
public:
    explicit GuardedCopy(const std::vector<std::uint8_t>& bytes) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        const std::size_t page = info.dwPageSize;
        const std::size_t pages = (bytes.size() + page - 1) / page + 1;
        base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!base_) return;
        DWORD old = 0;
        VirtualProtect(base_ + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + (pages - 1) * page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedCopy() {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    GuardedCopy(const GuardedCopy&) = delete;
    GuardedCopy& operator=(const GuardedCopy&) = delete;
    const DEVMODEW* DevMode() const { return reinterpret_cast<const DEVMODEW*>(data_); }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

TEST_F(JobBlockInputs, AForeignTruncatedOrOlderDevModeGivesTheBlocksOfTheDevModeTheDriverMakesOfIt) {
    const std::vector<std::uint8_t> own = DriversDevMode(first_->Queue(), nullptr, 701, DMCOLOR_MONOCHROME, DMPAPER_A3);
    ASSERT_FALSE(own.empty());
    std::vector<std::uint8_t> publicPart(own.begin(), own.begin() + sizeof(DEVMODEW));

    // Another driver's: its own name, version and private part of another size and content.
    std::vector<std::uint8_t> foreign = publicPart;
    foreign.resize(sizeof(DEVMODEW) + 300, 0xC3);
    auto* f = reinterpret_cast<DEVMODEW*>(foreign.data());
    std::wcsncpy(f->dmDeviceName, L"Other Photo Printer", CCHDEVICENAME - 1);
    f->dmDriverVersion = 0x0301;
    f->dmDriverExtra = 300;
    // The public part only up to dmPaperWidth, without a private part.
    std::vector<std::uint8_t> truncated(own.begin(), own.begin() + offsetof(DEVMODEW, dmPaperWidth) + sizeof(short));
    auto* t = reinterpret_cast<DEVMODEW*>(truncated.data());
    t->dmSize = static_cast<WORD>(truncated.size());
    t->dmDriverExtra = 0;
    t->dmFields &= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    // An older version of this driver: its version words and a shorter private part.
    std::vector<std::uint8_t> older(own.begin(), own.begin() + 700);
    auto* o = reinterpret_cast<DEVMODEW*>(older.data());
    o->dmDriverVersion = 0x0510;
    o->dmDriverExtra = static_cast<WORD>(700 - sizeof(DEVMODEW));
    const std::uint16_t olderPrivate = 0x0F00;
    std::memcpy(older.data() + 220, &olderPrivate, sizeof olderPrivate);

    // What the driver makes of each: its own DEVMODE with the public fields it takes over (the
    // private part only of a DEVMODE that is recognisably its own, none of these).
    const struct {
        const char* name;
        const std::vector<std::uint8_t>* devMode;
        short media, colour, paper;   // the public fields taken over; 0: the queue's own
    } cases[] = {
        {"another driver's", &foreign, 701, DMCOLOR_MONOCHROME, DMPAPER_A3},
        {"truncated", &truncated, 0, 0, DMPAPER_A3},
        {"an older version's", &older, 701, DMCOLOR_MONOCHROME, DMPAPER_A3},
    };
    const std::string defaults = Blocks(first_->Queue(), DriversDevMode(first_->Queue(), nullptr).data());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GuardedCopy copy(*c.devMode);
        ASSERT_NE(copy.DevMode(), nullptr);
        const std::vector<std::uint8_t> made = DriversDevMode(first_->Queue(), nullptr, c.media, c.colour, c.paper);
        ASSERT_FALSE(made.empty());
        const std::string expected = Blocks(first_->Queue(), made.data());
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(expected, defaults) << "the case's public fields make a job of their own";
        EXPECT_EQ(Blocks(first_->Queue(), copy.DevMode()), expected);
    }
}

}  // namespace
}  // namespace kv::driversystem
