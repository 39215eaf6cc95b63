// The module-code table and the module paths in the driver-information file's folder, over a
// profile reader that serves fixed keys (and, under Wine, over a real INI file).
#include "driver/gd/jobcontrol/ModuleKeys.h"

#include <gtest/gtest.h>

#include <map>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#endif

namespace kv::jobcontrol {
namespace {

// Serves keys from a map and counts the lookups, so a test can tell an answer that came from the
// code table alone from one that needed the file.
struct Keys {
    std::map<std::u16string, std::u16string> values;
    int reads = 0;
    ProfileReader Reader()
    {
        // The reader captures this, so the Keys object must outlive the readers it hands out.
        return [this](const std::u16string& section, const std::u16string& key, const std::u16string& fallback,
                      const std::u16string&) {
            ++reads;
            EXPECT_EQ(u"User Mode Printer Driver Information", section);
            auto it = values.find(key);
            // A key that is not in the map yields the caller's fallback, as the Windows profile
            // functions do for an absent key.
            return it == values.end() ? fallback : it->second;
        };
    }
};

TEST(ModuleKeys, TableGapsAndNames)
{
    Keys keys;
    std::u16string value = u"untouched";
    // These codes have no name, so the read must give up before it calls the reader or writes the
    // output; the counter and the unchanged text below show both.
    for (std::uint16_t code : {0, 3, 4, 5, 8, 9, 15, 18, 23, 63, 64, 78, 84, 90, 91, 92, 99, 121, 500}) {
        EXPECT_EQ(nullptr, ModuleKeyName(code)) << code;
        EXPECT_EQ(0, ReadModuleKey(code, u"C:\\drv\\3\\info.dat", &value, keys.Reader())) << code;
    }
    EXPECT_EQ(0, keys.reads) << "codes outside the table never read the file";
    EXPECT_EQ(u"untouched", value);
    EXPECT_EQ(std::u16string(u"OutPutResouceNum"), ModuleKeyName(70));
    EXPECT_EQ(std::u16string(u"Vantry0164"), ModuleKeyName(kModuleRegService));
    EXPECT_EQ(std::u16string(u"IMMDModule64"), ModuleKeyName(kModuleRendering));
    // The count over codes 0 to 199 pins the size of the table, so adding or removing an entry
    // changes 104 even where no check above names its code.
    int known = 0;
    for (int c = 0; c < 200; ++c) known += ModuleKeyName(static_cast<std::uint16_t>(c)) != nullptr;
    EXPECT_EQ(104, known);
}

TEST(ModuleKeys, PathsInTheFolderOfTheDriverInformationFile)
{
    Keys keys;
    keys.values = {{u"UIModuleI64", u"ui64.dll"}, {u"AutoMonoMode", u"1"}, {u"RedEyeModule", u"Error"},
                   {u"TolvRES", std::u16string(300, u'x')}};
    std::u16string path;
    // The folder is the information file's path up to its last backslash, and the key's value is
    // appended to it.
    EXPECT_EQ(1, GetModuleFilePath(kModuleUi, u"C:\\drv\\3\\info.dat", &path, keys.Reader()));
    EXPECT_EQ(u"C:\\drv\\3\\ui64.dll", path);
    EXPECT_EQ(1, GetModuleFilePath(118, u"C:\\drv\\3\\info.dat", &path, keys.Reader()));
    EXPECT_EQ(u"1", path) << "a value, not a file";
    EXPECT_EQ(0, GetModuleFilePath(kModuleRedEye, u"C:\\drv\\3\\info.dat", &path, keys.Reader())) << "\"Error\" is missing";
    EXPECT_EQ(0, GetModuleFilePath(kModuleRegService, u"C:\\drv\\3\\info.dat", &path, keys.Reader())) << "no key";
    EXPECT_EQ(0, GetModuleFilePath(kModuleUi, u"info.dat", &path, keys.Reader())) << "no folder";
    EXPECT_EQ(0, GetModuleFilePath(kModuleUi, u"", &path, keys.Reader()));
    // The folder has 5 characters and the value 300, so the full path would have 305; the result
    // stops at 259, which leaves room for a terminator in 260.
    EXPECT_EQ(1, GetModuleFilePath(kModuleCorrectionParams, u"C:\\d\\i.dat", &path, keys.Reader()));
    EXPECT_EQ(259u, path.size()) << "cut to the buffer";
    EXPECT_EQ(0, GetModuleFilePath(kModuleUi, u"C:\\d\\i.dat", nullptr, keys.Reader()));
}

#ifdef _WIN32
TEST(ModuleKeys, SystemProfileReader)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path file = std::filesystem::path(temp) / (L"kvjc_info_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the profile functions read it.
    std::ofstream(file) << "[User Mode Printer Driver Information]\nIMMDModule64=Render64.dll\nRedEyeModule=Error\n";
    const std::wstring w = file.wstring();
    const std::u16string info(w.begin(), w.end());
    std::u16string path;
    EXPECT_EQ(1, GetModuleFilePath(kModuleRendering, info, &path, SystemProfileReader()));
    // parent_path drops the trailing separator, which the expected path needs again.
    const std::wstring folder = file.parent_path().wstring() + L"\\";
    EXPECT_EQ(std::u16string(folder.begin(), folder.end()) + u"Render64.dll", path);
    EXPECT_EQ(0, GetModuleFilePath(kModuleRedEye, info, &path, SystemProfileReader()));
    EXPECT_EQ(0, GetModuleFilePath(kModuleUi, info, &path, SystemProfileReader()));
    std::filesystem::remove(file);
}
#endif

}  // namespace
}  // namespace kv::jobcontrol
