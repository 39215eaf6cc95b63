/*
 * Builds the module list and the settings file as text and writes both through
 * kvtest::WriteTestFile. Only the last folder name of the root goes into the path, so a root
 * nested deeper would lose its parents.
 */
#include "station/printmanager/tests/pm_test_setup.h"

#include "common/tests/test_files.h"
#include "station/printmanager/yot/PMYotAccessor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace pmtest {

// Cuts each wchar_t to one char, so only ASCII text comes through intact.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ModuleList(const std::wstring& driver, const std::wstring& driverEx)
{
    // The names go in unescaped, so a driver name must hold no & or <.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <data><PrintManagerCfg name="Garroway.cfg" path="Maint"/></data>
  <path><Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/></path>
  <definition><driver_name>)" + Narrow(driver) + "</driver_name><driver_name_ex>" + Narrow(driverEx) +
           R"(</driver_name_ex></definition>
</ZULModules>
)";
}

void WriteModuleList(const std::wstring& root, const std::wstring& driver, const std::wstring& driverEx)
{
    const std::wstring rel = std::filesystem::path(root).filename().wstring();
    kvtest::WriteTestFile(rel + L"\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml", ModuleList(driver, driverEx));
}

// The folders must agree with the Maint path in ModuleList.
void WriteSettings(const std::wstring& root, const std::string& lines)
{
    kvtest::WriteTestFile(std::filesystem::path(root).filename().wstring() +
                              L"\\ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg",
                          "[config]\r\n" + lines);
}

}  // namespace pmtest
