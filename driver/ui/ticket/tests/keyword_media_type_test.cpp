// PageMediaType over the KV470 data set: media 700, 701 and 702 (the private rows MediaOEM1-3 of
// the printer's own media), offered by source, borderless choice and colour mode.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwMediaType.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

// Byte offset of dmMediaType in a DEVMODEW, read as 32 bits through DmLong.
constexpr std::size_t kDmMediaType = 196;

// Returns the qualified option names of PageMediaType in document order. The slice stops at the
// next closing Feature tag, which is left out, so options of later features are not picked up. If
// the feature is absent the result is empty and *feature keeps its old value.
std::vector<std::string> MediaOptions(ProviderWorld& w, std::string* feature = nullptr) {
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    EXPECT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    const std::string text = caps ? Narrow(caps->Serialize()) : std::string();
    const auto at = text.find("<psf:Feature name=\"psk:PageMediaType\">");
    if (at == std::string::npos) return {};
    const std::string f = text.substr(at, text.find("</psf:Feature>", at) - at);
    if (feature) *feature = f;
    std::vector<std::string> names;
    // 18 is the length of the searched text up to and including the opening quote. For
    // qyns200:MediaOEM1 the closing quote is found at p + 35, and 35 - 18 gives the 17 characters
    // of the name.
    for (auto p = f.find("<psf:Option name=\""); p != std::string::npos; p = f.find("<psf:Option name=\"", p + 1))
        names.push_back(f.substr(p + 18, f.find('"', p + 18) - p - 18));
    return names;
}

// Every media-quality record of the media gets these colour-mode bits.
void SetRecordColours(ProviderWorld& w, std::uint32_t media, std::uint16_t bits) {
    // The record count comes from a probe that goes out of scope before the model bytes are
    // edited. The settings are not refreshed here, so the caller runs Requeue afterwards.
    std::uint16_t n = 0;
    {
        auto probe = w.world.Make();
        n = probe->MediaRecordCount();
    }
    for (std::uint16_t r = 0; r < n; ++r) {
        const std::size_t at = w.Layout().Quality(r);
        if (modeldata::LoadU32(&w.ModelFile()[at + 0x0C]) != media) continue;
        // Replaces the whole 16-bit colour field rather than adding to it, so a record ends up
        // with exactly the bits passed in.
        std::memcpy(&w.ModelFile()[at + 0x30], &bits, 2);
    }
}

TEST(MediaTypeTest, OffersTheModelMediaWithTheirNames) {
    ProviderWorld w;
    std::string feature;
    const auto names = MediaOptions(w, &feature);
    // This has to be an ASSERT, since the next checks index names[0] to names[2].
    ASSERT_EQ(names.size(), 3u) << feature;
    EXPECT_EQ(names[0], "qyns200:MediaOEM1");
    EXPECT_EQ(names[1], "qyns200:MediaOEM2");
    EXPECT_EQ(names[2], "qyns200:MediaOEM3");
    EXPECT_NE(feature.find("<psf:Value xsi:type=\"xsd:string\">UI1100</psf:Value>"), std::string::npos)
        << "a model media without a custom-media name takes its UI string: " << feature;
    // A name the custom-media access gives wins.
    ProviderWorld named;
    // Custom names are keyed by media and language together, so the test asks the data for its UI
    // language instead of assuming one; a name stored under another language would be a different
    // key.
    std::uint16_t language = 0;
    {
        auto probe = named.world.Make();
        language = probe->GetUiLanguage();
    }
    named.world.model.mediaNames[{701u, language}] = u"Studio Photo";
    std::string withName;
    MediaOptions(named, &withName);
    EXPECT_NE(withName.find("<psf:Option name=\"qyns200:MediaOEM2\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                            "<psf:Value xsi:type=\"xsd:string\">Studio Photo</psf:Value>"),
              std::string::npos)
        << withName;
    // A failed lookup keeps the model media, named from the UI strings.
    ProviderWorld failing;
    // The failing store must cost neither an option nor a display name: all three media stay.
    failing.world.model.mediaNameStoreFails = true;
    std::string failed;
    EXPECT_EQ(MediaOptions(failing, &failed).size(), 3u);
    EXPECT_NE(failed.find("UI1101"), std::string::npos) << failed;
}

TEST(MediaTypeTest, ColourModeAndBorderlessSourceRestrictTheMedia) {
    struct Case {
        const char* what;
        int colorMode;
        int source;            // 0 the borderless roll, 1 the sheet source
        std::uint32_t flags;   // attribute bits given to media 702
        std::uint16_t colours; // colour-mode bits of media 701's records (0: unchanged)
        std::vector<std::string> expectedMissing;
    } cases[] = {
        {"monochrome on the borderless roll: attribute 0x10000 excluded", 0, 0, 0x10000, 0, {"qyns200:MediaOEM3"}},
        {"monochrome on the sheet source: attribute 0x10000 offered", 0, 2, 0x10000, 0, {}},
        {"monochrome excludes attribute 0x80", 0, 2, 0x80, 0, {"qyns200:MediaOEM3"}},
        {"colour needs a record with colour bit 2", 1, 2, 0, 0x09, {"qyns200:MediaOEM2"}},
        {"colour offered with bit 2", 1, 2, 0, 0x02, {}},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        // ORs the bits into the attribute word of the third media row (index 2, media 702), so the
        // bits already there survive. Both model edits come before Requeue.
        if (c.flags) w.OrModelWord(w.Layout().MediaType(2) + 0x08, c.flags);
        // Bit 2 in the cases is the mask 0x02. 0x09 & 0x02 is 0, so media 701 drops out and two
        // options remain; with 0x02 in its records it stays and all three are offered.
        if (c.colours) SetRecordColours(w, 701, c.colours);
        w.Requeue([&](CData& d) {
            d.SetSourceIndex(c.source, 0);
            d.SetColorMode(c.colorMode);
        });
        const auto names = MediaOptions(w);
        // The count is checked along with the missing name, so a media that vanishes without being
        // expected to also fails the case.
        EXPECT_EQ(names.size(), 3u - c.expectedMissing.size()) << c.what;
        for (const std::string& missing : c.expectedMissing)
            for (const std::string& n : names) EXPECT_NE(n, missing) << c.what;
    }
}

TEST(MediaTypeTest, TicketsSelectOfferedMediaOnly) {
    ProviderWorld w;
    const std::uint32_t current = DmLong(w.queueDevMode, kDmMediaType);
    struct Case {
        const char* what;
        std::string option;
        std::uint32_t expected;  // 0: unchanged
    } cases[] = {
        {"another model media", "qy:MediaOEM2", 701},
        {"the current media", "qy:MediaOEM2", 701},
        {"a media the model lacks", "psk:Plain", 0},
        {"a name outside the table", "psk:Cardboard", 0},
    };
    // Cases build on each other: dm holds the result of the last case that named an offered media.
    // The first moves it to 701, the second asks for 701 again, and the last two must leave 701 in
    // place, so their order matters.
    std::vector<std::uint8_t> dm = w.queueDevMode;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        // The ticket binds its own prefix qy to the private namespace, while written tickets use
        // qyns200. The option is therefore found by namespace, not by prefix.
        ASSERT_EQ(w.ToDevMode(Ticket("<psf:Feature name=\"psk:PageMediaType\"><psf:Option name=\"" + c.option + "\"/></psf:Feature>",
                                     " xmlns:qy=\"" + kPriv + "\""),
                              out, dm),
                  kPtOk)
            << c.what;
        EXPECT_EQ(DmLong(out, kDmMediaType), c.expected ? c.expected : DmLong(dm, kDmMediaType)) << c.what;
        if (c.expected) dm = out;
    }
    // If the queue already started on 701, the first case would pass without any switch having
    // happened.
    EXPECT_NE(current, 701u) << "the queue starts on another media";
    // Written back, the ticket names the media the settings hold.
    XmlDocumentPtr ticket;
    // dm still holds 701 here, because the two refused names did not replace it.
    ASSERT_EQ(w.ToTicket(dm, ticket), kPtOk);
    const std::string written = Narrow(ticket->Serialize());
    EXPECT_NE(written.find("<psf:Feature name=\"psk:PageMediaType\"><psf:Option name=\"qyns200:MediaOEM2\"/>"), std::string::npos)
        << written;
}

}  // namespace
}  // namespace kv::ticket
