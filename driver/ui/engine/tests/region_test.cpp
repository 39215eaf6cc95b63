// Region questions on the KV470 model: the region code and its kept answer, and the regional
// printer variants ("AOWSF") against the region id of the device string.
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Replaces the region section of the KV470 file by the given lines.
void RegionSection(EngineWorld& w, const std::string& lines) {
    // Must run before the settings object is made, and once per world, because it looks for the
    // section's original text. Lines without a "Region=" entry leave the file with no region code
    // at all.
    auto& f = w.model.files[kDriverFolder + u"TAV470.INI"];
    std::string text(f.begin(), f.end());
    const std::string old = "[Region Setting]\r\nRegion=W\r\n";
    const std::size_t at = text.find(old);
    // Without this check a changed model file would make replace() throw on npos instead of
    // failing the test with a clear cause.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, old.size(), "[Region Setting]\r\n" + lines);
    f.assign(text.begin(), text.end());
}

void DeviceString(EngineWorld& w, const Text& id) {
    // The text is stored as two bytes per character, low byte first, in a zeroed buffer of 260
    // characters. The id must be shorter than that, so that it fits and a terminating zero
    // remains.
    std::vector<std::uint8_t> b(2 * 260, 0);
    for (std::size_t i = 0; i < id.size(); ++i) {
        b[2 * i] = std::uint8_t(id[i]);
        b[2 * i + 1] = std::uint8_t(id[i] >> 8);
    }
    w.engine.printerData[{kPrinterHandle, u"QY_DEVSTR"}] = {1, b};
}

TEST(Region, AowsfListAgainstThePrintersRegionId) {
    struct Case {
        const char* what;
        const char* list;    // nullptr: no key
        const char16_t* id;  // nullptr: no device string
        int listed, found, outside;
    };
    // found tells how far the look-up came: -1 without the key, 0 with a list but no region id, 1
    // when the two were compared. Pieces are compared whole, so EU does not match EUX. Without a
    // region id, just the list "1" counts as inside.
    const Case cases[] = {
        {"the second id of two", "W1,EU", u"MFG:Norda;RID:EU;", 1, 1, 0},
        {"not in the list", "W1,A7", u"MFG:Norda;RID:EU;", 0, 1, 1},
        {"an empty piece never matches a prefix", "W1,,EUX", u"MFG:Norda;RID:EU;", 0, 1, 1},
        {"no region id, the value 1", "1", u"MFG:Norda;", 0, 0, 0},
        {"no region id, another value", "W1", nullptr, 0, 0, 1},
        {"no key", nullptr, u"MFG:Norda;RID:EU;", 0, -1, 1},
    };
    for (const Case& c : cases) {
        EngineWorld w;
        ASSERT_NO_FATAL_FAILURE(RegionSection(w, c.list ? std::string("AOWSF=") + c.list + "\r\n" : std::string()));
        if (c.id) DeviceString(w, c.id);
        auto data = w.Make();
        ASSERT_TRUE(data);
        int found = -1;
        // Starts with a character in it, so that the case without a key can show the buffer being
        // cleared.
        char16_t buffer[261] = {u'x'};
        EXPECT_EQ(data->ReadRegionAowsf(&found, buffer, 261), c.listed) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        if (c.list) EXPECT_EQ(Text(buffer), modeldata::ToText(c.list)) << c.what;
        else EXPECT_EQ(buffer[0], 0) << c.what << ": the buffer is cleared";
        EXPECT_EQ(data->IsOutsideAowsfList(), c.outside) << c.what;
    }
}

TEST(Region, CodeAndItsKeptAnswer) {
    struct Case { const char* letter; int code, aOrL, wjp; };
    // L and B share code 5, and an unknown letter gives 0, which belongs to neither group.
    for (Case c : {Case{"A", 1, 1, 0}, Case{"W", 2, 0, 1}, Case{"J", 3, 0, 1}, Case{"P", 4, 0, 1}, Case{"L", 5, 1, 0},
                   Case{"B", 5, 1, 0}, Case{"X", 0, 0, 0}}) {
        EngineWorld w;
        ASSERT_NO_FATAL_FAILURE(RegionSection(w, std::string("Region=") + c.letter + "\r\n"));
        auto data = w.Make();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetRegion(), c.code) << c.letter;
        EXPECT_EQ(data->IsRegionAOrL(), c.aOrL) << c.letter;
        EXPECT_EQ(data->IsRegionWJP(), c.wjp) << c.letter;
    }
    EngineWorld w;
    ASSERT_NO_FATAL_FAILURE(RegionSection(w, "Region=A\r\n"));
    auto data = w.Make();
    ASSERT_TRUE(data);
    // This first call fixes the kept answer, so it has to come before the file is edited.
    ASSERT_EQ(data->IsRegionAOrL(), 1);
    auto& ini = w.model.files[kDriverFolder + u"TAV470.INI"];
    const std::string text(ini.begin(), ini.end());
    const std::size_t at = text.rfind("Region=A");
    ASSERT_NE(at, std::string::npos);
    // "Region=" is seven characters long, so this overwrites the letter itself. The fresh read
    // below sees W, and it does not refresh the answer kept by IsRegionAOrL.
    ini[at + 7] = 'W';
    EXPECT_EQ(data->IsRegionAOrLNow(), 0) << "the file changed";
    EXPECT_EQ(data->IsRegionAOrL(), 1) << "the first answer is kept";
}

}  // namespace
}  // namespace kv::driverui::test
