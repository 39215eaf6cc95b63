// ZULWriteDevmode of edition B: bound by ordinal 105 from the real Taviskex module as the
// job-control module binds it, the file it leaves, the records it logs (read from the debug-log
// channel), and its failures: a file held open elsewhere stays intact, a short write leaves no
// partial file.
#include "driver/ui/editionb/JobDevmodeFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "layers/logger/log_reader.h"

namespace fs = std::filesystem;

namespace {

using WriteDevmodeFn = BOOL(WINAPI*)(const void*, const wchar_t*);

// Owned by ReaderEnvironment: null until its SetUp has run and again after TearDown.
// FailedCheckRecords and ClearRecords cope with null; the other helpers dereference it and may run
// only inside a test.
kvlayers::LogReader* g_reader = nullptr;

// The reader starts before anything in this process logs.
class ReaderEnvironment : public testing::Environment {
public:
    void SetUp() override {
        g_reader = new kvlayers::LogReader;
        DWORD error = 0;
        // A failed start is only noted here, not asserted. The JobDevmode fixture reports it, so
        // cases that do not need the log can still run.
        m_started = g_reader->Start(nullptr, &error);
        m_error = error;
    }
    void TearDown() override {
        delete g_reader;
        g_reader = nullptr;
    }
    bool m_started = false;
    DWORD m_error = 0;
};
// Registered during static initialisation, so SetUp runs before the first test of the program.
// GoogleTest takes ownership of the object; deleting it here would free it twice.
ReaderEnvironment* g_env = static_cast<ReaderEnvironment*>(testing::AddGlobalTestEnvironment(new ReaderEnvironment));

}  // namespace

namespace kv::editionb::test {
// The level-1 records (failed checks) this process has written so far, one a line, for the
// messages of the other cases of this program.
std::string FailedCheckRecords() {
    std::string out;
    if (!g_reader) return "(no debug-log reader)";
    for (const auto& r : g_reader->Records())
        if (r.processId == GetCurrentProcessId() && r.level == 1) out += r.text;
    return out;
}
void ClearRecords() {
    if (g_reader) g_reader->Clear();
}
}  // namespace kv::editionb::test

namespace {

// Equality and the stream operator let EXPECT_EQ compare whole record lists and print the ones
// that differ readably.
struct Record {
    int level;
    std::string message;
    bool operator==(const Record& o) const { return level == o.level && message == o.message; }
};
std::ostream& operator<<(std::ostream& os, const Record& r) { return os << r.level << " \"" << r.message << "\""; }

// The export's records so far, message part only ("[QYD]file(line)\tZULWriteDevmode\t<message>\n").
std::vector<Record> ExportRecords() {
    std::vector<Record> out;
    // The tabs on both sides make the match cover the whole function-name field. For example
    // "[QYD]a.cpp(12)\tZULWriteDevmode\t#ExDriver#\n" yields the message "#ExDriver#".
    const std::string tag = "\tZULWriteDevmode\t";
    for (const auto& r : g_reader->Records()) {
        if (r.processId != GetCurrentProcessId()) continue;
        const auto at = r.text.find(tag);
        // rfind with position 0 tests only the start of the text, so this is a starts-with check.
        if (at == std::string::npos || r.text.rfind("[QYD]", 0) != 0) continue;
        std::string message = r.text.substr(at + tag.size());
        if (!message.empty() && message.back() == '\n') message.pop_back();
        out.push_back({r.level, message});
    }
    return out;
}

// Waits until the record `last` has come (the records of one call arrive in order).
std::vector<Record> RecordsThrough(const Record& last) {
    // The wait's outcome is not checked: after a timeout the caller's comparison fails and shows
    // which records did come. The closing newline in the pattern matters, as "#ExDriver#" alone
    // would also match the start of "#ExDriver# Parameter Error.". Callers clear the reader before
    // the call under test, or records of an earlier call would be returned too.
    g_reader->WaitFor(
        [&](const kvlayers::LogRecord& r) {
            return r.processId == GetCurrentProcessId() && r.level == last.level &&
                   r.text.find("\tZULWriteDevmode\t" + last.message + "\n") != std::string::npos;
        },
        std::chrono::seconds(20));
    return ExportRecords();
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A file that cannot be opened gives an empty vector, so callers see it as a wrong size or wrong
// content.
std::vector<unsigned char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A DEVMODE of 1016 bytes (or more) with a pattern and the logged fields set.
std::vector<unsigned char> MakeDevmode(std::size_t size = 1016, std::uint16_t driverExtra = 796) {
    // The size must be at least 464, because the last field set below takes bytes 460 to 463. The
    // pattern runs 3, 10, 17 and so on and repeats only after 256 bytes, so shifted or missing
    // bytes show up in a comparison.
    std::vector<unsigned char> dm(size);
    for (std::size_t i = 0; i < size; ++i) dm[i] = static_cast<unsigned char>(i * 7 + 3);
    auto put16 = [&](std::size_t at, std::int16_t v) { std::memcpy(&dm[at], &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&dm[at], &v, 4); };
    // Offsets 68 and 70 are dmSize and dmDriverExtra of a DEVMODEW. The default values add up to
    // the full block: 220 + 796 = 1016.
    put16(68, 220);
    put16(70, static_cast<std::int16_t>(driverExtra));
    put16(80, 2970);
    // Negative on purpose of the check: the trace must print the field as signed, -2100 and not
    // 63436.
    put16(82, -2100);
    put16(86, 3);
    put32(456, 0x12345678u);
    put32(460, 0x9ABCDEF0u);
    return dm;
}

// The records expected of any call that gets both arguments, before the file is opened. The
// numbers repeat what MakeDevmode stores, so the two must change together.
std::vector<Record> TraceHead(const std::wstring& path) {
    return {{3, "#ExDriver#"},
            {3, "#ExDriver# in_strOutPath=" + Narrow(path)},
            {3, "#ExDriver# Devmode:dmPaperLength=2970,dmPaperWidth=-2100,dmCopies=3,dwPrintOpt=0x12345678,dwDrvOpt=0x9abcdef0"}};
}

class JobDevmode : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_env->m_started) << "the debug-log reader could not start (error " << g_env->m_error << ")";
        g_reader->Clear();
        m_module = LoadLibraryW(KV_TAVISKEX_DLL);
        ASSERT_NE(m_module, nullptr) << "LoadLibrary failed: " << GetLastError();
        // An ordinal is passed in place of the name pointer, which is what MAKEINTRESOURCEA
        // builds.
        m_write = reinterpret_cast<WriteDevmodeFn>(GetProcAddress(m_module, MAKEINTRESOURCEA(105)));
        ASSERT_NE(m_write, nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs and the cases of one run apart.
        // Leftovers of an earlier run under the same id are removed first.
        m_folder = fs::path(temp) / (L"kv_jobdm_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                     std::wstring(info->name(), info->name() + std::strlen(info->name())));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, so the folder may be unset and the
        // module null. The error_code overload keeps a failed removal from throwing.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
    WriteDevmodeFn m_write = nullptr;
    fs::path m_folder;
};

TEST_F(JobDevmode, OrdinalAndNameAreOneExportOnlyInEditionB) {
    EXPECT_EQ(reinterpret_cast<FARPROC>(m_write), GetProcAddress(m_module, "ZULWriteDevmode"));
    EXPECT_EQ(GetProcAddress(m_module, MAKEINTRESOURCEA(104)), GetProcAddress(m_module, "ZULGetPrintInfo"));
    HMODULE a = LoadLibraryW(KV_TAVISK_DLL);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetProcAddress(a, "ZULWriteDevmode"), nullptr);
    EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(104)), GetProcAddress(a, "ZULGetPrintInfo"));
    // Holds whether edition A has no export at ordinal 105 or a different one there.
    EXPECT_NE(GetProcAddress(a, MAKEINTRESOURCEA(105)), GetProcAddress(a, "ZULGetPrintInfo"));
    FreeLibrary(a);
}

// What lies at the path before the call, what the call is given, and what it must leave.
struct WriteCase {
    const char* name;
    std::size_t existingBytes;    // a file already at the path (0: none)
    bool missingFolder;           // the path's folder does not exist
    std::size_t bufferBytes;      // the DEVMODE buffer's size
    std::uint16_t driverExtra;    // its dmDriverExtra
    BOOL result;
};

TEST_F(JobDevmode, WritesExactly1016BytesOfTheBufferAndLogsEachStep) {
    // The third case separates the fixed size from the two sizes that could be mistaken for it:
    // dmSize plus dmDriverExtra would give 320 bytes, the whole buffer 2048. The second case fails
    // if the old file is not truncated, since 5000 bytes would remain.
    const WriteCase cases[] = {
        {"new file", 0, false, 1016, 796, TRUE},
        {"larger job.dm replaced", 5000, false, 1016, 796, TRUE},
        {"dmDriverExtra not 796, longer buffer", 0, false, 2048, 100, TRUE},
        {"missing folder", 0, true, 1016, 796, FALSE},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_reader->Clear();
        // Successful cases get fresh folders 1, 2 and 3, so no file carries over. The counter does
        // not move for the missing folder, which is left uncreated.
        const fs::path dir = c.missingFolder ? m_folder / L"absent" : m_folder / std::to_wstring(++n);
        if (!c.missingFolder) fs::create_directories(dir);
        const fs::path file = dir / kv::hotfolder::kDevModeFileName;
        if (c.existingBytes) {
            std::ofstream(file, std::ios::binary) << std::string(c.existingBytes, 'x');
        }
        const auto dm = MakeDevmode(c.bufferBytes, c.driverExtra);
        EXPECT_EQ(m_write(dm.data(), file.c_str()), c.result);

        auto expected = TraceHead(file.wstring());
        if (c.result) {
            expected.push_back({3, "#ExDriver# Writefile DEVMODE(1016 byte) success."});
            const auto bytes = ReadAll(file);
            // Must stop the test on a mismatch: the comparison below reads as many bytes from dm
            // as the file holds, and byte 86 is accessed directly.
            ASSERT_EQ(bytes.size(), 1016u);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dm.begin())) << "the file is the buffer's first 1016 bytes";
            std::int16_t copies = 0;
            std::memcpy(&copies, &bytes[86], 2);
            EXPECT_EQ(copies, 3);
            // The print manager's view of the job folder takes the file as the job's DEVMODE.
            kv::hotfolder::JobFolderView view;
            ASSERT_TRUE(kv::hotfolder::ReadJobFolder(dir, view));
            EXPECT_TRUE(view.hasDevMode);
            // Ties the size the export writes to the size the job-folder reader expects.
            EXPECT_EQ(bytes.size(), kv::hotfolder::kJobDevModeSize);
        } else {
            expected.push_back({1, "#ExDriver# CreateFileW DEVMODE Error."});
            expected.push_back({1, "#ExDriver# Error.[LastError=" + std::to_string(ERROR_PATH_NOT_FOUND) + "]"});
            // The export must not create the missing folder itself.
            EXPECT_FALSE(fs::exists(dir));
        }
        EXPECT_EQ(RecordsThrough(expected.back()), expected);
    }
}

TEST_F(JobDevmode, AMissingArgumentTouchesNoFile) {
    const fs::path file = m_folder / L"job.dm";
    const auto dm = MakeDevmode();
    // The check comes before the path and field trace, so neither is logged even when that
    // argument was given.
    const std::vector<Record> expected = {{3, "#ExDriver#"}, {1, "#ExDriver# Parameter Error."}};
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "null DEVMODE" : "null path");
        g_reader->Clear();
        EXPECT_EQ(m_write(which == 0 ? nullptr : dm.data(), which == 0 ? file.c_str() : nullptr), FALSE);
        EXPECT_EQ(RecordsThrough(expected.back()), expected);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(JobDevmode, AFileHeldOpenElsewhereStaysIntact) {
    const fs::path file = m_folder / L"job.dm";
    std::ofstream(file, std::ios::binary) << "the print manager's job";
    // Share mode 0 refuses every further open of the file, so the export's own open fails with a
    // sharing violation.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto dm = MakeDevmode();
    EXPECT_EQ(m_write(dm.data(), file.c_str()), FALSE);
    // Closed before the file is read back, because the exclusive handle would block ReadAll as
    // well.
    CloseHandle(held);
    auto expected = TraceHead(file.wstring());
    expected.push_back({1, "#ExDriver# CreateFileW DEVMODE Error."});
    expected.push_back({1, "#ExDriver# Error.[LastError=" + std::to_string(ERROR_SHARING_VIOLATION) + "]"});
    EXPECT_EQ(RecordsThrough(expected.back()), expected);
    const auto bytes = ReadAll(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the print manager's job") << "not deleted, not changed";
}

// The file seam: a write that hands fewer bytes to the file system than asked, or fails.
DWORD g_shortBy = 0;
// Has WriteFile's signature so it can stand in for it; the amount to hold back therefore comes
// through the global. With 16 it writes 1000 of 1016 bytes and still returns TRUE, so the caller
// can notice only by the count. With 1016 it writes nothing and fails.
BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    if (g_shortBy == size) {
        SetLastError(ERROR_DISK_FULL);
        if (written) *written = 0;
        return FALSE;
    }
    return WriteFile(file, data, size - g_shortBy, written, overlapped);
}

TEST_F(JobDevmode, AShortOrFailedWriteLeavesNoPartialFile) {
    const struct {
        DWORD shortBy;
        DWORD lastError;
    } cases[] = {{16, ERROR_WRITE_FAULT}, {1016, ERROR_DISK_FULL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortBy);
        g_reader->Clear();
        g_shortBy = c.shortBy;
        const fs::path file = m_folder / L"job.dm";
        // An older, longer file lies at the path, so the check below also shows that none of its
        // content survives a failed write.
        std::ofstream(file, std::ios::binary) << std::string(3000, 'o');
        kv::editionb::JobDevmodeFileOps ops;
        ops.writeFile = &ShortWrite;
        const auto dm = MakeDevmode();
        // Called directly rather than through the module's export, since the export takes no
        // operations argument. Only the write is replaced, and the records carry the same function
        // name.
        EXPECT_EQ(kv::editionb::WriteJobDevmodeFile(dm.data(), file.c_str(), ops), FALSE);
        EXPECT_FALSE(fs::exists(file)) << "the partly written file is deleted";
        auto expected = TraceHead(file.wstring());
        const std::string error = std::to_string(c.lastError);
        expected.push_back({1, "#ExDriver# Error @ WriteFile DEVMODE(1016 byte).[LastError=" + error + "]"});
        expected.push_back({1, "#ExDriver# Error.[LastError=" + error + "]"});
        EXPECT_EQ(RecordsThrough(expected.back()), expected);
    }
}

}  // namespace
