/*
 * Builds a private copy of the installed suite under the test folder and steers the process to it
 * through the emulated platform. The SuiteFiles constructor loads the emulator, moves the folder
 * root, then reads the module list and print-mode file and writes them there. The destructor
 * resets the root before it releases the emulator. The module list read at construction stays in
 * memory as the template for later rewrites.
 */
#include "driver/ui/system/tests/InstalledDriverKit.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/module_names.h"
#include "platform/emulated_forms.h"

namespace kv::driversystem::test {

const std::vector<const wchar_t*>& PrintModules() {
    namespace m = kv::layers::modules;
    static const std::vector<const wchar_t*> modules = {L"Oakridge.dll", m::kSelby, m::kPembury, m::kRadwell,
                                                        m::kThornbury};
    return modules;
}

int KV_BANDOUT_CALL AcceptingWriter(void*, const std::uint8_t*, std::uint32_t) { return 1; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A missing or empty file inserts no characters, which sets the failbit of s without throwing,
    // so str() still gives an empty string.
    s << in.rdbuf();
    return s.str();
}

// Cuts each wide character to one char without a code page, so text must be ASCII to come through
// unchanged.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

SuiteFiles::SuiteFiles(bool writePrintMode) {
    emulator_ = LoadLibraryW((modeldata::test::ModuleFolder() + KV_PLATFORM_EMU_MODULE).c_str());
    ZULSetProcessFolderRootForTests(kvtest::TestFolder() + L"\\suite\\");
    moduleList_ = ReadText(std::string(KV_ROOT) + "/driver/commonutility/tests/fixtures/ZULModules.xml");
    kvtest::WriteTestFile(L"suite\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml", moduleList_);
    printMode_ = ReadText(std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml");
    if (writePrintMode) kvtest::WriteTestFile(kPrintModeFile, printMode_);
}

bool SuiteFiles::InstallMachineControl() const {
    const std::wstring folder = kvtest::TestFolder() + L"\\suite\\ProgramFiles\\Quintara\\KV470\\x64";
    // The error_code overload does not throw, so a folder that could not be made shows up as a
    // failed copy below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return CopyFileW((modeldata::test::ModuleFolder() + L"Dunmere.dll").c_str(), (folder + L"\\Dunmere.dll").c_str(), FALSE) !=
           FALSE;
}

bool SuiteFiles::NameDrivers(const std::wstring& driver, const std::wstring& driverEx) const {
    // Works on a copy, so a second call with other names finds the marks again.
    std::string list = moduleList_;
    const std::pair<std::string, std::string> names[] = {{"@DRIVER_EX@", Narrow(driverEx)}, {"@DRIVER@", Narrow(driver)}};
    // The search resumes behind the inserted name, so a name that contains its own mark cannot
    // loop forever.
    for (const auto& [mark, name] : names)
        for (std::size_t at = list.find(mark); at != std::string::npos; at = list.find(mark, at + name.size()))
            list.replace(at, mark.size(), name);
    return WriteModuleList(list);
}

bool SuiteFiles::WriteModuleList(const std::string& list) const {
    // Reads the file back and compares, so a short write also counts as a failure.
    return kvtest::ReadTestFile(kvtest::WriteTestFile(L"suite\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml", list)) == list;
}

std::wstring SuiteFiles::ProgramFilesFolder() { return kvtest::TestFolder() + L"\\suite\\ProgramFiles\\"; }

SuiteFiles::~SuiteFiles() {
    ZULSetProcessFolderRootForTests(L"");
    if (emulator_) FreeLibrary(emulator_);
}

}  // namespace kv::driversystem::test
