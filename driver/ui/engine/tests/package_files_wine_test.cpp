// The files the KV470's driver-information files name (edition A's TAV470.INI and edition B's
// TAV470EX.INI), on queues installed from the driver package as its installer lays it out (the
// package's files, the status monitor's two among them): every data file a key names is there, or
// the settings engine makes it where its reader looks once it needs it, and each reader takes what
// it finds. Modules, programs and help files are the modules' own tests' matter (some are the
// maker's, outside).
#include <windows.h>
#include <winspool.h>
#include <icm.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/gd/correction/ac_param_file.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"

namespace kv::driverui {
namespace {

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kConfigModuleB = kv::layers::modules::kTaviskex;
constexpr const wchar_t* kMainSection = L"User Mode Printer Driver Information";

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}
std::wstring Extension(const std::wstring& name) {
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : Lower(name.substr(dot + 1));
}
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// key -> value of one section of a profile file.
std::map<std::wstring, std::wstring> Section(const std::wstring& file, const wchar_t* section) {
    std::vector<wchar_t> text(65536, L'\0');
    GetPrivateProfileSectionW(section, text.data(), static_cast<DWORD>(text.size()), file.c_str());
    std::map<std::wstring, std::wstring> out;
    for (const wchar_t* entry = text.data(); *entry; entry += wcslen(entry) + 1) {
        const wchar_t* equals = wcschr(entry, L'=');
        if (equals && equals != entry) out[std::wstring(entry, equals)] = equals + 1;
    }
    return out;
}

// A queue of one edition's driver, installed from the package with its driver-information file.
struct EditionQueue {
    const wchar_t* info;    // the driver-information file
    const wchar_t* module;  // the configuration module
    std::wstring queue, driver;
    std::unique_ptr<layers::DriverInstall> install;
};

class PackageFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::wstring> files = modeldata::test::PackageFiles();
        files.insert(files.end(), {L"KV470STM.DAT", L"KV470STM.INI"});
        const std::wstring id = std::to_wstring(GetCurrentProcessId());
        editions_[0] = {L"TAV470.INI", kConfigModule, L"KV470 Package A " + id, {}, {}};
        editions_[1] = {L"TAV470EX.INI", kConfigModuleB, L"KV470 Package B " + id, {}, {}};
        for (EditionQueue& e : editions_) {
            e.driver = e.queue + L" Driver";
            e.install = std::make_unique<layers::DriverInstall>(e.queue, e.driver, DosPath(KV_DRIVERDATA_DIR),
                                                                ModuleFolder() + e.module, e.info, files);
        }
        // The language module the driver-information files name, which gives the watermark file.
        if (editions_[0].install->Ok())
            language_ = layers::InstallFile(ModuleFolder() + L"Tavlmw.dll", editions_[0].install->DriverFolder() + L"Tavlmw.dll");
    }
    static void TearDownTestSuite() {
        for (EditionQueue& e : editions_) {
            e.install.reset();
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + e.driver).c_str());
            DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(e.driver.c_str()));
        }
    }
    void SetUp() override {
        for (const EditionQueue& e : editions_)
            ASSERT_TRUE(e.install->Ok()) << std::string(e.install->Error().begin(), e.install->Error().end());
        ASSERT_TRUE(language_) << "the language module installed";
        ASSERT_NO_FATAL_FAILURE(Use(editions_[0]));
    }
    // The queue the checks read from now on.
    void Use(const EditionQueue& e) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(e.queue.c_str()), printer_.put(), &defaults));
        folder_ = e.install->DriverFolder();
        info_ = folder_ + e.info;
    }
    std::unique_ptr<CData> Make() {
        return CreateCData(modeldata::SystemModelHost(), SystemEngineHost(), nullptr, printer_.get(), nullptr, nullptr, 0);
    }
    static std::wstring ColorFolder() {
        wchar_t color[MAX_PATH] = {};
        DWORD size = sizeof color;
        return GetColorDirectoryW(nullptr, color, &size) ? std::wstring(color) + L"\\" : std::wstring();
    }
    void CheckNamedFiles();

    static inline EditionQueue editions_[2];
    static inline bool language_ = false;
    platform::UniquePrinter printer_;
    std::wstring folder_, info_;
};

// Every key of the main section, of "ExportAPI" and of the language sections whose value is a data
// file: in the driver folder (the package's files), in the colour directory (the profile), or in
// the driver's data-files folder once the settings engine has loaded (the user-settings file and
// the two watermark files, which the engine makes when they are missing).
void PackageFiles::CheckNamedFiles() {
    const std::set<std::wstring> dataKinds = {L"dat", L"ini", L"txt", L"ucf", L"icc", L"icm", L"dev", L"xml"};
    // key (section/key) -> file name
    std::map<std::wstring, std::wstring> named;
    for (const auto& [key, value] : Section(info_, kMainSection))
        if (dataKinds.count(Extension(value))) named[std::wstring(kMainSection) + L"/" + key] = value;
    for (const auto& [key, value] : Section(info_, L"ExportAPI")) named[L"ExportAPI/" + key] = value;
    ASSERT_GE(named.size(), 8u) << "the main section's data files";

    // The files the engine makes: loading the settings with the user's papers and favourites and
    // the watermark list.
    {
        auto data = Make();
        ASSERT_TRUE(data);
        std::uint32_t favorites = 99, watermarks = 0;
        EXPECT_EQ(data->modeldata::CUcf::GetFavoriteCount(&favorites), 1) << "the user-settings file loads";
        EXPECT_EQ(favorites, 0u) << "a new queue has no favourites";
        EXPECT_EQ(data->modeldata::CWat::GetTotalCount(&watermarks), 1) << "the watermark list loads";
        EXPECT_GT(watermarks, 0u) << "the built-in watermarks";
    }
    modeldata::Text ucfPath, watermarkPath;
    {
        auto data = Make();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->modeldata::CUcf::Flnx().GetUserSettingsFilePath(ucfPath), 1);
        ASSERT_EQ(data->GetWatermarkFilePath(watermarkPath), 1);
    }
    const std::wstring ucf = modeldata::test::W(ucfPath), watermark = modeldata::test::W(watermarkPath);
    const std::wstring dataFolder = ucf.substr(0, ucf.find_last_of(L'\\') + 1);
    EXPECT_EQ(watermark.substr(0, watermark.find_last_of(L'\\') + 1), dataFolder) << "both in the data-files folder";

    for (const auto& [key, file] : named) {
        SCOPED_TRACE(std::string(key.begin(), key.end()) + " = " + std::string(file.begin(), file.end()));
        const std::wstring lowerKey = Lower(key.substr(key.find(L'/') + 1));
        if (lowerKey == L"ucffilei") {
            EXPECT_EQ(Lower(ucf), Lower(dataFolder + file)) << "the reader's path";
            EXPECT_TRUE(Exists(ucf)) << "made by the settings engine";
        } else if (lowerKey == L"watfilei") {
            // The main file and the user file (the part of the name after its first dot).
            EXPECT_EQ(Lower(watermark.substr(dataFolder.size())), Lower(file)) << "the reader's path";
            EXPECT_TRUE(Exists(watermark)) << "the main file, made by the settings engine";
            EXPECT_TRUE(Exists(dataFolder + file.substr(file.find(L'.') + 1))) << "the user file";
        } else if (Extension(file) == L"icc" || Extension(file) == L"icm") {
            EXPECT_TRUE(Exists(ColorFolder() + file)) << "in the colour directory";
        } else {
            EXPECT_TRUE(Exists(folder_ + file)) << "in the driver folder";
        }
    }
    // The language sections' watermark files: the current language's is the one made above.
    for (const auto& [key, value] : Section(info_, L"LanguageModule")) {
        if (key != L"Default") continue;
        const auto language = Section(info_, (L"LanguageModule." + value).c_str());
        ASSERT_EQ(language.count(L"WatFileI"), 1u);
        EXPECT_EQ(Lower(watermark.substr(dataFolder.size())), Lower(language.at(L"WatFileI")));
    }
}

// Both editions' queues: edition A's driver information and edition B's.
TEST_F(PackageFiles, EveryNamedDataFileIsInstalledOrMadeWhereItsReaderLooks) {
    for (const EditionQueue& e : editions_) {
        SCOPED_TRACE(std::string(e.info, e.info + wcslen(e.info)));
        ASSERT_NO_FATAL_FAILURE(Use(e));
        ASSERT_NO_FATAL_FAILURE(CheckNamedFiles());
    }
}

// The readers of the package's own files: the settings engine's standard output profile in the
// colour directory, which the colour system opens as a valid printer profile for this driver; the
// image correction's parameters through job control's module key, which the correction reads.
TEST_F(PackageFiles, TheReadersTakeTheProfileAndTheCorrectionParameters) {
    auto data = Make();
    ASSERT_TRUE(data);
    char16_t name[260] = {};
    int own = -1;
    data->GetReasonableOutputProfileforYOT(&own, name, 260, 700, 0);
    EXPECT_EQ(own, 0) << "no media has an output profile of its own";
    const std::wstring profile = modeldata::test::W(modeldata::Text(name));
    EXPECT_EQ(Lower(profile), Lower(ColorFolder() + L"KV470STD.ICC"));

    PROFILE location{PROFILE_FILENAME, const_cast<wchar_t*>(profile.c_str()), static_cast<DWORD>((profile.size() + 1) * 2)};
    HPROFILE opened = OpenColorProfileW(&location, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(opened, nullptr) << "the colour system opens the profile";
    BOOL valid = FALSE;
    EXPECT_TRUE(IsColorProfileValid(opened, &valid));
    EXPECT_TRUE(valid);
    PROFILEHEADER header{};
    ASSERT_TRUE(GetColorProfileHeader(opened, &header));
    // CLASS_PRINTER and SPACE_RGB, which the headers write as multi-character constants.
    EXPECT_EQ(header.phClass, 0x70727472u /*prtr*/);
    EXPECT_EQ(header.phDataColorSpace, 0x52474220u /*RGB */);
    BOOL present = FALSE;
    for (TAGTYPE tag : {0x41324230u /*A2B0*/, 0x42324130u /*B2A0*/, 0x67616D74u /*gamt*/, 0x6472766Eu /*drvn*/}) {
        EXPECT_TRUE(IsColorProfileTagPresent(opened, tag, &present));
        EXPECT_TRUE(present) << std::hex << tag;
    }
    // The profile carries the printer's RGB as sRGB: sRGB colours through the system's sRGB
    // profile into this one come back as they went in, up to the tables' interpolation (at most
    // 4 % of the range, where a primary's channels lie at 0).
    const std::wstring srgbPath = ColorFolder() + L"sRGB Color Space Profile.icm";
    PROFILE srgbLocation{PROFILE_FILENAME, const_cast<wchar_t*>(srgbPath.c_str()), static_cast<DWORD>((srgbPath.size() + 1) * 2)};
    HPROFILE srgb = OpenColorProfileW(&srgbLocation, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(srgb, nullptr) << "the system's sRGB profile";
    HPROFILE chain[] = {srgb, opened};
    DWORD intents[] = {INTENT_RELATIVE_COLORIMETRIC};
    HTRANSFORM transform = CreateMultiProfileTransform(chain, 2, intents, 1, BEST_MODE, INDEX_DONT_CARE);
    ASSERT_NE(transform, nullptr) << "a transform into the printer's profile";
    COLOR in[4] = {}, out[4] = {};
    const WORD values[4][3] = {{65535, 0, 0}, {0, 32768, 65535}, {32768, 32768, 32768}, {65535, 52000, 40000}};
    for (int i = 0; i < 4; ++i) {
        in[i].rgb.red = values[i][0];
        in[i].rgb.green = values[i][1];
        in[i].rgb.blue = values[i][2];
    }
    ASSERT_TRUE(TranslateColors(transform, in, 4, COLOR_RGB, out, COLOR_RGB));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out[i].rgb.red, values[i][0], 2600);
        EXPECT_NEAR(out[i].rgb.green, values[i][1], 2600);
        EXPECT_NEAR(out[i].rgb.blue, values[i][2], 2600);
    }
    DeleteColorTransform(transform);
    CloseColorProfile(srgb);
    CloseColorProfile(opened);

    std::u16string params;
    ASSERT_EQ(jobcontrol::GetModuleFilePath(jobcontrol::kModuleCorrectionParams, std::u16string(info_.begin(), info_.end()),
                                            &params, jobcontrol::SystemProfileReader()),
              1);
    EXPECT_EQ(Lower(std::wstring(params.begin(), params.end())), Lower(folder_ + L"TAV470E.DAT"));
    AcParamRecord slots[kAcParamSlots] = {};
    EXPECT_TRUE(AcReadParamFile(params.c_str(), 1, slots)) << "the correction reads the installed file";
}

}  // namespace
}  // namespace kv::driverui
