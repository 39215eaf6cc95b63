/*
 * Checks how the parameter-table parser picks a row for a key, which result code it returns for
 * bad text, and how it reads integers and name lists. Table() builds a small text in memory, Key()
 * names the row wanted, and Parse() runs the parser on a cleared row. Several tests damage one
 * spot of a good table with find and replace, so they depend on the exact default text in Table().
 * Result 0 means a row was found, 18 that no usable row matches, and 13 that the text is
 * malformed.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/gd/halftone/zamh_param.h"

namespace {

// A small table in the resource module's layout (tabs between fields).
std::string Table(const std::string& format = "521", const std::string& header = "", const std::string& rows = "") {
    // An empty argument selects the default header, so a caller cannot ask for a table with no
    // header. The same holds for the rows below.
    const std::string h = header.empty()
                              ? "CMM-ID\tcLUT-ID\teCnv-ID\tcsMat-ID\tsrcProf-ID\tINK-ID\tcSMB-ID\tmSMB-ID\tubec_dither\tubec_extbl"
                                "\tubec_vinfo\tubec_tmp\tHT-ID\tHalftone\tmedia\tH-RES\tV-RES\tDocType\tsubType\tOUT_BIT\tink_set"
                                "\tcDbG0\tcDbG255\tmDbg0\tmDbg255\tGRID\tMicro"
                              : header;
    const std::string r = rows.empty()
                              ? "410\t0\t0\t-1\t-1\t610\t210\t211\t300\t-1\t350\t-1\t1\tDB\tPGLOSSY\t720\t360\tSTANDARD\t0\t2\t0PK\t0\t255\t0\t255\t17\tGL\r\n"
                                "411\t0\t0\t-1\t-1\t611\t212\t213\t301\t-1\t351\t-1\t0\tED\tPMATTE\t1440\t720\tPHOTO\t0\t1\t12MK\t0\t255\t0\t255\t17\tMT\r\n"
                              : rows;
    // The line starting with a slash ends the rows. The lists after it give names their index:
    // PLAIN is media 0, PGLOSSY 1 and PMATTE 2, while PHOTO is document 0 and STANDARD 6. The last
    // line is the default document.
    return "a title line\r\n//" + format + "\tformat\r\ni\ti\r\n" + h + "\r\n" + r +
           "/\r\n\tNO-HT\tED\tDA\tDB\r\n\tPLAIN\tPGLOSSY@ the rest is skipped\r\n\tPMATTE\r\n\tPHOTO\tTEXT\tGRAPH\tCAD\tNOADJ"
           "\tVIVID\tSTANDARD\tGRAY\r\n\tSTANDARD\r\n";
}

// The argument order differs from the struct's: kind comes first here but fourth in ZamhParamKey.
// Ink set defaults to 9, a non-zero value, which selects the cSMB-ID column.
ZamhParamKey Key(std::uint32_t kind, std::uint32_t media, std::uint32_t doc, std::uint32_t h, std::uint32_t v,
                 std::uint32_t bits, std::uint32_t ink_set = 9) {
    return {0, media, doc, kind, ink_set, h, v, bits};
}

// Clears the row first, so a value left by an earlier parse cannot satisfy a later expectation.
std::int32_t Parse(const std::string& text, const ZamhParamKey& key, ZamhParamRow* row) {
    *row = {};
    return ZamhParseParamTable(row, &key, text.data(), text.size());
}

TEST(ParamTable, FindsTheRowOfTheKey) {
    ZamhParamRow row{};
    ASSERT_EQ(Parse(Table(), Key(3, 1, 6, 720, 360, 2), &row), 0);
    EXPECT_EQ(row.cmm_id, 410);
    EXPECT_EQ(row.smb_id, 210) << "cSMB for a non-zero ink set";
    EXPECT_EQ(row.ink_id, 610);
    EXPECT_EQ(row.ht_id, 1);
    EXPECT_EQ(row.csmat_id, -1);
    EXPECT_EQ(row.srcprof_id, -1);
    EXPECT_EQ(row.ubec_dither, 300);
    EXPECT_EQ(row.ubec_extbl, -1);
    EXPECT_EQ(row.ubec_vinfo, 350);
    EXPECT_STREQ(row.ink_set_text, "0PK");
    EXPECT_STREQ(row.micro_text, "GL");
    // The media list continues over the at sign: PMATTE is index 2.
    ASSERT_EQ(Parse(Table(), Key(1, 2, 0, 1440, 720, 1), &row), 0);
    EXPECT_EQ(row.cmm_id, 411);
    EXPECT_EQ(row.ht_id, -1) << "HT-ID 0 is stored as -1";
    EXPECT_STREQ(row.ink_set_text, "12MK");
}

TEST(ParamTable, InkSetZeroUsesTheDefaultDocumentAndMonoCurves) {
    ZamhParamRow row{};
    // Document 0 is PHOTO, and no PGLOSSY row has it. The parse succeeds because ink set 0 takes
    // the default document, STANDARD, and so reaches row 410.
    ASSERT_EQ(Parse(Table(), Key(3, 1, 0, 720, 360, 2, 0), &row), 0) << "document key 0 but ink set 0: STANDARD";
    EXPECT_EQ(row.smb_id, 211);
}

TEST(ParamTable, NoRowOrUnsupportedRowGives18) {
    ZamhParamRow row{};
    EXPECT_EQ(Parse(Table(), Key(3, 1, 6, 720, 720, 2), &row), 18);
    // Document 5 is VIVID, a listed name that no row uses.
    EXPECT_EQ(Parse(Table(), Key(3, 1, 5, 720, 360, 2), &row), 18);
    std::string csmat = Table();
    // Only the csMat-ID changes, from -1 to 7. The row still matches the key but is turned down
    // for its contents, as is the row with CMM-ID 0 below.
    csmat.replace(csmat.find("410\t0\t0\t-1"), 10, "410\t0\t0\t7");
    EXPECT_EQ(Parse(csmat, Key(3, 1, 6, 720, 360, 2), &row), 18);
    std::string cmm0 = Table();
    cmm0.replace(cmm0.find("410\t"), 4, "0\t");
    EXPECT_EQ(Parse(cmm0, Key(3, 1, 6, 720, 360, 2), &row), 18);
}

TEST(ParamTable, FormatFaultsGive13) {
    ZamhParamRow row{};
    const ZamhParamKey key = Key(3, 1, 6, 720, 360, 2);
    EXPECT_EQ(Parse(Table("499"), key, &row), 13);
    EXPECT_EQ(Parse(Table("2521"), key, &row), 13);
    std::string moved = Table();
    moved.replace(moved.find("\tOUT_BIT\tink_set"), 16, "\tink_set\tOUT_BIT");
    EXPECT_EQ(Parse(moved, key, &row), 13) << "ink_set not right after OUT_BIT";
    const std::string upper_header =
        "CMM-ID\tcLUT-ID\teCnv-ID\tcsMat-ID\tsrcProf-ID\tINK-ID\tSMB-ID\tx\tHT-ID\tHalftone\tmedia\tH-RES\tV-RES\tDocType"
        "\tsubType\tOUT_BIT\tupper\tlower\tleft\tright";
    EXPECT_EQ(Parse(Table("521", upper_header), key, &row), 13) << "upper without bSMB-ID after SMB-ID";
    std::string no_slash = Table();
    no_slash.erase(no_slash.find("/\r\n"), 3);
    // Erasing the slash and cutting before the name lists leaves a text that stops right after the
    // last row.
    EXPECT_EQ(Parse(no_slash.substr(0, no_slash.find("\tNO-HT")), key, &row), 13) << "no line beginning with '/'";
    EXPECT_EQ(Parse("no slashes here", key, &row), 13);
    EXPECT_EQ(Parse(Table("521", "", "410\t0\t0\t-1\r\n"), key, &row), 13) << "a row that ends before HT-ID";
}

TEST(ParamTable, InkSetTextOfFifteenIsReadWholeSixteenFails) {
    ZamhParamRow row{};
    std::string fifteen = Table();
    // Fifteen characters and the closing zero take 16 bytes. One character more gives 13 instead
    // of a shortened text.
    fifteen.replace(fifteen.find("0PK"), 3, "0PK456789012345");
    ASSERT_EQ(Parse(fifteen, Key(3, 1, 6, 720, 360, 2), &row), 0);
    EXPECT_STREQ(row.ink_set_text, "0PK456789012345");
    std::string sixteen = Table();
    sixteen.replace(sixteen.find("0PK"), 3, "0PK4567890123456");
    EXPECT_EQ(Parse(sixteen, Key(3, 1, 6, 720, 360, 2), &row), 13);
}

TEST(ParamTable, FirstOfEqualRowsWins) {
    // Both rows agree in every column the key selects on, from media to OUT_BIT. They differ in
    // CMM-ID, so 410 or 999 shows which one was taken.
    const std::string rows =
        "410\t0\t0\t-1\t-1\t610\t210\t211\t300\t-1\t350\t-1\t1\tDB\tPGLOSSY\t720\t360\tSTANDARD\t0\t2\t0PK\t0\t255\t0\t255\t17\tGL\r\n"
        "999\t0\t0\t-1\t-1\t610\t210\t211\t300\t-1\t350\t-1\t1\tDB\tPGLOSSY\t720\t360\tSTANDARD\t0\t2\t0X\t1\t255\t0\t255\t17\tZZ\r\n";
    ZamhParamRow row{};
    ASSERT_EQ(Parse(Table("521", "", rows), Key(3, 1, 6, 720, 360, 2), &row), 0);
    EXPECT_EQ(row.cmm_id, 410);
}

TEST(ParamTable, EveryTruncationStopsAtTheEnd) {
    // Truncated texts never read past their end (the sanitizers watch) and never succeed
    // unless the row and the names are complete.
    const std::string full = Table();
    const ZamhParamKey key = Key(3, 1, 6, 720, 360, 2);
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::string cut(full.data(), n);
        // Asks for storage that fits the cut text, so that a read past its end is more likely to
        // leave the allocation and be noticed.
        cut.shrink_to_fit();
        ZamhParamRow row{};
        const std::int32_t r = ZamhParseParamTable(&row, &key, cut.data(), cut.size());
        EXPECT_TRUE(r == 13 || r == 18 || r == 0) << n;
    }
    // A 0 byte ends the text like its end.
    std::string zero = full;
    // The zero replaces the slash after the rows, while the size passed still covers the whole
    // text. The parser must stop there even though a matching row came earlier.
    zero[full.find("/\r\n")] = 0;
    ZamhParamRow row{};
    EXPECT_EQ(ZamhParseParamTable(&row, &key, zero.data(), zero.size()), 13);
}

TEST(ParamTable, ParseInt) {
    EXPECT_EQ(ZamhParseInt("123", 3), 123);
    EXPECT_EQ(ZamhParseInt("-12", 3), -12);
    // A minus sign counts wherever it stands: the digits 1 and 2 still join to 12, and the result
    // is negated. Another character, such as the x below, ends the number.
    EXPECT_EQ(ZamhParseInt("1-2", 3), -12);
    EXPECT_EQ(ZamhParseInt("12x4", 4), 12);
    EXPECT_EQ(ZamhParseInt("abc", 3), 0);
}

TEST(ParamTable, NameLists) {
    const std::string t = Table();
    ZamhParamNames names{};
    ASSERT_EQ(ZamhReadParamNames(&names, t.data(), t.size()), 0);
    EXPECT_EQ(names.method_count, 4);
    EXPECT_EQ(names.media_count, 3);
    EXPECT_EQ(names.document_count, 8);
    // The name is given as a start and a length, so the string is built from both and does not
    // rely on a closing zero.
    EXPECT_EQ(std::string(names.default_document.start, names.default_document.length), "STANDARD");
}

}  // namespace
