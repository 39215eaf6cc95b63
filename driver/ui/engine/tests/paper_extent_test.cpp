// The public paper extent (dmPaperWidth, dmPaperLength) under a borderless roll layout, after each
// way a user or an application reaches a paper: the sheets' paper and source lists, the print
// ticket's paper index, the paper code, a source change, a favourite, a user-defined size. Borderless on
// roll paper widens a paper of fixed size by its side margins on a source with margins; the
// extent a DEVMODE carries is the one the paper chain gives for the settings reached, whichever
// setter reached them, and a size of the user's own keeps the user's extent.
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

constexpr std::int16_t kA4 = 9, kA3 = 8, kA0 = 605;
constexpr std::int16_t kBorderlessRoll = 257, kRoll = 256, kSheet = 4;

using Extent = std::pair<std::int16_t, std::int16_t>;

Extent PublicExtent(const CData& data) { return {data.GetPaperWidth(), data.GetPaperLength()}; }

// The extent the paper chain's public-size step writes for the settings as they are; the
// settings are left as they were.
Extent ChainExtent(CData& data) {
    const DriverDevMode saved = *data.GetDevModeBlock();
    data.UpdatePaperDimensions();
    const Extent extent = PublicExtent(data);
    *data.GetDevModeBlock() = saved;
    return extent;
}

class BorderlessRollPaperExtent : public EngineTest {
public:
    // The driver's own DEVMODE on the given source and paper with the borderless roll layout,
    // imported as a program hands it over.
    void Start(std::int16_t source, std::int16_t paper = kA4) {
        data = w.Make();
        ASSERT_TRUE(data);
        DriverDevMode own = *data->GetDevModeBlock();
        own.dmFields |= kDmPaperSize | kDmDefaultSource;
        own.dmDefaultSource = source;
        own.dmPaperSize = paper;
        own.wPaperIndex = static_cast<std::int16_t>(data->FindModelPaperByCode(paper));
        own.wPaperCode = static_cast<std::uint16_t>(paper);
        own.dwStateFlags456 &= ~0x4u;        // no expansion of the page
        own.dwStateFlags468 |= 0x8 | 0x100;  // borderless, on roll paper
        ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
        ASSERT_EQ(data->GetLayoutFlags(), 640) << "borderless on roll paper";
    }
    int Index(std::int16_t code) { return data->FindModelPaperByCode(code); }
    // A paper of the user paper list (the favourites file); its index in the paper list.
    int AddUserPaper(const char16_t* name, std::uint32_t width, std::uint32_t height) {
        modeldata::UserPaperRequest paper;
        paper.name = name;
        paper.width = width;
        paper.height = height;
        paper.unit = 1;
        EXPECT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
        std::uint32_t n = 0;
        data->GetUserPaperCount(&n);
        return data->PaperCount() + static_cast<int>(n) - 1;
    }
    // The settings as a DEVMODE again (the sheet's apply, a program's DocumentProperties).
    void ImportOwn() {
        const DriverDevMode once = *data->GetDevModeBlock();
        ASSERT_EQ(data->ImportDevMode(&once, sizeof once), 1);
    }
};

// A4 is 2100 x 2970, A3 2970 x 4200 (0.1 mm); the sheet feed and the bordered roll print with
// 3 mm side margins, which borderless on roll paper adds to the width.
TEST_F(BorderlessRollPaperExtent, EveryWayToAPaperEndsWithTheExtentOfThePaperChain) {
    struct Case {
        const char* what;
        std::int16_t source;
        std::function<void(BorderlessRollPaperExtent&, CData&)> act;
        std::uint16_t layout;  // the layout word after the change
        Extent extent;
    };
    const Case cases[] = {
        {"the sheets' paper list", kSheet, [](auto& t, CData& d) { d.SetPaperListPosition(t.Index(kA3)); }, 640, {3030, 4200}},
        {"the print ticket's paper index", kSheet, [](auto& t, CData& d) { d.SelectPaperIndex(t.Index(kA3)); }, 640, {3030, 4200}},
        {"the paper code", kSheet, [](auto&, CData& d) { d.SelectPaperCode(kA3); }, 640, {3030, 4200}},
        {"the bordered roll's paper list", kRoll, [](auto& t, CData& d) { d.SetPaperListPosition(t.Index(kA3)); }, 640, {3030, 4200}},
        {"the borderless roll's paper list", kBorderlessRoll, [](auto& t, CData& d) { d.SetPaperListPosition(t.Index(kA3)); }, 640,
         {2970, 4200}},
        {"the source by bin id, which ends the layout", kSheet, [](auto&, CData& d) { d.SetDefaultSource(kRoll); }, 0, {2100, 2970}},
        {"the sheets' source list, which ends the layout", kSheet, [](auto&, CData& d) { d.SelectPaperSource(1, 1); }, 0,
         {2100, 2970}},
        {"the sheet feed after the bordered roll", kRoll, [](auto&, CData& d) { d.SetDefaultSource(kSheet); }, 0, {2100, 2970}},
        {"the sheet feed after the borderless roll", kBorderlessRoll, [](auto&, CData& d) { d.SetDefaultSource(kSheet); }, 0,
         {2100, 2970}},
        {"a roll-only paper, then the sheet feed's default paper", kRoll,
         [](auto&, CData& d) {
             d.SelectPaperCode(kA0);
             d.SetDefaultSource(kSheet);
         },
         0, {2100, 2970}},
        {"the user-defined size's defaults (its dialog opened on a size out of range)", kSheet,
         [](auto&, CData& d) {
             d.SelectPaperCode(kA3);
             d.ResetUserPaperDefaults();  // the region's paper, A4
         },
         640, {2160, 2970}},
        {"fitting to the paper ended", kSheet, [](auto&, CData& d) { d.SetPaperFlags(-2); }, 640, {2160, 2970}},
        {"the settings checked again", kSheet, [](auto&, CData& d) { d.EnsureSettingsInvariants(); }, 640, {2160, 2970}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(c.source));
        c.act(*this, *data);
        EXPECT_EQ(data->GetLayoutFlags(), c.layout) << c.what;
        EXPECT_EQ(PublicExtent(*data), c.extent) << c.what;
        EXPECT_EQ(PublicExtent(*data), ChainExtent(*data)) << c.what;
        EXPECT_EQ(data->GetDevModeBlock()->dmFields & (kDmPaperWidth | kDmPaperLength), kDmPaperWidth | kDmPaperLength) << c.what;
        EXPECT_EQ(data->CheckSettingsInvariants(), 1) << c.what;
        // The DEVMODE the program gets comes back unchanged when it hands it in again.
        const DriverDevMode reached = *data->GetDevModeBlock();
        ASSERT_NO_FATAL_FAILURE(ImportOwn());
        EXPECT_EQ(PublicExtent(*data), Extent(reached.dmPaperWidth, reached.dmPaperLength)) << c.what << ": imported again";
    }
}

TEST_F(BorderlessRollPaperExtent, AFavouriteGivesTheExtentOfThePaperChain) {
    ASSERT_NO_FATAL_FAILURE(Start(kSheet));
    std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
    std::memcpy(record.data(), data->GetDevModeBlock(), kDevModeSize);
    std::uint32_t id = 0;
    ASSERT_EQ(data->AddFavorite(u"Borderless A4", u"", record.data(), &id, 0), 1);
    data->SelectPaperCode(kA3);
    ASSERT_EQ(data->ApplyFavorite(0), 1);
    EXPECT_EQ(data->GetLayoutFlags(), 640);
    EXPECT_EQ(PublicExtent(*data), Extent(2160, 2970));
    EXPECT_EQ(data->GetFavoriteStateField(), 2) << "the settings are the favourite's";
    ASSERT_NO_FATAL_FAILURE(ImportOwn());
    EXPECT_EQ(data->GetFavoriteStateField(), 2) << "imported again, the settings are still the favourite's";
}

// A size of the user's own keeps the user's extent: the user-defined size follows the public
// extent, so a width widened by the side margins would become the user's size.
TEST_F(BorderlessRollPaperExtent, ASizeOfTheUsersOwnKeepsItsExtent) {
    struct Case {
        const char* what;
        std::function<void(BorderlessRollPaperExtent&, CData&)> act;
    };
    const Case cases[] = {
        {"the user-defined size by its code",
         [](auto&, CData& d) {
             d.SetUserPaperSize(1500, 2000);
             d.SelectPaperCode(256);
         }},
        {"a paper of the user paper list by the sheets' list",
         [](auto& t, CData& d) { d.SetPaperListPosition(t.AddUserPaper(u"Poster A", 1500, 2000)); }},
        {"a paper of the user paper list by its code",
         [](auto& t, CData& d) {
             std::int32_t code = 0;
             const int index = t.AddUserPaper(u"Poster B", 1500, 2000);
             ASSERT_TRUE(d.GetUserPaperCode(static_cast<std::uint16_t>(index - d.PaperCount()), &code));
             d.SelectPaperCode(static_cast<std::int16_t>(code));
         }},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(kSheet));
        c.act(*this, *data);
        ASSERT_EQ(data->GetLayoutFlags(), 640) << c.what;
        EXPECT_EQ(PublicExtent(*data), Extent(1500, 2000)) << c.what;
        EXPECT_EQ(PublicExtent(*data), ChainExtent(*data)) << c.what;
        for (int pass = 0; pass < 2; ++pass) {
            data->EnsureSettingsInvariants();
            ASSERT_NO_FATAL_FAILURE(ImportOwn());
            data->SelectPaperIndex(data->GetPaperIndex());
        }
        EXPECT_EQ(PublicExtent(*data), Extent(1500, 2000)) << c.what << ": checked and imported again";
        if (data->GetPaperSize() == 256) {
            EXPECT_EQ(data->GetUserPaperWidth(), 1500u) << c.what;
            EXPECT_EQ(data->GetUserPaperHeight(), 2000u) << c.what;
        }
    }
}

}  // namespace
}  // namespace kv::driverui::test
