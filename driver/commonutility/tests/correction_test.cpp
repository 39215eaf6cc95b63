// Correction files and the print-setting check against emulated printers behind machine control
// (Dunmere, installed by module id 3), and against a machine control that answers wrongly.
#include "driver/commonutility/CorrectionFiles.h"
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "layers/printer/emu_memory.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/files.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Driver ids of the print-mode fixture: media 102 (system 2), quality 202 (system 2) have the
// BRS table 1 and the colour base 1; media 103 / quality 203 the BRS table 2; media 101 none.
constexpr int kGlossy = 102, kNormal = 202, kLustre = 103, kFine = 203, kPlain = 101;

std::vector<uint8_t> Block(const uint8_t* area, uint32_t size, int n) {
    uint32_t at = 0;
    for (int k = 1; at + 4 <= size; ++k) {
        uint32_t length = 0;
        std::memcpy(&length, area + at, 4);
        if (k == n) return std::vector<uint8_t>(area + at, area + at + length);
        at += length;
    }
    return {};
}

class Printers : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registered = std::make_unique<kv470emu::EmuQueue>(oaktest::RegisteredQueue(), kv470emu::EmuQueue::kDefaultLibrary,
                                                            oaktest::DriverName());
        s_unregistered = std::make_unique<kv470emu::EmuQueue>(oaktest::UnregisteredQueue(), kv470emu::EmuQueue::kDefaultLibrary,
                                                              oaktest::DriverName());
        ASSERT_TRUE(s_registered->Ok()) << oaktest::Narrow(s_registered->Error());
        ASSERT_TRUE(s_unregistered->Ok()) << oaktest::Narrow(s_unregistered->Error());
    }
    static void TearDownTestSuite() {
        s_registered.reset();
        s_unregistered.reset();
    }
    void SetUp() override {
        ASSERT_EQ(KvEmuReset(s_registered->AnsiName().c_str()), 0);
        ASSERT_EQ(KvEmuReset(s_unregistered->AnsiName().c_str()), 0);
        ASSERT_EQ(KvEmuSetSerial(s_unregistered->AnsiName().c_str(), "KV47077777"), 0);
        for (const std::wstring& name : oaktest::FolderFiles(Correction())) DeleteFileW((Correction() + L"\\" + name).c_str());
        SetEnvironmentVariableW(L"KV_OAK_FAKE_MC", nullptr);
    }
    void TearDown() override { UseMachineControl(L"Dunmere.dll"); }
    static std::wstring Correction() { return oaktest::ProgramData() + L"\\correction"; }
    // Points module id 3 at another machine-control file of the suite's x64 folder.
    static void UseMachineControl(const std::wstring& file) {
        std::string list = oaktest::Fixture("ZULModules.xml");
        oaktest::ReplaceAll(list, "@DRIVER@", oaktest::Narrow(oaktest::DriverName()));
        oaktest::ReplaceAll(list, "@DRIVER_EX@", oaktest::Narrow(oaktest::DriverExName()));
        oaktest::ReplaceAll(list, "@STM_OFF@", oaktest::Narrow(oaktest::StmOffUuid()));
        oaktest::ReplaceAll(list, "name=\"Dunmere.dll\"", "name=\"" + oaktest::Narrow(file) + "\"");
        oaktest::WriteFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", list);
        if (file != L"Dunmere.dll" && file != L"Missing.dll") {
            wchar_t self[MAX_PATH] = {};
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            std::wstring folder(self);
            folder.erase(folder.find_last_of(L'\\'));
            CopyFileW((folder + L"\\" + file).c_str(), (oaktest::ProgramFiles() + L"\\x64\\" + file).c_str(), FALSE);
        }
    }
    static std::vector<uint8_t> PrinterTable(const std::string& printer, bool brs, int index) {
        std::vector<uint8_t> out;
        kv470emu::WithMemory(printer.c_str(), [&](kv470emu::MachineMemory& m) {
            out = brs ? Block(m.brs, m.brsSize, index) : Block(m.cb, m.cbSize, index);
        });
        return out;
    }
    static inline std::unique_ptr<kv470emu::EmuQueue> s_registered, s_unregistered;
};

TEST_F(Printers, BrsCacheHoldsThePrintersTableAndIsFetchedOnce) {
    const std::string printer = s_registered->AnsiName();
    wchar_t compressed[1024] = {}, expanded[1024] = {};
    uint8_t exists = 7;
    ASSERT_EQ(GetBRSFile(s_registered->Name().c_str(), kGlossy, kNormal, compressed, expanded, &exists), 0);
    EXPECT_EQ(std::wstring(compressed), Correction() + L"\\PrintCorrect_KV47055555_1.brz");
    EXPECT_EQ(std::wstring(expanded), Correction() + L"\\PrintCorrect_KV47055555_1.brs");
    EXPECT_EQ(exists, 0);
    const std::string bytes = oaktest::ReadFile(compressed);
    const std::vector<uint8_t> table = PrinterTable(printer, true, 1);
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), table);

    // A second call reads nothing from the printer; the expanded file is seen once the driver
    // has made it.
    oaktest::WriteFile(std::wstring(expanded).substr(oaktest::Root().size() + 1), "expanded");
    ASSERT_EQ(KvEmuClearCommands(printer.c_str()), 0);
    ASSERT_EQ(GetBRSFile(s_registered->Name().c_str(), kGlossy, kNormal, compressed, expanded, &exists), 0);
    EXPECT_EQ(KvEmuCommandCount(printer.c_str()), 0u);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(oaktest::FolderFiles(Correction()),
              (std::vector<std::wstring>{L"PrintCorrect_KV47055555_1.brs", L"PrintCorrect_KV47055555_1.brz"}));

    // Another table of the printer.
    ASSERT_EQ(GetBRSFile(s_registered->Name().c_str(), kLustre, kFine, compressed, expanded, &exists), 0);
    const std::string second = oaktest::ReadFile(compressed);
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.end()), PrinterTable(printer, true, 2));
}

TEST_F(Printers, ColorBaseOfAnUnregisteredPrinterIsNamedByItsStatusSerial) {
    wchar_t path[1024] = {};
    ASSERT_EQ(GetColorBaseFile(s_unregistered->Name().c_str(), kGlossy, kNormal, path), 0);
    EXPECT_EQ(std::wstring(path), Correction() + L"\\ColorBase_KV47077777_1.cb");
    const std::string bytes = oaktest::ReadFile(path);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), PrinterTable(s_unregistered->AnsiName(), false, 1));
}

TEST_F(Printers, NoCorrectionAppliesWithoutLoadingMachineControl) {
    UseMachineControl(L"Missing.dll");
    wchar_t compressed[1024] = L"x", expanded[1024] = L"y", path[1024] = L"z";
    uint8_t exists = 1;
    EXPECT_EQ(GetBRSFile(s_registered->Name().c_str(), kPlain, kNormal, compressed, expanded, &exists), 0);
    EXPECT_STREQ(compressed, L"");
    EXPECT_STREQ(expanded, L"");
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(GetColorBaseFile(s_registered->Name().c_str(), kLustre, kFine, path), 0);
    EXPECT_STREQ(path, L"");
    // Where one applies, the missing library is the failure.
    EXPECT_EQ(GetBRSFile(s_unregistered->Name().c_str(), kGlossy, kNormal, compressed, expanded, &exists), -1018);
    EXPECT_TRUE(oaktest::FolderFiles(Correction()).empty());
}

TEST_F(Printers, WrongRepliesWriteNoCache) {
    UseMachineControl(L"OakFakeMC.dll");
    const struct {
        const wchar_t* mode;
        int result;
    } cases[] = {{L"size-not-int", -1004}, {L"size-zero", -1004}, {L"size-huge", -1004}, {L"data-not-bytes", -1004},
                 {L"data-short", -1004}, {L"create-fails", -1105}, {L"", 0}};
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"KV_OAK_FAKE_MC", c.mode);
        wchar_t compressed[1024] = {}, expanded[1024] = {};
        uint8_t exists = 0;
        EXPECT_EQ(GetBRSFile(s_registered->Name().c_str(), kGlossy, kNormal, compressed, expanded, &exists), c.result)
            << oaktest::Narrow(c.mode);
        if (c.result != 0) {
            EXPECT_TRUE(oaktest::FolderFiles(Correction()).empty()) << oaktest::Narrow(c.mode);
        }
    }
    EXPECT_EQ(oaktest::ReadFile(Correction() + L"\\PrintCorrect_KV47055555_1.brz").size(), 64u);
    // The status route refuses a reply that is not a status record.
    SetEnvironmentVariableW(L"KV_OAK_FAKE_MC", L"status-not-record");
    wchar_t path[1024] = {};
    EXPECT_EQ(GetColorBaseFile(s_unregistered->Name().c_str(), kGlossy, kNormal, path), -1004);
}

TEST_F(Printers, HostileSerialsNameNoFile) {
    const char* serials[] = {"..\\..\\evil", "KV47/0001", "KV470 0001", "KV470:0001", "\x01\x02"};
    for (const char* serial : serials) {
        char ten[11] = {};
        std::strncpy(ten, serial, 10);
        ASSERT_EQ(KvEmuSetSerial(s_unregistered->AnsiName().c_str(), ten), 0);
        wchar_t path[1024] = {};
        EXPECT_EQ(GetColorBaseFile(s_unregistered->Name().c_str(), kGlossy, kNormal, path), -1004) << serial;
    }
    EXPECT_TRUE(oaktest::FolderFiles(Correction()).empty());
}

TEST_F(Printers, AFullDiskLeavesNoCacheFile) {
    for (auto op : {kv::platform::FailingFiles::Op::CreateFile, kv::platform::FailingFiles::Op::WriteFile,
                    kv::platform::FailingFiles::Op::FlushFileBuffers, kv::platform::FailingFiles::Op::MoveFileEx}) {
        kv::platform::FailingFiles files;
        kv::platform::ScopedFiles scoped(files);
        files.FailCall(op, 1, ERROR_DISK_FULL);
        wchar_t path[1024] = {};
        EXPECT_EQ(GetColorBaseFile(s_registered->Name().c_str(), kGlossy, kNormal, path), -1001) << static_cast<int>(op);
        EXPECT_TRUE(oaktest::FolderFiles(Correction()).empty()) << static_cast<int>(op);
    }
    // The next job fetches the table again and succeeds.
    wchar_t path[1024] = {};
    EXPECT_EQ(GetColorBaseFile(s_registered->Name().c_str(), kGlossy, kNormal, path), 0);
    EXPECT_EQ(oaktest::FolderFiles(Correction()), std::vector<std::wstring>{L"ColorBase_KV47055555_1.cb"});
}

TEST_F(Printers, AnExistingTargetIsAHit) {
    const std::wstring path = Correction() + L"\\race.bin";
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {9, 9};
    EXPECT_EQ(kv::oakridge::WriteDataFile(path, first, sizeof(first)), 0);
    EXPECT_EQ(kv::oakridge::WriteDataFile(path, second, sizeof(second)), 0);
    EXPECT_EQ(oaktest::ReadFile(path), std::string("\x01\x02\x03", 3));
    EXPECT_EQ(oaktest::FolderFiles(Correction()), std::vector<std::wstring>{L"race.bin"});
}

TEST_F(Printers, TwoProcessesFetchingTogetherBothSucceed) {
    for (int round = 0; round < 3; ++round) {
        for (const std::wstring& name : oaktest::FolderFiles(Correction())) DeleteFileW((Correction() + L"\\" + name).c_str());
        const std::wstring args = L"--child=brs --queue=\"" + s_registered->Name() + L"\"";
        kv::platform::UniqueHandle a(oaktest::StartChild(args)), b(oaktest::StartChild(args));
        ASSERT_TRUE(a && b);
        DWORD codeA = 1, codeB = 1;
        WaitForSingleObject(a.get(), 60000);
        WaitForSingleObject(b.get(), 60000);
        GetExitCodeProcess(a.get(), &codeA);
        GetExitCodeProcess(b.get(), &codeB);
        EXPECT_EQ(codeA, 0u);
        EXPECT_EQ(codeB, 0u);
        EXPECT_EQ(oaktest::FolderFiles(Correction()), std::vector<std::wstring>{L"PrintCorrect_KV47055555_1.brz"});
        const std::string bytes = oaktest::ReadFile(Correction() + L"\\PrintCorrect_KV47055555_1.brz");
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), PrinterTable(s_registered->AnsiName(), true, 1));
    }
}

TEST_F(Printers, GrayAdjustPathsPresentAndAbsent) {
    wchar_t module[1024] = L"x", file[1024] = L"y";
    ASSERT_EQ(GetGrayAdjustFilePath(s_registered->Name().c_str(), kGlossy, kNormal, module, file), 0);
    EXPECT_STREQ(module, L"");
    EXPECT_STREQ(file, L"");
    oaktest::WriteFile(L"ProgramData\\Quintara\\KV470\\gray\\GrayAdjust_KV47055555_2_2.dat", "gray");
    ASSERT_EQ(GetGrayAdjustFilePath(s_registered->Name().c_str(), kGlossy, kNormal, module, file), 0);
    EXPECT_EQ(std::wstring(module), oaktest::ProgramFiles() + L"\\x64\\Fairholt.dll");
    EXPECT_EQ(std::wstring(file), oaktest::ProgramData() + L"\\gray\\GrayAdjust_KV47055555_2_2.dat");
    // Another media and quality of the same printer has none.
    ASSERT_EQ(GetGrayAdjustFilePath(s_registered->Name().c_str(), kLustre, kFine, module, file), 0);
    EXPECT_STREQ(file, L"");
}

TEST_F(Printers, PrintSettingAgainstTheLoadedPaper) {
    const std::string printer = s_registered->AnsiName();
    const struct {
        uint16_t width;  // 1/360 inch; 0: no paper
        uint8_t kind;    // firmware media id
        int driverMedia, driverWidth;
        uint8_t media, width_;
    } cases[] = {
        {0, 1, 999, 0, 1, 1},          // no paper reported: everything matches
        {1800, 1, kGlossy, 1270, 1, 1},  // 5 inch roll, glossy
        {1800, 1, kLustre, 1270, 0, 1},
        {1800, 50, kLustre, 2100, 1, 0},
        {2976, 80, 104, 2100, 1, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(KvEmuSetPaper(printer.c_str(), c.width, c.kind, 1000), 0);
        uint8_t media = 9, width = 9;
        ASSERT_EQ(CheckPrintSetting(s_registered->Name().c_str(), c.driverMedia, c.driverWidth, &media, &width), 0);
        EXPECT_EQ(media, c.media) << c.width << " " << int(c.kind) << " " << c.driverMedia;
        EXPECT_EQ(width, c.width_) << c.width << " " << int(c.kind) << " " << c.driverWidth;
    }
    // An unreachable printer fails with machine control's code and leaves both flags 0.
    uint8_t media = 9, width = 9;
    EXPECT_LT(CheckPrintSetting(L"KV470 no such queue", kGlossy, 1270, &media, &width), 0);
    EXPECT_EQ(media, 0);
    EXPECT_EQ(width, 0);
}

}  // namespace
