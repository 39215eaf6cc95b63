// File versions from version resources.
#include "station/stationutil/ZULVersionInfo.h"

#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads file versions from the running test program, which must carry 4.3.0.4350 itself, and from
// files that lack one. BinFile gives the program's own path for null, otherwise the named file in
// the same folder.
std::wstring BinFile(const wchar_t* name) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    // The + 1 keeps the trailing backslash, so the name can follow directly.
    return name ? path.substr(0, path.rfind(L'\\') + 1) + name : path;
}

TEST(VersionInfo, ReadsTheFileVersionOfTheFirstTranslation) {
    CVersionInfo info(BinFile(nullptr).c_str());
    std::wstring version;
    ASSERT_EQ(info.GetFileVersion(version), 1);
    EXPECT_EQ(version, L"4.3.0.4350");
    std::wstring again;
    EXPECT_EQ(info.GetFileVersion(again), 1) << "the kept block serves again";
    EXPECT_EQ(again, version);
}

TEST(VersionInfo, MissingFileResourceOrValue) {
    // One string goes through every failing call, so the last check shows that none of them wrote
    // to it.
    std::wstring out = L"unchanged";
    EXPECT_EQ(CVersionInfo(L"C:\\no\\such\\file.dll").GetFileVersion(out), -1);
    std::wstring plain = kvtest::WriteTestFile(L"version\\plain.txt", "no resource here");
    CVersionInfo noResource(plain.c_str());
    EXPECT_EQ(noResource.GetFileVersion(out), -2);
    EXPECT_EQ(noResource.GetFileVersion(out), -2) << "tried again, not remembered";
    EXPECT_EQ(CVersionInfo(BinFile(L"StationUtilNoFileVersion.dll").c_str()).GetFileVersion(out), -3);
    EXPECT_EQ(out, L"unchanged");
}

}  // namespace
