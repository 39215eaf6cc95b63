// The property-list reader and the custom-media parser, in the Windows builds (over the
// platform's DOM parser) and in the native build (over ZULMiniXml), from the same cases.
#include "common/ZULCustomMediaParser.h"
#include "common/ZULErrors.h"
#include "common/ZULPListReader.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The body may hold several sibling values; each becomes one element of the list that ReadPList
// fills. Two arrays in a row, for example, give a list of size 2.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

struct Read {
    // Stays at -99 when LoadText refuses the text, so a test that expects 0 cannot pass on a
    // document that was never read.
    int result = -99;
    CPListArray values;
};

// The reader is destroyed on return while the tests go on using the values, so the tree must not
// depend on the reader that built it.
Read ReadText(const std::string& text) {
    Read r;
    CZULPListReader reader;
    if (!reader.LoadText(text.data(), text.size())) return r;
    r.result = reader.ReadPList(r.values);
    return r;
}

// A cast to a reference throws std::bad_cast when the value is of another type, so a wrong type
// ends the test instead of being read as a dictionary. The pointer must not be null.
const CPListDictionary& Dict(const std::unique_ptr<IPListObject>& value) {
    return dynamic_cast<const CPListDictionary&>(*value);
}

TEST(PListReader, RootAndEmptyContainers) {
    // A well-formed document with a different root element counts as a successful read of nothing:
    // the result is 0 and the list is empty.
    Read other = ReadText("<?xml version=\"1.0\"?><notplist><dict/></notplist>");
    EXPECT_EQ(other.result, 0);
    EXPECT_TRUE(other.values.empty());

    Read one = ReadText(Plist("<dict/>"));
    ASSERT_EQ(one.result, 0);
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_EQ(one.values[0]->Type(), PListObjectType_Dict);
    EXPECT_TRUE(Dict(one.values[0]).empty());

    Read arrays = ReadText(Plist("<array></array><array><string>a</string><string>b</string></array>"));
    ASSERT_EQ(arrays.values.size(), 2u);
    EXPECT_EQ(dynamic_cast<const CPListArray&>(*arrays.values[0]).size(), 0u);
    const auto& two = dynamic_cast<const CPListArray&>(*arrays.values[1]);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(dynamic_cast<const CPListString&>(*two[1]).Value(), L"b");

    // Without a loaded document ReadPList returns an error code, which sets this case apart from a
    // document that merely has no values.
    CZULPListReader unloaded;
    CPListArray none;
    EXPECT_EQ(unloaded.ReadPList(none), ZULERROR_EMPTY_VALUE);
}

TEST(PListReader, DictionariesIterateByKeyAndRefuseBadEntries) {
    Read ordered = ReadText(Plist("<dict><key>b</key><string>2</string><key>a</key><string>1</string></dict>"));
    ASSERT_EQ(ordered.values.size(), 1u);
    const CPListDictionary& dict = Dict(ordered.values[0]);
    ASSERT_EQ(dict.size(), 2u);
    // Iteration follows the keys and not the document: "b" is written first, yet begin() gives
    // "a".
    EXPECT_EQ(dict.begin()->first, L"a");

    // A failing dictionary gives no value, and reading stops there with 0.
    const char* bad[] = {
        "<dict><key>a</key><string>1</string><key>a</key><string>2</string></dict>",  // key twice
        "<dict><key>n</key><integer></integer></dict>",                               // empty integer
        "<dict><key>n</key><integer>abc</integer></dict>",                            // refused conversion
        "<dict><key>n</key><integer>2147483648</integer></dict>",                     // out of range
        "<dict><key></key><string>x</string></dict>",                                 // empty key
        "<dict><key>lonely</key></dict>",                                             // no value
        "<dict><key>a</key><unknown/></dict>",                                        // no such element
        "<dict><key>a</key><array><string>x</string><other/></array></dict>",         // inner array fails
    };
    for (const char* body : bad) {
        // The string after the dictionary tells stopping from skipping. Were the bad dictionary
        // only skipped, the list would hold "after" and not be empty. The result is 0 either way,
        // so callers cannot detect the failure from it.
        Read r = ReadText(Plist(std::string(body) + "<string>after</string>"));
        EXPECT_EQ(r.result, 0) << body;
        EXPECT_TRUE(r.values.empty()) << body;
    }
}

TEST(PListReader, ValuesOfEveryType) {
    // Blanks around -42 and the fraction in 4.5 are accepted inside an integer element, although
    // "abc" or an empty element makes the whole dictionary fail.
    Read r = ReadText(Plist(
        "<dict>"
        "<key>s</key><string>text &amp; more</string>"
        "<key>empty</key><string></string>"
        "<key>i</key><integer> -42 </integer>"
        "<key>half</key><integer>4.5</integer>"
        "<key>r</key><real>2.5</real>"
        "<key>t</key><true/><key>f</key><false/>"
        "<key>d</key><date>2026-12-19T03:00:00Z</date>"
        "<key>data</key><data>QUJD</data>"
        "<key>nested</key><array><dict><key>x</key><integer>1</integer></dict></array>"
        "</dict>"));
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.values.size(), 1u);
    const CPListDictionary& d = Dict(r.values[0]);
    std::wstring s;
    EXPECT_EQ(CZULPListReader::GetPListString(d, L"s", s), 0);
    EXPECT_EQ(s, L"text & more");
    // An empty string element is a present value and returns 0 with empty text; only a missing key
    // gives ZULERROR_XML_NOT_FOUND.
    EXPECT_EQ(CZULPListReader::GetPListString(d, L"empty", s), 0);
    EXPECT_EQ(s, L"");
    EXPECT_EQ(CZULPListReader::GetPListString(d, L"d", s), ZULERROR_INVALID_TYPE) << "a date is not a string";
    EXPECT_EQ(CZULPListReader::GetPListString(d, L"absent", s), ZULERROR_XML_NOT_FOUND);
    EXPECT_EQ(d.find(L"d")->second->Type(), PListObjectType_Date);
    EXPECT_EQ(dynamic_cast<const CPListDate&>(*d.find(L"d")->second).Value(), L"2026-12-19T03:00:00Z");

    uint32_t v = 99;
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"i", v), 0);
    // A negative integer arrives in the unsigned variable as its two's complement bits, so -42
    // reads as 4294967254 until it is cast back.
    EXPECT_EQ(static_cast<int32_t>(v), -42);
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"half", v), 0);
    // 4.5 lies halfway between 4 and 5 and goes to the even 4. Rounding halves up would give 5.
    EXPECT_EQ(v, 4u) << "rounded to even";
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"t", v), 0);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"f", v), 0);
    EXPECT_EQ(v, 0u);
    // Integer and boolean elements convert to a number, but a real element is refused even though
    // an integer element may carry a fraction.
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"r", v), ZULERROR_INVALID_TYPE);
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"absent", v), ZULERROR_XML_NOT_FOUND);
    EXPECT_EQ(d.find(L"r")->second->Type(), PListObjectType_Real);
    EXPECT_DOUBLE_EQ(dynamic_cast<const CPListNumber<double>&>(*d.find(L"r")->second).Value(), 2.5);

    const auto& data = dynamic_cast<const CPListData&>(*d.find(L"data")->second);
    // Type() cannot tell data from an array, so code that must know the difference has to use
    // dynamic_cast, as the line above does.
    EXPECT_EQ(data.Type(), PListObjectType_Array) << "data reports the array's code";
    EXPECT_EQ(std::string(data.Value().begin(), data.Value().end()), "QUJD") << "not base64-decoded";

    const CPListDictionary* nested = nullptr;
    EXPECT_EQ(CZULPListReader::GetPListDictionary(d, L"s", nested), ZULERROR_INVALID_TYPE);
    // A type mismatch leaves the output pointer null, so it must not be dereferenced unless the
    // call returned 0.
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(d.find(L"nested")->second->Type(), PListObjectType_Array);
}

TEST(PListReader, LenientNumbersFromStrings) {
    // Strings convert more loosely than integer elements: leading blanks are skipped, digits are
    // taken up to the first other character, and text without a number gives 0 with a success
    // result.
    Read r = ReadText(Plist("<dict><key>a</key><string>42abc</string><key>b</key><string>  -7</string>"
                            "<key>c</key><string>none</string><key>d</key><string>300</string></dict>"));
    ASSERT_EQ(r.values.size(), 1u);
    const CPListDictionary& d = Dict(r.values[0]);
    const struct { const wchar_t* key; uint32_t value; } cases[] = {{L"a", 42}, {L"b", static_cast<uint32_t>(-7)}, {L"c", 0}, {L"d", 300}};
    for (const auto& c : cases) {
        // The start value differs from each expected one, so the 0 for "none" proves that the
        // getter wrote to the output.
        uint32_t v = 1234;
        EXPECT_EQ(CZULPListReader::GetPListValue(d, c.key, v), 0) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    uint8_t byte = 0;
    EXPECT_EQ(CZULPListReader::GetPListValue(d, L"d", byte), 0);
    // A narrower output keeps only the low bits and the call still returns 0: 300 is 0x12C, so the
    // byte becomes 0x2C, which is 44.
    EXPECT_EQ(byte, 300 & 0xFF);
}

TEST(PListReader, MalformedAndDeepDocumentsFailCleanly) {
    CZULPListReader reader;
    // One reader takes all the texts in turn, so each refusal must leave it able to refuse the
    // next. The last text fails because a document may have only one root element.
    for (const char* text : {"", "<plist>", "<plist><dict></plist>", "not xml at all", "<plist></plist><plist/>"})
        EXPECT_FALSE(reader.LoadText(text, strlen(text))) << text;
    std::string deep;
    // The document is well formed, so LoadText accepts it and the result is 0 and not -99. The
    // nesting limit takes effect later, in ReadPList.
    for (int i = 0; i < 200; ++i) deep += "<array>";
    for (int i = 0; i < 200; ++i) deep += "</array>";
    Read r = ReadText(Plist(deep));
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.values.empty()) << "nesting beyond the limit gives no value";
    EXPECT_FALSE(reader.Load((kvtest::TestFolder() + L"/absent.plist").c_str()));
}

// ---- custom media ----

std::string PaperFile(const std::string& media, const std::string& device = "KV470", const std::string& format = "1.0.0.0") {
    // The defaults pass the model and version checks, so a test has to name only what it wants
    // refused. The media argument is a run of key and dictionary pairs, as FullMedium and
    // BaseMedium build them.
    return Plist("<dict><key>DeviceID</key><string>" + device +
                 "</string><key>MediaVersion</key><string>3.1</string><key>FormatVersion</key><string>" + format +
                 "</string><key>MediaDefinition</key><dict>" + media + "</dict></dict>");
}

std::string FullMedium(const std::string& key, int ui, const std::string& extra = "") {
    // Names and profile files contain the key, so a value taken from the wrong medium shows up in
    // a comparison. The extra text lands inside the medium's dictionary, after its regular
    // entries.
    return "<key>" + key + "</key><dict><key>UINumber</key><integer>" + std::to_string(ui) +
           "</integer><key>BaseMediaID</key><integer>80</integer>"
           "<key>MediaName</key><dict><key>en</key><string>Custom " + key +
           "</string><key>zh_CN</key><string>Z" + key +
           "</string></dict>"
           "<key>Profile</key><dict><key>Normal</key><string>n" + key + ".icc</string><key>Quality</key><string>q" + key +
           ".icc</string></dict>"
           "<key>PaperLength</key><string>1000</string><key>CutCountParameter</key><integer>3</integer>"
           "<key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-2</integer></dict>"
           "<key>PaperFeedAdjustment</key><dict><key>10</key><integer>5</integer><key>2</key><integer>-1</integer></dict>" +
           extra + "</dict>";
}

std::string BaseMedium(const std::string& key, int ui, bool markBase = true) {
    // With markBase false the medium has neither the base mark nor a BaseMediaID, a combination
    // that GetAllMediaDefinitions refuses.
    return "<key>" + key + "</key><dict><key>UINumber</key><integer>" + std::to_string(ui) + "</integer>" +
           (markBase ? "<key>IsBaseMedia</key><true/>" : "") +
           "<key>MediaName</key><dict><key>en</key><string>Base</string></dict>"
           "<key>Profile</key><dict><key>Draft</key><string>base.icc</string></dict></dict>";
}

int Load(CZULCustomMediaParser& parser, const std::string& text) { return parser.LoadText(text.data(), text.size()); }

TEST(CustomMedia, ModelAndFormatVersionAreChecked) {
    const struct { const char* device; const char* format; int result; } cases[] = {
        {"KV470", "1.0.0.0", 0},   {"KV470", "0.9.9.9", 0},   {"KV470", "1.12.0.7", 0},
        {"kv470", "1.0.0.0", ZULERROR_INVALID_FORMAT},         {"KV471", "1.0.0.0", ZULERROR_INVALID_FORMAT},
        {"KV470", "2.0.0.0", ZULERROR_INVALID_FORMAT},         {"KV470", "1.0.0", ZULERROR_INVALID_FORMAT},
        {"KV470", "1.0", ZULERROR_INVALID_FORMAT},             {"KV470", "1.0.0.x", ZULERROR_INVALID_FORMAT},
        {"KV470", "-1.0.0.0", ZULERROR_INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        CZULCustomMediaParser parser;
        EXPECT_EQ(Load(parser, PaperFile(FullMedium("01", 1), c.device, c.format)), c.result) << c.device << " " << c.format;
    }
    // A parser whose own file does not exist, so that what it keeps after a refusal is not
    // hidden by the machine's paper-definition file, which other programs write.
    CZULCustomMediaParser parser((std::filesystem::path(kvtest::TestFolder()) / L"absent.xml").wstring());
    EXPECT_EQ(Load(parser, Plist("<array/>")), ZULERROR_INVALID_TYPE) << "no root dictionary";
    // The model is right here, but the other root entries, such as FormatVersion, are absent,
    // which gives a different code from a version that is present and refused.
    EXPECT_EQ(Load(parser, Plist("<dict><key>DeviceID</key><string>KV470</string></dict>")), ZULERROR_XML_NOT_FOUND);
    EXPECT_EQ(Load(parser, "<plist><dict>"), ZULERROR_EMPTY_VALUE);
    // With no text kept, asking for the count makes the parser turn to its own file, which is
    // absent here, so the answer is 0.
    EXPECT_EQ(parser.GetMediaCount(), 0u) << "a refused text is not kept";
}

TEST(CustomMedia, UserInterfaceOrderAndSummaries) {
    CZULCustomMediaParser parser;
    // The user-interface numbers are 2, 1, 0 and 1 for media 01 to 04, giving one tie and one
    // zero.
    ASSERT_EQ(Load(parser, PaperFile(FullMedium("01", 2) + FullMedium("02", 1) + FullMedium("03", 0) + FullMedium("04", 1))), 0);
    EXPECT_EQ(parser.GetMediaCount(), 4u);
    // Media are sorted by rising user-interface number, and the tie between 02 and 04 goes to the
    // lower medium number. Number 0 means hidden: medium 03 comes last instead of first and
    // carries the flag.
    const struct { int number; uint32_t flags; } order[] = {{2, 0}, {4, 0}, {1, 0}, {3, ZULCustomMediaFlag_Hidden}};
    for (uint32_t i = 0; i < 4; ++i) {
        stCustomMediaSummary summary{};
        ASSERT_EQ(parser.GetMediaSummary(i, summary), 0) << i;
        EXPECT_EQ(summary.nMediaNumber, order[i].number) << i;
        EXPECT_EQ(summary.unFlags, order[i].flags) << i;
        EXPECT_EQ(summary.nBaseMediaID, 80);
    }
    stCustomMediaSummary summary{};
    // Valid indexes run from 0 to the count minus one, so 4 is the first one refused for four
    // media.
    EXPECT_EQ(parser.GetMediaSummary(4, summary), ZULERROR_PARAMETER);
}

TEST(CustomMedia, FullDefinitionsNamesAndProfiles) {
    CZULCustomMediaParser parser;
    ASSERT_EQ(Load(parser, PaperFile(FullMedium("07", 1) + BaseMedium("80", 2))), 0);
    stCustomMediaDefinition def;
    ASSERT_EQ(parser.GetMediaDefinition(0, def), 0);
    EXPECT_EQ(def.nMediaNumber, 7);
    EXPECT_EQ(def.unPaperLength, 1000u) << "a number written as a string is accepted";
    EXPECT_EQ(def.unCutCountParameter, 3u);
    EXPECT_EQ(def.unUINumber, 1u);
    // Language names become Windows language identifiers as map keys: "en" is stored under 1033
    // and "zh_CN" under 2052.
    EXPECT_EQ(def.mapMediaName.at(1033), L"Custom 07");
    EXPECT_EQ(def.mapMediaName.at(2052), L"Z07") << "zh_CN reads as zh-CN";
    // Quality names become numbers too, and the same numbers serve profiles and adjustments: Draft
    // is 1, Normal is 2 and Quality is 3.
    EXPECT_EQ(def.mapProfileName.at(2), L"n07.icc");
    EXPECT_EQ(def.mapBiDAdjustment.at(1), -2);
    // The keys of this dictionary are numbers written as text and are stored as integers, so "10"
    // and "2" are found under 10 and 2.
    EXPECT_EQ(def.mapPaperFeedAdjustment.at(10), 5);
    EXPECT_EQ(def.mapPaperFeedAdjustment.at(2), -1);

    stCustomMediaDefinition base;
    ASSERT_EQ(parser.GetMediaDefinition(1, base), 0);
    // BaseMedium writes no BaseMediaID; a base medium reports its own number, here 80 from its
    // key.
    EXPECT_EQ(base.nBaseMediaID, 80);
    EXPECT_EQ(base.unFlags, ZULCustomMediaFlag_BaseMedia);
    // Missing optional entries do not fail the call: numbers read as 0 and maps stay empty.
    EXPECT_EQ(base.unPaperLength, 0u);
    EXPECT_TRUE(base.mapBiDAdjustment.empty());

    std::wstring text;
    EXPECT_EQ(parser.GetMediaName(7, 1033, text), 0);
    EXPECT_EQ(text, L"Custom 07");
    // A language that the medium lacks and a medium number that does not exist give the same code,
    // so callers cannot tell the two apart by it.
    EXPECT_EQ(parser.GetMediaName(7, 1041, text), ZULERROR_XML_NOT_FOUND);
    EXPECT_EQ(parser.GetMediaName(9, 1033, text), ZULERROR_XML_NOT_FOUND);
    EXPECT_EQ(parser.GetICCProfileName(7, 3, text), 0);
    EXPECT_EQ(text, L"q07.icc");
    // Medium 7 has profiles for Normal and Quality but none for Draft, and no other profile is put
    // in its place.
    EXPECT_EQ(parser.GetICCProfileName(7, 1, text), ZULERROR_XML_NOT_FOUND);

    CustomMediaDefinition all;
    ASSERT_EQ(parser.GetAllMediaDefinitions(all), 0);
    EXPECT_EQ(all.wstrDeviceID, L"KV470");
    EXPECT_EQ(all.wstrMediaVersion, L"3.1");
    ASSERT_EQ(all.mapMedia.size(), 2u);
    // The map is keyed by medium number. Medium 80 is at index 1 for GetMediaDefinition but must
    // be looked up here as 80.
    EXPECT_EQ(all.mapMedia.at(80).unFlags, ZULCustomMediaFlag_BaseMedia);
}

TEST(CustomMedia, MalformedMediaFailWithTheirCodes) {
    // An unknown entry in a medium is ignored, but an unknown quality such as "Best" or an unknown
    // language such as "xx" is an error, each with its own code.
    const struct { std::string media; int result; } cases[] = {
        {BaseMedium("05", 1, false), ZULERROR_XML_NOT_FOUND},  // not base, no BaseMediaID
        {FullMedium("05", 1, "<key>Extra</key><string/>"), 0},
        {"<key>05</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/>"
         "<key>MediaName</key><dict/><key>Profile</key><dict><key>Best</key><string>x</string></dict></dict>",
         ZULERROR_INVALID_TYPE},
        {"<key>05</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/>"
         "<key>MediaName</key><dict><key>xx</key><string>x</string></dict><key>Profile</key><dict/></dict>",
         ZULERROR_SYSTEM},
        {"<key>05</key><dict><key>UINumber</key><integer>1</integer><key>IsBaseMedia</key><true/>"
         "<key>MediaName</key><dict><key>en</key><integer>3</integer></dict><key>Profile</key><dict/></dict>",
         ZULERROR_INVALID_TYPE},
        {"<key>05</key><string>not a medium</string>", ZULERROR_INVALID_TYPE},
    };
    for (const auto& c : cases) {
        CZULCustomMediaParser parser;
        // LoadText succeeds even for the bad media, because their contents are checked only when
        // the definitions are read. A result of 0 from loading therefore says nothing about the
        // media themselves.
        ASSERT_EQ(Load(parser, PaperFile(c.media)), 0) << c.media;
        CustomMediaDefinition all;
        EXPECT_EQ(parser.GetAllMediaDefinitions(all), c.result) << c.media;
    }
    // A key without the zero padding is not found by number.
    CZULCustomMediaParser parser;
    // Lookup by number uses a two-digit key, so 7 is sought as "07" and misses this medium, which
    // is stored under "7".
    ASSERT_EQ(Load(parser, PaperFile(FullMedium("7", 1))), 0);
    std::wstring name;
    EXPECT_EQ(parser.GetMediaName(7, 1033, name), ZULERROR_XML_NOT_FOUND);
}

TEST(CustomMedia, MissingFileIsReportedEveryTime) {
    CZULCustomMediaParser parser(kvtest::TestFolder() + L"/absent.xml");
    // The count has no error code, so a missing file looks the same as a file without media.
    // GetMediaSummary tells them apart.
    EXPECT_EQ(parser.GetMediaCount(), 0u);
    stCustomMediaSummary summary{};
    EXPECT_EQ(parser.GetMediaSummary(0, summary), ZULERROR_EMPTY_VALUE);
    // The repeated call must return the same code, so a failed load may not leave the parser
    // looking as if it had loaded an empty file.
    EXPECT_EQ(parser.GetMediaSummary(0, summary), ZULERROR_EMPTY_VALUE);

    // Once a file has loaded, the parser keeps it.
    std::wstring path = kvtest::WriteTestFile(L"PaperDefinition.xml", PaperFile(FullMedium("01", 1)));
    CZULCustomMediaParser fromFile;
    fromFile.SetFilePath(path);
    // This first query loads the file, so the path has to be set before it.
    EXPECT_EQ(fromFile.GetMediaCount(), 1u);
    kvtest::WriteTestFile(L"PaperDefinition.xml", PaperFile(FullMedium("01", 1) + FullMedium("02", 1)));
    // The file now holds two media; a count of 2 would mean that the parser had read it again.
    EXPECT_EQ(fromFile.GetMediaCount(), 1u);
}

}  // namespace
