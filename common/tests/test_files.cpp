/*
 * Gives the tests a scratch folder of their own and helpers that write, read and delete files
 * there. The folder object is a function-local static, so the first request for its path creates
 * it and normal program exit removes it. Writing and removing take paths relative to that folder,
 * while reading takes a full path such as the writer returns.
 */
#include "common/tests/test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvtest {

namespace {
unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// The program's folder, made empty on first use and removed again when the program ends, so
// runs do not pile up folders named after old process ids.
class OwnFolder {
public:
    OwnFolder()
        : m_path(std::filesystem::temp_directory_path() / (L"kvcommon_" + std::to_wstring(ProcessId())))
    {
        // A reused process id can meet a folder left by an interrupted run, hence the removal
        // first. With an error_code neither call throws on a file system failure.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        std::filesystem::create_directories(m_path, ec);
    }
    ~OwnFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
}  // namespace

std::wstring TestFolder() {
    static const OwnFolder folder;
    return folder.Path().wstring();
}

std::wstring WriteTestFile(const std::wstring& relativePath, const std::string& content) {
    std::filesystem::path path = std::filesystem::path(TestFolder()) / relativePath;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps line ends as given, and trunc replaces an earlier file of that name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path.wstring();
}

// False means either that no such file existed or that removal failed.
bool RemoveTestFile(const std::wstring& relativePath) {
    std::error_code ec;
    return std::filesystem::remove(std::filesystem::path(TestFolder()) / relativePath, ec);
}

std::string ReadTestFile(const std::wstring& fullPath) {
    std::ifstream in(std::filesystem::path(fullPath), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kvtest
