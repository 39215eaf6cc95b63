#include "station/printmanager/tests/pm_test_setup.h"

#include "station/common/tests/test_files.h"
#include "station/printmanager/yot/PMYotAccessor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace pmtest {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void InstallStandIn()
{
    CPMYotAccessor probe;
    const std::wstring path = probe.GetDLLPath();
    ASSERT_FALSE(path.empty());
    ::CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
#ifdef _WIN64
    const wchar_t* built = L"QYSET64.DLL";
#else
    const wchar_t* built = L"QYSET32.DLL";
#endif
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring source = self;
    source = source.substr(0, source.find_last_of(L'\\') + 1) + built;
    if (!::CopyFileW(source.c_str(), path.c_str(), FALSE)) {
        ASSERT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "cannot install the stand-in";
    }
}

std::string ModuleList(const std::wstring& driver, const std::wstring& driverEx)
{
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

void WriteSettings(const std::wstring& root, const std::string& lines)
{
    kvtest::WriteTestFile(std::filesystem::path(root).filename().wstring() +
                              L"\\ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg",
                          "[config]\r\n" + lines);
}

}  // namespace pmtest
