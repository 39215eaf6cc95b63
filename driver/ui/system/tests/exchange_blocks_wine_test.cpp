// The exchange-block exports of the driver configuration module, called as the rendering module
// calls them: the module loaded by its path, a Mabel request for an installed KV470 queue with
// the driver's DEVMODE, the three blocks, the two answers, the print information and the release
// of everything again.
#include <windows.h>
#include <winspool.h>
#include <icm.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/driverinstall/module_names.h"
#include "platform/emulated_forms.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using test::kConfigModule;

using test::CreateMabelInfoFn;
using test::CreateStructFn;
using test::DestroyMabelInfoFn;
using test::DestroyStructFn;
using test::DocumentPropertiesFn;
using PrintInfoFn = int(WINAPI*)(MabelInfo*, jobblocks::PrintInfo*);
constexpr auto& Writer = test::AcceptingWriter;

// Band output and the modules it loads, as this architecture's driver names them.
std::string InFolder(const std::wstring& module) { return "\\" + std::string(module.begin(), module.end()); }
const std::string kSelby = InFolder(kv::layers::modules::kSelby);
const std::string kPembury = InFolder(kv::layers::modules::kPembury);
const std::string kRadwell = InFolder(kv::layers::modules::kRadwell);
const std::string kThornbury = InFolder(kv::layers::modules::kThornbury);

std::string Narrow(const char* text) { return text ? text : ""; }
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && _stricmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The 32-bit value at byte `at` of a block the module wrote.
// The KV470's colour-weight string: one record of its six head colours (colour kind 6, kind byte
// 3), each value "2" (no head record, or the pre-print status refresh's record with its
// defaults), then 0xFF and zeros to the 32 bytes.
std::vector<std::uint8_t> Kv470ColourWeight() {
    std::vector<std::uint8_t> w = {'C', 'W', ':', 3, '2', '2', '2', '2', '2', '2', 0xFE, 0xFF};
    w.resize(32, 0);
    return w;
}
std::vector<std::uint8_t> ColourWeightOf(const HTSTRUCT& ht) {
    return ht.colourWeight ? std::vector<std::uint8_t>(ht.colourWeight, ht.colourWeight + 32) : std::vector<std::uint8_t>{};
}

std::int32_t Int32At(const std::vector<std::uint8_t>& block, std::size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, block.data() + at, 4);
    return value;
}

// The suite's installed files, made once for the process (the modules that read them keep what
// they found).
const test::SuiteFiles& Files() {
    static const test::SuiteFiles files;
    return files;
}

// A complete queue: the print-mode file where the utility library finds it and band output with
// the modules it loads beside the driver.
class ExchangeBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Files();
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Exchange", test::DriverModules(test::PrintModules()));
        module_ = LoadLibraryW((ModuleFolder() + kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_NE(Files().Emulator(), nullptr);
        ASSERT_FALSE(Files().PrintMode().empty());
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        create_ = Export<CreateMabelInfoFn>("CreateMabelInfo");
        destroy_ = Export<DestroyMabelInfoFn>("DestroyMabelInfo");
        createStruct_ = Export<CreateStructFn>("CreateStruct");
        destroyStruct_ = Export<DestroyStructFn>("DestroyStruct");
        printInfo_ = Export<PrintInfoFn>("ZULGetPrintInfo");
        ASSERT_TRUE(create_ && destroy_ && createStruct_ && destroyStruct_ && printInfo_);
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), &defaults));
        devMode_.assign(1016, 0);
        auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode_.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(module_, name));
    }
    MabelRequest Request(MabelJobOptions* options, const wchar_t* user, const wchar_t* document) {
        return MabelRequest{devMode_.data(), options, user, document, &Writer, install_->Queue().c_str()};
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    CreateMabelInfoFn create_ = nullptr;
    DestroyMabelInfoFn destroy_ = nullptr;
    CreateStructFn createStruct_ = nullptr;
    DestroyStructFn destroyStruct_ = nullptr;
    PrintInfoFn printInfo_ = nullptr;
    std::vector<std::uint8_t> devMode_;
};
std::unique_ptr<test::InstalledQueue> ExchangeBlocks::install_;
HMODULE ExchangeBlocks::module_ = nullptr;

TEST_F(ExchangeBlocks, JobBlockOfTheRequest) {
    int user = 0;
    MabelJobOptions options{&user, 0x20 | 0x80 | 0x800};
    const std::wstring document(300, L'd');
    const MabelRequest request = Request(&options, L"alice", document.c_str());
    MabelInfo* info = create_(&request);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->job, nullptr);
    EXPECT_NE(info->builder, nullptr);
    EXPECT_NE(info->printer, nullptr);
    const VeskInfo& job = *info->job;
    EXPECT_NE(job.settings, nullptr);
    EXPECT_EQ(job.jobFlags, 0x1u | 0x10u | 0x80u | 0x1000u);
    ASSERT_NE(job.userText, nullptr);
    EXPECT_EQ(std::wstring(job.userText), L"alice");
    EXPECT_EQ(job.userLength, 5u);
    EXPECT_EQ(job.documentLength, 259u) << "cut at 259 characters and the terminator";
    EXPECT_EQ(std::wstring(job.documentText), std::wstring(259, L'd'));
    EXPECT_EQ(job.writer, &Writer);
    EXPECT_EQ(job.writerUser, &user);
    EXPECT_EQ(job.dmColor, reinterpret_cast<const DEVMODEW*>(devMode_.data())->dmColor);
    EXPECT_EQ(destroy_(info), 1);
}

TEST_F(ExchangeBlocks, PrintInformationAtOrdinal104) {
    FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(104));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal, GetProcAddress(module_, "ZULGetPrintInfo"));
}

TEST_F(ExchangeBlocks, RequestsThatGiveNoBlock) {
    EXPECT_EQ(create_(nullptr), nullptr);
    MabelRequest request = Request(nullptr, nullptr, nullptr);
    request.printerName = L"KV470 no such queue";
    EXPECT_EQ(create_(&request), nullptr);
    EXPECT_EQ(destroy_(nullptr), 0);
}

TEST_F(ExchangeBlocks, ThreeBlocksTwoAnswersAndTheirRelease) {
    const MabelRequest request = Request(nullptr, L"bob", L"Poster.tif");
    MabelInfo* info = create_(&request);
    ASSERT_NE(info, nullptr);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode_.data());

    auto* prt = static_cast<PRTSTRUCT*>(createStruct_(1, info, nullptr, nullptr));
    ASSERT_NE(prt, nullptr);
    EXPECT_EQ(prt->version, 100);
    EXPECT_EQ(prt->printType, 7);
    EXPECT_GT(prt->imageResolutionX, 0);
    EXPECT_EQ(prt->printResolutionX, prt->imageResolutionX) << "the media word's halves are the print resolution";
    EXPECT_EQ(prt->printResolutionY, prt->imageResolutionY);
    EXPECT_EQ(prt->paperLength, 2692914);
    EXPECT_GT(prt->areaWidth, 0);
    EXPECT_GT(prt->areaHeight, 0);
    EXPECT_EQ(prt->copies, dm->dmCopies);
    EXPECT_EQ(prt->secondFlags & 0x80800002u, 0x80800002u);
    EXPECT_EQ(prt->passValue, 0);
    EXPECT_EQ(prt->mediaCode, 0);
    EXPECT_EQ(prt->reserved92, 0xFFFF);
    EXPECT_TRUE(EndsWith(Narrow(prt->outputModule), kSelby)) << Narrow(prt->outputModule);
    EXPECT_EQ(prt->jobIdent, nullptr) << "the KV470 keeps no job identification (capability word 1 lacks 0x4000)";
    EXPECT_EQ(prt->calibInfo, nullptr) << "no BRS file applies";
    // The KV470's option word gives the head information: the one-byte printer ID of item 147,
    // or a zero record while the printer has none stored.
    ASSERT_NE(prt->headInfo, nullptr) << "the model keeps a printer ID";
    EXPECT_EQ(prt->headInfo->version, 1);
    ASSERT_NE(prt->headInfo->data, nullptr);
    EXPECT_LE(prt->headInfo->data[0], 1) << "a count band output takes";

    auto* ht = static_cast<HTSTRUCT*>(createStruct_(0, info, nullptr, nullptr));
    ASSERT_NE(ht, nullptr);
    EXPECT_EQ(ht->version, 100);
    EXPECT_EQ(ht->pageKind, 6);
    ASSERT_NE(ht->lengthInfo, nullptr);
    EXPECT_EQ(ht->lengthInfo->count, 2);
    // ... and the ink-weight string of its two inks ("2" each while the printer has none stored).
    ASSERT_NE(ht->inkWeight, nullptr) << "the model keeps an ink-weight string";
    EXPECT_EQ(ht->inkWeight[0], 2);
    // ... and the colour-weight string of its six-colour heads.
    EXPECT_EQ(ColourWeightOf(*ht), Kv470ColourWeight());

    auto* out = static_cast<OUTMODSTRUCT*>(createStruct_(2, info, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(EndsWith(Narrow(out->halftoneModule), kPembury)) << Narrow(out->halftoneModule);
    EXPECT_TRUE(EndsWith(Narrow(out->rasterModule), kRadwell)) << Narrow(out->rasterModule);
    ASSERT_EQ(out->resourceCount, 1) << "the KV470 names one resource module";
    EXPECT_TRUE(EndsWith(Narrow(out->resourceModules[0]), kThornbury)) << Narrow(out->resourceModules[0]);
    EXPECT_EQ(out->writer, &Writer);

    // The model's header words in one pointer-sized value: 0x42 (3) above 0x40 (-2, its 16 bits).
    const auto words = reinterpret_cast<std::uintptr_t>(createStruct_(10, info, nullptr, nullptr));
    EXPECT_EQ(words, std::uintptr_t{0x3FFFE}) << std::hex << words;
    auto* path = static_cast<wchar_t*>(createStruct_(20, info, nullptr, nullptr));
    ASSERT_NE(path, nullptr);
    const std::wstring module(path);
    EXPECT_TRUE(EndsWith(std::string(module.begin(), module.end()), kSelby)) << std::string(module.begin(), module.end());
    EXPECT_EQ(createStruct_(30, info, nullptr, nullptr), nullptr);
    EXPECT_EQ(createStruct_(1, nullptr, nullptr, nullptr), nullptr);

    // Only the blocks handed out are taken back; a null printer block is refused.
    PRTSTRUCT stranger{};
    EXPECT_EQ(destroyStruct_(1, &stranger, info), nullptr);
    EXPECT_EQ(destroyStruct_(1, nullptr, info), nullptr);
    EXPECT_EQ(destroyStruct_(0, ht, info), reinterpret_cast<void*>(1));
    EXPECT_EQ(destroyStruct_(0, ht, info), nullptr) << "not twice";
    EXPECT_EQ(destroyStruct_(1, prt, info), reinterpret_cast<void*>(1));
    EXPECT_EQ(destroyStruct_(2, out, info), reinterpret_cast<void*>(1));
    EXPECT_EQ(destroyStruct_(20, path, info), reinterpret_cast<void*>(1));
    EXPECT_EQ(destroyStruct_(7, path, info), nullptr);

    // The builder's error stands after the null block: the next printer block is refused.
    EXPECT_EQ(createStruct_(1, info, nullptr, nullptr), nullptr);
    EXPECT_EQ(destroy_(info), 1);
}

TEST_F(ExchangeBlocks, PrintInformationOnlyForSize32Version2) {
    const MabelRequest request = Request(nullptr, nullptr, nullptr);
    MabelInfo* info = create_(&request);
    ASSERT_NE(info, nullptr);
    jobblocks::PrintInfo record{};
    std::memset(&record, 0x5A, sizeof record);
    record.size = 32;
    record.version = 1;
    const jobblocks::PrintInfo before = record;
    EXPECT_EQ(printInfo_(info, &record), 0);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "untouched";
    // With version 2 the utility library of the queue is asked; its own answer decides.
    using CutLengthFn = int (*)(int, int, int*, int*, int*);
    HMODULE library = LoadLibraryW((install_->DriverFolder() + L"Oakridge.dll").c_str());
    ASSERT_NE(library, nullptr);
    auto cutLength = reinterpret_cast<CutLengthFn>(GetProcAddress(library, "GetCrossPageCutLength"));
    ASSERT_NE(cutLength, nullptr);
    int cut = 0, top = 0, bottom = 0;
    const int answer = cutLength(static_cast<int>(reinterpret_cast<const DEVMODEW*>(devMode_.data())->dmMediaType), 70,
                                 &cut, &top, &bottom);
    FreeLibrary(library);
    record.version = 2;
    const int result = printInfo_(info, &record);
    EXPECT_EQ(result, answer == 0 || answer == -1012 ? 1 : 0) << "the library answered " << answer;
    if (result == 1) {
        EXPECT_EQ(record.cutLength, cut);
        EXPECT_EQ(record.trimLeft, 0) << "no trim margins without flag word A bit 0x4";
    }
    EXPECT_EQ(printInfo_(nullptr, &record), 0);
    EXPECT_EQ(printInfo_(info, nullptr), 0);
    EXPECT_EQ(destroy_(info), 1);
}

// The job-data exports job control binds by name, on the same queue.
TEST_F(ExchangeBlocks, ColourProfileNameAndInkSet) {
    using IccNameFn = int(WINAPI*)(const DEVMODEW*, HANDLE, wchar_t*, DWORD, const wchar_t*);
    using InkSetFn = int(WINAPI*)(const DEVMODEW*, void*, const wchar_t*);
    auto iccName = Export<IccNameFn>("DRVUIGetICCName");
    auto inkSet = Export<InkSetFn>("DRVUIGetInkSet");
    ASSERT_TRUE(iccName && inkSet);
    platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), nullptr));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode_.data());

    // A profile of the colour directory, asked for in other case, answers with its file name.
    wchar_t folder[MAX_PATH] = {};
    DWORD folderSize = sizeof folder;
    ASSERT_TRUE(GetColorDirectoryW(nullptr, folder, &folderSize));
    const std::wstring file = L"KV470 Exchange " + std::to_wstring(GetCurrentProcessId()) + L".icm";
    const std::wstring path = std::wstring(folder) + L"\\" + file;
    HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    std::wstring asked = file;
    for (wchar_t& c : asked) c = static_cast<wchar_t>(towupper(c));
    wchar_t out[MAX_PATH] = {};
    EXPECT_EQ(iccName(dm, printer.get(), out, MAX_PATH, asked.c_str()), 1);
    EXPECT_EQ(std::wstring(out), file);
    // Too small a buffer: no answer and nothing written.
    wchar_t small[8] = {L'x', 0};
    EXPECT_EQ(iccName(dm, printer.get(), small, 8, asked.c_str()), 0);
    EXPECT_STREQ(small, L"x");
    // No name, a name longer than a profile name, no printer.
    EXPECT_EQ(iccName(dm, printer.get(), out, MAX_PATH, L""), 0);
    const std::wstring endless(400, L'p');
    EXPECT_EQ(iccName(dm, printer.get(), out, MAX_PATH, endless.c_str()), 0);
    EXPECT_EQ(iccName(dm, nullptr, out, MAX_PATH, asked.c_str()), 0);
    DeleteFileW(path.c_str());

    std::uint8_t inks[64];
    std::memset(inks, 0xA5, sizeof inks);
    EXPECT_EQ(inkSet(dm, inks, install_->Queue().c_str()), 1);
    EXPECT_EQ(std::count(std::begin(inks), std::end(inks), 0), 64);
    std::memset(inks, 0xA5, sizeof inks);
    EXPECT_EQ(inkSet(dm, inks, L"KV470 no such queue"), 1);
    EXPECT_EQ(inks[0], 0xA5) << "untouched when the printer does not open";
}

// The extended functions: the table of function numbers, a job handle and what it answers.
TEST_F(ExchangeBlocks, ExtendedFunctions) {
    using ExFn = int(WINAPI*)(int, int, void*, void*);
    auto ex = Export<ExFn>("DRVUIExFunc1");
    ASSERT_NE(ex, nullptr);
    struct Case {
        int function, sub, result;
    } refused[] = {{3, 1, 0}, {4, 2, 0}, {2, 2, 0}, {12, 0, 0}, {0, 0, 0}, {4, 0, 999}, {11, 0, 999}, {1, 0, 999}, {3, 0, 999}};
    for (const Case& c : refused) EXPECT_EQ(ex(c.function, c.sub, nullptr, nullptr), c.result) << c.function << "/" << c.sub;

    const DrvUiJobRequest request{devMode_.data(), install_->Queue().c_str()};
    DrvUiJobHandle* handle = nullptr;
    ASSERT_EQ(ex(3, 0, const_cast<DrvUiJobRequest*>(&request), &handle), 1);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->settings, nullptr);
    // The queue's own DEVMODE gives the printer's block: equal, with and without the lengths.
    EXPECT_EQ(ex(2, 0, handle, nullptr), 3);
    EXPECT_EQ(ex(2, 1, handle, nullptr), 3);
    DrvUiSourceValues values;
    std::memset(&values, 0x5A, sizeof values);
    EXPECT_EQ(ex(7, 0, handle, &values), 1);
    EXPECT_EQ(values.filled, 0u) << "the KV470's sources lack capability 0x2";
    EXPECT_EQ(values.value44, 0u);
    // Function 5: the media type's name, cut to the caller's buffer; no buffer is a failure.
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode_.data());
    wchar_t media[64];
    DrvUiTextRequest text{64, media};
    EXPECT_EQ(ex(5, 0, handle, &text), 1);
    EXPECT_EQ(std::wstring(media), dm->dmMediaType == 700 ? L"Premium Glossy Photo Paper"
                                   : dm->dmMediaType == 701 ? L"Premium Semigloss Photo Paper"
                                                           : L"Fine Art Matte Paper");
    DrvUiTextRequest shortText{8, media};
    EXPECT_EQ(ex(5, 0, handle, &shortText), 1);
    EXPECT_EQ(std::wcslen(media), 7u);
    DrvUiTextRequest none{64, nullptr};
    EXPECT_EQ(ex(5, 0, handle, &none), 999);
    EXPECT_EQ(ex(5, 0, nullptr, &text), 999);
    EXPECT_EQ(ex(4, 0, handle, nullptr), 1);

    // A handle whose printer is gone is no comparison.
    ASSERT_EQ(ex(3, 0, const_cast<DrvUiJobRequest*>(&request), &handle), 1);
    HANDLE keep = handle->printer;
    handle->printer = nullptr;
    EXPECT_EQ(ex(2, 0, handle, nullptr), 999);
    handle->printer = keep;
    EXPECT_EQ(ex(4, 0, handle, nullptr), 1);

    // A printer block of this module is released; anything else is refused.
    const MabelRequest mabel = Request(nullptr, nullptr, nullptr);
    MabelInfo* info = create_(&mabel);
    ASSERT_NE(info, nullptr);
    void* prt = createStruct_(1, info, nullptr, nullptr);
    ASSERT_NE(prt, nullptr);
    PRTSTRUCT stranger{};
    EXPECT_EQ(ex(1, 0, &stranger, nullptr), 999);
    EXPECT_EQ(ex(1, 0, prt, nullptr), 1);
    EXPECT_EQ(destroy_(info), 1);

    // The device string: a result that already holds a buffer is refused.
    platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), nullptr));
    const DrvUiDeviceStringRequest idRequest{printer.get(), nullptr, install_->Queue().c_str(), 1};
    wchar_t held[4] = {};
    DrvUiDeviceStringResult idResult{held, 0};
    EXPECT_EQ(ex(10, 0, const_cast<DrvUiDeviceStringRequest*>(&idRequest), &idResult), 999);
    EXPECT_EQ(idResult.buffer, held);
}

// Function 6: the usage-log record of a DEVMODE, through a handle of its own, as the DEVMODE the
// driver makes of it has its options: the image option (bit 1 of the word at 370), the print
// option (bit 4 of the word at 428) and the trim mode of the roll source (word 476).
TEST_F(ExchangeBlocks, UsageLogRecordFollowsTheDevModesOptions) {
    using ExFn = int(WINAPI*)(int, int, void*, void*);
    auto ex = Export<ExFn>("DRVUIExFunc1");
    auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
    ASSERT_TRUE(ex && props);
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), &defaults));
    auto word16 = [](const std::vector<std::uint8_t>& dm, std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, dm.data() + at, 2);
        return v;
    };
    const struct {
        const char* name;
        std::uint16_t imageOption;   // word 370
        std::uint32_t printOption;   // bit 4 of word 428
        std::uint16_t trimMode;      // word 476
    } cases[] = {
        {"options off, trim 0", 0, 0, 0}, {"image option, trim 1", 1, 0, 1}, {"print option, trim 2", 0, 4, 2},
        {"both options", 1, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> in = devMode_, made(1016, 0);
        std::uint16_t w370 = static_cast<std::uint16_t>((word16(in, 370) & ~1u) | c.imageOption);
        std::memcpy(in.data() + 370, &w370, 2);
        std::uint32_t w428 = static_cast<std::uint32_t>(Int32At(in, 428));
        w428 = (w428 & ~4u) | c.printOption;
        std::memcpy(in.data() + 428, &w428, 4);
        std::memcpy(in.data() + 476, &c.trimMode, 2);
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(made.data()),
                        reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        const bool image = (word16(made, 370) & 1) != 0;
        const bool print = (Int32At(made, 428) & 4) != 0;
        const int trim = word16(made, 476);
        EXPECT_EQ(image, c.imageOption != 0) << "the driver keeps the image option";
        EXPECT_EQ(print, c.printOption != 0) << "the driver keeps the print option";
        EXPECT_EQ(trim, c.trimMode) << "the driver keeps the trim mode";

        const DrvUiJobRequest request{made.data(), install_->Queue().c_str()};
        std::uint8_t record[10];
        std::memset(record, 0xA5, sizeof record);
        ASSERT_EQ(ex(6, 0, const_cast<DrvUiJobRequest*>(&request), record), 1);
        EXPECT_LE(record[0], 5) << "a quality kind 1 to 5, or 0";
        const auto* dm = reinterpret_cast<const DEVMODEW*>(made.data());
        ASSERT_EQ(dm->dmDefaultSource, 257) << "the roll source, whose trim the record names";
        EXPECT_EQ(record[1], trim == 0 ? 3 : trim == 1 ? 2 : 1) << "trim kind";
        EXPECT_EQ(record[2], image ? 1 : 0);
        EXPECT_EQ(record[6], print ? 1 : 0);
        for (int i : {3, 4, 5, 7, 8}) EXPECT_LE(record[i], 1) << "byte " << i;
        EXPECT_EQ(record[9], 0xA5) << "nine bytes";
    }
    // The image option differs from one record's default either way: the change marks it.
    const DrvUiJobRequest base{devMode_.data(), install_->Queue().c_str()};
    std::vector<std::uint8_t> flipped = devMode_;
    flipped[370] ^= 1;
    const DrvUiJobRequest other{flipped.data(), install_->Queue().c_str()};
    std::uint8_t a[9] = {}, b[9] = {};
    ASSERT_EQ(ex(6, 0, const_cast<DrvUiJobRequest*>(&base), a), 1);
    ASSERT_EQ(ex(6, 0, const_cast<DrvUiJobRequest*>(&other), b), 1);
    EXPECT_NE(a[2], b[2]);
    if (word16(devMode_, 320) == 1) {
        // Quality mode 1 takes the settings as chosen: no change is marked.
        EXPECT_EQ(a[3], 0);
        EXPECT_EQ(b[3], 0);
    } else {
        EXPECT_NE(a[3], b[3]) << "changed from the record's default in one of the two";
    }

    // Refused: no request, no record, a queue that does not open, a sub-function.
    std::uint8_t record[9] = {};
    EXPECT_EQ(ex(6, 0, nullptr, record), 999);
    EXPECT_EQ(ex(6, 0, const_cast<DrvUiJobRequest*>(&base), nullptr), 999);
    const DrvUiJobRequest nowhere{devMode_.data(), L"KV470 no such queue"};
    EXPECT_EQ(ex(6, 0, const_cast<DrvUiJobRequest*>(&nowhere), record), 999);
    EXPECT_EQ(ex(6, 1, const_cast<DrvUiJobRequest*>(&base), record), 0);
}

// The UI-registry defaults: the size query, a record written and read back, refused records.
TEST_F(ExchangeBlocks, UiRegistryDefaultsRoundTrip) {
    using GetFn = int(WINAPI*)(const DEVMODEW*, HANDLE, void*);
    using SetFn = int(WINAPI*)(HANDLE, const void*);
    auto get = Export<GetFn>("DRVUIGetUIRegDefault");
    auto set = Export<SetFn>("DRVUISetUIRegDefault");
    ASSERT_TRUE(get && set);
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), &defaults));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode_.data());
    EXPECT_EQ(get(dm, printer.get(), nullptr), 1024) << "the size";
    std::uint32_t words[256];
    EXPECT_EQ(get(nullptr, printer.get(), words), 0);
    EXPECT_EQ(get(dm, nullptr, words), 0);

    std::vector<std::uint8_t> record(2040, 0);
    const std::uint32_t header[7] = {1, 1, 2, 0, 0, 0, 0};
    std::memcpy(record.data(), header, sizeof header);
    std::memcpy(record.data() + 1024, devMode_.data(), 1016);
    reinterpret_cast<DEVMODEW*>(record.data() + 1024)->dmCopies = 3;
    EXPECT_EQ(set(printer.get(), record.data()), 1);
    std::memset(words, 0xA5, sizeof words);
    EXPECT_EQ(get(dm, printer.get(), words), 1024);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], 2u) << "STMSetting";
    EXPECT_EQ(words[8], 0xA5A5A5A5u) << "only 32 bytes are written";
    // The stored DEVMODE is the printer's now.
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<std::uint8_t> info(needed);
    ASSERT_TRUE(GetPrinterW(printer.get(), 2, info.data(), needed, &needed));
    const auto* stored = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->dmCopies, 3);

    // Another version, or a missing record or printer: nothing is written.
    record[0] = 2;
    EXPECT_EQ(set(printer.get(), record.data()), 0);
    record[0] = 1;
    EXPECT_EQ(set(nullptr, record.data()), 0);
    EXPECT_EQ(set(printer.get(), nullptr), 0);
}

}  // namespace
}  // namespace kv::driversystem

namespace kv::driversystem {
namespace {

// The job's page geometry (version 1), the names version and others left alone, the UI data and
// the pre-print status of the installed KV470 queue.
TEST_F(ExchangeBlocks, JobDataUiDataAndPrePrintStatus) {
    using JobDataFn = int(WINAPI*)(const DEVMODEW*, void*, const wchar_t*);
    using UiDataFn = int(WINAPI*)(const DEVMODEW*, void*, const void*, const wchar_t*);
    using PrePrintFn = DWORD(WINAPI*)(const DEVMODEW*, HANDLE);
    auto jobData = Export<JobDataFn>("DRVUIGetJobDataEx2");
    auto uiData = Export<UiDataFn>("DRVUIGetUIData2");
    auto prePrint = Export<PrePrintFn>("DRVUIGetPrePrintStatus");
    ASSERT_TRUE(jobData && uiData && prePrint);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode_.data());

    // Version 1: the margins in dots, none on a borderless page, and no driver-positioned image.
    // The KV470's papers ask for a borderless page by their handling hint, so its default page is
    // one (bit 0x2 of the layout flags at 884).
    const auto layout = static_cast<std::uint32_t>(Int32At(devMode_, 884));
    EXPECT_EQ(layout & 0x2u, 0x2u) << "the default page is borderless";
    std::vector<std::uint8_t> record(2132, 0xA5);
    std::memset(record.data(), 0, 4);
    record[0] = 1;
    EXPECT_EQ(jobData(dm, record.data(), install_->Queue().c_str()), 1);
    for (std::size_t at : {4u, 8u, 12u, 16u}) EXPECT_EQ(Int32At(record, at), 0) << at;
    // The borderless page on the roll: the image spans the paper's width (A4, 210 mm, at the
    // Normal mode's 720 dots per inch) and the driver positions it.
    EXPECT_EQ(Int32At(record, 540), dm->dmPaperWidth * 720 / 254) << "the extent: the paper's width in dots";
    EXPECT_EQ(Int32At(record, 564), 1) << "a borderless image is driver-positioned";
    std::int16_t paper = 0;
    std::memcpy(&paper, record.data() + 568, 2);
    EXPECT_EQ(paper, dm->dmPaperSize);

    // Version 2: the names of source, media and paper from the UI resource module (the KV470's
    // texts, by the media type's and source's name numbers and the paper code).
    const std::map<int, std::wstring> mediaNames = {
        {700, L"Premium Glossy Photo Paper"}, {701, L"Premium Semigloss Photo Paper"}, {702, L"Fine Art Matte Paper"}};
    const std::map<int, std::wstring> paperNames = {
        {1, L"Letter 8 1/2 x 11 in"}, {8, L"A3 297 x 420 mm"}, {9, L"A4 210 x 297 mm"}, {262, L"Tabloid 11 x 17 in"}};
    std::vector<std::uint8_t> names(2132, 0xA5);
    std::memset(names.data(), 0, 4);
    names[0] = 2;
    EXPECT_EQ(jobData(dm, names.data(), install_->Queue().c_str()), 1);
    auto text = [&](std::size_t at) { return std::wstring(reinterpret_cast<const wchar_t*>(names.data() + at)); };
    const std::wstring source = text(570);
    EXPECT_TRUE(source == L"Roll Paper" || source == L"Manual Feed (Sheet)") << std::string(source.begin(), source.end());
    ASSERT_EQ(mediaNames.count(static_cast<int>(dm->dmMediaType)), 1u);
    EXPECT_EQ(text(1090), mediaNames.at(static_cast<int>(dm->dmMediaType)));
    ASSERT_EQ(paperNames.count(dm->dmPaperSize), 1u);
    EXPECT_EQ(text(1610), paperNames.at(dm->dmPaperSize));
    EXPECT_EQ(Int32At(names, 4), static_cast<std::int32_t>(0xA5A5A5A5)) << "version 2 leaves the geometry";
    EXPECT_EQ(names[2130], 0xA5);

    // Other versions, an unknown queue: untouched, and still 1.
    for (std::uint8_t version : {0, 3}) {
        std::vector<std::uint8_t> other(2132, 0xA5);
        other[0] = version;
        other[1] = other[2] = other[3] = 0;
        const std::vector<std::uint8_t> before = other;
        EXPECT_EQ(jobData(dm, other.data(), install_->Queue().c_str()), 1);
        EXPECT_EQ(other, before) << int(version);
    }
    std::vector<std::uint8_t> unknown(2132, 0);
    unknown[0] = 1;
    EXPECT_EQ(jobData(dm, unknown.data(), L"KV470 no such queue"), 1);
    EXPECT_EQ(std::count(unknown.begin() + 4, unknown.end(), 0), 2128);

    // UI data: the KV470's page gives no margins; the record's 42 bytes are written.
    std::vector<std::uint8_t> ui(44, 0xA5);
    EXPECT_EQ(uiData(dm, ui.data(), nullptr, install_->Queue().c_str()), 1);
    EXPECT_EQ(std::count(ui.begin(), ui.begin() + 42, 0), 42);
    EXPECT_EQ(ui[42], 0xA5);
    std::vector<std::uint8_t> untouched(42, 0xA5);
    EXPECT_EQ(uiData(dm, untouched.data(), nullptr, L"KV470 no such queue"), 1);
    EXPECT_EQ(untouched[0], 0xA5);

    // Pre-print status: the stored check item is ORed in; without printer 0.
    platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), nullptr));
    EXPECT_EQ(prePrint(dm, nullptr), 0u);
    const DWORD plain = prePrint(dm, printer.get());
    EXPECT_EQ(plain & 0x00100000u, 0u);
    // Item 263 "PPCK" under the printer's key of the machine hive.
    const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + install_->Driver() + L"\\" + install_->Queue();
    platform::UniqueHKey hkey;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, hkey.put(), nullptr),
              ERROR_SUCCESS);
    DWORD check = 0x00100000;
    ASSERT_EQ(RegSetValueExW(hkey.get(), L"PPCK", 0, REG_DWORD, reinterpret_cast<BYTE*>(&check), sizeof check), ERROR_SUCCESS);
    EXPECT_EQ(prePrint(dm, printer.get()), plain | 0x00100000u);
    RegDeleteValueW(hkey.get(), L"PPCK");
    EXPECT_EQ(prePrint(dm, printer.get()), plain);
    // The rules start from the job's own printer-check word (DEVMODE byte 948): the bits of a
    // check that found the paper width or media type different stay in the answer.
    for (const std::uint32_t own : {0x2u, 0x4u, 0x6u}) {
        std::vector<std::uint8_t> job = devMode_;
        std::memcpy(job.data() + 948, &own, 4);
        EXPECT_EQ(prePrint(reinterpret_cast<const DEVMODEW*>(job.data()), printer.get()), plain | own) << own;
    }

    // The extended function 8: the same flags, a new printer-status object freed by function 9
    // (only once, and only one of function 8), the caller's object handed back.
    using ExFn = int(WINAPI*)(int, int, void*, void*);
    auto ex = Export<ExFn>("DRVUIExFunc1");
    ASSERT_NE(ex, nullptr);
    std::vector<std::uint8_t> block(kDrvUiPrePrintStatusBytes + 8, 0xA5);
    auto* status = reinterpret_cast<DrvUiPrePrintStatus*>(block.data());
    DrvUiPrePrintRequest request{devMode_.data(), printer.get(), nullptr};
    ASSERT_EQ(ex(8, 0, &request, status), 1);
    EXPECT_EQ(status->flags, plain);
    EXPECT_NE(status->status, nullptr);
    EXPECT_EQ(status->paperId, dm->dmPaperSize);
    EXPECT_EQ(std::wstring(status->names[0]), source) << "the names as version 2 of the job data gives them";
    EXPECT_EQ(std::wstring(status->names[1]), text(1090));
    EXPECT_EQ(std::wstring(status->names[2]), text(1610));
    EXPECT_EQ(block[kDrvUiPrePrintStatusBytes], 0xA5) << "nothing written past the block";
    void* made = status->status;
    request.status = made;
    ASSERT_EQ(ex(8, 0, &request, status), 1);
    EXPECT_EQ(status->status, made);
    int stranger = 0;
    EXPECT_EQ(ex(9, 0, &stranger, nullptr), 999);
    EXPECT_EQ(ex(9, 0, made, nullptr), 1);
    EXPECT_EQ(ex(9, 0, made, nullptr), 999);
    EXPECT_EQ(ex(9, 0, nullptr, nullptr), 999);
    EXPECT_EQ(ex(8, 0, nullptr, status), 999);
    EXPECT_EQ(ex(8, 1, &request, status), 0);
}

}  // namespace
}  // namespace kv::driversystem

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;

// A queue of the margin model (the KV470's data set with a margin set of 30, 50, 40 and 70/360 inch
// on every paper, its roll source borderless at the sides and with the values of capability 0x2):
// what job control and the preview ask of the module for the queue's own DEVMODE.
TEST(MarginModel, TheJobsPreviewAnswersTakeThePapersMargins) {
    test::InstalledQueue queue(L"KV470 margins", test::DriverModules({L"Oakridge.dll"}), L"SYNMARGIN.INI", L"SYNMARGIN.DAT");
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    platform::UniqueModule module(LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str()));
    ASSERT_TRUE(module);
    auto at = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module.get(), name)); };
    using JobDataFn = int(WINAPI*)(const DEVMODEW*, void*, const wchar_t*);
    using UiDataFn = int(WINAPI*)(const DEVMODEW*, void*, const void*, const wchar_t*);
    using ExFn = int(WINAPI*)(int, int, void*, void*);
    auto props = reinterpret_cast<DocumentPropertiesFn>(at("DrvDocumentProperties"));
    auto jobData = reinterpret_cast<JobDataFn>(at("DRVUIGetJobDataEx2"));
    auto uiData = reinterpret_cast<UiDataFn>(at("DRVUIGetUIData2"));
    auto ex = reinterpret_cast<ExFn>(at("DRVUIExFunc1"));
    ASSERT_TRUE(props && jobData && uiData && ex);
    std::vector<std::uint8_t> devMode(1016, 0);
    {
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue.Queue().c_str()), printer.put(), &defaults));
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
        // The job's DEVMODE carries the margin flags the engine gives this roll source when it is
        // chosen (0x1, 0x8, 0x80 at byte 468): the queue's default DEVMODE names the source without them.
        std::uint32_t chosen = 0x89;
        std::memcpy(static_cast<std::uint8_t*>(devMode.data()) + 468, &chosen, 4);
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
    ASSERT_EQ(dm->dmDefaultSource, 257);
    const auto marginFlags = static_cast<std::uint32_t>(Int32At(devMode, 468));
    ASSERT_EQ(marginFlags & 0x109u, 0x9u) << "the roll source: no side margins, roll margins, not joined";

    // UI data: the paper's top and bottom margins, nothing at the sides.
    std::vector<std::uint8_t> ui(42, 0xA5);
    EXPECT_EQ(uiData(dm, ui.data(), nullptr, queue.Queue().c_str()), 1);
    EXPECT_EQ(Int32At(ui, 0), 0);
    EXPECT_EQ(Int32At(ui, 4), 50);
    EXPECT_EQ(Int32At(ui, 8), 0);
    EXPECT_EQ(Int32At(ui, 12), 70);
    EXPECT_EQ(std::count(ui.begin() + 16, ui.end(), 0), 26);

    // Version 1 of the job data: the driver places the image (no side margins), the adjustments
    // take the margins off in dots (720 or 1440 dpi across, 360 or 720 dpi down).
    std::vector<std::uint8_t> record(2132, 0);
    record[0] = 1;
    EXPECT_EQ(jobData(dm, record.data(), queue.Queue().c_str()), 1);
    const std::int32_t left = Int32At(record, 544), top = Int32At(record, 548), right = Int32At(record, 552),
                       bottom = Int32At(record, 556);
    EXPECT_TRUE(top == -50 || top == -100) << top;
    EXPECT_EQ(bottom * 50, top * 70) << bottom;
    EXPECT_TRUE(left == -70 || left == -140) << left << ": half the side margins";
    EXPECT_EQ(right, left);
    EXPECT_EQ(Int32At(record, 560), 2) << "layout kind";
    EXPECT_EQ(Int32At(record, 564), 1) << "positioned by the driver";

    // Function 7: the roll source's values.
    const DrvUiJobRequest request{devMode.data(), queue.Queue().c_str()};
    DrvUiJobHandle* handle = nullptr;
    ASSERT_EQ(ex(3, 0, const_cast<DrvUiJobRequest*>(&request), &handle), 1);
    DrvUiSourceValues values;
    std::memset(&values, 0x5A, sizeof values);
    EXPECT_EQ(ex(7, 0, handle, &values), 1);
    EXPECT_EQ(values.filled, 1u);
    EXPECT_EQ(values.value38Low, 8640u);
    EXPECT_EQ(values.value38High, 0x2Bu);
    EXPECT_EQ(values.value40, 0x1234u);
    EXPECT_EQ(values.value44, 0x5678u);
    EXPECT_EQ(ex(4, 0, handle, nullptr), 1);
}

// The blocks of every DEVMODE name what that DEVMODE asked for: on a queue whose utility library
// finds the suite's module list and the data set's print-mode definition file, each media of the
// KV470 in black and in colour gives a printer block with band output's media of
// that file and the colour mode of dmColor, a resolution of one of the KV470's print modes that
// the page image shares, a paper of the DEVMODE's size at that resolution and a print area inside
// the extended one; the halftone block follows the same colour, and the output-module block names
// the installed modules.
class ExchangeBlocksOfTheDevMode : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printMode_ = Files().PrintMode();
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Exchange DEVMODE", test::DriverModules(test::PrintModules()));
        module_ = LoadLibraryW((ModuleFolder() + kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_NE(Files().Emulator(), nullptr);
        ASSERT_FALSE(printMode_.empty());
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(module_, name));
    }
    // Band output's media id of a driver media in the print-mode definition file; -1 when none.
    static int BandMedia(int media) {
        const std::string key = "drv_id=\"" + std::to_string(media) + "\" htm_id=\"";
        const std::size_t at = printMode_.find(key);
        return at == std::string::npos ? -1 : std::stoi(printMode_.substr(at + key.size()));
    }
    // The printer's (firmware) id of a driver media in the same file; -1 when none.
    static int FirmwareMedia(int media) {
        const std::string key = "drv_id=\"" + std::to_string(media) + "\" htm_id=\"";
        const std::size_t at = printMode_.find(key);
        const std::size_t fw = at == std::string::npos ? at : printMode_.find("fw_id=\"", at);
        return fw == std::string::npos ? -1 : std::stoi(printMode_.substr(fw + 7));
    }
    // The driver's DEVMODE of the queue with media, colour and paper set in the public fields and
    // merged by its document properties.
    static std::vector<std::uint8_t> DevMode(short media, short colour, short paper) {
        auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!props || !OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer.put(), &defaults)) return {};
        const LONG size = props(nullptr, printer.get(), nullptr, nullptr, nullptr, 0);
        if (size <= 0) return {};
        std::vector<std::uint8_t> in(static_cast<std::size_t>(size), 0), out(in.size(), 0);
        if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(in.data()), nullptr, DM_OUT_BUFFER) != IDOK)
            return {};
        auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
        dm->dmMediaType = static_cast<DWORD>(media);
        dm->dmColor = colour;
        dm->dmPaperSize = paper;
        dm->dmFields |= DM_MEDIATYPE | DM_COLOR | DM_PAPERSIZE;
        if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), dm, DM_IN_BUFFER | DM_OUT_BUFFER) !=
            IDOK)
            return {};
        return out;
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    static std::string printMode_;
};
std::unique_ptr<test::InstalledQueue> ExchangeBlocksOfTheDevMode::install_;
HMODULE ExchangeBlocksOfTheDevMode::module_ = nullptr;
std::string ExchangeBlocksOfTheDevMode::printMode_;

// The KV470's papers (width and length, 0.1 mm).
// The KV470's 11 x 17 in paper has the model's own paper code.
constexpr short kTabloid = 262;
// The KV470's borderless roll (its source id), the source a new queue starts on.
constexpr short kBorderlessRoll = 257;
const std::map<short, std::pair<int, int>> kPaperTenths = {
    {DMPAPER_A4, {2100, 2970}}, {DMPAPER_A3, {2970, 4200}}, {DMPAPER_LETTER, {2159, 2794}}, {kTabloid, {2794, 4318}}};

TEST_F(ExchangeBlocksOfTheDevMode, EveryBlockNamesTheMediaColourResolutionAndAreaOfItsDevMode) {
    auto create = Export<CreateMabelInfoFn>("CreateMabelInfo");
    auto destroy = Export<DestroyMabelInfoFn>("DestroyMabelInfo");
    auto createStruct = Export<CreateStructFn>("CreateStruct");
    auto destroyStruct = Export<DestroyStructFn>("DestroyStruct");
    ASSERT_TRUE(create && destroy && createStruct && destroyStruct);
    // The KV470's print modes: 720 x 360, 720 x 720 and 1440 x 720 dots per inch.
    const std::vector<std::pair<int, int>> modes = {{720, 360}, {720, 720}, {1440, 720}};
    int onTheBorderlessRoll = 0;
    for (const short media : {700, 701, 702})
        for (const short colour : {DMCOLOR_MONOCHROME, DMCOLOR_COLOR})
            for (const short paper : {short{DMPAPER_A4}, short{DMPAPER_A3}, short{DMPAPER_LETTER}, kTabloid}) {
                SCOPED_TRACE("media " + std::to_string(media) + ", dmColor " + std::to_string(colour) + ", paper " +
                             std::to_string(paper));
                const std::vector<std::uint8_t> devMode = DevMode(media, colour, paper);
                ASSERT_FALSE(devMode.empty());
                const auto* dm = reinterpret_cast<const DEVMODEW*>(devMode.data());
                ASSERT_EQ(dm->dmMediaType, static_cast<DWORD>(media)) << "the driver took the media";
                ASSERT_EQ(dm->dmColor, colour);
                ASSERT_EQ(dm->dmPaperSize, paper);
                const auto size = kPaperTenths.find(paper);
                ASSERT_NE(size, kPaperTenths.end());
                EXPECT_NEAR(dm->dmPaperWidth, size->second.first, 1) << "the DEVMODE's public paper width";
                EXPECT_NEAR(dm->dmPaperLength, size->second.second, 1);

                const MabelRequest request{devMode.data(), nullptr, L"user", L"document", &Writer, install_->Queue().c_str()};
                MabelInfo* info = create(&request);
                ASSERT_NE(info, nullptr);
                auto* prt = static_cast<PRTSTRUCT*>(createStruct(1, info, nullptr, nullptr));
                auto* ht = static_cast<HTSTRUCT*>(createStruct(0, info, nullptr, nullptr));
                auto* out = static_cast<OUTMODSTRUCT*>(createStruct(2, info, nullptr, nullptr));
                ASSERT_TRUE(prt && ht && out);

                EXPECT_EQ(prt->mediaType, BandMedia(media)) << "band output's media of the print-mode definition file";
                EXPECT_GT(prt->mediaType, 0);
                EXPECT_EQ(prt->colourMode, colour == DMCOLOR_MONOCHROME ? 0 : 3);
                const std::pair<int, int> resolution{prt->printResolutionX, prt->printResolutionY};
                EXPECT_NE(std::find(modes.begin(), modes.end(), resolution), modes.end())
                    << resolution.first << " x " << resolution.second;
                EXPECT_EQ(prt->imageResolutionX, prt->printResolutionX);
                EXPECT_EQ(prt->imageResolutionY, prt->printResolutionY);
                // The paper of the DEVMODE (tenths of a millimetre) at the block's resolution, to a dot.
                const double width = dm->dmPaperWidth * prt->imageResolutionX / 254.0;
                EXPECT_NEAR(prt->paperWidth, width, 1.0) << "paper width in dots";
                EXPECT_GT(prt->areaWidth, 0);
                EXPECT_GT(prt->areaHeight, 0);
                EXPECT_LE(prt->areaWidth, prt->areaExWidth);
                EXPECT_LE(prt->areaHeight, prt->areaExHeight);
                EXPECT_LE(prt->areaWidth, prt->paperWidth + prt->paperWidth / 20) << "the area fits the paper across";
                EXPECT_GE(prt->areaWidth, prt->paperWidth - prt->paperWidth / 20) << "the area spans the paper across";

                // The media options of the model's flags: the printer's paper kind of the DEVMODE's
                // media (the firmware id of the print-mode definition file), no scaling, the
                // DEVMODE's media-option items.
                ASSERT_NE(prt->mediaOpt, nullptr) << "the model's media-option flags give the sub-block";
                EXPECT_EQ(prt->mediaOpt->version, 3);
                EXPECT_EQ(prt->mediaOpt->flags, 0x40000000u);
                EXPECT_EQ(prt->mediaOpt->mediaId, FirmwareMedia(media));
                EXPECT_EQ(prt->mediaOpt->scale, 1024) << "a percentage of 0";
                const auto* priv = devMode.data();
                EXPECT_EQ(prt->mediaOpt->item1, priv[409]);
                EXPECT_EQ(prt->mediaOpt->item2, priv[410]);
                EXPECT_EQ(prt->mediaOpt->item6, priv[414]);
                // The trim information of the borderless roll: the paper's first margin set (3 mm
                // all round, 43/360 inch, in dots of the horizontal resolution) against the job's
                // trim entry (none): the layout offset is its left margin, the widths and the
                // extended length grow by both margins.
                const std::int32_t margin = (43 * prt->imageResolutionX + 180) / 360;
                if (dm->dmDefaultSource == kBorderlessRoll) {
                    ++onTheBorderlessRoll;
                    ASSERT_NE(prt->trimInfo, nullptr) << "the borderless roll has trim information";
                    EXPECT_EQ(prt->trimInfo->version, 1);
                    EXPECT_EQ(prt->trimInfo->offsetX, margin);
                    EXPECT_EQ(prt->trimInfo->offsetY, 0);
                    EXPECT_EQ(prt->trimInfo->areaWidth, prt->areaWidth + 2 * margin);
                    EXPECT_EQ(prt->trimInfo->areaLength, prt->areaHeight);
                    EXPECT_EQ(prt->trimInfo->pageWidth, prt->areaExWidth + 2 * margin);
                    EXPECT_EQ(prt->trimInfo->pageLength, prt->areaExHeight + 2 * margin);
                } else {
                    EXPECT_EQ(prt->trimInfo, nullptr) << "a source with margins has none";
                }
                // The colour-weight string of the six-colour heads; the ink-weight string has its
                // two inks.
                EXPECT_EQ(ColourWeightOf(*ht), Kv470ColourWeight());
                ASSERT_NE(ht->inkWeight, nullptr);
                EXPECT_EQ(ht->inkWeight[0], 2);

                EXPECT_TRUE(EndsWith(Narrow(prt->outputModule), kSelby)) << Narrow(prt->outputModule);
                EXPECT_TRUE(EndsWith(Narrow(out->halftoneModule), kPembury)) << Narrow(out->halftoneModule);
                EXPECT_TRUE(EndsWith(Narrow(out->rasterModule), kRadwell)) << Narrow(out->rasterModule);

                EXPECT_EQ(destroyStruct(0, ht, info), reinterpret_cast<void*>(1));
                EXPECT_EQ(destroyStruct(1, prt, info), reinterpret_cast<void*>(1));
                EXPECT_EQ(destroyStruct(2, out, info), reinterpret_cast<void*>(1));
                EXPECT_EQ(destroy(info), 1);
            }
    EXPECT_EQ(onTheBorderlessRoll, 24) << "a new queue's DEVMODE prints on the borderless roll";
}

}  // namespace
}  // namespace kv::driversystem
