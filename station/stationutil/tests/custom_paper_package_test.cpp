// The custom paper add-in's package road, end to end: a ".paper" package (a zip of the paper
// definition file and its colour profiles) unpacked by the archive extractor, its papers written
// into an emulated printer, its profiles installed into the system's colour folder, the
// definition file installed and the driver's caches deleted; a package naming a profile outside
// its own folder is refused and installs nothing.
#include "station/stationutil/ZULCustomPaperAddIn.h"
#include "station/stationutil/ZULMCAccessor.h"

#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/tests/paper_package_fixture.h"

#include <gtest/gtest.h>
#include <icm.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kvtest::ColourFolder;
using kvtest::kPackageBaseProfile;
using kvtest::kPackageCustomProfile;
using kvtest::kPackageMaint;
using kvtest::PackageDefinitions;
using kvtest::PackageProfile;
using kvtest::PathThere;
using kvtest::RemovePackageProfiles;
using kvtest::WritePaperPackage;

// Builds ".paper" packages, hands them to the add-in and checks the results in the emulated
// printer's media table, the colour folder and the test folder tree. One printer serves the whole
// suite, so SetUp resets it and removes earlier profiles and definitions before a test runs. Table
// reads the printer back through a fresh accessor, before and after an installation. The process
// id goes into package, folder and database object names to keep test processes apart.
const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class CustomPaperPackage : public testing::Test {
protected:
    // The folder root and the object tag are set before the fixture files are installed, and the
    // printer is created first because its name goes into them.
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_package" + kPid);
        s_printer = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 package"));
        kvtest::InstallPackageFixture({s_printer->AnsiName()});
    }
    static void TearDownTestSuite() {
        RemovePackageProfiles();
        delete s_printer;
        ZULSetFolderRootForTests(L"");
    }
    // A fatal failure here skips the test body. The profiles and the definition file are removed
    // so that a leftover from an earlier test cannot satisfy or break a later check.
    void SetUp() override {
        ASSERT_TRUE(s_printer->Ok()) << Narrow(s_printer->Error());
        ASSERT_EQ(0, KvEmuReset(s_printer->AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuResetMemory(s_printer->AnsiName().c_str()));
        RemovePackageProfiles();
        kvtest::RemoveTestFile(kPackageMaint + L"PaperDefinition.xml");
        // Planted so that a finished installation can be seen to delete them and a refused one to
        // leave them.
        cacheBin = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\cache\\CustomMedia.bin", "old cache");
        cacheStr = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\cache\\CustomMedia.str", "old cache");
    }
    static ZULMediaTable Table() {
        CZULCustomPaperAddIn reader;
        CMCAccessor accessor;
        ZULMediaTable table;
        // EXPECT, because the ASSERT macros need a void function. Callers therefore check the size
        // before they index the table.
        EXPECT_TRUE(accessor.Open(s_printer->Name().c_str()));
        EXPECT_EQ(0, reader.GetMediaTable(&accessor, table));
        return table;
    }
    static inline kv470emu::EmuQueue* s_printer = nullptr;
    std::wstring cacheBin, cacheStr;
};

TEST_F(CustomPaperPackage, APackageInstallsPapersProfilesAndItsDefinitionFile) {
    const std::wstring package = WritePaperPackage(L"FineArt " + kPid + L".paper", kPackageCustomProfile);
    const std::wstring extracted = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\temp\\FineArt " + kPid;
    ASSERT_EQ(5u, Table().size()) << "the emulator's standard table";
    {
        // The inner scope ends the add-in's life: the unpacked folder exists while the object does
        // and is gone after its destructor.
        CZULCustomPaperAddIn addIn(package.c_str());
        std::wstring id;
        ASSERT_EQ(0, addIn.GetPaperFileID(id));
        EXPECT_EQ(L"7.1", id);
        EXPECT_TRUE(PathThere(extracted + L"\\" + kPackageCustomProfile)) << "unpacked by the archive extractor";
        bool installed = false;
        ASSERT_EQ(0, addIn.AddIn(installed));
        EXPECT_TRUE(installed);
    }
    EXPECT_FALSE(PathThere(extracted)) << "the unpacked package is removed with the add-in";
    const ZULMediaTable table = Table();
    // Five entries become four: slots 0 to 2 stay, slot 3 is overwritten and the end marker cuts
    // off the old slot 4.
    ASSERT_EQ(4u, table.size()) << "slot 3 written, the end marker at 4";
    EXPECT_EQ(20, table[3].byEntry[0]);
    EXPECT_EQ(120, table[3].byEntry[38]) << "its cut-count parameter";
    // The custom paper's profile is in the colour folder with the package's bytes; the base
    // medium's profile is not (it belongs to the driver).
    const std::wstring colour = ColourFolder();
    // File names are appended directly, so an empty folder would turn the checks into relative
    // paths.
    ASSERT_FALSE(colour.empty());
    const std::string custom = kvtest::ReadTestFile(colour + kPackageCustomProfile);
    const std::vector<uint8_t> expected = PackageProfile(0xC1);
    EXPECT_EQ(std::string(expected.begin(), expected.end()), custom);
    EXPECT_FALSE(PathThere(colour + kPackageBaseProfile));
    EXPECT_EQ(PackageDefinitions(kPackageCustomProfile), kvtest::ReadTestFile(kvtest::TestFolder() + L"\\" + kPackageMaint + L"PaperDefinition.xml"));
    EXPECT_FALSE(PathThere(cacheBin)) << "the driver rebuilds its caches from the new definitions";
    EXPECT_FALSE(PathThere(cacheStr));
}

TEST_F(CustomPaperPackage, APackageNamingAProfileOutsideItsFolderInstallsNothing) {
    // Where "..\\outside.icc" leads from the unpacked package, a profile of someone else's.
    const std::vector<uint8_t> foreign = PackageProfile(0xEE);
    // The file really exists, so the refusal cannot come from a missing source.
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\temp\\outside.icc", std::string(foreign.begin(), foreign.end()));
    // From temp\Evil <pid> the first name leads to temp\outside.icc. The second enters sub, climbs
    // back to the package folder and then to temp, reaching the same file without starting with
    // "..".
    for (const std::wstring& name : {std::wstring(L"..\\outside.icc"), std::wstring(L"sub\\..\\..\\outside.icc")}) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring package = WritePaperPackage(L"Evil " + kPid + L".paper", name);
        CZULCustomPaperAddIn addIn(package.c_str());
        // Starts as true, so the false below must have been set by AddIn.
        bool installed = true;
        EXPECT_NE(0, addIn.AddIn(installed));
        EXPECT_FALSE(installed);
        EXPECT_EQ(5u, Table().size()) << "no printer touched";
        EXPECT_FALSE(PathThere(ColourFolder() + L"outside.icc"));
        EXPECT_FALSE(PathThere(ColourFolder() + kPackageCustomProfile));
        EXPECT_FALSE(PathThere(kvtest::TestFolder() + L"\\" + kPackageMaint + L"PaperDefinition.xml"));
        EXPECT_TRUE(PathThere(cacheBin));
    }
    // Does nothing when the refusal held; otherwise it keeps a wrongly installed profile from
    // staying in the colour folder.
    DeleteFileW((ColourFolder() + L"outside.icc").c_str());
}

}  // namespace
