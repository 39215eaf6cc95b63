// The output colour profiles of a media type's paper definitions, over the KV470 printer in
// memory with paper definitions patched into its media-quality records: model media take the
// settings object's choice, custom media the custom-media store's profile (a path in the colour
// directory) or, when the store has none, the settings object's choice too.
#include <gtest/gtest.h>

#include <vector>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"
#include "driver/ui/api/tests/MemoryYotHost.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// The media-quality records follow the source, fourth, level, media and seventh tables.
std::size_t QualityRecord(const std::vector<std::uint8_t>& f, std::uint16_t r) {
    namespace h = modeldata::dat_header;
    const ModelFileLayout l(f);
    return l.Source(0) + l.Count(h::kSourceCount) * modeldata::kSourceSize + l.Count(h::kFourthCount) * modeldata::kFourthSize +
           l.Count(h::kLevelCount) * modeldata::kLevelSize + l.Count(h::kMediaCount) * modeldata::kMediaSize +
           l.Count(h::kSeventhCount) * modeldata::kSeventhSize + r * modeldata::kQualitySize;
}

class MediaProfiles : public ::testing::Test {
protected:
    // Paper definitions (media flag 0x800) on every record of media 700 when `definitions`.
    void Bind(bool definitions) {
        std::vector<std::uint8_t>& file = host_.world.model.files[kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout l(file);
        for (std::uint16_t r = 0; definitions && r < l.Count(modeldata::dat_header::kQualityCount); ++r) {
            const std::size_t at = QualityRecord(file, r);
            if (modeldata::LoadU32(&file[at + 0x0C]) != 700) continue;
            modeldata::StoreU32(&file[at + 0x18], modeldata::LoadU32(&file[at + 0x18]) | 0x800);
            modeldata::StoreU16(&file[at + 0x28], static_cast<std::uint16_t>(10 + r));  // the value pair
            modeldata::StoreU16(&file[at + 0x2A], 0xFFFF);
            ++records_;
        }
        host_.world.model.customMedia[kDriverFolder + u"Oakridge.dll"] = {{5001, 700, 0}, {5002, 701, 0}};
        host_.world.engine.colorDirectory = u"C:\\windows\\system32\\spool\\drivers\\color";
        ASSERT_EQ(w_.Bind(nullptr, nullptr, kPrinterHandle, false), 0);
    }
    MemoryYotHost host_;
    CDataWrapperForYot w_{host_};
    int records_ = 0;
};

TEST_F(MediaProfiles, NoPaperDefinitionsInTheModel) {
    ASSERT_NO_FATAL_FAILURE(Bind(false));
    std::vector<PaperProfileEntry> list(1);
    EXPECT_EQ(w_.GetICCMediaProfileSub(700, list), YOTERROR_NODUPLEX);
    EXPECT_TRUE(list.empty());
    CDataWrapperForYot unbound(host_);
    EXPECT_EQ(unbound.GetICCMediaProfileSub(700, list), YOTERROR_NOTREADY);
}

TEST_F(MediaProfiles, ModelAndCustomMedia) {
    ASSERT_NO_FATAL_FAILURE(Bind(true));
    ASSERT_GT(records_, 0);
    // The custom-media store knows 5001's profile at every level, and one for 700 that a model
    // media must not take.
    for (int level = 0; level < 8; ++level) {
        host_.world.model.mediaProfiles[{5001, level}] = u"Custom5001.icc";
        host_.world.model.mediaProfiles[{700, level}] = u"Custom700.icc";
    }
    struct Case {
        std::int32_t media;
        std::size_t entries;
        bool fromStore;
    };
    const Case cases[] = {
        {700, static_cast<std::size_t>(records_), false},  // a model media: the settings object's choice
        {5001, static_cast<std::size_t>(records_), true},  // custom media on 700 with a stored profile
        {5002, 0, false},   // custom media on 701: no record of 701 has paper definitions
        {701, 0, false},
        {999, 0, false},    // neither model nor custom media
    };
    for (const Case& c : cases) {
        std::vector<PaperProfileEntry> list;
        ASSERT_EQ(w_.GetICCMediaProfileSub(c.media, list), 0) << c.media;
        ASSERT_EQ(list.size(), c.entries) << c.media;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const PaperProfileEntry& e = list[k];
            EXPECT_EQ(e.nSource, e.bFound ? 1 : 2);
            EXPECT_EQ(e.nValue2, -1) << "sign-extended";
            EXPECT_GE(e.nValue1, 10);
            if (c.fromStore) {
                EXPECT_EQ(e.strProfile, u"C:\\windows\\system32\\spool\\drivers\\color\\Custom5001.icc");
                EXPECT_EQ(e.bFound, 1);
            } else {
                EXPECT_EQ(e.strProfile.find(u"Custom"), Text::npos);
            }
        }
        // The ANSI form carries the same entries.
        std::vector<PaperProfileEntryA> ansi;
        ASSERT_EQ(w_.GetICCMediaProfileSubA(c.media, ansi), 0);
        ASSERT_EQ(ansi.size(), list.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(Text(ansi[k].strProfile.begin(), ansi[k].strProfile.end()), list[k].strProfile);
            EXPECT_EQ(ansi[k].nValue1, list[k].nValue1);
        }
    }
    // A custom media whose store has no profile falls back to the settings object's choice.
    host_.world.model.mediaProfiles.clear();
    std::vector<PaperProfileEntry> fallback, model;
    ASSERT_EQ(w_.GetICCMediaProfileSub(5001, fallback), 0);
    ASSERT_EQ(w_.GetICCMediaProfileSub(700, model), 0);
    ASSERT_EQ(fallback.size(), model.size());
    for (std::size_t k = 0; k < model.size(); ++k) {
        EXPECT_EQ(fallback[k].strProfile, model[k].strProfile);
        EXPECT_EQ(fallback[k].bFound, model[k].bFound);
    }
}

}  // namespace
}  // namespace kv::driverui::test
