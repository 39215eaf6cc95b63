// The preset list file: reading presets (required keys, names from the UI module, code numbers,
// list limits), the list of section "YotPresetList", laying a caller's file over the driver's,
// and the KV470's own file from the data set.
#include "driver/ui/api/CYotPresetTxt.h"
#include "driver/ui/api/YotResult.h"
#include "driver/ui/api/tests/MemoryPresetHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace kv::driverui;

namespace {

// A complete preset section; `change` replaces or (with an empty value) drops keys.
std::string Section(const std::string& name, int id, std::map<std::string, std::string> change = {})
{
    // The keys go through a std::map, so a section is written in byte order of its key names, not
    // in the order given here. CodeNo, Bidirectional and ResourceOffset are not among the
    // defaults; a test that wants one of them adds it through `change`.
    std::map<std::string, std::string> keys = {
        {"PresetID", std::to_string(id)}, {"PresetName", "\"Preset " + std::to_string(id) + "\""},
        {"PresetType", "1"}, {"ColorSetting", "2"}, {"PaperID", "9"}, {"RollPaperHeight", "0"},
        {"ColorManagementMode", "1"}, {"Source", "1"}, {"MediaID", "257, 258"}, {"SourceOption", "1,2"},
        {"AutoCutMode", "1"}, {"Priority", "3,2"}};
    // A key that has no default is added here, not just replaced. An empty value stays in the map
    // and is skipped when the lines are written. Two quote characters are not an empty value, so
    // the case "CodeNo empty" still writes a line with a quoted, empty text.
    for (const auto& [key, value] : change) keys[key] = value;
    std::string text = "[" + name + "]\r\n";
    for (const auto& [key, value] : keys)
        if (!value.empty()) text += key + " = " + value + "\r\n";
    return text;
}

// Outcome of one run through both stages. The vectors stay empty when loading fails, as
// ReadPresetList is then not called.
struct Read {
    std::int32_t code;
    std::vector<YotPresetListEntry> list;
    std::vector<YotPresetEntry> presets;
};

// Loads the files and, if that gives 0, reads the presets, so `code` is the first failure of
// either stage. The load codes that the fuzz target accepts do not include 90, so a 90 comes from
// ReadPresetList. The file object is new in each call; a test may change the host between two
// calls and the second one sees the change.
Read ReadAll(MemoryPresetHost& host, const std::u16string& callerFile = u"")
{
    Read r{};
    CYotPresetTxt file(&host, callerFile);
    r.code = YotWorker([&] { return static_cast<std::int32_t>(file.Load(true, true)); });
    if (r.code == 0) r.code = ReadPresetList(file, host, r.list, r.presets);
    return r;
}

// Repeat("257", 3) gives 257,257,257. No comma stands before the first item, so the list has
// exactly n entries, which the cases at the limits (30 and 31 media) depend on.
std::string Repeat(const std::string& item, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

}  // namespace

TEST(PresetList, OnePresetReadsItsKeysAndMarks)
{
    MemoryPresetHost host;
    // Section has no default for Bidirectional, so the empty value merely spells out that the key
    // is absent. The value 3 with its mark set, checked below, is therefore supplied by the reader
    // and not by the file.
    host.Driver("[YotPresetList]\r\n12 = P12\r\n" + Section("P12", 12, {{"Bidirectional", ""}, {"RollPaperHeight", "0"}}));
    const Read r = ReadAll(host);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.presets.size(), 1u);
    const YotPresetEntry& p = r.presets[0];
    EXPECT_EQ(p.lPresetID, 12);
    EXPECT_STREQ(p.szName, "Preset 12");
    EXPECT_EQ(std::u16string(p.szNameW), u"Preset 12");
    EXPECT_EQ(p.lCodeNo, 0) << "no CodeNo";
    EXPECT_EQ(p.lBidirectional, 3) << "no Bidirectional";
    EXPECT_EQ(p.bBidirectional, 1);
    EXPECT_EQ(p.bRollPaperHeight, 0) << "a roll length of 0 is no length";
    // Each of the four keys is in the section, so each mark counts 1.
    EXPECT_EQ(p.bColorSetting + p.bPaperID + p.bColorManagementMode + p.bSource, 4);
    ASSERT_EQ(p.wMediaCount, 2);
    EXPECT_EQ(p.lMediaID[1], 258);
    EXPECT_EQ(p.wSourceOptionCount, 2);
    EXPECT_EQ(p.wPriorityCount, 2);
    EXPECT_EQ(p.lPriority[0], 3);
    EXPECT_EQ(r.list[0].lKeyNumber, 12);
    EXPECT_STREQ(r.list[0].szSection, "P12");
}

TEST(PresetList, KeysThatRefuseTheFile)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> change;
        std::int32_t code;
        std::int32_t codeNo;
    } cases[] = {
        {"CodeNo hexadecimal", {{"CodeNo", "0x1F"}}, 0, 31},
        {"CodeNo octal", {{"CodeNo", "017"}}, 0, 15},
        {"CodeNo negative", {{"CodeNo", "-4"}}, 0, -4},
        {"CodeNo with letters", {{"CodeNo", "12a"}}, 90, 0},
        {"CodeNo out of range", {{"CodeNo", "0x100000000"}}, 90, 0},
        {"CodeNo empty", {{"CodeNo", "\"\""}}, 90, 0},
        {"PresetID another number", {{"PresetID", "13"}}, 90, 0},
        {"no PresetID", {{"PresetID", ""}}, 90, 0},
        {"no PresetName", {{"PresetName", ""}}, 90, 0},
        {"no Source", {{"Source", ""}}, 90, 0},
        {"no Priority", {{"Priority", ""}}, 90, 0},
        {"30 media", {{"MediaID", Repeat("257", 30)}}, 0, 0},
        {"31 media", {{"MediaID", Repeat("257", 31)}}, 90, 0},
        {"5 source options", {{"SourceOption", "1,2,3,4,1"}}, 90, 0},
        {"6 cut modes", {{"AutoCutMode", "1,2,3,4,5,1"}}, 0, 0},
        {"7 cut modes", {{"AutoCutMode", "1,2,3,4,5,1,2"}}, 90, 0},
        {"5 priorities", {{"Priority", "1,2,3,1,2"}}, 90, 0},
        {"a colour setting the file does not limit", {{"ColorSetting", "5"}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPresetHost host;
        // P1 is sound in each case and P12 carries the change. Although 12 is listed first, the
        // keys come back in byte order, "1" before "12", so the changed preset is presets[1].
        host.Driver("[YotPresetList]\r\n12 = P12\r\n1 = P1\r\n" + Section("P1", 1) + Section("P12", 12, c.change));
        const Read r = ReadAll(host);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 0) {
            ASSERT_EQ(r.presets.size(), 2u);
            EXPECT_EQ(r.presets[1].lCodeNo, c.codeNo);
        } else {
            // P1 alone would be accepted, so two empty vectors show that one refused preset
            // discards the sound one as well.
            EXPECT_TRUE(r.presets.empty() && r.list.empty()) << "a failure leaves no list";
        }
    }
    MemoryPresetHost negative;
    // The list key and PresetID agree on -3, so the refusal is not a mismatch between the two.
    negative.Driver("[YotPresetList]\r\n-3 = P\r\n" + Section("P", -3));
    EXPECT_EQ(ReadAll(negative).code, 90) << "a negative id";
}

TEST(PresetList, NamesFromTheUiModule)
{
    const struct {
        const char* what;
        int id;
        const char* offset;
        bool ansi, wide;
        const char* name;
        std::u16string nameW;
    } cases[] = {
        {"both forms loaded", 5, "3", true, true, "Fine Art Matte", u"Fine Art Matte (wide)"},
        {"wide form missing", 5, "3", true, false, "Fine Art Matte", u"Fine Art Matte"},
        {"no string", 5, "3", false, false, "Preset 5", u"Preset 5"},
        {"offset 14", 5, "14", true, true, "Preset 5", u"Preset 5"},
        {"offset -1", 5, "-1", true, true, "Preset 5", u"Preset 5"},
        {"id 10000", 10000, "3", true, true, "Preset 10000", u"Preset 10000"},
        {"no offset", 5, "", true, true, "Preset 5", u"Preset 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPresetHost host;
        // 17213 is the base 17210 plus the offset 3. The case with id 10000 has the same offset
        // and both strings loaded, so there it is the id that makes the reader keep the name from
        // the file.
        if (c.ansi) host.ansiStrings[17213] = "Fine Art Matte";
        if (c.wide) host.wideStrings[17213] = u"Fine Art Matte (wide)";
        const std::string key = std::to_string(c.id);
        host.Driver("[YotPresetList]\r\n" + key + " = S\r\n" + Section("S", c.id, {{"ResourceOffset", c.offset}}));
        const Read r = ReadAll(host);
        ASSERT_EQ(r.code, 0);
        EXPECT_STREQ(r.presets[0].szName, c.name);
        EXPECT_EQ(std::u16string(r.presets[0].szNameW), c.nameW);
    }
    // A name of 256 bytes or more keeps 255.
    MemoryPresetHost host;
    // Without a ResourceOffset both names come from PresetName: 300 characters are cut to 255, in
    // the narrow and in the wide form.
    host.Driver("[YotPresetList]\r\n1 = S\r\n" + Section("S", 1, {{"PresetName", std::string(300, 'n')}}));
    const Read r = ReadAll(host);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(std::string(r.presets[0].szName), std::string(255, 'n'));
    EXPECT_EQ(std::u16string(r.presets[0].szNameW).size(), 255u);
}

TEST(PresetList, ACallersFileLaysItsValuesOverTheDriversKeys)
{
    MemoryPresetHost host;
    host.Driver("[Header]\r\nVersion = 1\r\n[YotPresetList]\r\n1 = S\r\n" + Section("S", 1));
    // Owner is missing from the driver's Header and still does not fail the load, unlike Extra in
    // section S further down, because the caller's Header is not laid over the driver's. The
    // caller gives just PresetName; the other required keys of S come from the driver's file, or
    // the reading would end with 90.
    host.files[u"D:\\mine.txt"] = "[Header]\r\nOwner = me\r\n[S]\r\nPresetName = \"My own\"\r\n";
    Read r = ReadAll(host, u"D:\\mine.txt");
    ASSERT_EQ(r.code, 0);
    EXPECT_STREQ(r.presets[0].szName, "My own");
    {
        CYotPresetTxt file(&host, u"D:\\mine.txt");
        ASSERT_EQ(file.Load(true, true), 0);
        ASSERT_EQ(file.Header().count("Owner"), 1u) << "the caller's header, kept apart";
        // Starts as true, so the check below proves that GetValues cleared it.
        bool found = true;
        ProfileValues values;
        file.GetValues("Header", "Owner", values, found);
        EXPECT_FALSE(found);
    }
    host.files[u"D:\\mine.txt"] = "[S]\r\nPresetName = \"My own\"\r\nExtra = 1\r\n";
    EXPECT_EQ(ReadAll(host, u"D:\\mine.txt").code, 2) << "a key the driver's file lacks";
    host.files[u"D:\\mine.txt"] = "[Other]\r\nPresetName = x\r\n";
    EXPECT_EQ(ReadAll(host, u"D:\\mine.txt").code, 2) << "a section the driver's file lacks";
    EXPECT_EQ(ReadAll(host, u"D:\\missing.txt").code, 1) << "a caller's file that does not exist";
    // The open bracket is a syntax error, so the answer is 6 and not the 2 of an unknown key or
    // section.
    host.files[u"D:\\mine.txt"] = "[S\r\n";
    EXPECT_EQ(ReadAll(host, u"D:\\mine.txt").code, 6) << "the parser's syntax code, mapped";
}

TEST(PresetList, NoListSectionNoWrapperAndPathFailures)
{
    MemoryPresetHost host;
    host.Driver("[Header]\r\nVersion = 1\r\n");
    Read r = ReadAll(host);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.presets.empty());
    host.Driver("");
    EXPECT_EQ(ReadAll(host).code, 5) << "an empty file: the parser's no-input code, mapped";
    host.files.clear();
    EXPECT_EQ(ReadAll(host).code, 1) << "no driver file";
    // A valid file is put back, so the failures below can come from nothing but the path result
    // and the wrapper.
    host.Driver("[YotPresetList]\r\n1 = S\r\n" + Section("S", 1));
    host.pathResult = 4;
    EXPECT_EQ(ReadAll(host).code, 4);
    host.pathResult = 8;
    EXPECT_EQ(ReadAll(host).code, 10) << "the wrapper's other failures";
    // Cleared again so that the 6 is due to the missing wrapper and not to the path.
    host.pathResult = 0;
    host.wrapper = false;
    EXPECT_EQ(ReadAll(host).code, 6) << "no settings wrapper";
}

TEST(PresetList, TheKv470FileOfTheDataSet)
{
    std::ifstream in(std::string(KV_DRIVERDATA_DIR) + "/TAV470P.TXT", std::ios::binary);
    ASSERT_TRUE(in.good());
    MemoryPresetHost host;
    host.Driver(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // The offset is 10, yet the preset expected to take this name has id 9: the offset is a value
    // of its own and does not follow from the id.
    host.ansiStrings[17210 + 10] = "Black & White (UI)";
    const Read r = ReadAll(host);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.presets.size(), 10u);
    // The parser hands keys out in byte order.
    const std::int32_t ids[] = {1, 10000, 2, 3, 4, 5, 6, 7, 8, 9};
    // "10000" sorts after "1" and before "2", which puts id 10000 at index 1. The single checks
    // below rely on this order: presets[2] is id 2, presets[6] is id 6 and presets[9] is id 9.
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(r.presets[i].lPresetID, ids[i]);
        EXPECT_GE(r.presets[i].wMediaCount, 1);
        EXPECT_GE(r.presets[i].wPriorityCount, 1);
        for (int m = 0; m < r.presets[i].wMediaCount; ++m) {
            const std::int32_t media = r.presets[i].lMediaID[m];
            EXPECT_TRUE(media >= 700 && media <= 702) << media;
        }
    }
    EXPECT_STREQ(r.presets[9].szName, "Black & White (UI)") << "the name from the UI module";
    EXPECT_EQ(r.presets[1].lPresetType, 100);
    EXPECT_EQ(r.presets[6].bRollPaperHeight, 0) << "the roll proof prints its paper's own length";
    EXPECT_EQ(r.presets[6].lCodeNo, 16) << "CodeNo 020, octal";
    EXPECT_EQ(r.presets[2].wPriorityCount, 2) << "the WIN32 branch";
}
