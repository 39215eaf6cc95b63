// The job's registry under Wine: ReadPMFlag from a printer key of HKEY_LOCAL_MACHINE, and the
// registry-service module bound by its ordinals through a driver-information file beside the
// test (the stand-in Vantry64.dll / Vantry32.dll), refused when the key, the file or an entry is
// missing.
#include "driver/gd/jobcontrol/JobRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

struct PrinterKey {
    std::wstring name = L"KVJC" + std::to_wstring(GetCurrentProcessId());
    std::wstring path = L"SOFTWARE\\Norda\\PRINTER\\" + name;
    HKEY key = nullptr;
    PrinterKey() { RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr); }
    ~PrinterKey()
    {
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    }
    void Set(BYTE first) { RegSetValueExW(key, L"PMFlag", 0, REG_BINARY, &first, 1); }
    void Clear() { RegDeleteValueW(key, L"PMFlag"); }
};

std::unique_ptr<CJobCon> Job(const std::wstring& printerKey)
{
    auto job = std::make_unique<CJobCon>();
    std::copy(printerKey.begin(), printerKey.end(), job->m_block.m_szPrinterKey);
    return job;
}

TEST(JobRegistry, ReadPMFlag)
{
    PrinterKey printer;
    ASSERT_NE(nullptr, printer.key);
    auto job = Job(printer.name);
    printer.Set(4);
    EXPECT_EQ(0, ReadPMFlag(job.get())) << "bit 0x4 switches banded replay off";
    printer.Set(3);
    EXPECT_EQ(1, ReadPMFlag(job.get()));
    printer.Clear();
    EXPECT_EQ(1, ReadPMFlag(job.get())) << "no value: output flag 0x200 is clear";
    job->m_block.m_dwOutputFlags = kOutputNoBands;
    EXPECT_EQ(0, ReadPMFlag(job.get()));
    printer.Set(4);
    job->m_words.m_dwRunFlags = kRunPoster;
    EXPECT_EQ(1, ReadPMFlag(job.get())) << "a poster job is always banded";
    EXPECT_EQ(1, ReadPMFlag(nullptr));
    auto unknown = Job(L"NoSuchPrinterKVJC");
    unknown->m_block.m_dwOutputFlags = kOutputNoBands;
    EXPECT_EQ(0, ReadPMFlag(unknown.get())) << "no key: output flag 0x200 decides";
}

// A driver-information file beside the test program naming the registry-service module.
struct InfoFile {
    fs::path path;
    explicit InfoFile(const std::string& entry)
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        path = fs::path(self).parent_path() / (L"kvjc_info_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
        std::ofstream(path) << "[User Mode Printer Driver Information]\n" << entry << "\n";
    }
    ~InfoFile() { fs::remove(path); }
    std::u16string Path() const
    {
        const std::wstring w = path.wstring();
        return std::u16string(w.begin(), w.end());
    }
};

TEST(JobRegistry, RegistryServiceModuleByOrdinals)
{
    const std::string module = sizeof(void*) == 8 ? "Vantry64.dll" : "Vantry32.dll";
    PrinterKey printer;
    printer.Set(7);
    {
        InfoFile info("Vantry0164=" + module);
        JcRegModule reg;
        ASSERT_TRUE(reg.Bind(info.Path()));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, reg.open(HKEY_LOCAL_MACHINE, printer.path.c_str(), 0, KEY_READ, &key));
        BYTE data[4] = {};
        DWORD type = 0, size = sizeof data;
        EXPECT_EQ(ERROR_SUCCESS, reg.query(key, L"PMFlag", nullptr, &type, data, &size));
        EXPECT_EQ(7, data[0]);
        EXPECT_EQ(ERROR_SUCCESS, reg.close(key));
        reg.Unbind();
        EXPECT_FALSE(reg.Bound());
    }
    for (const std::string& entry : {std::string("Vantry0164=NoSuchModule.dll"), "IMMDModule64=" + module}) {
        InfoFile info(entry);
        JcRegModule reg;
        EXPECT_FALSE(reg.Bind(info.Path())) << entry;
        EXPECT_FALSE(reg.Bound());
    }
}

}  // namespace
}  // namespace kv::jobcontrol
