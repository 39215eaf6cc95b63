// The job's BRS file over a memory form of its seam: the process list's answers (valid entry,
// already expanded, to be expanded), the expansion with its size query, every failure with its
// flag, deletions and the disabled entry, the media-switch decision, the mode synchronisation
// and the clean-up, and the calibration sub-block the printer block then carries.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/ui/jobblocks/BrsFiles.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kv::jobblocks {
namespace {

// Files in a map; the list answers scripted; the expansion doubles every byte.
class MemoryBrsHost : public IBrsFileHost {
public:
    int listResult = 1;            // 1 asked, 0 valid entry
    bool listAbort = false, listExist = false;
    std::wstring compressed = L"C:\\brs\\KV470_12.cbr", expanded = L"C:\\brs\\KV470_12.brs";
    std::map<std::wstring, std::vector<std::uint8_t>> files;
    BrsRead readFault = BrsRead::kOk;   // anything but kOk: reading fails so
    int expandFault = kExpandDone;      // the run's result when not done
    bool sizeQueryFails = false, writeFails = false;
    int reads = 0, writes = 0, sizeQueries = 0;
    std::vector<std::wstring> deleted;
    std::vector<std::int32_t> disabled;
    std::vector<std::string> log;
    std::wstring askedPrinter;
    // The value -1 means the list was never asked, since UpdateBRSFilePath overwrites it with the
    // media it is given; the media-switch test relies on this.
    std::int32_t askedMedia = -1, askedRange = -1;

    int UpdateBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* existExpand, bool* abort,
                          std::wstring* c, std::wstring* e) override {
        askedPrinter = printer;
        askedMedia = media;
        askedRange = range;
        *abort = listAbort;
        *existExpand = listExist;
        // An abort returns 0, the same number as a valid entry, and leaves both paths unwritten,
        // so a caller has to test abort before it trusts the result.
        if (listAbort) return 0;
        *c = compressed;
        *e = expanded;
        return listResult;
    }
    void DisableBRSFilePath(const std::wstring&, std::int32_t media, std::int32_t) override { disabled.push_back(media); }
    bool FileExists(const std::wstring& path) override { return files.count(path) != 0; }
    BrsRead ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>* data) override {
        // The count goes up before any fault is looked at, so a failed attempt counts too and a
        // test that expects 0 reads proves that no read was tried.
        ++reads;
        // The scripted fault comes before the look-up, so reading can fail even for a file that is
        // in the map.
        if (readFault != BrsRead::kOk) return readFault;
        auto it = files.find(path);
        if (it == files.end()) return BrsRead::kOpenFailed;
        // An empty file gets its own answer, apart from a missing one; the failure table expects
        // both to end in kBrsOpenFailed.
        if (it->second.empty()) return BrsRead::kEmpty;
        *data = it->second;
        return BrsRead::kOk;
    }
    // The source's first byte is its length; the output repeats each of the following bytes twice.
    int ExpandModuleData(const std::uint8_t* source, std::uint8_t* destination, std::int32_t* size) override {
        if (!source) return kExpandFailed;
        // For the fixture's file {3, 'a', 'b', 'c'} the length byte is 3, so the output needs 6
        // bytes.
        const std::int32_t needed = 2 * source[0];
        // A null destination is the size query. Its good answer is kExpandTooSmall with the size
        // filled in, so the caller must not take that code as a failure here.
        if (!destination) {
            ++sizeQueries;
            if (sizeQueryFails) return kExpandFailed;
            *size = needed;
            return kExpandTooSmall;
        }
        // The fault is checked after the size query has been answered, so it strikes the real run
        // alone; sizeQueryFails covers the earlier step.
        if (expandFault != kExpandDone) return expandFault;
        // A buffer that is too short gets the needed size back and not one byte is written to it.
        if (*size < needed) {
            *size = needed;
            return kExpandTooSmall;
        }
        // With {3, 'a', 'b', 'c'}, i = 0 writes 'a' to bytes 0 and 1, and i = 2 writes 'c' to
        // bytes 4 and 5.
        for (int i = 0; i < source[0]; ++i) destination[2 * i] = destination[2 * i + 1] = source[1 + i];
        *size = needed;
        return kExpandDone;
    }
    bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& data) override {
        ++writes;
        // A failed write leaves the map as it was, so no partial expanded file appears.
        if (writeFails) return false;
        files[path] = data;
        return true;
    }
    void RemoveFile(const std::wstring& path) override {
        // The path is recorded even when no such file exists, so the list shows what was asked for
        // and not what was there.
        deleted.push_back(path);
        files.erase(path);
    }
    void Log(int, const char*, const std::string& message) override { log.push_back(message); }

    // Matches part of a line, unlike Logged of MemoryJobBlockHost, which compares whole messages.
    bool Logged(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// Starts each test with a base media id, a range and a compressed file in place, while the list
// answers "asked". Left alone, bIsBRS therefore goes through the whole expansion, and a test
// changes just the condition it is about.
class BrsFile : public ::testing::Test {
protected:
    // Declared ahead of builder, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    testing::MemoryJobBlockHost blocks;
    CVESKParam builder{blocks};
    MemoryBrsHost host;
    JobSettings settings;
    JobModel model;
    JobTexts texts;
    // JobInputs holds references, so a change to settings, model or texts shows in the next fill
    // without any copying. The result must not outlive the fixture.
    JobInputs In() const { return {settings, model, texts}; }

    void SetUp() override {
        settings.printerName = L"KV470 (BRS)";
        settings.rangeIndex = 3;
        model.baseMediaValid = true;
        model.baseMediaId = 12;
        // The order is that of VersionIndex: 10 is kVerPrt, 3 is kVerHt, and the last 1 is
        // kVerCalib.
        const std::int32_t versions[9] = {10, 3, 1, 3, 1, 1, 1, 1, 1};
        std::copy(std::begin(versions), std::end(versions), model.versions);
        host.files[host.compressed] = {3, 'a', 'b', 'c'};
    }
    // Shared by the three cases where the expanded file is taken as it stands. The flags are
    // compared whole, so a stray failure bit would fail the test as well.
    void ExpectAppliedWithoutFiles() {
        EXPECT_TRUE(bIsBRS(builder, host, In()));
        EXPECT_EQ(builder.flags, kBrsApplies);
        EXPECT_EQ(builder.m_lpszBRSFileExp, host.expanded);
        EXPECT_EQ(host.reads, 0);
        EXPECT_EQ(host.writes, 0);
    }
};

TEST_F(BrsFile, ExpandsTheCompressedFileOnceAndAppliesIt) {
    EXPECT_TRUE(bIsBRS(builder, host, In()));
    EXPECT_EQ(host.askedPrinter, L"KV470 (BRS)");
    EXPECT_EQ(host.askedMedia, 12);
    EXPECT_EQ(host.askedRange, 3);
    EXPECT_EQ(host.sizeQueries, 1);
    EXPECT_EQ(host.files[host.expanded], (std::vector<std::uint8_t>{'a', 'a', 'b', 'b', 'c', 'c'}));
    EXPECT_EQ(builder.flags, kBrsApplies);
    EXPECT_EQ(builder.m_lpszBRSFileExp, host.expanded);
    EXPECT_TRUE(host.Logged("Expand BRS file."));
    EXPECT_TRUE(host.Logged("Apply BRS."));
    EXPECT_TRUE(host.Logged("Compress file:C:\\brs\\KV470_12.cbr"));
    EXPECT_TRUE(host.Logged("Expand file:C:\\brs\\KV470_12.brs"));
    EXPECT_TRUE(host.deleted.empty());
    EXPECT_TRUE(host.disabled.empty());
}

TEST_F(BrsFile, ValidListEntryAppliesItsExpandedFile) {
    host.listResult = 0;
    // The contents don't matter, because the file has to exist but is not read.
    host.files[host.expanded] = {1, 2};
    ExpectAppliedWithoutFiles();
}

TEST_F(BrsFile, ValidListEntryWhoseFileIsNotThereYetIsExpanded) {
    // Another job's look-up made the entry valid and has not written the file yet.
    host.listResult = 0;
    host.listExist = true;   // the list answers from its entry: no "already expanded" is taken
    EXPECT_TRUE(bIsBRS(builder, host, In()));
    EXPECT_EQ(host.reads, 1);
    EXPECT_EQ(host.writes, 1);
    EXPECT_EQ(host.files[host.expanded].size(), 6u);
    EXPECT_EQ(builder.m_lpszBRSFileExp, host.expanded);
}

TEST_F(BrsFile, FileTheLibraryReportsExpandedIsNotRead) {
    // The expanded file is not in the map here: with a list result of 1 the library's report is
    // enough. With a result of 0 the same report is passed over, as the test above shows.
    host.listExist = true;
    ExpectAppliedWithoutFiles();
}

TEST_F(BrsFile, ExpandedFileOnDiskIsReused) {
    host.files[host.expanded] = {1, 2};
    ExpectAppliedWithoutFiles();
    EXPECT_TRUE(host.Logged("BRS file exists. Printer=KV470 (BRS)"));
    // Still the two old bytes; a fresh expansion would have left six.
    EXPECT_EQ(host.files[host.expanded], (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(BrsFile, FailuresSetTheirFlagDeleteBothFilesAndDisableTheEntry) {
    struct Case {
        const char* name;
        void (*arrange)(MemoryBrsHost&);
        std::uint32_t flag;
    } cases[] = {
        {"empty compressed file", [](MemoryBrsHost& h) { h.files[h.compressed].clear(); }, kBrsOpenFailed},
        {"compressed file missing", [](MemoryBrsHost& h) { h.files.erase(h.compressed); }, kBrsOpenFailed},
        {"short read", [](MemoryBrsHost& h) { h.readFault = BrsRead::kShortRead; }, kBrsReadFailed},
        {"no buffer", [](MemoryBrsHost& h) { h.readFault = BrsRead::kOutOfMemory; }, kBrsReadFailed},
        {"size query fails", [](MemoryBrsHost& h) { h.sizeQueryFails = true; }, kBrsReadFailed},
        {"expansion fails", [](MemoryBrsHost& h) { h.expandFault = kExpandFailed; }, kBrsReadFailed},
        {"expansion too small", [](MemoryBrsHost& h) { h.expandFault = kExpandTooSmall; }, kBrsReadFailed},
        {"write fails", [](MemoryBrsHost& h) { h.writeFails = true; }, kBrsWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own host and builder, so flags, deletions and disabled entries can't
        // carry over from the case before.
        MemoryBrsHost h;
        h.files[h.compressed] = {3, 'a', 'b', 'c'};
        c.arrange(h);
        CVESKParam b{blocks};
        EXPECT_FALSE(bIsBRS(b, h, In()));
        EXPECT_EQ(b.flags, c.flag);
        EXPECT_TRUE(b.m_lpszBRSFileExp.empty());
        // Both paths are deleted, compressed first, even where the failure came before an expanded
        // file was written.
        EXPECT_EQ(h.deleted, (std::vector<std::wstring>{h.compressed, h.expanded}));
        EXPECT_FALSE(h.FileExists(h.compressed));
        EXPECT_FALSE(h.FileExists(h.expanded));
        EXPECT_EQ(h.disabled, std::vector<std::int32_t>{12});
        EXPECT_TRUE(h.Logged("Delete file @ error:C:\\brs\\KV470_12.cbr"));
    }
}

TEST_F(BrsFile, NoFileAppliesWithoutPathsOrMediaAndNothingIsDeleted) {
    struct Case {
        const char* name;
        void (*arrange)(MemoryBrsHost&, JobModel&);
        bool disabled;
    } cases[] = {
        {"list aborts", [](MemoryBrsHost& h, JobModel&) { h.listAbort = true; }, true},
        {"no compressed path", [](MemoryBrsHost& h, JobModel&) { h.compressed.clear(); }, false},
        {"no expanded path", [](MemoryBrsHost& h, JobModel&) { h.expanded.clear(); }, false},
        {"valid entry without expanded path", [](MemoryBrsHost& h, JobModel&) { h.listResult = 0; h.expanded.clear(); }, false},
        {"valid entry without compressed path", [](MemoryBrsHost& h, JobModel&) { h.listResult = 0; h.compressed.clear(); }, false},
        {"no base media id", [](MemoryBrsHost&, JobModel& m) { m.baseMediaValid = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBrsHost h;
        h.files[h.compressed] = {3, 'a', 'b', 'c'};
        JobModel m = model;
        // The change goes to a copy of the model, so a cleared baseMediaValid doesn't reach the
        // next case.
        c.arrange(h, m);
        CVESKParam b{blocks};
        EXPECT_FALSE(bIsBRS(b, h, {settings, m, texts}));
        EXPECT_EQ(b.flags, 0u);
        EXPECT_EQ(h.reads, 0);
        EXPECT_TRUE(h.deleted.empty());
        EXPECT_EQ(h.disabled.size(), c.disabled ? 1u : 0u);
        // Where the case cleared the compressed path there is no name left to look up, so the
        // empty path is accepted instead.
        EXPECT_TRUE(h.FileExists(h.compressed) || h.compressed.empty());
    }
}

// The rows show the rule: the quality flag 0x200 must be set, together with source bit 0x2 or 0x4.
// Bit 0x4 combined with caps4 bit 0x1 refuses the switch even if 0x2 is set too, so 0x6 with 0x1
// gives false while 0x2 with 0x1 gives true.
TEST_F(BrsFile, MediaSwitchDecision) {
    struct Case {
        std::uint32_t sourceCaps2, caps4, mediaQuality;
        bool chosen;
    } cases[] = {
        {0x2, 0, 0x200, true},    {0x4, 0, 0x200, true},  {0x6, 0, 0x200, true},
        {0x4, 0x1, 0x200, false}, {0x6, 0x1, 0x200, false}, {0x2, 0x1, 0x200, true},
        {0x2, 0, 0x400, false},   {0x1, 0, 0x200, false},   {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceCaps2 << " " << c.caps4 << " " << c.mediaQuality);
        JobModel m = model;
        m.sourceCaps2 = c.sourceCaps2;
        m.caps[3] = c.caps4;
        m.mediaQualityFlags = c.mediaQuality;
        MemoryBrsHost h;
        h.files[h.compressed] = {1, 'z'};
        CVESKParam b{blocks};
        EXPECT_EQ(PrepareJobBrs(b, h, {settings, m, texts}), c.chosen);
        // The switch takes the place of the BRS path.
        EXPECT_EQ(h.askedMedia, c.chosen ? -1 : 12);
        EXPECT_EQ((b.flags & kBrsApplies) != 0, !c.chosen);
    }
}

TEST_F(BrsFile, UnsynchronisedModeDropsTheFile) {
    ASSERT_TRUE(bIsBRS(builder, host, In()));
    DropBrsUnlessSynced(builder, 1);
    EXPECT_EQ(builder.flags, kBrsApplies);
    DropBrsUnlessSynced(builder, 0);
    // An exact comparison: kBrsApplies has to be cleared as kBrsRefused is set.
    EXPECT_EQ(builder.flags, kBrsRefused);
    EXPECT_TRUE(builder.m_lpszBRSFileExp.empty());
    // Without a file nothing is refused.
    CVESKParam other{blocks};
    DropBrsUnlessSynced(other, 0);
    EXPECT_EQ(other.flags, 0u);
}

TEST_F(BrsFile, FinishDropsTheNameAndNamesTheModelsThatKeepBrsInfo) {
    ASSERT_TRUE(bIsBRS(builder, host, In()));
    EXPECT_FALSE(FinishStructBrs(builder, In()));
    EXPECT_TRUE(builder.m_lpszBRSFileExp.empty());
    model.caps[2] = 0x200000;
    // The answer follows the capability bit and not the name, which the first call already
    // emptied.
    EXPECT_TRUE(FinishStructBrs(builder, In()));
    builder.flags |= kBrsNameTaken | kBrsOpenFailed;
    // The mask drops kBrsNameTaken and keeps the other two, 0x2 and 0x200, which gives 0x202. It
    // also shows that finishing left kBrsApplies set.
    EXPECT_EQ(builder.flags & kBrsInfoFlags, kBrsApplies | kBrsOpenFailed);
}

TEST_F(BrsFile, PrinterBlockCarriesTheExpandedFileAndModeBit) {
    // This must come before the fill, which takes the calibration file from the name set here.
    ASSERT_TRUE(bIsBRS(builder, host, In()));
    builder.ReadVersions(model);
    PRTSTRUCT* prt = builder.AllocPRTSTRUCT();
    ASSERT_NE(prt, nullptr);
    builder.bGetPRTSTRUCT(prt, In());
    ASSERT_NE(prt->calibInfo, nullptr);
    EXPECT_STREQ(prt->calibInfo->lpszCalibFile, "C:\\brs\\KV470_12.brs");
    // This field holds the module path from GetBrsModulePath, while the expanded BRS file goes
    // into lpszCalibFile.
    EXPECT_STREQ(prt->calibInfo->lpszBRS_File, "C:\\drivers\\KVBRS64.DLL");
    EXPECT_NE(builder.GetModeBits(In()) & 0x100, 0u);
    builder.ReleasePRTSTRUCT(prt);
    // An empty live set means the root and its sub-blocks were all given back; a block freed twice
    // would already have aborted in FreeBlock.
    EXPECT_TRUE(blocks.live.empty());

    // A failed expansion: the block has no calibration sub-block and no mode bit.
    MemoryBrsHost failing;
    // Clearing keeps the map entry, so the read reports an empty file and not a missing one.
    failing.files[failing.compressed].clear();
    CVESKParam other{blocks};
    EXPECT_FALSE(bIsBRS(other, failing, In()));
    other.ReadVersions(model);
    PRTSTRUCT* plain = other.AllocPRTSTRUCT();
    ASSERT_NE(plain, nullptr);
    other.bGetPRTSTRUCT(plain, In());
    EXPECT_EQ(plain->calibInfo, nullptr);
    EXPECT_EQ(other.GetModeBits(In()) & 0x100, 0u);
    other.ReleasePRTSTRUCT(plain);
    EXPECT_TRUE(blocks.live.empty());
}

}  // namespace
}  // namespace kv::jobblocks
