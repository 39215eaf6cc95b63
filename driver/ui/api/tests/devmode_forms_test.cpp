// The DEVMODE's ANSI and wide forms: names converted within their 32-character fields, the
// numeric blocks and the private bytes moved, dmSize set, and a round trip that keeps it all.
#include "driver/ui/api/CodePage.h"
#include "driver/ui/api/DevModeForms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kv::driverui;

namespace {

// These tests build a DEVMODE byte by byte, convert it between its ANSI and wide forms and compare
// the results at fixed offsets. A name takes 32 bytes in the ANSI form and 64 in the wide one, so
// whatever follows the first name moves by 32 bytes and whatever follows the second by 64. The
// code page is set for a test's scope, because the conversion of names depends on it.
constexpr std::uint16_t kExtra = 40;

std::vector<std::uint8_t> AnsiDevMode(const std::string& device, const std::string& form)
{
    std::vector<std::uint8_t> a(kDevModeAnsiPublic + kExtra);
    // Since 13 is odd, the pattern repeats only after 256 bytes, so a block copied from a shifted
    // offset shows up: byte 40 holds 9, byte 41 holds 22.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::memset(a.data(), 0, 32);
    std::memcpy(a.data(), device.data(), device.size() < 32 ? device.size() : 32);
    std::memset(a.data() + 70, 0, 32);
    std::memcpy(a.data() + 70, form.data(), form.size() < 32 ? form.size() : 32);
    a[36] = 156;  // dmSize
    // Clears the pattern's 226 from the high byte, so the little-endian word reads 156.
    a[37] = 0;
    a[38] = kExtra;  // dmDriverExtra
    a[39] = 0;
    return a;
}

std::u16string WideName(const std::vector<std::uint8_t>& w, std::size_t at)
{
    std::u16string out;
    for (std::size_t i = 0; i < 32; ++i) {
        const char16_t c = static_cast<char16_t>(w[at + 2 * i] | (w[at + 2 * i + 1] << 8));
        // A name that fills its field has no terminator, so the loop also ends after 32 units.
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

struct CodePageScope {
    // The initializer reads the old code page before the body replaces it; the destructor restores
    // it even when an ASSERT leaves the test early.
    explicit CodePageScope(std::uint32_t cp) : previous(LeadByteCodePage()) { SetLeadByteCodePage(cp); }
    ~CodePageScope() { SetLeadByteCodePage(previous); }
    std::uint32_t previous;
};

}  // namespace

TEST(DevModeForms, AnsiToWideAndBack)
{
    const CodePageScope western(1252);
    const std::string fullForm(32, 'F');  // fills its field, no terminator
    const auto ansi = AnsiDevMode("KV470 caf\xE9", fullForm);
    // The 0xEE fill exposes bytes the conversion leaves unwritten, such as the zeros due after a
    // short name.
    std::vector<std::uint8_t> wide(kDevModeWidePublic + kExtra, 0xEE);
    ASSERT_EQ(DevModeAnsiToWide(wide.data(), ansi.data()), 0);
    EXPECT_EQ(WideName(wide, 0), u"KV470 caf\u00E9");
    EXPECT_EQ(WideName(wide, 102), std::u16string(32, u'F')) << "a full field: exactly 32 characters";
    EXPECT_EQ(std::memcmp(wide.data() + 72, ansi.data() + 40, 30), 0) << "dmFields to dmCollate";
    EXPECT_EQ(wide[64], ansi[32]) << "dmSpecVersion";
    EXPECT_EQ(wide[68] | (wide[69] << 8), 220) << "dmSize";
    EXPECT_EQ(wide[70], kExtra);
    EXPECT_EQ(std::memcmp(wide.data() + 166, ansi.data() + 102, 54), 0) << "dmLogPixels to the end";
    EXPECT_EQ(std::memcmp(wide.data() + 220, ansi.data() + 156, kExtra), 0) << "the private bytes";
    for (std::size_t i = 2 * 10; i < 64; ++i) ASSERT_EQ(wide[i], 0) << "the name field's rest, byte " << i;

    std::vector<std::uint8_t> back(kDevModeAnsiPublic + kExtra, 0xEE);
    ASSERT_EQ(DevModeWideToAnsi(back.data(), wide.data()), 0);
    EXPECT_EQ(back, ansi) << "the round trip";
}

TEST(DevModeForms, NullBlocksAreRefused)
{
    std::vector<std::uint8_t> block(kDevModeWidePublic + kExtra);
    EXPECT_EQ(DevModeAnsiToWide(nullptr, block.data()), 5);
    EXPECT_EQ(DevModeAnsiToWide(block.data(), nullptr), 5);
    EXPECT_EQ(DevModeWideToAnsi(nullptr, block.data()), 5);
    EXPECT_EQ(DevModeWideToAnsi(block.data(), nullptr), 5);
}

TEST(DevModeForms, AWideNameOutsideTheCodePageStillConverts)
{
    const CodePageScope western(1252);
    // Without private bytes the buffer ends at the public part, and the zero at offset 70 says so.
    std::vector<std::uint8_t> wide(kDevModeWidePublic, 0);
    const std::u16string name = u"Drucker \u00C4";
    for (std::size_t i = 0; i < name.size(); ++i) {
        wide[2 * i] = static_cast<std::uint8_t>(name[i]);
        wide[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    wide[68] = 220;
    std::vector<std::uint8_t> ansi(kDevModeAnsiPublic, 0xEE);
    ASSERT_EQ(DevModeWideToAnsi(ansi.data(), wide.data()), 0);
    // Reading stops at the first zero, so the conversion must have written a terminator over the
    // 0xEE fill.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data())), "Drucker \xC4");
    EXPECT_EQ(ansi[36], 156) << "dmSize";
    EXPECT_EQ(ansi[38], 0) << "no private bytes";
}
