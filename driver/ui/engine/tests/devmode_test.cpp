// The accessors of the private DEVMODE: the setters' rules, the bit words and the job-flag marker,
// the blocks and the saved copy.
#include <cstring>

#include <gtest/gtest.h>

#include "driver/ui/engine/CDevMode.h"
#include "driver/ui/engine/GlobalMemory.h"

namespace kv::driverui {
namespace {

// Drives CDevMode over a zeroed DriverDevMode that the fixture itself owns, so a setter's effect
// can be read from the raw fields and a getter can be fed planted values. Setters differ in how
// they treat bad input: some clamp, some ignore it, some write only the usable half. The last test
// instead lets CDevMode allocate its own block, because it follows the saved copy through push,
// pop and release.
class DevModeAccessors : public ::testing::Test {
protected:
    DevModeAccessors() : dm(&block) { std::memset(&block, 0, sizeof block); }
    DriverDevMode block;
    CDevMode dm;
};

TEST_F(DevModeAccessors, ValueSettersKeepTheirRules) {
    struct Case { int in; int copies; };
    // Copies are clamped to 1..9999, so 0 and -5 store 1 and 10000 stores 9999.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{9999, 9999}, Case{10000, 9999}, Case{-5, 1}, Case{250, 250}}) {
        dm.SetCopies(c.in);
        EXPECT_EQ(block.dmCopies, c.copies) << "copies " << c.in;
    }
    // A valid value goes in first, so that an ignored one shows up as no change; colour and
    // collate are tested the same way.
    dm.SetOrientation(2);
    dm.SetOrientation(3);
    EXPECT_EQ(block.dmOrientation, 2) << "orientation 3 is ignored";
    dm.SetColorField(2);
    dm.SetColorField(0);
    EXPECT_EQ(block.dmColor, 2);
    dm.SetCollateField(1);
    dm.SetCollateField(2);
    EXPECT_EQ(block.dmCollate, 1);
    for (int d : {2, 3, 1}) {
        dm.SetDuplex(d);
        EXPECT_EQ(block.dmDuplex, d);
    }
    dm.SetDuplex(7);
    EXPECT_EQ(block.dmDuplex, 1) << "an unknown duplex value stores simplex";
}

TEST_F(DevModeAccessors, PairsWriteOnlyUsableHalves) {
    dm.SetResolution(720, 720);
    // Resolution halves are judged separately: the 0 leaves X at 720 while Y still takes 600. The
    // paper size pair below is all or nothing.
    dm.SetResolution(0, 600);
    EXPECT_EQ(block.dwResolutionX, 720u);
    EXPECT_EQ(block.dwResolutionY, 600u);
    dm.SetUserPaperSize(2100, 2970);
    dm.SetUserPaperSize(0, 1000);
    EXPECT_EQ(block.dwUserPaperWidth, 2100u);
    EXPECT_EQ(block.dwUserPaperHeight, 2970u) << "both are written only when both are positive";
    dm.SetUserPaperWidth(-1);
    dm.SetUserPaperHeight(1500);
    EXPECT_EQ(block.dwUserPaperWidth, 2100u);
    EXPECT_EQ(block.dwUserPaperHeight, 1500u);
}

TEST_F(DevModeAccessors, JobFlagLivesInTheGuardWord) {
    using B = CDevMode::Bits;
    EXPECT_EQ(dm.TestBits(B::State460, kJobFlagBit), 0) << "a zeroed block reads the job flag clear";
    block.dwStateFlags460 = 0x4000;
    dm.SetBits(B::State460, kJobFlagBit, 1);
    EXPECT_EQ(block.dwStateFlags460, 0x4000u) << "the state word itself is unchanged";
    std::uint32_t at964 = 0;
    // Reads by byte offset rather than by field name, which pins the guard word to offset 964 of
    // the block.
    std::memcpy(&at964, reinterpret_cast<std::uint8_t*>(&block) + 964, 4);
    EXPECT_EQ(at964, kJobFlagMarker);
    EXPECT_EQ(dm.TestBits(B::State460, kJobFlagBit), 1);
    // Clearing writes 1 to the guard word, not 0. Both read as clear, since only the exact marker
    // means set.
    dm.SetBits(B::State460, kJobFlagBit | 0x10, 0);
    EXPECT_EQ(block.dwJobFlagGuard, 1u);
    EXPECT_EQ(dm.TestBits(B::State460, kJobFlagBit), 0);
    // Any other value in the guard word is not the marker.
    block.dwJobFlagGuard = kJobFlagMarker ^ 1;
    EXPECT_EQ(dm.TestBits(B::State460, kJobFlagBit), 0);
}

TEST_F(DevModeAccessors, BitWordsSetOnNonZeroOrOnExactlyOne) {
    using B = CDevMode::Bits;
    struct Case { B word; int on; bool set; };
    // State456 and the mode words set the bits on any non-zero value (5, 3). The paper, layout and
    // message dialog words set them on exactly 1, so 5, 2 and -1 clear them.
    for (Case c : {Case{B::State456, 1, true}, Case{B::State456, 5, true}, Case{B::State456, 0, false},
                   Case{B::PaperFlags888, 1, true}, Case{B::PaperFlags888, 5, false}, Case{B::LayoutFlags880, 2, false},
                   Case{B::MessageDialogFlags, 1, true}, Case{B::MessageDialogFlags, -1, false},
                   Case{B::ModeFlags368, 3, true}, Case{B::ModeFlags370, 0, false}}) {
        // The word starts as the opposite of the expected result, so a SetBits that did nothing
        // would fail.
        dm.SetBitsWord(c.word, c.set ? 0 : 0xFF);
        dm.SetBits(c.word, 0x2, c.on);
        EXPECT_EQ(dm.TestBits(c.word, 0x2), c.set ? 1 : 0) << "word " << int(c.word) << " on " << c.on;
    }
    dm.SetBitsWord(B::ModeFlags368, 0x1FFFF);
    EXPECT_EQ(block.wModeFlags368, 0xFFFF) << "the 16-bit words keep 16 bits";
}

TEST_F(DevModeAccessors, MessageDialogGetterNeverReportsBit20) {
    block.dwMessageDialogFlags = 0x20;
    // The getter also writes the word back without bit 0x20, as the next check shows. That is why
    // the bit test further down has to run before the getter.
    EXPECT_EQ(dm.GetMessageDialogFlags(), 0u);
    EXPECT_EQ(block.dwMessageDialogFlags, 0u);
    block.dwMessageDialogFlags = 0x121;
    EXPECT_EQ(dm.TestBits(CDevMode::Bits::MessageDialogFlags, 0x20), 1) << "the bit test reads the word as stored";
    EXPECT_EQ(dm.GetMessageDialogFlags(), 0x101u);
}

TEST_F(DevModeAccessors, NamesAreCutAndTerminated) {
    const char16_t* longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    dm.SetDriverName(longName);
    // The field holds 32 characters, so 31 remain beside the terminator. Profile names keep 15.
    EXPECT_EQ(std::u16string(block.szDriverName), std::u16string(longName).substr(0, 31));
    // Profile numbers start at 1: name 3 lands in szProfile[2].
    dm.SetProfileName(3, u"0123456789ABCDEFGHIJ");
    EXPECT_EQ(std::u16string(block.szProfile[2]), u"0123456789ABCDE");
    dm.SetProfileName(7, u"x");  // no seventh name: nothing written
    char16_t out[8];
    dm.SetDeviceName(u"KV470 on USB001");
    dm.CopyDeviceName(out, 8);
    EXPECT_EQ(std::u16string(out), u"KV470 o");
}

TEST_F(DevModeAccessors, BlocksCopyAndCompareAsUnits) {
    std::uint8_t mode[kPrintModeSize];
    // The step of 7 gives every byte of the block a different value, so a shifted or partial copy
    // would be noticed.
    for (std::size_t i = 0; i < sizeof mode; ++i) mode[i] = std::uint8_t(i * 7 + 1);
    dm.SetPrintModeBlock(mode);
    EXPECT_EQ(dm.ComparePrintModeBlock(mode), 1);
    // The media id is bytes 8 to 11 of the block, low byte first: 57, 64, 71, 78 make 0x4E474039.
    EXPECT_EQ(block.dwMediaId, std::uint32_t(mode[8] | mode[9] << 8 | mode[10] << 16 | mode[11] << 24));
    mode[127] ^= 1;
    EXPECT_EQ(dm.ComparePrintModeBlock(mode), 0) << "the last byte of the block counts";
    EXPECT_EQ(block.dwStateFlags456, 0u) << "the block ends before dwStateFlags456";
    std::uint8_t id[16] = {1, 2, 3};
    // The id length must be exactly 16; 15 is refused with 0.
    EXPECT_EQ(dm.SetDevModeVariantId(id, 15), 0);
    EXPECT_EQ(dm.SetDevModeVariantId(id, 16), 1);
    EXPECT_EQ(block.abDeviceVariantId[2], 3);
}

TEST_F(DevModeAccessors, PushAndPopKeepTheDriversIdentity) {
    CDevMode own;
    ASSERT_EQ(own.AllocDevModeBlock(), 1);
    own.SetDriverName(u"KV470");
    own.SetCopies(3);
    EXPECT_EQ(own.PopDevMode(nullptr), 0) << "pop without push changes nothing";
    EXPECT_EQ(own.GetCopies(), 3);
    DriverDevMode other;
    std::memset(&other, 0, sizeof other);
    other.dmCopies = 9;
    SafeStrCopyU16(other.szDriverName, 32, u"Other");
    // Push saves the current settings and takes over the caller's, so copies become 9, but the
    // driver name stays KV470 instead of becoming Other.
    ASSERT_EQ(own.PushDevMode(&other), 1);
    EXPECT_EQ(own.GetCopies(), 9);
    EXPECT_EQ(std::u16string(own.GetDriverName()), u"KV470");
    DriverDevMode out;
    // Pop hands the pushed settings (9 copies) to the caller, then brings back the saved ones (3
    // copies) and drops the saved copy.
    EXPECT_EQ(own.PopDevMode(&out), 1);
    EXPECT_EQ(out.dmCopies, 9);
    EXPECT_EQ(own.GetCopies(), 3);
    EXPECT_FALSE(own.HasSavedDevMode());
    own.FreeDevModeBlock();
    EXPECT_EQ(own.GetDevModeBlock(), nullptr);
}

}  // namespace
}  // namespace kv::driverui
