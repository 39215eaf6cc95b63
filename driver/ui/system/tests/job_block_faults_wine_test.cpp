// A queue that lacks a file of its print road: the print-mode definition file (missing, or not
// one the utility library can read), band output, or the table module band output loads. The
// job-parameter export refuses the block that would name it (CreateStruct answers null with
// ERROR_FILE_NOT_FOUND), so no printer block of media 0 reaches band output, and the debug log
// names the file. The same queue complete gives every block.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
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
#include "layers/logger/log_reader.h"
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
using test::Narrow;
constexpr const wchar_t* kSelby = test::kSelbyModule;
constexpr const wchar_t* kThornbury = test::kThornburyModule;
constexpr const wchar_t* kPrintModeFile = test::SuiteFiles::kPrintModeFile;
constexpr auto& Writer = test::AcceptingWriter;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

kvlayers::LogReader* g_reader = nullptr;

// The reader starts before anything in this process logs.
class ReaderEnvironment : public testing::Environment {
public:
    void SetUp() override {
        g_reader = new kvlayers::LogReader;
        started = g_reader->Start(nullptr, &error);
    }
    void TearDown() override {
        delete g_reader;
        g_reader = nullptr;
    }
    bool started = false;
    DWORD error = 0;
};
ReaderEnvironment* g_env = static_cast<ReaderEnvironment*>(testing::AddGlobalTestEnvironment(new ReaderEnvironment));

// This process's record that holds every part (lower case), once it has come; empty when none
// came. The export writes it before it returns, so it is on its way when the wait starts.
std::string RecordWith(const std::vector<std::string>& parts) {
    std::string found;
    auto holds = [&](const kvlayers::LogRecord& r) {
        if (r.processId != GetCurrentProcessId()) return false;
        const std::string text = Lower(r.text);
        for (const std::string& p : parts)
            if (text.find(p) == std::string::npos) return false;
        found = r.text;
        return true;
    };
    g_reader->WaitFor(holds, std::chrono::seconds(20));
    return found;
}

enum class Fault { None, PrintModeMissing, PrintModeUnreadable, SelbyMissing, ThornburyMissing };

class JobBlockFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The print-mode file is written by each case.
        suite_ = std::make_unique<test::SuiteFiles>(false);
        emulator_ = suite_->Emulator();
        printMode_ = suite_->PrintMode();
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        suite_.reset();
        emulator_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(g_env->started) << "log reader: error " << g_env->error;
        ASSERT_NE(emulator_, nullptr);
        ASSERT_NE(module_, nullptr);
        ASSERT_FALSE(printMode_.empty());
        g_reader->Clear();
    }
    // The print-mode file and the driver folder's modules as a complete queue has them.
    void TearDown() override {
        kvtest::WriteTestFile(kPrintModeFile, printMode_);
        for (const wchar_t* m : {kSelby, kThornbury})
            CopyFileW((ModuleFolder() + m).c_str(), (DriverFolder() + m).c_str(), FALSE);
    }
    static std::wstring DriverFolder() {
        wchar_t folder[MAX_PATH] = {};
        DWORD needed = 0;
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed);
        return std::wstring(folder) + L"\\3\\";
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    // A queue of the fault: band output and its modules beside the driver except the one left
    // out, and the print-mode file as the fault has it.
    static std::unique_ptr<test::InstalledQueue> Install(Fault fault) {
        std::vector<const wchar_t*> modules;
        for (const wchar_t* m : test::PrintModules())
            if (!(fault == Fault::SelbyMissing && m == kSelby) && !(fault == Fault::ThornburyMissing && m == kThornbury))
                modules.push_back(m);
        if (fault == Fault::PrintModeMissing)
            kvtest::RemoveTestFile(kPrintModeFile);
        else
            kvtest::WriteTestFile(kPrintModeFile, fault == Fault::PrintModeUnreadable ? std::string("<defin") : printMode_);
        auto queue = std::make_unique<test::InstalledQueue>(L"KV470 Faults", test::DriverModules(modules));
        // The driver folder is the architecture's one (this test's own prefix): the module left
        // out goes from it too.
        if (queue->Ok() && fault == Fault::SelbyMissing) DeleteFileW((queue->DriverFolder() + kSelby).c_str());
        if (queue->Ok() && fault == Fault::ThornburyMissing) DeleteFileW((queue->DriverFolder() + kThornbury).c_str());
        return queue;
    }

    static std::vector<std::uint8_t> DefaultDevMode(const std::wstring& queue) {
        auto props = Export<DocumentPropertiesFn>("DrvDocumentProperties");
        platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!props || !OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) return {};
        std::vector<std::uint8_t> devMode(1016, 0);
        if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), nullptr, DM_OUT_BUFFER) != IDOK)
            return {};
        return devMode;
    }

    static std::unique_ptr<test::SuiteFiles> suite_;
    static HMODULE emulator_, module_;
    static std::string printMode_;
};
std::unique_ptr<test::SuiteFiles> JobBlockFaults::suite_;
HMODULE JobBlockFaults::emulator_ = nullptr;
HMODULE JobBlockFaults::module_ = nullptr;
std::string JobBlockFaults::printMode_;

TEST_F(JobBlockFaults, AMissingOrUnreadableFileRefusesTheBlockThatNamesItAndTheLogNamesTheFile) {
    auto create = Export<CreateMabelInfoFn>("CreateMabelInfo");
    auto destroy = Export<DestroyMabelInfoFn>("DestroyMabelInfo");
    auto createStruct = Export<CreateStructFn>("CreateStruct");
    auto destroyStruct = Export<DestroyStructFn>("DestroyStruct");
    ASSERT_TRUE(create && destroy && createStruct && destroyStruct);

    const struct {
        Fault fault;
        const char* name;
        bool printerBlock, outputModuleBlock;   // which blocks the queue still gives
        const char* logged;                     // what the log says (lower case)
    } cases[] = {
        {Fault::None, "complete", true, true, nullptr},
        {Fault::PrintModeMissing, "print-mode file missing", false, true, "print-mode file missing or unreadable"},
        {Fault::PrintModeUnreadable, "print-mode file not readable as one", false, true, "print-mode file"},
        {Fault::SelbyMissing, "band output missing", false, true, "output module missing or unreadable"},
        {Fault::ThornburyMissing, "table module missing", true, false, "module missing or unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_reader->Clear();
        const std::unique_ptr<test::InstalledQueue> queue = Install(c.fault);
        ASSERT_TRUE(queue->Ok()) << queue->Error();
        const std::vector<std::uint8_t> devMode = DefaultDevMode(queue->Queue());
        ASSERT_FALSE(devMode.empty());
        const MabelRequest request{devMode.data(), nullptr, L"user", L"page", &Writer, queue->Queue().c_str()};
        MabelInfo* info = create(&request);
        ASSERT_NE(info, nullptr) << "the job's information block does not need the print road's files";

        SetLastError(0);
        auto* prt = static_cast<PRTSTRUCT*>(createStruct(1, info, nullptr, nullptr));
        const DWORD prtError = GetLastError();
        SetLastError(0);
        auto* out = static_cast<OUTMODSTRUCT*>(createStruct(2, info, nullptr, nullptr));
        const DWORD outError = GetLastError();
        auto* ht = static_cast<HTSTRUCT*>(createStruct(0, info, nullptr, nullptr));
        EXPECT_NE(ht, nullptr) << "the halftone block names no file";

        EXPECT_EQ(prt != nullptr, c.printerBlock);
        if (prt) {
            EXPECT_GT(prt->mediaType, 0) << "a printer block carries band output's media";
            EXPECT_EQ(destroyStruct(1, prt, info), reinterpret_cast<void*>(1));
        } else {
            EXPECT_EQ(prtError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
        EXPECT_EQ(out != nullptr, c.outputModuleBlock);
        if (out) {
            EXPECT_EQ(destroyStruct(2, out, info), reinterpret_cast<void*>(1));
        } else {
            EXPECT_EQ(outError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
        if (ht) {
            EXPECT_EQ(destroyStruct(0, ht, info), reinterpret_cast<void*>(1));
        }
        EXPECT_EQ(destroy(info), 1);

        if (c.logged) {
            // The file by its full path: the driver folder's module, or the suite's print-mode file.
            const std::wstring file = c.fault == Fault::SelbyMissing       ? queue->DriverFolder() + kSelby
                                      : c.fault == Fault::ThornburyMissing ? queue->DriverFolder() + kThornbury
                                                                           : kvtest::TestFolder() + L"\\" + kPrintModeFile;
            const std::string record = RecordWith({"createstruct", c.logged, Lower(Narrow(file))});
            EXPECT_FALSE(record.empty()) << "no log record names " << Narrow(file);
        }
    }
}

}  // namespace
}  // namespace kv::driversystem
