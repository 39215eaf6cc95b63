// The custom paper add-in's package road, end to end: a ".paper" package (a zip of the paper
// definition file and its colour profiles) unpacked by the archive extractor, its papers written
// into an emulated printer, its profiles installed into the system's colour folder, the
// definition file installed and the driver's caches deleted; a package naming a profile outside
// its own folder is refused and installs nothing.
#include "station/stationutil/ZULCustomPaperAddIn.h"
#include "station/stationutil/ZULMCAccessor.h"

#include "layers/archiver/ZipArchive.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/common/PrinterDBAccessor.h"
#include "station/common/ZULFolders.h"
#include "station/common/tests/test_files.h"

#include <gtest/gtest.h>
#include <icm.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
// Profile names of this process: the colour folder is the prefix's own, shared by every test.
const std::wstring kCustomProfile = L"kvpaper_custom_" + kPid + L".icc";
const std::wstring kBaseProfile = L"kvpaper_base_" + kPid + L".icc";
const std::wstring kMaint = L"ProgramData\\Quintara\\KV470\\maintenance\\";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><ArchiveExtractor name="KvArchiver.exe" path="Suite"/></module>
  <data><SystemTempDir name="" path="Temp"/><CustomMediaDefFile name="PaperDefinition.xml" path="Maint"/>
        <DrvCustomMediaCacheBin name="CustomMedia.bin" path="Cache"/><DrvCustomMediaCacheStr name="CustomMedia.str" path="Cache"/></data>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/>
        <Temp directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="temp"/>
        <Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/>
        <Cache directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="cache"/></path>
</ZULModules>
)";

// The paper definitions: base medium 2 and custom paper 20 on it, each naming its profile.
std::string Definitions(const std::wstring& customProfile) {
    std::string feed;
    for (int k = 1; k <= 8; ++k) feed += "<key>" + std::to_string(k) + "</key><integer>" + std::to_string(k) + "</integer>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>DeviceID</key><string>KV470</string>"
           "<key>MediaVersion</key><string>7.1</string><key>FormatVersion</key><string>1.0.0.0</string>"
           "<key>MediaDefinition</key><dict>"
           "<key>2</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/><key>MediaName</key>"
           "<dict><key>en</key><string>Base</string></dict><key>Profile</key><dict><key>Draft</key><string>" +
           Narrow(kBaseProfile) + "</string></dict></dict>"
           "<key>20</key><dict><key>UINumber</key><integer>1</integer><key>BaseMediaID</key><integer>2</integer>"
           "<key>MediaName</key><dict><key>en</key><string>Fine art</string></dict><key>Profile</key><dict><key>Normal</key>"
           "<string>" + Narrow(customProfile) + "</string></dict><key>PaperLength</key><integer>1000</integer>"
           "<key>CutCountParameter</key><integer>120</integer><key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-1</integer>"
           "<key>Normal</key><integer>-2</integer><key>Quality</key><integer>-3</integer></dict><key>PaperFeedAdjustment</key>"
           "<dict>" + feed + "</dict></dict></dict></dict></plist>\n";
}

// A small output profile (header and an empty tag table), tagged so its bytes are recognisable.
std::vector<uint8_t> Profile(uint8_t tag) {
    std::vector<uint8_t> icc(132, 0);
    icc[3] = 132;                                      // profile size, big-endian
    icc[8] = 0x02;                                     // version 2.1
    icc[9] = 0x10;
    std::memcpy(&icc[12], "prtr", 4);                  // device class
    std::memcpy(&icc[16], "RGB ", 4);                  // colour space
    std::memcpy(&icc[20], "Lab ", 4);                  // connection space
    std::memcpy(&icc[36], "acsp", 4);                  // signature
    icc[100] = tag;                                    // in the profile id: our mark
    return icc;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes a ".paper" package with the definitions and both profiles; returns its path.
std::wstring WritePackage(const std::wstring& name, const std::wstring& customProfile) {
    std::vector<kv::archiver::ZipEntry> entries(3);
    entries[0].name = "PaperDefinition.xml";
    entries[0].data = Bytes(Definitions(customProfile));
    entries[1].name = Narrow(kCustomProfile);
    entries[1].data = Profile(0xC1);
    entries[2].name = Narrow(kBaseProfile);
    entries[2].data = Profile(0xB1);
    const std::vector<uint8_t> zip = kv::archiver::WriteZip(entries);
    return kvtest::WriteTestFile(name, std::string(zip.begin(), zip.end()));
}

std::wstring ColourFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof(folder);
    if (!GetColorDirectoryW(nullptr, folder, &size)) return L"";
    return std::wstring(folder) + L"\\";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Our profiles out of the colour folder (by path: Wine's UninstallColorProfileW deletes a bare
// name relative to the current folder, not in the colour folder).
void RemoveOurProfiles() {
    for (const auto& name : {kCustomProfile, kBaseProfile}) {
        const std::wstring path = ColourFolder() + name;
        UninstallColorProfileW(nullptr, path.c_str(), TRUE);
        DeleteFileW(path.c_str());
    }
}

class CustomPaperPackage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_package" + kPid);
        s_printer = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 package"));
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        kvtest::WriteTestFile(kMaint + L"ZUL_PrinterIdInfo.dat", "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=PK\r\nQueueName=" +
                                                                     s_printer->AnsiName() + "\r\n");
        kvtest::WriteTestFile(kMaint + L"ZUL_PrinterIdInfo_PK.dat", "[setting]\r\nPaperType=1\r\n");
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring bin(exe);
        bin = bin.substr(0, bin.rfind(L'\\') + 1);
        CopyFileW((bin + L"KvArchiver.exe").c_str(), (kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\KvArchiver.exe").c_str(),
                  FALSE);
        std::filesystem::create_directories(kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\temp");
    }
    static void TearDownTestSuite() {
        RemoveOurProfiles();
        delete s_printer;
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override {
        ASSERT_TRUE(s_printer->Ok()) << Narrow(s_printer->Error());
        ASSERT_EQ(0, KvEmuReset(s_printer->AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuResetMemory(s_printer->AnsiName().c_str()));
        RemoveOurProfiles();
        kvtest::RemoveTestFile(kMaint + L"PaperDefinition.xml");
        cacheBin = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\cache\\CustomMedia.bin", "old cache");
        cacheStr = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\cache\\CustomMedia.str", "old cache");
    }
    static ZULMediaTable Table() {
        CZULCustomPaperAddIn reader;
        CMCAccessor accessor;
        ZULMediaTable table;
        EXPECT_TRUE(accessor.Open(s_printer->Name().c_str()));
        EXPECT_EQ(0, reader.GetMediaTable(&accessor, table));
        return table;
    }
    static inline kv470emu::EmuQueue* s_printer = nullptr;
    std::wstring cacheBin, cacheStr;
};

TEST_F(CustomPaperPackage, APackageInstallsPapersProfilesAndItsDefinitionFile) {
    const std::wstring package = WritePackage(L"FineArt " + kPid + L".paper", kCustomProfile);
    const std::wstring extracted = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\temp\\FineArt " + kPid;
    ASSERT_EQ(5u, Table().size()) << "the emulator's standard table";
    {
        CZULCustomPaperAddIn addIn(package.c_str());
        std::wstring id;
        ASSERT_EQ(0, addIn.GetPaperFileID(id));
        EXPECT_EQ(L"7.1", id);
        EXPECT_TRUE(Exists(extracted + L"\\" + kCustomProfile)) << "unpacked by the archive extractor";
        bool installed = false;
        ASSERT_EQ(0, addIn.AddIn(installed));
        EXPECT_TRUE(installed);
    }
    EXPECT_FALSE(Exists(extracted)) << "the unpacked package is removed with the add-in";
    const ZULMediaTable table = Table();
    ASSERT_EQ(4u, table.size()) << "slot 3 written, the end marker at 4";
    EXPECT_EQ(20, table[3].byEntry[0]);
    EXPECT_EQ(120, table[3].byEntry[38]) << "its cut-count parameter";
    // The custom paper's profile is in the colour folder with the package's bytes; the base
    // medium's profile is not (it belongs to the driver).
    const std::wstring colour = ColourFolder();
    ASSERT_FALSE(colour.empty());
    const std::string custom = kvtest::ReadTestFile(colour + kCustomProfile);
    const std::vector<uint8_t> expected = Profile(0xC1);
    EXPECT_EQ(std::string(expected.begin(), expected.end()), custom);
    EXPECT_FALSE(Exists(colour + kBaseProfile));
    EXPECT_EQ(Definitions(kCustomProfile), kvtest::ReadTestFile(kvtest::TestFolder() + L"\\" + kMaint + L"PaperDefinition.xml"));
    EXPECT_FALSE(Exists(cacheBin)) << "the driver rebuilds its caches from the new definitions";
    EXPECT_FALSE(Exists(cacheStr));
}

TEST_F(CustomPaperPackage, APackageNamingAProfileOutsideItsFolderInstallsNothing) {
    // Where "..\\outside.icc" leads from the unpacked package, a profile of someone else's.
    const std::vector<uint8_t> foreign = Profile(0xEE);
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\temp\\outside.icc", std::string(foreign.begin(), foreign.end()));
    for (const std::wstring& name : {std::wstring(L"..\\outside.icc"), std::wstring(L"sub\\..\\..\\outside.icc")}) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring package = WritePackage(L"Evil " + kPid + L".paper", name);
        CZULCustomPaperAddIn addIn(package.c_str());
        bool installed = true;
        EXPECT_NE(0, addIn.AddIn(installed));
        EXPECT_FALSE(installed);
        EXPECT_EQ(5u, Table().size()) << "no printer touched";
        EXPECT_FALSE(Exists(ColourFolder() + L"outside.icc"));
        EXPECT_FALSE(Exists(ColourFolder() + kCustomProfile));
        EXPECT_FALSE(Exists(kvtest::TestFolder() + L"\\" + kMaint + L"PaperDefinition.xml"));
        EXPECT_TRUE(Exists(cacheBin));
    }
    DeleteFileW((ColourFolder() + L"outside.icc").c_str());
}

}  // namespace
