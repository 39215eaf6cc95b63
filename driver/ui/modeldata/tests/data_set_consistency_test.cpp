// The KV470 driver data set against what the rest of the suite holds: every media-quality
// record's media reaches a halftone row of Thornbury at its resolution with its ink set, through
// the print-mode definition file's ids, and prints with one of the print-mode records; what
// band output reads of the record (media word, media flag, colour modes) fits its print modes.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct HalftoneRow {
    int media;
    int h, v;
    int inkSet;
};

// "row <methods> <media> <HxV,...> <documents> <bits> ... ink_set=<n><letters>" lines.
std::vector<HalftoneRow> ThornburyRows() {
    std::vector<HalftoneRow> rows;
    std::istringstream in(ReadText(std::string(KV_ROOT) + "/driver/gd/resources/thornbury/params.src"));
    std::string line;
    const std::regex row(R"(^row\s+\S+\s+(\d+)\s+(\S+)\s+.*ink_set=(\d+))");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, row)) continue;
        std::istringstream res(m[2].str());
        std::string r;
        while (std::getline(res, r, ',')) {
            const auto x = r.find('x');
            rows.push_back({std::stoi(m[1].str()), std::stoi(r.substr(0, x)), std::stoi(r.substr(x + 1)), std::stoi(m[3].str())});
        }
    }
    return rows;
}

std::set<int> PrintModeRecords() {
    const std::string text = ReadText(std::string(KV_ROOT) + "/driver/gd/resources/printmode/printmode_tables.py");
    std::set<int> ids;
    const auto at = text.find("'entries': [");
    const auto end = text.find(']', at);
    const std::regex pair(R"(\((\d+),\s*(\d+)\))");
    const std::string list = text.substr(at, end - at);
    for (std::sregex_iterator it(list.begin(), list.end(), pair), e; it != e; ++it) ids.insert(std::stoi((*it)[1].str()));
    return ids;
}

// drv_id -> (htm_id, fw_id) of the media or quality definitions of a print-mode definition file
// (default: the data set's).
std::map<int, std::pair<int, int>> Definitions(const std::string& element,
                                               const std::string& file = std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml") {
    std::map<int, std::pair<int, int>> out;
    const std::string text = ReadText(file);
    const std::regex def("<" + element + R"re( sys_id="\d+" drv_id="(\d+)" htm_id="(\d+)" fw_id="(\d+)"/>)re");
    for (std::sregex_iterator it(text.begin(), text.end(), def), e; it != e; ++it)
        out[std::stoi((*it)[1].str())] = {std::stoi((*it)[2].str()), std::stoi((*it)[3].str())};
    return out;
}

TEST_F(KV470Model, EveryMediaQualityRecordHasItsHalftoneRowAndPrintMode) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    const auto rows = ThornburyRows();
    const auto printModes = PrintModeRecords();
    const auto media = Definitions("media_def");
    const auto qualities = Definitions("quality_def");
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(printModes, (std::set<int>{64, 80, 112}));
    ASSERT_EQ(media.size(), 3u);

    std::uint32_t records = 0, mediaTypes = 0;
    cfg.GetMediaCount(&records);
    cfg.GetMediaCountEx(&mediaTypes, 1);
    ASSERT_EQ(records, 9u);
    std::set<int> bandMedia;
    for (std::uint16_t q = 0; q < records; ++q) {
        std::uint32_t number = 0;
        ASSERT_EQ(cfg.GetMediaIdAt(q, &number), 1);
        int type = -1;
        for (std::uint16_t t = 0; t < mediaTypes; ++t) {
            std::uint32_t n = 0;
            if (cfg.GetMediaNumber(t, &n) && n == number) type = t;
        }
        ASSERT_GE(type, 0) << "record " << q << ": media " << number << " is no media type";
        std::uint32_t inkSet = 0, row = 0;
        cfg.GetMediaValue12(static_cast<std::uint16_t>(type), &inkSet);
        cfg.GetMediaValue13(static_cast<std::uint16_t>(type), &row);
        ASSERT_EQ(media.count(static_cast<int>(number)), 1u) << "media " << number << " not in the print-mode definition";
        const auto [band, firmware] = media.at(static_cast<int>(number));
        EXPECT_GE(band, 1);
        EXPECT_LE(band, 3) << "band output takes media 1-3";
        // The print-job SDK names the printer's paper kinds 0, 1, 50 and 80-95 as media 700, 701,
        // 702 and 720-735 and compares that with a job's media: each media is the SDK's number of
        // its firmware paper.
        const int sdkMedia = firmware == 0 ? 700 : firmware == 1 ? 701 : firmware == 50 ? 702
                           : firmware >= 80 && firmware <= 95 ? firmware + 640 : -1;
        EXPECT_EQ(static_cast<int>(number), sdkMedia) << "media " << number << ", firmware paper " << firmware;
        bandMedia.insert(band);
        // What band output reads of the record through the job-parameter builder: the media word's
        // halves are the print resolution, and media flag 0x4000 gives two bits per dot.
        std::uint32_t mediaWord = 0, recordFlags = 0;
        ASSERT_EQ(cfg.GetMediaWord(q, &mediaWord), 1);
        ASSERT_EQ(cfg.GetQualityFlags(q, &recordFlags), 1);
        EXPECT_NE(recordFlags & 0x4000u, 0u) << "record " << q << ": two bits per dot";
        for (int mode = 0; mode < 3; ++mode) {
            std::int32_t h = 0, v = 0;
            std::uint32_t bandColour = 0, bandColour2 = 0, quality = 0;
            const std::uint16_t index = q;
            switch (mode) {
            case 0:
                cfg.GetQualitySub0C_M0(index, &h), cfg.GetQualitySub0E_M0(index, &v);
                cfg.GetQualitySub00_M0(index, &bandColour), cfg.GetQualitySub04_M0(index, &bandColour2);
                break;
            case 1:
                cfg.GetQualitySub0C_M1(index, &h), cfg.GetQualitySub0E_M1(index, &v);
                cfg.GetQualitySub00_M1(index, &bandColour), cfg.GetQualitySub04_M1(index, &bandColour2);
                break;
            default:
                cfg.GetQualitySub0C_M2(index, &h), cfg.GetQualitySub0E_M2(index, &v);
                cfg.GetQualitySub00_M2(index, &bandColour), cfg.GetQualitySub04_M2(index, &bandColour2);
                break;
            }
            std::int32_t qualityValue = 0;
            cfg.GetQualityModeId(index, &qualityValue);
            quality = static_cast<std::uint32_t>(qualityValue);
            ASSERT_EQ(qualities.count(static_cast<int>(quality)), 1u);
            const int printMode = qualities.at(static_cast<int>(quality)).first;
            EXPECT_EQ(printModes.count(printMode), 1u) << "record " << q << ": the quality's halftone id " << printMode
                                                       << " is no print-mode record";
            EXPECT_EQ(mediaWord & 0xFFFFu, static_cast<std::uint32_t>(h)) << "record " << q << ", colour setting " << mode;
            EXPECT_EQ(mediaWord >> 16, static_cast<std::uint32_t>(v)) << "record " << q << ", colour setting " << mode;
            // Band output's colour mode: black alone for the grayscale setting 0, the six inks of
            // the KV470 (colour mode 3) for settings 1 and 2; the second mode value the same.
            EXPECT_EQ(bandColour, mode == 0 ? 0u : 3u) << "record " << q << ", colour setting " << mode;
            EXPECT_EQ(bandColour2, bandColour) << "record " << q << ", colour setting " << mode;
            bool found = false;
            for (const HalftoneRow& r : rows)
                found = found || (r.media == static_cast<int>(row) && r.h == h && r.v == v && r.inkSet == static_cast<int>(inkSet));
            EXPECT_TRUE(found) << "record " << q << ": no halftone row for media " << row << " at " << h << "x" << v << " with ink set "
                               << inkSet;
        }
    }
    EXPECT_EQ(bandMedia, (std::set<int>{1, 2, 3}));
}

// The lengths the job-parameter builder takes of the option word's two strings fit what band
// output and the 8-byte registry records take: the KV470 keeps an ink-weight string (at most 7
// values) and a printer ID of one byte (band output's head record holds a count of 0 or 1).
// The KV470's print-mode definition files that tests install in place of the data set's (their
// own qualities per paper and custom-media ranges) give each media and quality the ids of the
// data set's file: a driver installed beside one of them converts the job's media and quality as
// it would beside the data set's, so its blocks name band output's media and print mode.
TEST(KV470PrintModeFiles, EveryInstalledFileAgreesWithTheDataSetsIds) {
    const auto media = Definitions("media_def");
    const auto qualities = Definitions("quality_def");
    ASSERT_EQ(media.size(), 3u);
    ASSERT_EQ(qualities.size(), 3u);
    for (const char* relative : {"/station/maintenance/tests/fixtures/PrintMode.xml",
                                 "/station/maintenance/gray/tests/fixtures/PrintMode.xml"}) {
        const std::string file = std::string(KV_ROOT) + relative;
        ASSERT_FALSE(ReadText(file).empty()) << file;
        EXPECT_EQ(Definitions("media_def", file), media) << file;
        EXPECT_EQ(Definitions("quality_def", file), qualities) << file;
    }
}

TEST_F(KV470Model, TheInkWeightAndPrinterIdLengthsFitTheirRecords) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    EXPECT_EQ(cfg.HasModelFlag2(0x1), 1) << "an ink-weight string";
    EXPECT_EQ(cfg.HasModelFlag2(0x2), 1) << "a printer ID";
    std::uint32_t inkWeights = 0, idLength = 0;
    ASSERT_EQ(cfg.GetIWFInfoLength(&inkWeights), 1);
    ASSERT_EQ(cfg.GetDefaultPrinterId(&idLength), 1);
    EXPECT_GE(inkWeights, 1u);
    EXPECT_LE(inkWeights, 7u);
    EXPECT_EQ(idLength, 1u);
}

// The header's values for the job blocks: the media-option flags ask for the printer's paper kind
// (bit 30), which every media type of the model has as its firmware id in the print-mode
// definition file, so the kind converts for every job; the six inks of the head (black, cyan,
// magenta, yellow and the two light inks, colour kind 6) fit a colour-weight string.
TEST_F(KV470Model, TheMediaOptionFlagsAndTheInksOfTheHeader) {
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t flags = 0, colours = 0, kind = 0, mediaTypes = 0;
    ASSERT_EQ(cfg.GetMediaOptionFlags(&flags), 1);
    ASSERT_EQ(cfg.GetColorCount(&colours), 1);
    ASSERT_EQ(cfg.GetColorKind(&kind), 1);
    EXPECT_EQ(flags, 0x40000000u);
    EXPECT_EQ(colours, 6u);
    EXPECT_EQ(kind, 6u);
    EXPECT_LE(colours + 5 + 1, 32u) << "one record and its end in the 32-byte string";
    const auto media = Definitions("media_def");
    ASSERT_EQ(cfg.GetMediaCountEx(&mediaTypes, 1), 1);
    ASSERT_GT(mediaTypes, 0u);
    for (std::uint16_t t = 0; t < mediaTypes; ++t) {
        std::uint32_t number = 0;
        ASSERT_EQ(cfg.GetMediaNumber(t, &number), 1);
        const auto it = media.find(static_cast<int>(number));
        ASSERT_NE(it, media.end()) << "media " << number << " has no firmware id";
        EXPECT_GE(it->second.second, 0);
    }
}

}  // namespace
}  // namespace kv::modeldata::test
