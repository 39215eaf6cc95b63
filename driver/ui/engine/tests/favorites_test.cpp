// Favourites on the KV470 model: applying one (the kept state bits, a foreign block refused), the
// link to the current settings, the selection checks, and the favourites' repair when a
// user-defined paper is deleted.
#include <cstring>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Every test starts from a data object built out of the fixture's world, with D() as its live
// settings block. Save freezes the live settings as a favourite and Favorite reads a stored one
// back, so a test edits D(), saves, edits again, and then sees what applying, checking or deleting
// made of the two copies.
class Favorites : public EngineTest {
protected:
    void SetUp() override { Build(); }
    // Replaces the data object with one made from w, so a test that patches the model's files has
    // to call this again afterwards. The ASSERT leaves only this function; a caller that must stop
    // too wraps the call in ASSERT_NO_FATAL_FAILURE.
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // Stores the current settings as a favourite (at the front of the list); its id.
    std::uint32_t Save(const char16_t* name, std::uint32_t quality = 0) {
        // The record begins with the DEVMODE; the quality word at 0x80C is what ApplyFavorite
        // later hands back as wQualityMode.
        std::vector<std::uint8_t> record(modeldata::kFavoriteSize, 0);
        std::memcpy(record.data(), &D(), kDevModeSize);
        modeldata::StoreU32(&record[0x80C], quality);
        std::uint32_t code = 0;
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and so do not compile
        // in a function that returns one.
        EXPECT_EQ(data->AddFavorite(name, u"", record.data(), &code, 0), 1);
        return code;
    }
    // Index 0 is the favourite saved last, because Save puts each one at the front.
    DriverDevMode Favorite(std::uint16_t i) {
        DriverDevMode f;
        EXPECT_TRUE(data->GetFavoriteDevMode(i, &f, sizeof f));
        return f;
    }
};

TEST_F(Favorites, ApplyKeepsTheStateBitsNoFavoriteChanges) {
    D().dmCopies = 4;
    D().dmOrientation = 2;
    D().dwMessageDialogFlags = 0x20;
    const std::uint32_t id = Save(u"Four copies", 1);
    D().dmCopies = 1;
    D().dmOrientation = 1;
    D().dwStateFlags460 |= 16 | 0x10000;
    // Worked through: the settings hold 0x101 and the favourite 0x20. 0x100 stays because the
    // settings have it, 0x20 goes because they lack it, and 0x1 goes because the favourite lacks
    // it, which leaves 0x100.
    D().dwMessageDialogFlags = 0x100 | 0x1;
    ASSERT_EQ(data->ApplyFavorite(0), 1);
    EXPECT_EQ(D().dmCopies, 4);
    EXPECT_EQ(D().dmOrientation, 2);
    EXPECT_EQ(D().dwFavoriteId, id);
    EXPECT_EQ(D().wFavoriteState, 2) << "the record's marker: settings from a favourite";
    EXPECT_EQ(D().wQualityMode, 1) << "the record's quality-mode word";
    EXPECT_EQ(D().dwStateFlags460 & (16 | 0x10000), 16u | 0x10000u);
    EXPECT_EQ(D().dwMessageDialogFlags, 0x100u) << "0x100 and 0x20 from the settings, the rest from the favourite";
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    char16_t name[256] = {};
    ASSERT_EQ(data->GetCurrentFavoriteName(name, 256), 1);
    EXPECT_EQ(Text(name), u"Four copies");
    EXPECT_EQ(data->ApplyFavorite(3), 0) << "no such favourite";
}

TEST_F(Favorites, ForeignBlockInTheFileIsRefused) {
    D().dmCopies = 7;
    // The other version is in place only during the save and is put back before the apply, so the
    // mismatch lies in the stored block alone.
    D().dmDriverVersion = 0x123;
    Save(u"Other driver");
    D().dmDriverVersion = kDmDriverVersion;
    D().dmCopies = 1;
    // A copy of the whole block, so that the byte comparison also catches a refusal that comes
    // after some fields were written. The copies, 7 stored against 1 now, would show it.
    const DriverDevMode before = D();
    EXPECT_EQ(data->ApplyFavorite(0), 0);
    EXPECT_EQ(std::memcmp(&before, &D(), kDevModeSize), 0) << "nothing changes";
}

TEST_F(Favorites, LinkHoldsWhileTheFavoritesFieldsMatch) {
    Save(u"Plain");
    ASSERT_EQ(data->ApplyFavorite(0), 1);
    D().dmScale = 50;
    data->CheckCurrentFavorite();
    EXPECT_EQ(D().wFavoriteState, 2) << "dmScale is not compared";
    D().dmCopies = 3;
    data->CheckCurrentFavorite();
    EXPECT_EQ(D().wFavoriteState, 5) << "changed since";
    // The last check left 5 here, so the marker is put back by hand. dmCopies still differs from
    // the favourite; only the unknown id keeps the state at 2 this time.
    D().wFavoriteState = 2;
    D().dwFavoriteId = 4242;
    data->CheckCurrentFavorite();
    EXPECT_EQ(D().wFavoriteState, 2) << "no favourite has the id: nothing happens";
}

TEST_F(Favorites, SelectionChecks) {
    // A3 only on the roll (source 0), both roles.
    auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
    // The layout finds offsets in the model file's own bytes, and f is a reference to them, so the
    // writes below change what the next Build reads.
    const ModelFileLayout layout(f);
    modeldata::StoreU32(&f[layout.Paper(1) + 0x10], 0x3);
    // Mode entry 1 on no source (every KV470 entry names the sources its media takes).
    modeldata::StoreU32(&f[layout.ModeEntry(1) + 0x60], 0);
    ASSERT_NO_FATAL_FAILURE(Build());
    std::uint8_t entry[modeldata::kModeEntrySize];
    ASSERT_TRUE(data->GetModeEntry(0, entry, sizeof entry));
    // Loading entry 0 unchanged makes the settings' block equal to a mode entry, which the mode
    // check needs in order to pass. The qualified name calls the CDevMode version directly.
    data->CDevMode::SetPrintModeBlock(entry);
    ASSERT_EQ(D().wFavoriteState, 0) << "group 0 of the mode entries";
    data->StoreSourceIndex(0);
    data->SetPaperIndex(0);
    D().wPaperCode = 9;
    // With word 0 at zero the request changes nothing. The two A3 requests below carry 0x44 there
    // and paper index 1 in word 3, and differ only in the last word, the source: 1 is the sheet
    // bin, 0 the roll.
    const std::uint16_t current[8] = {0};
    EXPECT_EQ(data->CheckSelectionByIndex(current), 0u) << "the settings as they are";
    const std::uint16_t a3OnSheet[8] = {0x44, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(data->CheckSelectionByIndex(a3OnSheet), 0x4u);
    const std::uint16_t a3OnRoll[8] = {0x44, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(data->CheckSelectionByIndex(a3OnRoll), 0u);
    // The same question by paper code: 8 is A3 and 9 is A4, given in words 4 and 6. A3 fails in
    // both places, so 0x40 and 0x80 come back together as 0xC0.
    const std::uint16_t byCode[11] = {0x1C0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 1};
    EXPECT_EQ(data->CheckSelection(byCode), 0xC0u) << "A3 is neither paper on the sheet bin";
    const std::uint16_t a4ByCode[11] = {0x1C0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 1};
    EXPECT_EQ(data->CheckSelection(a4ByCode), 0u);
    // XOR with a nonzero value changes the word whatever it held, so the block is sure to differ
    // from entry 0.
    D().wModeWord332 ^= 0x5A;
    EXPECT_EQ(data->CheckSelectionByIndex(current), 0x1u) << "the block equals no mode entry of its group";
    ASSERT_TRUE(data->GetModeEntry(1, entry, sizeof entry));
    data->CDevMode::SetPrintModeBlock(entry);
    EXPECT_EQ(data->CheckSelectionByIndex(current), 0x1u) << "entry 1 names no source";
}

TEST_F(Favorites, DeletingAUserPaperRepairsTheFavorites) {
    // The three sizes differ and only the second paper has unit 2, so the values found in
    // favourite B later can have come from no other paper.
    const std::int32_t first = AddUserPaper(*data, u"First", 1500, 2000);
    const std::int32_t second = AddUserPaper(*data, u"Second", 1600, 2100, 2);
    const std::int32_t third = AddUserPaper(*data, u"Third", 1700, 2200);
    ASSERT_TRUE(first && second && third);
    // Favourite B (on the sheet bin) uses the second paper, favourite A the third.
    data->StoreSourceIndex(1);
    const std::uint16_t n = data->PaperCount();
    // User papers are numbered after the model's n papers, so position u in the current source's
    // list becomes paper index n + u. The source must be stored before this runs, and code and
    // index must be set together.
    auto select = [&](std::int32_t code) {
        std::uint16_t u = 0;
        ASSERT_TRUE(data->FindUserPaperForCurrentSource(2, code, &u));
        data->SetPaperIndex(n + u);
        D().wPaperCode = static_cast<std::uint16_t>(code);
    };
    select(third);
    Save(u"A");
    select(second);
    Save(u"B");
    // A was saved first and so is favourite 1, with B in front of it at 0. Its index has to be
    // read before the deletion, which shifts it.
    const std::int16_t thirdIndexBefore = Favorite(1).wPaperIndex;
    EXPECT_EQ(data->DeleteUserPaper(second), 1);
    const DriverDevMode b = Favorite(0), a = Favorite(1);
    EXPECT_EQ(b.dmPaperSize, 256) << "a custom-size favourite of the same size and unit";
    EXPECT_EQ(b.wPaperCode, 256);
    EXPECT_EQ(b.dwUserPaperWidth, 1600u);
    EXPECT_EQ(b.dwUserPaperHeight, 2100u);
    EXPECT_EQ(b.wUserPaperUnit, 2);
    EXPECT_EQ(b.wPaperIndex, n - 1) << "the model's custom-size paper, the last";
    EXPECT_EQ(a.dmPaperSize, third);
    EXPECT_EQ(a.wPaperIndex, thirdIndexBefore - 1) << "the third paper moved up one place";
    EXPECT_EQ(data->DeleteUserPaper(second), 0) << "gone already";
}

TEST_F(Favorites, ChangedUserPaperReachesItsFavorites) {
    const std::int32_t code = AddUserPaper(*data, u"Poster", 1500, 2000);
    data->StoreSourceIndex(1);
    std::uint16_t u = 0;
    ASSERT_TRUE(data->FindUserPaperForCurrentSource(2, code, &u));
    data->SetPaperIndex(data->PaperCount() + u);
    D().wPaperCode = static_cast<std::uint16_t>(code);
    Save(u"Poster");
    // The paper is made larger: the favourite takes its size, still selecting it.
    modeldata::UserPaperRequest bigger;
    // The name is that of the existing paper, so this changes its size; the code found earlier
    // stays valid.
    bigger.name = u"Poster";
    bigger.width = 1800;
    bigger.height = 2400;
    ASSERT_EQ(data->AddUserPaper(bigger, 1, false, 0), 1);
    data->SyncUserPaperSelection(code);
    // Read after both calls above, so the test holds for the pair and does not tell which of them
    // updates the favourite.
    const DriverDevMode f = Favorite(0);
    EXPECT_EQ(f.dmPaperSize, code);
    EXPECT_EQ(f.wPaperCode, static_cast<std::uint16_t>(code));
    EXPECT_EQ(f.dwUserPaperWidth, 1800u);
    EXPECT_EQ(f.dwUserPaperHeight, 2400u);
    EXPECT_EQ(f.dmPaperWidth, 1800);
}

}  // namespace
}  // namespace kv::driverui::test
