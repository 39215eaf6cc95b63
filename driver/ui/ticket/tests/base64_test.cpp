// The snapshot codec: the standard alphabet and padding, the capacity rule, decoding that stops
// at "=" or a full buffer and refuses characters outside the alphabet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/ticket/Base64.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket {
namespace {

// The capacity passed in is replaced by the number of characters written, so the buffer starts at
// the full Base64TextCapacity and is cut back to the real length afterwards.
std::string Encode(const std::string& bytes) {
    int capacity = Base64TextCapacity(static_cast<int>(bytes.size()));
    std::u16string text(static_cast<std::size_t>(capacity), u'\0');
    if (!EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), text.data(), &capacity))
        return "<fail>";
    text.resize(static_cast<std::size_t>(capacity));
    return test::Narrow(text);
}

// The byte count works both ways: it goes in as the room in the buffer and comes back as the bytes
// decoded, and just that prefix is returned.
std::string Decode(const std::string& text, int capacity) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(capacity));
    std::u16string t = test::Wide(text);
    int n = capacity;
    if (!DecodeBase64(t.data(), static_cast<int>(t.size()), out.data(), &n)) return "<fail>";
    return std::string(out.begin(), out.begin() + n);
}

TEST(Base64Test, EncodesTheStandardForm) {
    EXPECT_EQ(Encode("f"), "Zg==");
    EXPECT_EQ(Encode("fo"), "Zm8=");
    EXPECT_EQ(Encode("foo"), "Zm9v");
    EXPECT_EQ(Encode("foobar"), "Zm9vYmFy");
    // The sixteen bits split into 62, 63 and, padded with two zero bits, 60: the two alphabet
    // characters after the digits, then 8 and one pad.
    EXPECT_EQ(Encode(std::string("\xFB\xFF", 2)), "+/8=");
    EXPECT_EQ(Base64TextCapacity(1016), 1359);
    // 1016 bytes are 338 full groups and two bytes over, so 339 groups of four characters, which
    // fits in 1359.
    EXPECT_EQ(Encode(std::string(1016, 'x')).size(), 1356u);
    int tooSmall = 4;
    char16_t buf[8];
    const std::uint8_t b[3] = {1, 2, 3};
    EXPECT_EQ(EncodeBase64(b, 3, buf, &tooSmall), 0) << "characters written + 4 must stay below the capacity";
    EXPECT_EQ(EncodeBase64(b, 0, buf, &tooSmall), 0);
}

TEST(Base64Test, DecodesStopsAndRefuses) {
    EXPECT_EQ(Decode("Zm9vYmFy", 16), "foobar");
    EXPECT_EQ(Decode("Zm8=trailing junk!", 16), "fo") << "text after = is ignored";
    // The two characters left over carry twelve bits: eight make the b and the other four are
    // dropped.
    EXPECT_EQ(Decode("Zm9vYm", 16), "foob") << "a cut group yields its complete bytes";
    EXPECT_EQ(Decode("Zm9vYmFy", 4), "foob") << "decoding stops at a full buffer";
    EXPECT_EQ(Decode("Zm9v YmFy", 16), "<fail>");
    EXPECT_EQ(Decode("Zm9\nv", 16), "<fail>");
    // Empty text counts as a failure, not as a successful decode of zero bytes.
    EXPECT_EQ(Decode("", 16), "<fail>");
}

}  // namespace
}  // namespace kv::ticket
