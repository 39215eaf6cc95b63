// What the print manager's tests over the Wine prefix set up alike: the module list naming this
// process's drivers, and the print manager's settings file below a test's folder root.
#pragma once

#include <string>

namespace pmtest {

std::string Narrow(const std::wstring& text);
// ZULModules.xml naming the standard and edition-B driver and the settings file "Garroway.cfg".
std::string ModuleList(const std::wstring& driver, const std::wstring& driverEx);
// Writes the module list below the folder root (a folder of kvtest::TestFolder()).
void WriteModuleList(const std::wstring& root, const std::wstring& driver, const std::wstring& driverEx);
// Writes "Garroway.cfg" below the folder root: "[config]" and the lines.
void WriteSettings(const std::wstring& root, const std::string& lines);

}  // namespace pmtest
