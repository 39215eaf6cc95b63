#include "station/stationutil/tests/paper_package_fixture.h"

#include "layers/archiver/ZipArchive.h"
#include "common/tests/test_files.h"

#include <windows.h>
#include <icm.h>

#include <cstring>
#include <filesystem>

namespace kvtest {

namespace {
const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
}  // namespace

// Profile names of this process: the colour folder is the prefix's own, shared by every test.
const std::wstring kPackageCustomProfile = L"kvpaper_custom_" + kPid + L".icc";
const std::wstring kPackageBaseProfile = L"kvpaper_base_" + kPid + L".icc";
const std::wstring kPackageMaint = L"ProgramData\\Quintara\\KV470\\maintenance\\";


static const char kModuleList[] = R"(<?xml version="1.0"?>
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
std::string PackageDefinitions(const std::wstring& customProfile) {
    std::string feed;
    for (int k = 1; k <= 8; ++k) feed += "<key>" + std::to_string(k) + "</key><integer>" + std::to_string(k) + "</integer>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>DeviceID</key><string>KV470</string>"
           "<key>MediaVersion</key><string>7.1</string><key>FormatVersion</key><string>1.0.0.0</string>"
           "<key>MediaDefinition</key><dict>"
           "<key>2</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/><key>MediaName</key>"
           "<dict><key>en</key><string>Base</string></dict><key>Profile</key><dict><key>Draft</key><string>" +
           Narrow(kPackageBaseProfile) + "</string></dict></dict>"
           "<key>20</key><dict><key>UINumber</key><integer>1</integer><key>BaseMediaID</key><integer>2</integer>"
           "<key>MediaName</key><dict><key>en</key><string>Fine art</string></dict><key>Profile</key><dict><key>Normal</key>"
           "<string>" + Narrow(customProfile) + "</string></dict><key>PaperLength</key><integer>1000</integer>"
           "<key>CutCountParameter</key><integer>120</integer><key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-1</integer>"
           "<key>Normal</key><integer>-2</integer><key>Quality</key><integer>-3</integer></dict><key>PaperFeedAdjustment</key>"
           "<dict>" + feed + "</dict></dict></dict></dict></plist>\n";
}

// A small output profile (header and an empty tag table), tagged so its bytes are recognisable.
std::vector<uint8_t> PackageProfile(uint8_t tag) {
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
std::wstring WritePaperPackage(const std::wstring& name, const std::wstring& customProfile) {
    std::vector<kv::archiver::ZipEntry> entries(3);
    entries[0].name = "PaperDefinition.xml";
    entries[0].data = Bytes(PackageDefinitions(customProfile));
    entries[1].name = Narrow(kPackageCustomProfile);
    entries[1].data = PackageProfile(0xC1);
    entries[2].name = Narrow(kPackageBaseProfile);
    entries[2].data = PackageProfile(0xB1);
    const std::vector<uint8_t> zip = kv::archiver::WriteZip(entries);
    return WriteTestFile(name, std::string(zip.begin(), zip.end()));
}

std::wstring ColourFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof(folder);
    if (!GetColorDirectoryW(nullptr, folder, &size)) return L"";
    return std::wstring(folder) + L"\\";
}

bool PathThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Our profiles out of the colour folder (by path: Wine's UninstallColorProfileW deletes a bare
// name relative to the current folder, not in the colour folder).
void RemovePackageProfiles() {
    for (const auto& name : {kPackageCustomProfile, kPackageBaseProfile}) {
        const std::wstring path = ColourFolder() + name;
        UninstallColorProfileW(nullptr, path.c_str(), TRUE);
        DeleteFileW(path.c_str());
    }
}

void InstallPackageFixture(const std::vector<std::string>& queues) {
    WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
    std::string db = "[base]\r\nversion=2\r\ncount=" + std::to_string(queues.size()) + "\r\n";
    for (size_t i = 0; i < queues.size(); ++i) {
        const std::string serial = "P" + std::to_string(i);
        db += "[printer" + std::to_string(i) + "]\r\nSerialNo=" + serial + "\r\nQueueName=" + queues[i] + "\r\n";
        WriteTestFile(kPackageMaint + L"ZUL_PrinterIdInfo_" + std::wstring(serial.begin(), serial.end()) + L".dat",
                      "[setting]\r\nPaperType=1\r\n");
    }
    WriteTestFile(kPackageMaint + L"ZUL_PrinterIdInfo.dat", db);
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring bin(exe);
    bin = bin.substr(0, bin.rfind(L'\\') + 1);
    CopyFileW((bin + L"KvArchiver.exe").c_str(), (TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\KvArchiver.exe").c_str(), FALSE);
    std::filesystem::create_directories(TestFolder() + L"\\ProgramData\\Quintara\\KV470\\temp");
}

}  // namespace kvtest
