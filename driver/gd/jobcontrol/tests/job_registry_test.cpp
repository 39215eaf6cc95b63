// The job's registry under Wine: ReadPMFlag from a printer key of HKEY_LOCAL_MACHINE, and the
// registry-service module bound by its ordinals through a driver-information file beside the
// test (the stand-in Vantry64.dll / Vantry32.dll), refused when the key, the file or an entry is
// missing.
#include "driver/gd/jobcontrol/JobRegistry.h"
#include "driver/gd/jobcontrol/LanguageLookup.h"
#include "layers/driverinstall/module_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

// The registry service's file name in this build, as the driver-information file names it.
std::string RegistryModule()
{
    // Each wide character is narrowed on its own, which is right for a plain ASCII file name and
    // would damage anything else.
    const std::wstring name = kv::layers::modules::kVantry;
    return std::string(name.begin(), name.end());
}

// Creates a real key under HKEY_LOCAL_MACHINE for the life of the object, so the test needs the
// right to write there. The process id in the name keeps test runs at the same time apart. The
// name is declared before the path because the path is built from it.
struct PrinterKey {
    std::wstring name = L"KVJC" + std::to_wstring(GetCurrentProcessId());
    std::wstring path = L"SOFTWARE\\Norda\\PRINTER\\" + name;
    HKEY key = nullptr;
    // A failure is not reported here but leaves the handle null, which the flag test checks before
    // it relies on the key.
    PrinterKey() { RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr); }
    ~PrinterKey()
    {
        // The handle is closed before the key is deleted by path. The parent keys stay behind.
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    }
    // Writes a single byte of binary data, which is all the flag reader needs: its tests depend on
    // bit 0x4 of the first byte.
    void Set(BYTE first) { RegSetValueExW(key, L"PMFlag", 0, REG_BINARY, &first, 1); }
    void Clear() { RegDeleteValueW(key, L"PMFlag"); }
};

std::unique_ptr<CJobCon> Job(const std::wstring& printerKey)
{
    auto job = std::make_unique<CJobCon>();
    // The copy adds no terminator, so the name ends where the new job's field is already zero.
    std::copy(printerKey.begin(), printerKey.end(), job->m_block.m_szPrinterKey);
    return job;
}

// The steps show the order of the decision: a poster job is banded whatever else is set, then the
// registry value decides through bit 0x4, and output flag 0x200 counts when there is no value or
// no key.
TEST(JobRegistry, ReadPMFlag)
{
    PrinterKey printer;
    ASSERT_NE(nullptr, printer.key);
    auto job = Job(printer.name);
    printer.Set(4);
    EXPECT_EQ(0, ReadPMFlag(job.get())) << "bit 0x4 switches banded replay off";
    // The value 3 has the two bits below 0x4 set, so this shows that they do not switch banding
    // off.
    printer.Set(3);
    EXPECT_EQ(1, ReadPMFlag(job.get()));
    printer.Clear();
    EXPECT_EQ(1, ReadPMFlag(job.get())) << "no value: output flag 0x200 is clear";
    job->m_block.m_dwOutputFlags = kOutputNoBands;
    EXPECT_EQ(0, ReadPMFlag(job.get()));
    // The value now says no, and the output flag from the step before still says no as well, so
    // the poster flag has to beat both.
    printer.Set(4);
    job->m_words.m_dwRunFlags = kRunPoster;
    EXPECT_EQ(1, ReadPMFlag(job.get())) << "a poster job is always banded";
    // Without a job the answer is the default, banded.
    EXPECT_EQ(1, ReadPMFlag(nullptr));
    auto unknown = Job(L"NoSuchPrinterKVJC");
    unknown->m_block.m_dwOutputFlags = kOutputNoBands;
    EXPECT_EQ(0, ReadPMFlag(unknown.get())) << "no key: output flag 0x200 decides";
}

// A driver-information file beside the test program naming the registry-service module.
struct InfoFile {
    fs::path path;
    // The file name depends on the process id alone, so two of these objects alive at once would
    // share one file; the tests keep them in separate scopes. The unnamed stream closes at the end
    // of its statement, so the file is complete before Bind reads it.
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
        // A wide character is 16 bits on Windows, so copying unit by unit gives the same UTF-16
        // text.
        const std::wstring w = path.wstring();
        return std::u16string(w.begin(), w.end());
    }
};

TEST(JobRegistry, RegistryServiceModuleByOrdinals)
{
    const std::string module = RegistryModule();
    PrinterKey printer;
    // The value is written through the system's own registry calls and read back below through the
    // bound module, so a 7 there shows that the ordinals lead to the right entries.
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
        // The key is closed first, because the close entry belongs to the module that is let go
        // here.
        reg.Unbind();
        EXPECT_FALSE(reg.Bound());
    }
    // The first entry has the right name but a module that does not exist; the second names a real
    // module under the wrong entry name. Both must fail and leave the object unbound.
    for (const std::string& entry : {std::string("Vantry0164=NoSuchModule.dll"), "IMMDModule64=" + module}) {
        InfoFile info(entry);
        JcRegModule reg;
        EXPECT_FALSE(reg.Bind(info.Path())) << entry;
        EXPECT_FALSE(reg.Bound());
    }
}

// A driver's language key and language folder: "SelectLang", "DefaultLang", the "LangID"
// subkey, and a file in the selected language's folder under the Program Files folder.
struct LanguageWorld {
    std::wstring driver = L"KVJCLang" + std::to_wstring(GetCurrentProcessId());
    std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + driver + L"\\Lang";
    fs::path root;
    // The two values and the subkey are the inputs of the language choice. Objects made in one
    // process share the same key and folder, so one must be destroyed before the next is made.
    LanguageWorld(DWORD select, DWORD fallback, bool langId)
    {
        HKEY k = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        RegSetValueExW(k, L"SelectLang", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&select), sizeof select);
        RegSetValueExW(k, L"DefaultLang", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fallback), sizeof fallback);
        RegCloseKey(k);
        if (langId) {
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + L"\\LangID").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
            RegCloseKey(k);
        }
        wchar_t pf[MAX_PATH] = {};
        // RegGetValueW takes the buffer size in bytes, not characters.
        DWORD size = sizeof pf;
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir", RRF_RT_REG_SZ,
                     nullptr, pf, &size);
        root = fs::path(pf) / L"Norda" / driver;
    }
    ~LanguageWorld()
    {
        // Subkeys go first, since RegDeleteKeyW refuses a key that still has any. If LangID was
        // never created this call fails, and the result is ignored.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (key + L"\\LangID").c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver).c_str());
        std::error_code ec;
        // The overload with an error code is used so that a missing folder or a failed removal
        // does not throw from the destructor.
        fs::remove_all(root, ec);
    }
    void Put(const wchar_t* language, const wchar_t* file)
    {
        fs::create_directories(root / L"Lang" / language);
        std::ofstream(root / L"Lang" / language / file) << "stamp";
    }
    std::u16string Driver() const { return std::u16string(driver.begin(), driver.end()); }
};

TEST(LanguageLookup, TheSelectedLanguagesFolderWhenTheFileIsThere)
{
    // The language number becomes a folder name of four hexadecimal digits, so 0x411 gives 0411.
    // Language 0 and an empty base folder give no path.
    EXPECT_EQ(JcLanguageFolderPath(u"C:\\PF", u"KV", 0x411).value_or(u""), u"C:\\PF\\Norda\\KV\\Lang\\0411\\");
    EXPECT_FALSE(JcLanguageFolderPath(u"C:\\PF", u"KV", 0).has_value());
    EXPECT_FALSE(JcLanguageFolderPath(u"", u"KV", 0x409).has_value());
    EXPECT_FALSE(JcLanguageFolderPath(std::u16string(250, u'a'), u"KV", 0x409).has_value()) << "past 259 characters";
    // Of the second path the file name alone is kept and joined to the folder, which already ends
    // in a backslash.
    EXPECT_EQ(JcLanguagePath(u"D:\\L\\", u"C:\\x\\stamp.dll").value_or(u""), u"D:\\L\\stamp.dll");

    const std::string module = RegistryModule();
    InfoFile info("Vantry0164=" + module);
    JcRegModule reg;
    ASSERT_TRUE(reg.Bind(info.Path()));
    const std::u16string given = u"C:\\driver\\kvstamp.dll";
    {
        LanguageWorld world(0x411, 0x409, true);
        world.Put(L"0411", L"kvstamp.dll");
        std::u16string folder;
        ASSERT_EQ(GetLanguageFolder(world.Driver(), &folder, &reg), 1);
        EXPECT_EQ(folder.substr(folder.size() - 11), u"\\Lang\\0411\\");
        // Number 2 reads SelectLang and 3 reads DefaultLang; a number with no value behind it,
        // such as 4, gives 0.
        EXPECT_EQ(ReadLanguageValue(world.Driver(), 2, &reg), 0x411u);
        EXPECT_EQ(ReadLanguageValue(world.Driver(), 3, &reg), 0x409u);
        EXPECT_EQ(ReadLanguageValue(world.Driver(), 4, &reg), 0u);
        std::u16string path = given;
        LocalizeFilePathFor(world.Driver(), &path, &reg);
        EXPECT_EQ(path, folder + u"kvstamp.dll");
        // A file missing from the folder keeps the path given.
        path = u"C:\\driver\\other.dll";
        // The path is both input and output, so leaving it unchanged is how the call says that no
        // localized file was found.
        LocalizeFilePathFor(world.Driver(), &path, &reg);
        EXPECT_EQ(path, u"C:\\driver\\other.dll");
    }
    {
        LanguageWorld same(0x411, 0x411, true);
        // The file is put in place here and in the next block as well, so its absence cannot be
        // the reason the path stays as it was.
        same.Put(L"0411", L"kvstamp.dll");
        std::u16string path = given;
        LocalizeFilePathFor(same.Driver(), &path, &reg);
        EXPECT_EQ(path, given) << "equal languages";
    }
    {
        LanguageWorld noFolders(0x411, 0x409, false);
        noFolders.Put(L"0411", L"kvstamp.dll");
        std::u16string path = given;
        LocalizeFilePathFor(noFolders.Driver(), &path, &reg);
        EXPECT_EQ(path, given) << "no \"LangID\" subkey";
    }
    // A binding without its open entry: 13.
    JcRegModule none;
    HKEY key = nullptr;
    // 13 is ERROR_INVALID_DATA and 87 is ERROR_INVALID_PARAMETER. The second call uses a bound
    // module, so the overlong driver name is what it rejects.
    EXPECT_EQ(OpenLanguageKey(u"KV", &key, true, &none), 13);
    EXPECT_EQ(OpenLanguageKey(std::u16string(250, u'a'), &key, true, &reg), 87);
}

}  // namespace
}  // namespace kv::jobcontrol
