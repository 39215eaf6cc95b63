#include "station/common/tests/test_files.h"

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
}  // namespace

std::wstring TestFolder() {
    static const std::wstring folder = [] {
        std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     (L"kvcommon_" + std::to_wstring(ProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
        std::filesystem::create_directories(base, ec);
        return base.wstring();
    }();
    return folder;
}

std::wstring WriteTestFile(const std::wstring& relativePath, const std::string& content) {
    std::filesystem::path path = std::filesystem::path(TestFolder()) / relativePath;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path.wstring();
}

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
