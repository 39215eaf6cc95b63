// The expansion module of BRS files bound by its ordinal 500 (the calibration stand-in, which
// expands our compressed form): the size query, a destination too small raised to the output
// size, the module's failure, a module without the ordinal; and the expanded file written by a
// temporary file and a rename, so that readers on other threads never see it short while eight
// jobs write it at once; and the exports of a queue with the driver's own utility library
// (Oakridge) and the calibration stand-in as "BRSModule": a job expands the BRS file the library
// names, the next job reuses it (the KV470's settings refuse it for the block), an empty
// compressed file is deleted and its entry disabled.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "common/tests/test_files.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/BrsFileHost.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/rendering/standins/standin_control.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

std::wstring Module(const wchar_t* name) {
    return modeldata::test::ModuleFolder() + name + (sizeof(void*) == 8 ? L".dll" : L"32.dll");
}

// Our compressed form: "KVBZ", expanded length, run count, runs of (count, byte).
std::vector<std::uint8_t> Compressed(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& runs) {
    std::uint32_t length = 0;
    for (const auto& r : runs) length += r.first;
    std::vector<std::uint8_t> out = {'K', 'V', 'B', 'Z'};
    for (std::uint32_t v : {length, static_cast<std::uint32_t>(runs.size())})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    for (const auto& r : runs) {
        out.push_back(r.first);
        out.push_back(r.second);
    }
    return out;
}

class BrsExpansion : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = Module(L"KvCalibration");
        module_.reset(LoadLibraryW(path_.c_str()));
        ASSERT_TRUE(module_);
        reset_ = reinterpret_cast<KvStandInResetFn>(GetProcAddress(module_.get(), "KvStandInReset"));
        inject_ = reinterpret_cast<KvStandInInjectFn>(GetProcAddress(module_.get(), "KvStandInInject"));
        ASSERT_TRUE(reset_ && inject_);
        reset_();
    }
    void TearDown() override {
        if (reset_) reset_();
    }
    std::wstring path_;
    platform::UniqueModule module_;
    KvStandInResetFn reset_ = nullptr;
    KvStandInInjectFn inject_ = nullptr;
};

TEST_F(BrsExpansion, SizeQueryThenExpansionIntoTheDestination) {
    const std::vector<std::uint8_t> source = Compressed({{3, 'a'}, {200, 0x5A}, {1, 'z'}});
    CBRSModuleQuery query(path_);
    std::int32_t size = 0;
    EXPECT_EQ(query.ExpandModuleData(source.data(), nullptr, &size), 2) << "a size below the output size is raised";
    EXPECT_EQ(size, 204);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size), 0xEE);
    size = 203;
    EXPECT_EQ(query.ExpandModuleData(source.data(), out.data(), &size), 2);
    EXPECT_EQ(size, 204);
    EXPECT_EQ(query.ExpandModuleData(source.data(), out.data(), &size), 0);
    EXPECT_EQ(size, 204);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[2], 'a');
    EXPECT_EQ(out[3], 0x5A);
    EXPECT_EQ(out[202], 0x5A);
    EXPECT_EQ(out[203], 'z');
    // A null destination with a sufficient size, a negative size and a null source fail.
    EXPECT_EQ(query.ExpandModuleData(source.data(), nullptr, &size), 1);
    std::int32_t negative = -1;
    EXPECT_EQ(query.ExpandModuleData(source.data(), out.data(), &negative), 1);
    EXPECT_EQ(query.ExpandModuleData(nullptr, out.data(), &size), 1);
}

TEST_F(BrsExpansion, ModuleFailuresAnswerOne) {
    const std::vector<std::uint8_t> source = Compressed({{4, 'q'}});
    std::vector<std::uint8_t> out(16);
    {
        // Not of our form, or runs that do not give the length.
        std::vector<std::uint8_t> bad = source;
        bad[0] = 'X';
        CBRSModuleQuery query(path_);
        std::int32_t size = 16;
        EXPECT_EQ(query.ExpandModuleData(bad.data(), out.data(), &size), 1);
        bad = source;
        bad[4] = 5;
        EXPECT_EQ(CBRSModuleQuery(path_).ExpandModuleData(bad.data(), out.data(), &size), 1);
    }
    {
        // The module's own failure on the expansion after a good size query.
        CBRSModuleQuery query(path_);
        std::int32_t size = 0;
        ASSERT_EQ(query.ExpandModuleData(source.data(), nullptr, &size), 2);
        inject_(500, 9);
        EXPECT_EQ(query.ExpandModuleData(source.data(), out.data(), &size), 1);
    }
    {
        // A module without the ordinal, and no module at all.
        std::int32_t size = 16;
        EXPECT_EQ(CBRSModuleQuery(Module(L"KvCalibrationNo503")).ExpandModuleData(source.data(), out.data(), &size), 1);
        EXPECT_EQ(CBRSModuleQuery(std::wstring(L"C:\\no\\such\\module.dll")).ExpandModuleData(source.data(), out.data(), &size),
                  1);
        EXPECT_EQ(CBRSModuleQuery(static_cast<driverui::CData*>(nullptr)).ExpandModuleData(source.data(), out.data(), &size),
                  1);
    }
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring folder = std::wstring(buffer) + L"kv_brs_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::size_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return 0;
    return a.nFileSizeLow;
}

TEST(BrsExpandedFile, WrittenWholeWhileOthersWriteAndRead) {
    const std::wstring folder = TempFolder();
    const std::wstring path = folder + L"\\KV470_12_3.brs";
    DeleteFileW(path.c_str());
    const std::vector<std::uint8_t> data(256 * 1024, 0x42);
    std::atomic<bool> done{false};
    std::atomic<int> shortSeen{0}, failures{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            while (!done) {
                // Whatever exists is whole.
                const std::size_t n = SizeOf(path);
                if (n != 0 && n != data.size()) ++shortSeen;
                if (n) ++reads;
                std::this_thread::yield();
            }
        });
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                if (!WriteFileByRename(path, data)) ++failures;
        });
    for (auto& t : writers) t.join();
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(shortSeen.load(), 0);
    EXPECT_EQ(SizeOf(path), data.size());
    // No temporary file stays behind.
    WIN32_FIND_DATAW found{};
    int files = 0;
    platform::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (find)
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        } while (FindNextFileW(find.get(), &found));
    EXPECT_EQ(files, 1);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(BrsExpandedFile, UnwritableFolderFailsAndLeavesNothing) {
    EXPECT_FALSE(WriteFileByRename(L"C:\\kv_no_such_folder_brs\\x.brs", {1, 2, 3}));
    EXPECT_EQ(GetFileAttributesW(L"C:\\kv_no_such_folder_brs"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kv::driversystem

// The exports on a queue whose driver information names the driver's utility library and the
// calibration stand-in as "BRSModule" (it expands our compressed form): the library names the
// printer's BRS files in the suite's correction folder by the serial the registered-printer
// database gives; a job expands the file, the next one reuses it, and an empty compressed file is
// deleted and its entry disabled.
namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using CreateMabelInfoFn = MabelInfo*(WINAPI*)(const MabelRequest*);
using DestroyMabelInfoFn = int(WINAPI*)(MabelInfo*);
using CreateStructFn = void*(WINAPI*)(int, MabelInfo*, void*, void*);
using DestroyStructFn = void*(WINAPI*)(int, void*, MabelInfo*);

int KV_BANDOUT_CALL NoWriter(void*, const std::uint8_t*, std::uint32_t) { return 1; }

std::string ReadText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadBytes(const std::wstring& path) {
    const std::string s = ReadText(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class BrsJob : public ::testing::Test {
protected:
    void SetUp() override {
        const bool x64 = sizeof(void*) == 8;
        const std::wstring id = std::to_wstring(GetCurrentProcessId());
        queue_ = L"KV470 BRS " + id;
        driver_ = queue_ + L" Driver";
        // The suite's files: the module list, the data set's print-mode file with a BRS table for
        // every media and quality, and the queue registered with its serial.
        std::string printMode = test::ReadText(std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml");
        const std::size_t end = printMode.find("</printmode>");
        ASSERT_NE(end, std::string::npos);
        std::string apply = "  <setting>\r\n    <print_correct>\r\n";
        for (int media = 1; media <= 3; ++media)
            for (int quality = 1; quality <= 3; ++quality)
                apply += "      <apply media_sys_id=\"" + std::to_string(media) + "\" quality_sys_id=\"" +
                         std::to_string(quality) + "\" data_index=\"1\"/>\r\n";
        printMode.insert(end, apply + "    </print_correct>\r\n  </setting>\r\n");
        suite_ = std::make_unique<test::SuiteFiles>(false);
        kvtest::WriteTestFile(test::SuiteFiles::kPrintModeFile, printMode);
        kvtest::WriteTestFile(L"suite\\ProgramData\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat",
                              "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=KV47024680\r\nUSBID=\r\nQueueName=" +
                                  test::Narrow(queue_) + "\r\n");
        correction_ = kvtest::TestFolder() + L"\\suite\\ProgramData\\Quintara\\KV470\\correction";
        CreateDirectoryW(correction_.c_str(), nullptr);
        // A data folder of our own: the KV470 driver information with the calibration stand-in
        // named as the expansion module.
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        source_ = std::wstring(temp) + L"kv_brs_driver_" + id;
        CreateDirectoryW(source_.c_str(), nullptr);
        const std::wstring data = modeldata::test::DosPath(KV_DRIVERDATA_DIR);
        std::string ini = ReadText(data + L"\\TAV470.INI");
        ASSERT_FALSE(ini.empty());
        const std::string utility = "ZULCommonUtility=Oakridge.dll";
        const std::size_t at = ini.find(utility);
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, utility.size(),
                    std::string("ZULCommonUtility=Oakridge.dll\r\nBRSModule=") +
                        (x64 ? "KvCalibration.dll" : "KvCalibration32.dll"));
        iniName_ = L"TAVBRS" + id + L".INI";
        WriteBytes(source_ + L"\\" + iniName_, std::vector<std::uint8_t>(ini.begin(), ini.end()));
        CopyFileW((data + L"\\TAV470.DAT").c_str(), (source_ + L"\\TAV470.DAT").c_str(), FALSE);
        install_ = std::make_unique<layers::DriverInstall>(queue_, driver_, source_, ModuleFolder() + test::kConfigModule,
                                                          iniName_, std::vector<std::wstring>{L"TAV470.DAT"});
        ASSERT_TRUE(install_->Ok()) << std::string(install_->Error().begin(), install_->Error().end());
        for (const std::wstring& f : {std::wstring(L"Oakridge.dll"),
                                      std::wstring(x64 ? L"KvCalibration.dll" : L"KvCalibration32.dll")})
            ASSERT_TRUE(CopyFileW((ModuleFolder() + f).c_str(), (install_->DriverFolder() + f).c_str(), FALSE));
        // Band output and the modules it loads: the printer block names band output, and a
        // block is handed on only with a band output that can be loaded.
        for (const wchar_t* f : test::DriverModules(x64 ? std::vector<const wchar_t*>{L"Selby.dll", L"Pembury.dll",
                                                                                       L"Radwell.dll", L"Thornbury.dll"}
                                                        : std::vector<const wchar_t*>{L"Selby32.dll", L"Pembury32.dll",
                                                                                       L"Radwell32.dll", L"Thornbury32.dll"}))
            CopyFileW((ModuleFolder() + f).c_str(), (install_->DriverFolder() + f).c_str(), FALSE);
        module_.reset(LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str()));
        ASSERT_TRUE(module_);
        auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        create_ = Export<CreateMabelInfoFn>("CreateMabelInfo");
        destroy_ = Export<DestroyMabelInfoFn>("DestroyMabelInfo");
        createStruct_ = Export<CreateStructFn>("CreateStruct");
        destroyStruct_ = Export<DestroyStructFn>("DestroyStruct");
        ASSERT_TRUE(props && create_ && destroy_ && createStruct_ && destroyStruct_);
        platform::UniquePrinter printer;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), printer.put(), nullptr));
        devMode_.assign(1016, 0);
        ASSERT_EQ(props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode_.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
    }
    void TearDown() override {
        for (const std::wstring& f : made_) DeleteFileW(f.c_str());
        module_.reset();
        install_.reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        DeleteFileW((source_ + L"\\" + iniName_).c_str());
        DeleteFileW((source_ + L"\\TAV470.DAT").c_str());
        RemoveDirectoryW(source_.c_str());
        suite_.reset();
    }
    template <typename Fn>
    Fn Export(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(module_.get(), name));
    }
    // The printer block of one job, its calibration file (empty: none), then everything released.
    std::string JobCalibrationFile(std::string* module) {
        const MabelRequest request{devMode_.data(), nullptr, nullptr, nullptr, &NoWriter, queue_.c_str()};
        MabelInfo* info = create_(&request);
        if (!info) return "no job";
        auto* prt = static_cast<PRTSTRUCT*>(createStruct_(1, info, nullptr, nullptr));
        std::string file;
        if (prt && prt->calibInfo) {
            file = prt->calibInfo->lpszCalibFile ? prt->calibInfo->lpszCalibFile : "";
            if (module) *module = prt->calibInfo->lpszBRS_File ? prt->calibInfo->lpszBRS_File : "";
        }
        if (prt) destroyStruct_(1, prt, info);
        destroy_(info);
        return file;
    }

    std::wstring queue_, driver_, source_, iniName_, correction_;
    std::unique_ptr<test::SuiteFiles> suite_;
    std::unique_ptr<layers::DriverInstall> install_;
    platform::UniqueModule module_;
    CreateMabelInfoFn create_ = nullptr;
    DestroyMabelInfoFn destroy_ = nullptr;
    CreateStructFn createStruct_ = nullptr;
    DestroyStructFn destroyStruct_ = nullptr;
    std::vector<std::uint8_t> devMode_;
    std::vector<std::wstring> made_;
};

TEST_F(BrsJob, ExpandedAppliedReusedAndDroppedWhenEmpty) {
    // The printer's table 1 as the library caches it for the registered serial.
    const std::wstring compressed = correction_ + L"\\PrintCorrect_KV47024680_1.brz";
    const std::wstring expanded = correction_ + L"\\PrintCorrect_KV47024680_1.brs";
    made_ = {compressed, expanded};
    DeleteFileW(expanded.c_str());

    // With the compressed file (our form) a job expands it. The KV470's media-quality records
    // name no media mode for a BRS file (the settings' mode synchronisation answers 0), so the
    // settings refuse it: the block carries no calibration sub-block.
    WriteBytes(compressed, Compressed({{200, 0x11}, {56, 0x22}}));
    std::string module;
    EXPECT_EQ(JobCalibrationFile(&module), "");
    std::vector<std::uint8_t> bytes = ReadBytes(expanded);
    ASSERT_EQ(bytes.size(), 256u) << "the job expanded the file the library named";
    EXPECT_EQ(bytes[199], 0x11);
    EXPECT_EQ(bytes[200], 0x22);

    // A second job finds the list entry valid and the file there: it is not expanded again.
    WriteBytes(compressed, Compressed({{9, 0x33}}));   // would give another file if expanded again
    EXPECT_EQ(JobCalibrationFile(nullptr), "");
    EXPECT_EQ(ReadBytes(expanded).size(), 256u);

    // The expanded file gone and the compressed one empty: no calibration, the compressed file
    // deleted, and the entry disabled.
    DeleteFileW(expanded.c_str());
    WriteBytes(compressed, {});
    EXPECT_EQ(JobCalibrationFile(nullptr), "");
    EXPECT_EQ(GetFileAttributesW(compressed.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(expanded.c_str()), INVALID_FILE_ATTRIBUTES);

    // The disabled entry is asked again: the library names the table cached anew, and the next
    // job expands it.
    WriteBytes(compressed, Compressed({{9, 0x33}}));
    EXPECT_EQ(JobCalibrationFile(nullptr), "");
    bytes = ReadBytes(expanded);
    ASSERT_EQ(bytes.size(), 9u) << "the library was asked again";
    EXPECT_EQ(bytes[8], 0x33);
}

}  // namespace
}  // namespace kv::driversystem
