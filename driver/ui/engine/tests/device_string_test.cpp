// The device identification string: the two caches, the live sources in their order, the cache
// buffer of the bidirectional-access object and the two questions asked of the string.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

// Runs the device string lookup against an in-memory engine whose printer data, registry cache and
// live sources the tests fill by hand. A lookup goes through the caches first and reaches the live
// sources only when its last argument permits it. Whatever is found is stored in both caches, so
// the tests empty one cache to see the other answer. The FID and RID questions are then asked of
// the cached string, not of a source.
const Text kId = u"MFG:Norda;MDL:KV470;FID:DPN,CT1;RID:EU;";

// Lays the text out as stored data: low byte first, zero-filled to a fixed 2 * chars bytes. Text
// longer than chars is cut and gets no terminator.
std::vector<std::uint8_t> Utf16(const Text& t, std::size_t chars) {
    std::vector<std::uint8_t> b(2 * chars, 0);
    for (std::size_t i = 0; i < t.size() && i < chars; ++i) {
        b[2 * i] = std::uint8_t(t[i]);
        b[2 * i + 1] = std::uint8_t(t[i] >> 8);
    }
    return b;
}

TEST(DeviceString, SizesAndCacheOrder) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    std::size_t capacity = 5;
    // A null buffer makes this a size query: the 5 passed in is ignored and overwritten with 260.
    EXPECT_EQ(data->GetDeviceString(nullptr, &capacity, 1), 1);
    EXPECT_EQ(capacity, 260u);
    char16_t text[261];
    capacity = 261;
    // 261 is refused although the buffer is that large. The live query is on here, yet the asked
    // count is still 0 below, so the refusal comes before any source is tried.
    EXPECT_EQ(data->GetDeviceString(text, &capacity, 1), 0);
    // Both caches empty, live query off: no source is asked.
    capacity = 260;
    EXPECT_EQ(data->GetDeviceString(text, &capacity, 0), 0);
    EXPECT_EQ(w.engine.deviceIds->asked, 0);
    // Printer data holds it: returned, then also in the registry cache.
    w.engine.printerData[{kPrinterHandle, u"QY_DEVSTR"}] = {1, Utf16(kId, 260)};
    ASSERT_EQ(data->GetDeviceString(text, &capacity, 0), 1);
    EXPECT_EQ(Text(text), kId);
    std::vector<std::uint8_t> item;
    ASSERT_EQ(data->Registry().GetItem(286, item), 0);
    EXPECT_EQ(item.size(), 520u) << "twice the capacity in bytes";
    // The registry cache now answers first.
    w.engine.printerData.clear();
    // With printer data emptied, only registry item 286 can supply this answer.
    ASSERT_EQ(data->GetDeviceString(text, &capacity, 0), 1);
    EXPECT_EQ(Text(text), kId);
    EXPECT_EQ(w.engine.printerData.count({kPrinterHandle, u"QY_DEVSTR"}), 1u) << "written back as printer data";
    // Question 1 is answered by the return value alone and needs no buffer; question 2 copies the
    // RID text out; 3 is unknown and gives 0.
    EXPECT_EQ(data->QueryCachedDeviceId(1, nullptr, 0), 1) << "FID: DP N";
    char16_t rid[16] = {};
    ASSERT_EQ(data->QueryCachedDeviceId(2, rid, 16), 1);
    EXPECT_EQ(Text(rid), u"EU");
    EXPECT_EQ(data->QueryCachedDeviceId(3, rid, 16), 0);
}

TEST(DeviceString, LiveSourcesInOrderFillBothCaches) {
    EngineWorld w;
    w.engine.deviceIds->snmp = u"MFG:Norda;MDL:KV470;FID:DPY;";
    w.engine.deviceIds->stm = u"never asked";
    auto data = w.Make();
    ASSERT_TRUE(data);
    char16_t text[260];
    std::size_t capacity = 260;
    // The empty bidi answer still counts as one asked source, SNMP makes two, and the search ends
    // there, so the stm text is never fetched.
    ASSERT_EQ(data->GetDeviceString(text, &capacity, 1), 1);
    EXPECT_EQ(Text(text), w.engine.deviceIds->snmp);
    EXPECT_EQ(w.engine.deviceIds->asked, 2) << "bidi, then SNMP answered";
    EXPECT_EQ(data->QueryCachedDeviceId(1, nullptr, 0), 0) << "DP Y: a duplex unit";
    char16_t rid[16] = {};
    EXPECT_EQ(data->QueryCachedDeviceId(2, rid, 16), 0) << "no RID: entry";
    std::vector<std::uint8_t> item;
    EXPECT_EQ(data->Registry().GetItem(286, item), 0);
    EXPECT_EQ(w.engine.printerData.count({kPrinterHandle, u"QY_DEVSTR"}), 1u);
    // An uninitialised bidirectional object asks no live source.
    EngineWorld cold;
    cold.engine.deviceIds->initialises = false;
    cold.engine.deviceIds->bidi = u"MFG:Norda;";
    auto other = cold.Make();
    EXPECT_EQ(other->GetDeviceString(text, &capacity, 1), 0);
    EXPECT_EQ(cold.engine.deviceIds->asked, 0);
    EXPECT_EQ(other->IsDuplexUnitAbsentByDeviceId(), 0) << "the KV470 has no duplex feature";
}

TEST(DeviceString, FidAndRidEntries) {
    struct Case { Text id; int dpNone; Text rid; };
    // DPN may stand anywhere in the comma list and a colon inside it is tolerated, but DPNO is a
    // different entry. An empty RID counts as no RID.
    for (const Case& c : {Case{u"FID:DPN;RID:JP;", 1, u"JP"}, Case{u"FID:DP:N,X;", 1, u""}, Case{u"FID:DPNO;", 0, u""},
                          Case{u"FID:CT1,DPN;", 1, u""}, Case{u"MDL:X;", 0, u""}, Case{u"RID:;", 0, u""}}) {
        CQYMSBIDI bidi(nullptr, u"p");
        // Writes straight into the object's cache, terminator included (size + 1), so parsing is
        // tested without any source.
        std::copy_n(c.id.c_str(), c.id.size() + 1, bidi.Cache());
        EXPECT_EQ(bidi.IsDeviceIdFidDpNone(), c.dpNone) << std::string(c.id.begin(), c.id.end());
        Text rid;
        EXPECT_EQ(bidi.GetRid(rid), !c.rid.empty()) << std::string(c.id.begin(), c.id.end());
        EXPECT_EQ(rid, c.rid);
    }
}

}  // namespace
}  // namespace kv::driverui::test
