// Capability queries of the settings API on the KV470 (roll 257 and sheet 4; five papers; three
// media printing every colour setting) and the synthetic quality model (media 258 grayscale only,
// 259 colour only).
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

// Checks the counts, order and bit masks that the settings queries return for a model loaded by an
// EngineWorld. List calls a query twice, first with null for the count and then with a buffer of
// that size, and expects both calls to agree. Every test builds its own world, so papers added or
// settings changed in one don't reach the next. Within a test, the DEVMODE block and the stored
// source index are shared state: a query answers for whatever was written last, so each write must
// precede its expectation.
template <typename T>
std::vector<T> List(std::uint32_t (CData::*get)(T*), CData& data) {
    // Parentheses make the count the vector's size; braces would select the initializer list and
    // treat the count as an element.
    std::vector<T> out((data.*get)(nullptr));
    EXPECT_EQ((data.*get)(out.data()), out.size());
    return out;
}

TEST(CapsApi, SourceAndPaperLists) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    EXPECT_EQ(List(&CData::GetAllSourceIds, *data), (std::vector<std::uint16_t>{257, 256, 4}));
    EXPECT_EQ(List(&CData::GetUsableSourceIds, *data), (std::vector<std::uint16_t>{257, 256, 4}));
    const std::vector<std::uint32_t> all = {9, 8, 1, 262, 258, 257, 606, 605, 12, 259, 603, 602,
                                            5, 615, 286, 619, 261, 622, 611, 627, 610, 628, 270, 470, 256};
    EXPECT_EQ(List(&CData::GetAllPaperCodes, *data), all);
    EXPECT_EQ(List(&CData::GetUsablePaperCodes, *data), all);
    modeldata::UserPaperRequest paper;
    paper.name = u"Square";
    paper.width = 2000;
    paper.height = 2000;
    ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
    const std::vector<std::uint32_t> withUser = List(&CData::GetAllPaperCodesWithUser, *data);
    // Fatal on a mismatch, because index 25 is read next: the 25 model papers come first and the
    // added one last.
    ASSERT_EQ(withUser.size(), 26u);
    EXPECT_GE(withUser[25], 768u);
    EXPECT_EQ(List(&CData::GetUsablePaperCodesWithUser, *data).size(), 26u);
    // Paper kinds: a model paper on both roles (16 + 1 + 2), the custom size (20), a user paper (8).
    EXPECT_EQ(data->GetPaperKindBits(9), 19u);
    // Code 256 is both a model paper and the custom size: 19 | 20 = 23, since the two share bit
    // 16.
    EXPECT_EQ(data->GetPaperKindBits(256), 23u);
    EXPECT_EQ(data->GetPaperKindBits(static_cast<int>(withUser[25])) & 8u, 8u);
    EXPECT_EQ(data->GetPaperKindBits(4242), 0u);
    // The user-defined size is square when the DEVMODE's user size is.
    DriverDevMode& d = *data->GetDevModeBlock();
    d.dwUserPaperWidth = d.dwUserPaperHeight = 2000;
    EXPECT_EQ(data->IsSquarePaper(256), 1);
    d.dwUserPaperHeight = 2001;
    EXPECT_EQ(data->IsSquarePaper(256), 0);
    EXPECT_EQ(data->IsSquarePaper(4242), 0);
}

TEST(CapsApi, MasksAndFeedKinds) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    EXPECT_EQ(data->GetAvailableColorModes(), 0xBu);
    EXPECT_EQ(data->GetColorModesForSource(), 0xBu);
    EXPECT_EQ(data->GetRollKindMaskAll(), 3u);
    // The argument is a position in the source list 257, 256, 4, not a source id.
    data->StoreSourceIndex(0);
    EXPECT_EQ(data->GetRollKindMaskNow(), 3u) << "the borderless roll, with its bordered twin";
    EXPECT_EQ(data->IsRollOptionSource(), 1);
    data->StoreSourceIndex(1);
    EXPECT_EQ(data->GetRollKindMaskNow(), 3u) << "the bordered roll, with its borderless twin";
    EXPECT_EQ(data->IsRollOptionSource(), 0);
    data->StoreSourceIndex(2);
    EXPECT_EQ(data->GetRollKindMaskNow(), 1u) << "the sheet feed, no borderless twin";
    EXPECT_EQ(data->IsRollOptionSource(), 0);
    EXPECT_EQ(data->GetSourceFeedKind(0), 0) << "no capability 0x4000";
    struct Case { std::int16_t layout; std::uint32_t bits; };
    for (Case c : {Case{-4, 3}, Case{-3, 0xFFFF}, Case{-2, 511}, Case{-1, 15}, Case{1, 0}}) {
        // d refers to the engine's own block, so the next query sees the new layout without
        // another Make.
        d.wLayout = c.layout;
        EXPECT_EQ(data->GetAllowedLayoutBits(), c.bits) << c.layout;
    }
    EXPECT_EQ(data->HasPaperOfOtherKind(), 1) << "the KV470 papers are of class 0";
    for (int kind : {0, 1, 2, 3}) EXPECT_EQ(data->SourceAllowsDuplexKind(1, kind), 1) << kind;
}

TEST(CapsApi, UsableMediaTypesFollowTheColourSetting) {
    EngineWorld w;
    // The data set must be replaced before Make, which loads the model from these files.
    w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile("SYNQUAL.DAT");
    auto data = w.Make();
    ASSERT_TRUE(data);
    // List can't be used here, since this query also takes the colour setting.
    auto usable = [&](int colour) {
        std::vector<std::uint32_t> ids(data->GetUsableMediaTypeIdsForColor(nullptr, colour));
        data->GetUsableMediaTypeIdsForColor(ids.data(), colour);
        return ids;
    };
    EXPECT_EQ(usable(1), (std::vector<std::uint32_t>{257, 259}));
    EXPECT_EQ(usable(0), (std::vector<std::uint32_t>{257, 258}));
    // Setting 2 drops both restricted media: 258 serves only setting 0, and 259 only setting 1.
    EXPECT_EQ(usable(2), (std::vector<std::uint32_t>{257}));
    EXPECT_EQ(usable(5), (std::vector<std::uint32_t>{}));
    // The full list ignores the colour setting and so keeps all three media.
    EXPECT_EQ(List(&CData::GetAllMediaTypeIds, *data), (std::vector<std::uint32_t>{257, 258, 259}));
}

}  // namespace
}  // namespace kv::driverui::test
