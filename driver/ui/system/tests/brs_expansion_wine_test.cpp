// The expansion module of BRS files bound by its ordinal 500 (the calibration stand-in, which
// expands our compressed form): the size query, a destination too small raised to the output
// size, the module's failure, a module without the ordinal; and the expanded file written by a
// temporary file and a rename, so that readers on other threads never see it short while eight
// jobs write it at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/BrsFileHost.h"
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
