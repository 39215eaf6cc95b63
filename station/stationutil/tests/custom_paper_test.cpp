// The custom paper add-in: media-table entries built byte by byte, the installed definition
// file written into emulated printers (one printer, then two on their own threads with one
// failing), the package limits, and the file copy with its backup.
#include "station/stationutil/ZULCustomPaperAddIn.h"
#include "station/stationutil/ZULMCAccessor.h"

#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {


// Builds definition files as plist text, lets the add-in write them into emulated printers and
// compares the resulting media tables with the slots and bytes expected. Plist wraps the media
// that Custom and Base describe, InstallDefinitions puts the text into the maintenance folder, and
// Table reads a printer back through its machine control. The fixture's two printers are shared by
// its tests and reset before each one, and both must be in the printer database file before the
// database is first used. The CustomPaperEntry tests need no printer and call the add-in's helpers
// directly.
std::string Plist(const std::string& media) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>DeviceID</key><string>KV470</string>"
           "<key>MediaVersion</key><string>4.2</string><key>FormatVersion</key><string>1.0.0.0</string>"
           "<key>MediaDefinition</key><dict>" + media + "</dict></dict></plist>\n";
}

// A custom paper on base medium `base`: paper feed 1..7 plus `feedBias`, BiD -1, -2, -3.
std::string Custom(int number, int base, int ui = 1, int feedBias = 0, bool allBidi = true) {
    // Eight values are written although an entry takes only the first seven in key order.
    std::string feed;
    for (int k = 1; k <= 8; ++k)
        feed += "<key>" + std::to_string(k) + "</key><integer>" + std::to_string(k + feedBias) + "</integer>";
    // The cut-count parameter is the media number plus 100, so media 20 shows up as 120 in byte
    // 38. That entry byte holds the low 8 bits only, so numbers above 155 would no longer be
    // recognisable there.
    return "<key>" + std::to_string(number) + "</key><dict><key>UINumber</key><integer>" + std::to_string(ui) +
           "</integer><key>BaseMediaID</key><integer>" + std::to_string(base) +
           "</integer><key>MediaName</key><dict><key>en</key><string>C" + std::to_string(number) +
           "</string></dict><key>Profile</key><dict><key>Normal</key><string>c.icc</string></dict>"
           "<key>PaperLength</key><integer>1000</integer><key>CutCountParameter</key><integer>" + std::to_string(number + 100) +
           "</integer><key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-1</integer><key>Normal</key><integer>-2</integer>" +
           (allBidi ? "<key>Quality</key><integer>-3</integer>" : "") +
           "</dict><key>PaperFeedAdjustment</key><dict>" + feed + "</dict></dict>";
}

// A base medium carries no paper-feed or BiD values. Custom papers refer to it by number, and it
// is not written to a printer itself.
std::string Base(int number, int ui) {
    return "<key>" + std::to_string(number) + "</key><dict><key>UINumber</key><integer>" + std::to_string(ui) +
           "</integer><key>IsBaseMedia</key><true/><key>MediaName</key><dict><key>en</key><string>B</string></dict>"
           "<key>Profile</key><dict><key>Draft</key><string>b.icc</string></dict></dict>";
}

const std::wstring kMaint = L"ProgramData\\Quintara\\KV470\\maintenance\\";

class CustomPaper : public testing::Test {
protected:
    // The printers are created before the database text because their queue names go into it, and
    // the folder root comes first because the files are written below it.
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_paper" + std::to_wstring(GetCurrentProcessId()));
        s_a = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 paper A"));
        s_b = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 paper B"));
        // Both printers registered before the database is first used.
        std::string db = "[base]\r\nversion=2\r\ncount=2\r\n[printer0]\r\nSerialNo=PA\r\nQueueName=" + s_a->AnsiName() +
                         "\r\n[printer1]\r\nSerialNo=PB\r\nQueueName=" + s_b->AnsiName() + "\r\n";
        kvtest::WriteTestFile(kMaint + L"ZUL_PrinterIdInfo.dat", db);
        // The serial number in the file name links these settings to the printer. Paper type 1 is
        // the known starting value that a later test expects to see changed.
        kvtest::WriteTestFile(kMaint + L"ZUL_PrinterIdInfo_PA.dat", "[setting]\r\nPaperType=1\r\n");
        kvtest::WriteTestFile(kMaint + L"ZUL_PrinterIdInfo_PB.dat", "[setting]\r\nPaperType=1\r\n");
    }
    static void TearDownTestSuite() {
        delete s_a;
        delete s_b;
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override {
        ASSERT_TRUE(s_a->Ok() && s_b->Ok());
        // Clearing the faults matters when an earlier test stopped before its own clearing call; a
        // fault still queued would hit the next test's first access.
        for (auto* q : {s_a, s_b}) {
            ASSERT_EQ(0, KvEmuReset(q->AnsiName().c_str()));
            ASSERT_EQ(0, KvEmuResetMemory(q->AnsiName().c_str())) << "a queue name of an earlier run's process id";
            KvEmuClearFaults(q->AnsiName().c_str());
        }
    }
    static void InstallDefinitions(const std::string& media) { kvtest::WriteTestFile(kMaint + L"PaperDefinition.xml", Plist(media)); }
    // The printer's table as its machine control reads it.
    static ZULMediaTable Table(kv470emu::EmuQueue* q) {
        CZULCustomPaperAddIn reader;
        CMCAccessor accessor;
        ZULMediaTable table;
        // A failed open or read is reported without leaving the function, since it returns a
        // value. The table may then be short, which is why callers assert its size before
        // indexing.
        EXPECT_TRUE(accessor.Open(q->Name().c_str()));
        EXPECT_EQ(0, reader.GetMediaTable(&accessor, table));
        return table;
    }
    static inline kv470emu::EmuQueue* s_a = nullptr;
    static inline kv470emu::EmuQueue* s_b = nullptr;
};

TEST(CustomPaperEntry, BytesOfAMediaTableEntry) {
    CustomMediaEntry entry;
    // The keys are 3, 6 up to 24, so the values must be picked by order and not by key number. For
    // k = 2 the value is 0x200 - 0x10000 - 1 = -65025, whose low 16 bits are 0x01FF, stored as FF
    // 01.
    for (int k = 1; k <= 8; ++k) entry.mapPaperFeedAdjustment[k * 3] = 0x100 * k + (k == 2 ? -0x10000 : 0) - 1;
    entry.unCutCountParameter = 0x1A5;
    entry.mapBiDAdjustment = {{1, -2}, {2, 0x1234}, {3, 7}};
    uint8_t templ[112];
    // XOR with the index gives 112 different bytes, so a template byte that is shifted or
    // overwritten by mistake shows up in the comparison.
    for (int i = 0; i < 112; ++i) templ[i] = static_cast<uint8_t>(0xA0 ^ i);
    uint8_t out[112] = {};
    CZULCustomPaperAddIn addIn;
    ASSERT_EQ(0, addIn.MakeMediaTableEntry(0x33, entry, templ, out));
    // Starting from the template states the rule for the rest: bytes not assigned below must come
    // through unchanged.
    std::vector<uint8_t> expected(templ, templ + 112);
    expected[0] = 0x33;
    for (int k = 1; k <= 7; ++k) {  // the first seven values, in key order, low 16 bits
        const int value = 0x100 * k + (k == 2 ? -0x10000 : 0) - 1;
        // Low byte first, in bytes 10 to 23. The eighth value would land in bytes 24 and 25, which
        // must still hold the template.
        expected[10 + 2 * (k - 1)] = static_cast<uint8_t>(value & 0xFF);
        expected[11 + 2 * (k - 1)] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    // 0x1A5 is cut to its low byte; byte 39 stays the template's.
    expected[38] = 0xA5;
    // The three BiD values are 16-bit, low byte first, at 40, 44 and 52: -2 becomes FE FF. The
    // bytes between them belong to the template.
    expected[40] = 0xFE, expected[41] = 0xFF;
    expected[44] = 0x34, expected[45] = 0x12;
    expected[52] = 0x07, expected[53] = 0x00;
    EXPECT_EQ(expected, std::vector<uint8_t>(out, out + 112));

    // Six paper-feed values, or a quality without its BiD value: refused, out untouched.
    CustomMediaEntry shortFeed = entry;
    // Two removals take the eight values down to six. After one there would still be the seven an
    // entry needs.
    shortFeed.mapPaperFeedAdjustment.erase(shortFeed.mapPaperFeedAdjustment.begin());
    shortFeed.mapPaperFeedAdjustment.erase(shortFeed.mapPaperFeedAdjustment.begin());
    uint8_t untouched[112] = {};
    EXPECT_EQ(-1019, addIn.MakeMediaTableEntry(1, shortFeed, templ, untouched));
    // Copied from the complete entry again, so the missing BiD value is the only reason for the
    // refusal.
    CustomMediaEntry noQuality = entry;
    noQuality.mapBiDAdjustment.erase(3);
    EXPECT_EQ(-1019, addIn.MakeMediaTableEntry(1, noQuality, templ, untouched));
    EXPECT_EQ(std::vector<uint8_t>(112, 0), std::vector<uint8_t>(untouched, untouched + 112));
}

TEST(CustomPaperEntry, MachineControlResultsAndProfileNames) {
    // The listed codes move down by 1900, for example -1101 to -3001. -1103, -1 and even 0 become
    // -1999, so a caller has to test for success before converting.
    const int table[][2] = {{-1101, -3001}, {-1102, -3002}, {-1104, -3004}, {-1105, -3005}, {-1106, -3006},
                            {-1107, -3007}, {-1108, -3008}, {-1109, -3009}, {-1110, -3010}, {-1111, -3011},
                            {-1112, -3012}, {-1113, -3013}, {-1103, -1999}, {-1, -1999},     {0, -1999}};
    for (const auto& row : table) EXPECT_EQ(row[1], CZULCustomPaperAddIn::ConvertMCError(row[0])) << row[0];
    for (const wchar_t* good : {L"paper.icc", L"A b-c_1.ICM"}) EXPECT_TRUE(CZULCustomPaperAddIn::IsPlainFileName(good));
    // Both kinds of slash are refused, and the colon rules out drive letters as well as NTFS
    // stream names.
    for (const wchar_t* bad : {L"", L".", L"..", L"..\\system32\\x.icc", L"C:\\x.icc", L"sub/x.icc", L"x.icc:stream"})
        EXPECT_FALSE(CZULCustomPaperAddIn::IsPlainFileName(bad)) << std::string(bad, bad + wcslen(bad));
}

TEST(CustomPaperEntry, CopyOntoAnExistingFileKeepsNoBackup) {
    const std::wstring folder = kvtest::TestFolder() + L"\\copy";
    std::error_code ec;
    // Leftovers of an earlier run would spoil the entry count below.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder + L"\\src\\sub");
    kvtest::WriteTestFile(L"copy\\src\\a.txt", "new");
    kvtest::WriteTestFile(L"copy\\src\\sub\\b.txt", "deep");
    kvtest::WriteTestFile(L"copy\\dst\\old.txt", "old");
    // The existing destination is replaced as a whole, not merged, so old.txt must disappear.
    ASSERT_EQ(0, CZULCustomPaperAddIn::CopyFiles((folder + L"\\src").c_str(), (folder + L"\\dst").c_str(), false));
    EXPECT_EQ("new", kvtest::ReadTestFile(folder + L"\\dst\\a.txt"));
    EXPECT_EQ("deep", kvtest::ReadTestFile(folder + L"\\dst\\sub\\b.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + L"\\dst\\old.txt")) << "the destination was replaced";
    int entries = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) (void)item, ++entries;
    EXPECT_EQ(2, entries) << "src and dst only: the backup is gone";
    EXPECT_EQ(-1012, CZULCustomPaperAddIn::CopyFiles((folder + L"\\absent").c_str(), (folder + L"\\dst").c_str(), false));
    EXPECT_EQ(-1004, CZULCustomPaperAddIn::CopyFiles(nullptr, (folder + L"\\dst").c_str(), false));
    // Moving: the source goes.
    ASSERT_EQ(0, CZULCustomPaperAddIn::CopyFiles((folder + L"\\src").c_str(), (folder + L"\\moved").c_str(), true));
    EXPECT_FALSE(std::filesystem::exists(folder + L"\\src"));
    // Removing a folder that is not there counts as success, so a repeated cleanup is harmless.
    EXPECT_EQ(0, CZULCustomPaperAddIn::RemoveFiles((folder + L"\\moved").c_str()));
    EXPECT_EQ(0, CZULCustomPaperAddIn::RemoveFiles((folder + L"\\moved").c_str())) << "already gone";
}

TEST_F(CustomPaper, InstalledPapersGoIntoSlotsFromThreeOnwards) {
    // Media 21 (own number 4 in the table: its own entry is the template), media 20 on base 2,
    // a hidden paper and the base medium itself are not written.
    InstallDefinitions(Base(2, 1) + Custom(20, 2) + Custom(4, 3, 2, 10) + Custom(30, 2, 0));
    CZULCustomPaperAddIn addIn;
    std::wstring id;
    ASSERT_EQ(0, addIn.GetPaperFileID(id));
    EXPECT_EQ(L"4.2", id);
    // Kept because the templates are taken from the table as it was before the installation.
    const ZULMediaTable before = Table(s_a);
    ASSERT_EQ(5u, before.size()) << "the emulator's standard table";

    ASSERT_EQ(0, addIn.AddInPrinter(s_a->Name().c_str()));
    const ZULMediaTable table = Table(s_a);
    // The size is five before and after, so it proves little alone; the media numbers in slots 3
    // and 4 show that they were rewritten.
    ASSERT_EQ(5u, table.size()) << "slots 3 and 4 written, the end marker at 5";
    EXPECT_EQ(4, table[3].byEntry[0]) << "ascending media number: 4 first";
    // Media 4 names base 3, yet an entry under its own number takes precedence over the base
    // medium's.
    EXPECT_EQ(before[4].byEntry[1], table[3].byEntry[1]) << "its own entry is the template";
    EXPECT_EQ(11, table[3].byEntry[10]) << "first paper-feed value 1 + 10";
    EXPECT_EQ(20, table[4].byEntry[0]);
    // Media 20 has no entry of its own in the standard table, so the base medium supplies the
    // bytes that are not set from the definitions.
    EXPECT_EQ(before[2].byEntry[1], table[4].byEntry[1]) << "base medium 2's entry is the template";
    EXPECT_EQ(120, table[4].byEntry[38]);
    // -3 as a 16-bit value is 0xFFFD, and its low byte comes first.
    EXPECT_EQ(0xFD, table[4].byEntry[52]) << "Quality BiD -3";

    // The database holds the current paper of the printer.
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(nullptr, db);
    ZULPrinterInfo info{};
    ASSERT_TRUE(db->GetPrinterInfoAt(db->FindPrinterIndex(s_a->Name().c_str()), info));
    // SetUpTestSuite wrote paper type 1, so another value shows that the installation updated the
    // database.
    EXPECT_NE(1, info.stPrinterSetting.nPaperType) << "set from the definitions";

    EXPECT_EQ(-1004, addIn.AddInPrinter(nullptr));
}

TEST_F(CustomPaper, SevenPapersOnTwoPrintersOneFailing) {
    std::string media;
    // Seven papers fill slots 3 to 9, the last of the ten, which leaves no room for an end marker.
    for (int n = 40; n < 47; ++n) media += Custom(n, 1);
    InstallDefinitions(media);
    ASSERT_EQ(0, KvEmuQueueFault(s_b->AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    CZULCustomPaperAddIn addIn;
    const int result = addIn.AddInPrinters();
    // The exact code depends on where the disconnect strikes, so the test accepts the whole range
    // ConvertMCError yields for known errors.
    EXPECT_LE(result, -3001) << "the failing printer's machine-control code";
    EXPECT_GE(result, -3013);
    // Must come before the printer is read back, or the fault could fail that read too.
    KvEmuClearFaults(s_b->AnsiName().c_str());
    const ZULMediaTable a = Table(s_a);
    ASSERT_EQ(10u, a.size()) << "slots 3 to 9, no end marker";
    for (int slot = 3; slot < 10; ++slot) EXPECT_EQ(40 + slot - 3, a[slot].byEntry[0]) << slot;
    EXPECT_EQ(5u, Table(s_b).size()) << "the failed printer kept its table";
}

TEST_F(CustomPaper, EightPapersOrAMissingTemplateAreRefused) {
    std::string media;
    // Eight papers from slot 3 on would need slot 10, one past the end.
    for (int n = 40; n < 48; ++n) media += Custom(n, 1);
    InstallDefinitions(media);
    const ZULMediaTable before = Table(s_a);
    CZULCustomPaperAddIn eight;
    EXPECT_EQ(-1019, eight.AddInPrinter(s_a->Name().c_str()));
    const ZULMediaTable after = Table(s_a);
    ASSERT_EQ(before.size(), after.size()) << "no printer touched";
    // Comparing whole entries catches a partial write that leaves the table's size unchanged.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(0, std::memcmp(before[i].byEntry, after[i].byEntry, 112)) << i;

    InstallDefinitions(Custom(50, 9));  // base 9 is in no slot
    // Neither 50 nor its base 9 has an entry in the table, so there is nothing to copy the
    // remaining bytes from.
    CZULCustomPaperAddIn orphan;
    EXPECT_EQ(-1019, orphan.AddInPrinter(s_a->Name().c_str()));
}

}  // namespace
