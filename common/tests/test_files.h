// Fixture files for the tests: a folder of this test program's own (named with the process id)
// under the temporary folder, emptied when the program starts and removed when it ends.
#pragma once

#include <string>

namespace kvtest {

std::wstring TestFolder();
// Writes the bytes into the test folder (sub folders made as needed); returns the full path.
std::wstring WriteTestFile(const std::wstring& relativePath, const std::string& content);
bool RemoveTestFile(const std::wstring& relativePath);
std::string ReadTestFile(const std::wstring& fullPath);

}  // namespace kvtest
