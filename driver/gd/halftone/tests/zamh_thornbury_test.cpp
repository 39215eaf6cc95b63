// The authored resource module: every print mode of the KV470 builds an engine (through the
// probe road, which loads every table a row names), and broken tables give their codes.
#include <gtest/gtest.h>

#include <memory>

#include "driver/gd/halftone/tests/zamh_probe_road.h"
#include "driver/gd/halftone/tests/zamh_test_support.h"
#include "driver/gd/halftone/zamh_api.h"
#include "driver/gd/resources/tools/zamh_writers.h"

namespace {

// Tries 456 modes with three conversion modes each. Document 2 is left out for conversion 1, which
// drops 48 of the 1368 combinations, so a full pass builds 1320 engines. The first engine that
// fails to build ends the test, and the message names its mode.
TEST(Thornbury, EveryPrintModeBuildsAnEngine) {
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    int count = 0;
    for (const PrintMode& m : KV470Modes()) {
        for (std::uint32_t conversion : {0u, 1u, 4u}) {
            PrintMode mode = m;
            mode.conversion = conversion;
            if (conversion == 1 && m.document == 2) continue;   // GRAPH with a gray table needs mode 0
            InitBlock b(mode);
            // Document 7 is the gray engine: it is initialised with param mode 0 and must come out
            // as kind 1, while the other documents use mode 1 and give kind 0.
            b.param.mode = m.document == 7 ? 0 : 1;
            b.param.plane2 = &b.plane2;
            ZamhEngine* engine = nullptr;
            const std::int32_t r = ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads);
            ASSERT_EQ(r, 0) << "method " << m.method << " media " << m.media << " " << m.h << "x" << m.v << " document "
                            << m.document << " bits " << m.bits << " ink set " << m.ink_set << " conversion " << conversion;
            EXPECT_EQ(engine->kind, m.document == 7 ? 1u : 0u);
            // The work size must exceed the pool header alone, which shows that tables were really
            // allocated for the engine.
            EXPECT_GT(ZamhEngineWorkSize(engine), static_cast<std::int64_t>(sizeof(ZamhPool)));
            EXPECT_EQ(ZamhPageEnd(engine), 0);
            EXPECT_EQ(ZamhEndEngine(engine), 0);
            ++count;
        }
    }
    // The log gathers over the whole run, so the builds of the two probe roads must add up to the
    // engines counted here. The second check makes sure the gray modes reached their own road.
    EXPECT_EQ(log.built_std + log.built_mode7, count);
    EXPECT_GT(log.built_mode7, 0);
}

// Works on the expanded text of table 0: reads the name lists, finds the column heading, then
// splits the rows by hand, so that ZamhParseParamTable is checked against an independent reading
// of the same text.
TEST(Thornbury, EveryRowOfTheParameterTableIsReached) {
    // Each data row of the text, turned back into a key through the name lists, is the row found
    // for that key, and an engine builds from it (ink set 9, and ink set 0 for the default type).
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhTableAccess* access = ZamhOpenTables(pool, &ThornburyTables(), &status);
    std::size_t size = 0;
    const std::uint8_t* t = ZamhLoadTable(access, 0, &status, &size);
    ASSERT_NE(t, nullptr);
    // Copied because the table is freed and the pool destroyed just below. The name spans read
    // later are taken from this string, so it must stay unchanged while names is in use.
    const std::string text(reinterpret_cast<const char*>(t), size);
    ZamhFreeTable(access);
    ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
    ZamhParamNames names{};
    ASSERT_EQ(ZamhReadParamNames(&names, text.data(), text.size()), 0);
    // The position of a name in its list is the numeric code used in the key, so this turns a
    // column's text back into a number. An unlisted name gives -1, which the assertion in the loop
    // catches.
    auto index_of = [](const ZamhTextSpan* list, int count, const std::string& name) {
        for (int i = 0; i < count; ++i)
            if (std::string(list[i].start, list[i].length) == name) return i;
        return -1;
    };
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    std::size_t at = text.find("\r\nCMM-ID");
    ASSERT_NE(at, std::string::npos);
    // Stepping past the line break in front of the heading lets the next search find the heading's
    // own end; two more characters reach the first data row.
    at = text.find("\r\n", at + 2) + 2;
    int rows = 0;
    // The rows end at the first line that begins with a slash.
    while (text[at] != '/') {
        const std::size_t end = text.find("\r\n", at);
        std::vector<std::string> f;
        std::string field;
        // The added tab closes the last field, which would otherwise never be pushed. Empty fields
        // are kept, so the column numbers stay fixed.
        for (char c : text.substr(at, end - at) + "\t") {
            if (c == '\t') {
                f.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        at = end + 2;
        ASSERT_GE(f.size(), 27u);
        const int method = index_of(names.methods, names.method_count, f[13]);
        const int media = index_of(names.media, names.media_count, f[14]);
        const int document = index_of(names.documents, names.document_count, f[17]);
        ASSERT_TRUE(method >= 0 && media >= 0 && document >= 0) << f[13] << " " << f[14] << " " << f[17];
        PrintMode mode{static_cast<std::uint32_t>(method), static_cast<std::uint32_t>(media),
                       static_cast<std::uint32_t>(std::stoi(f[15])), static_cast<std::uint32_t>(std::stoi(f[16])),
                       static_cast<std::uint32_t>(document), static_cast<std::uint32_t>(std::stoi(f[19])), 3};
        // Colour rows print the head's six inks (ink set 3); the gray engine's rows ink set 9.
        for (std::uint32_t ink_set : {document == 7 ? 9u : 3u, 0u}) {
            // Ink set 0 can only be expected to find this row when its document is the default
            // one; for other documents the lookup is not tried.
            if (ink_set == 0 && f[17] != std::string(names.default_document.start, names.default_document.length)) continue;
            mode.ink_set = ink_set;
            InitBlock b(mode);
            const ZamhParamKey key = ZamhMakeParamKey(&b.plane, &b.ink);
            ZamhParamRow row{};
            ASSERT_EQ(ZamhParseParamTable(&row, &key, text.data(), text.size()), 0) << "row " << rows;
            EXPECT_EQ(row.cmm_id, std::stoi(f[0])) << "row " << rows;
            // The SMB id has two columns: 6 for a nonzero ink set and 7 for ink set 0. A row
            // reached with ink set 3 is therefore compared with f[6], and the same row reached
            // with 0 with f[7].
            EXPECT_EQ(row.smb_id, std::stoi(f[ink_set ? 6 : 7])) << "row " << rows;
            ZamhEngine* engine = nullptr;
            ASSERT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads), 0) << "row " << rows;
            EXPECT_EQ(ZamhEndEngine(engine), 0);
        }
        ++rows;
    }
    // Guards against a loop that stops early and passes with few rows checked; it must change
    // along with the number of rows in the table.
    EXPECT_EQ(rows, 216);
}

TEST(Thornbury, ContainersRoundTrip) {
    // Every table expands; expanded and compressed again, it expands to the same bytes.
    ZamhMemoryTables copy = ThornburyCopy();
    ASSERT_GT(copy.All().size(), 20u);
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhTableAccess* access = ZamhOpenTables(pool, &copy, &status);
    auto state = std::make_unique<ZamhDecoderState>();
    int containers = 0;
    for (const auto& [id, bytes] : copy.All()) {
        std::size_t size = 0;
        // Table numbers are resource ids less 100, so resource 510 is loaded as table 410.
        const std::uint8_t* t = ZamhLoadTable(access, static_cast<std::int32_t>(id - 100), &status, &size);
        ASSERT_NE(t, nullptr) << id << " status " << status;
        // Tables stored plain are only loaded; the round trip applies to those that the loader had
        // to expand.
        if (access->work->expanded) {
            ++containers;
            // The expanded bytes are copied out so that the comparison has its own reference,
            // apart from the loader's buffer.
            const std::vector<std::uint8_t> table(t, t + size);
            const std::vector<std::uint8_t> again = zamhtc::Container(table, false);
            std::vector<std::uint8_t> out(size);
            // The decoder takes the packed data that follows the container's first 12 bytes, and
            // must return exactly the expanded size. One decoder state serves all the tables in
            // turn.
            EXPECT_EQ(ZamhDecompress(again.data() + 12, again.size() - 12, out.data(), out.size(), state.get()), size);
            EXPECT_EQ(out, table) << id;
        }
        ZamhFreeTable(access);
    }
    EXPECT_GT(containers, 5);
    ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
}

// Each case damages one resource and expects ZamhInitEngine to return a given code. The mode
// matters as much as the damage: it must select a row that uses the damaged table, which is why
// the gray and matte tables have modes of their own.
TEST(Thornbury, BrokenTablesGiveTheirCodes) {
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    struct Case {
        const char* name;
        std::uint32_t resource;
        int cut;          // bytes to keep (negative: keep all and change the byte)
        std::size_t at;   // byte to change
        std::uint8_t value;
        PrintMode mode;
        std::int32_t expected;
    };
    const PrintMode glossy{3, 18, 720, 360, 6, 2, 3};
    const PrintMode gray{1, 18, 720, 360, 7, 2, 9};
    const PrintMode matte{3, 23, 720, 360, 6, 2, 3};
    const Case cases[] = {
        {"parameter table container cut", 100, 40, 0, 0, glossy, -200},
        {"parameter table missing", 100, 0, 0, 0, glossy, 3},
        {"colour table container cut", 510, 300, 0, 0, glossy, -200},
        {"colour table not a container nor a file", 510, -1, 7, 0xBB, glossy, 14},
        {"curve table cut (plain v5)", 310, 100, 0, 0, glossy, 15},
        {"curve table magic", 310, -1, 5, 0, glossy, 15},
        {"matrix list cut", 400, 20, 0, 0, glossy, 24},
        {"plain matrix cut (plain)", 404, 200, 0, 0, glossy, 22},
        {"offsets cut", 450, 30, 0, 0, glossy, 23},
        {"ink table version", 531, -1, 16, '6', PrintMode{1, 23, 720, 360, 7, 2, 9}, 14},
        {"missing matrix", 402, 0, 0, 0, glossy, 3},
        {"matte colour table cut", 511, 5000, 0, 0, matte, -200},
        {"gray matrix cut", 420, 50, 0, 0, gray, -200},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage of one from reaching the next.
        ZamhMemoryTables tables = ThornburyCopy();
        std::vector<std::uint8_t> bytes = tables.All().at(c.resource);
        // The sign of cut picks the damage: 0 removes the resource, a positive number keeps that
        // many leading bytes, and a negative one overwrites the byte at c.at. With cut 40 the
        // parameter table keeps its first 40 bytes.
        if (c.cut == 0) {
            tables.Erase(c.resource);
        } else {
            if (c.cut > 0) bytes.resize(static_cast<std::size_t>(c.cut));
            else bytes[c.at] = c.value;
            tables.Put(c.resource, bytes);
        }
        InitBlock b(c.mode);
        // Starts as a non-null dummy so that the check below proves a failed init sets the pointer
        // to null and does not merely leave it alone.
        ZamhEngine* engine = reinterpret_cast<ZamhEngine*>(1);
        EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &tables, roads), c.expected) << c.name;
        EXPECT_EQ(engine, nullptr) << c.name;
    }
}

TEST(Thornbury, ParameterTextFaultsGive13) {
    // The parameter text itself, stored plain and broken in its format line.
    ZamhMemoryTables tables = ThornburyCopy();
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhTableAccess* access = ZamhOpenTables(pool, &tables, &status);
    std::size_t size = 0;
    const std::uint8_t* t = ZamhLoadTable(access, 0, &status, &size);
    ASSERT_NE(t, nullptr);
    std::string text(reinterpret_cast<const char*>(t), size);
    ZamhFreeTable(access);
    ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
    ZamhProbeLog log;
    InitBlock b({3, 18, 720, 360, 6, 2, 3});
    // The position is found once in the intact text. Both replacements are five characters long
    // like the original, so everything after the format line keeps its offset.
    const std::size_t format = text.find("//521");
    ASSERT_NE(format, std::string::npos);
    for (const char* bad : {"//499", "//221"}) {
        std::string broken = text;
        broken.replace(format, 5, bad);
        tables.Put(100, std::vector<std::uint8_t>(broken.begin(), broken.end()));
        ZamhEngine* engine = nullptr;
        EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &tables, ZamhProbeRoads(&log)), 13) << bad;
    }
    // Half of the text keeps the format line but loses the later rows and what follows them, so
    // the failure comes from the rows and not from the format check.
    tables.Put(100, std::vector<std::uint8_t>(text.begin(), text.begin() + static_cast<long>(text.size() / 2)));
    ZamhEngine* engine = nullptr;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &tables, ZamhProbeRoads(&log)), 13) << "text cut in the rows";
}

}  // namespace
