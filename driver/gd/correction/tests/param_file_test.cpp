// The enhancement parameter file: header checks, the directory walk per mode class, malformed
// files, the path rules and applying a slot.
#include "driver/gd/correction/ac_param_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Parameter files are assembled in memory from a list of directories, parsed into a set of slots,
// and the slots' states and deltas are checked. Each Dir becomes one record with an id and its
// tagged signed bytes, and File chains the records by offsets in the order given. The malformed
// cases patch or cut such a file at computed positions, so they depend on the exact layout File
// writes. The last two tests leave the builder aside: one adds a slot to scene amounts, the other
// reads from a path.
struct Dir {
  std::uint32_t id;
  std::vector<std::pair<std::uint16_t, std::vector<std::int8_t>>> fields;
  std::uint16_t firstTag = kAcParamRecordTag;
};

// Both helpers store the low byte first and overwrite in place, so the vector must already reach
// past the written bytes.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; }
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A file of the directories in order, each pointing to the next; version digits as given.
std::vector<std::uint8_t> File(const std::vector<Dir>& dirs, const char* version = "0200") {
  // The header is 96 bytes: the magic at 0, the version digits at 20, the file size at 32 and the
  // first directory's offset at 92.
  std::vector<std::uint8_t> b(96, 0);
  // Twenty bytes are the 19 letters and their terminating zero.
  std::memcpy(b.data(), "NordaVellisandrumRP", 20);
  std::memcpy(b.data() + 20, version, 4);
  Put32(b, 92, dirs.empty() ? 0 : 96);
  for (std::size_t d = 0; d < dirs.size(); ++d) {
    const std::size_t at = b.size();
    // The record entry that carries the id counts as an entry too, hence the 1.
    const std::size_t n = 1 + dirs[d].fields.size();
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte next offset; with one field
    // that is 2 + 24 + 4 = 30 bytes.
    b.resize(at + 2 + 12 * n + 4, 0);
    Put16(b, at, static_cast<std::uint16_t>(n));
    Put16(b, at + 2, dirs[d].firstTag);
    Put16(b, at + 4, 4);
    Put32(b, at + 6, 1);
    Put32(b, at + 10, dirs[d].id);
    for (std::size_t f = 0; f < dirs[d].fields.size(); ++f) {
      // Entry 0 is the record entry, so field f sits in entry f + 1; within an entry the tag is at
      // 0, the type at 2, the count at 4 and the value at 8.
      const std::size_t e = at + 2 + 12 * (f + 1);
      Put16(b, e, dirs[d].fields[f].first);
      Put16(b, e + 2, 6);
      Put32(b, e + 4, static_cast<std::uint32_t>(dirs[d].fields[f].second.size()));
      // The value has room for 4 bytes; the count above still states the full length.
      for (std::size_t k = 0; k < dirs[d].fields[f].second.size() && k < 4; ++k)
        b[e + 8 + k] = static_cast<std::uint8_t>(dirs[d].fields[f].second[k]);
    }
    // The next directory is appended right here, so the current size is its offset; 0 ends the
    // chain.
    Put32(b, at + 2 + 12 * n, d + 1 < dirs.size() ? static_cast<std::uint32_t>(b.size()) : 0);
  }
  // Written last, when the final size is known.
  Put32(b, 32, static_cast<std::uint32_t>(b.size()));
  return b;
}

struct Slots {
  // Zeroed, so that state 0 and zero deltas mean that the parser left a slot alone.
  AcParamRecord s[kAcParamSlots] = {};
};

AcParamParse Parse(const std::vector<std::uint8_t>& file, std::int32_t modeClass, Slots* slots) {
  return AcParseParamFile(file.data(), file.size(), modeClass, slots->s);
}

TEST(CorrectionParamFile, VersionDigitsMustExceed199) {
  const Dir d{0, {{0x4201, {5}}}};
  struct Case { const char* version; AcParamParse want; } cases[] = {
      {"0199", AcParamParse::BadHeader}, {"0200", AcParamParse::Parsed}, {"0300", AcParamParse::Parsed},
      {"0000", AcParamParse::BadHeader}, {"1000", AcParamParse::Parsed},
  };
  for (const auto& c : cases) {
    Slots slots;
    EXPECT_EQ(c.want, Parse(File({d}, c.version), 1, &slots)) << c.version;
    // The delta of 5 arrives only with an accepted header; a refused one leaves the slot at 0.
    EXPECT_EQ(c.want == AcParamParse::Parsed ? 5 : 0, slots.s[0].contrastDelta) << c.version;
  }
  Slots slots;
  auto bad = File({d});
  bad[3] = 'x';
  EXPECT_EQ(AcParamParse::BadHeader, Parse(bad, 1, &slots)) << "wrong magic";
  bad = File({d});
  // One byte short of the 96-byte header.
  bad.resize(95);
  EXPECT_EQ(AcParamParse::BadHeader, Parse(bad, 1, &slots)) << "short header";
  EXPECT_EQ(AcParamParse::NotParsed, Parse(File({d}), 0, &slots)) << "mode class 0 parses nothing";
  EXPECT_EQ(0, slots.s[0].state);
}

TEST(CorrectionParamFile, DefaultDirectoryFillsEveryUsedSlot) {
  Slots slots;
  // Id 0 marks the default directory; with no other record in the file, class 1 takes it for all
  // its slots.
  ASSERT_EQ(AcParamParse::Parsed, Parse(File({{0, {{0x4201, {3}}, {0x4204, {1, -2, 3}}}}}), 1, &slots));
  for (const auto& s : slots.s) {
    EXPECT_EQ(2, s.state) << "state 1 becomes 2 at the chain's end";
    EXPECT_EQ(3, s.contrastDelta);
    EXPECT_EQ(-2, s.saturationDelta[1]);
  }
  Slots one;
  ASSERT_EQ(AcParamParse::Parsed, Parse(File({{0, {{0x4201, {3}}}}}), 3, &one));
  EXPECT_EQ(2, one.s[0].state) << "class 3 uses slot 0";
  EXPECT_EQ(0, one.s[1].state) << "and no other";
}

TEST(CorrectionParamFile, RecordIdsOfClassOneFillTheirSlots) {
  Slots slots;
  // For class 1, id 13 belongs to slot 4 and id 14 to slot 5. The default fills just the slots
  // that have no record of their own.
  const auto file = File({{4, {{0x4201, {9}}}},      // not an id of class 1: skipped
                          {13, {{0x4202, {-7}}}},
                          {14, {{0x4205, {4}}}},
                          {0, {{0x4201, {1}}}}});
  ASSERT_EQ(AcParamParse::Parsed, Parse(file, 1, &slots));
  EXPECT_EQ(-7, slots.s[4].brightnessDelta);
  EXPECT_EQ(0, slots.s[4].contrastDelta) << "an own record is not merged with the default";
  EXPECT_EQ(4, slots.s[5].sharpenDelta);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(1, slots.s[i].contrastDelta) << "slot " << i << " from the default";
  for (const auto& s : slots.s) EXPECT_NE(9, s.contrastDelta);
  // Class 5 takes the directory whose id is 5.
  Slots five;
  ASSERT_EQ(AcParamParse::Parsed, Parse(File({{2, {{0x4201, {8}}}}, {5, {{0x4201, {6}}}}}), 5, &five));
  EXPECT_EQ(6, five.s[0].contrastDelta);
}

TEST(CorrectionParamFile, EveryFieldTagLandsInItsField) {
  Slots slots;
  const auto file = File({{2, {{0x4201, {1}}, {0x4202, {2}}, {0x4203, {3, 4, 5}}, {0x4204, {6, 7, 8}},
                               {0x4205, {9}}, {0x4206, {10, 11, 12}}, {0x4207, {13, 14, 15}},
                               {0x4208, {16, 17, 18}}, {0x4209, {19, 20, 21}}, {0x4300, {99}}}}});
  ASSERT_EQ(AcParamParse::Parsed, Parse(file, 2, &slots));
  const AcParamRecord& r = slots.s[0];
  // The deltas must lie in the record as 21 consecutive bytes from contrastDelta on: three single
  // values and six groups of three.
  const std::int8_t want[21] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  EXPECT_EQ(0, std::memcmp(&r.contrastDelta, want, 21)) << "fields in table order; an unknown tag is skipped";
}

TEST(CorrectionParamFile, AFirstTagOtherThanTheRecordTagEndsTheWalk) {
  Slots slots;
  Dir stop{3, {{0x4201, {5}}}};
  // A known field tag, but not the record tag: the walk ends there without an error, so the result
  // is still Parsed.
  stop.firstTag = 0x4201;
  ASSERT_EQ(AcParamParse::Parsed, Parse(File({{1, {{0x4201, {2}}}}, stop, {2, {{0x4201, {7}}}}}), 1, &slots));
  EXPECT_EQ(2, slots.s[0].contrastDelta) << "filled before the stop: kept";
  EXPECT_EQ(0, slots.s[1].state) << "after the stop: never read";
}

TEST(CorrectionParamFile, MalformedFilesGiveNoOffsets) {
  const auto good = File({{1, {{0x4201, {2}}}}, {2, {{0x4201, {3}}}}});
  // The first directory starts at 96 and has two entries, so its next offset is at 96 + 2 + 24 =
  // 122 and the second directory starts at 126.
  struct Case { const char* what; std::size_t at; std::uint32_t value; int width; bool truncate; } cases[] = {
      {"first directory past the end", 92, 100000, 4, false},
      {"entry count past the end", 96, 5000, 2, false},
      {"next offset before the header's end", 96 + 2 + 24, 40, 4, false},
      {"next offset past the end", 96 + 2 + 24, 0xFFFFFFF0u, 4, false},
      {"file cut inside the second directory", 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    auto bad = good;
    // The file is 156 bytes long; the cut to 150 takes the last next offset and 2 bytes of the
    // last entry.
    if (c.truncate) bad.resize(bad.size() - 6);
    else if (c.width == 2) Put16(bad, c.at, static_cast<std::uint16_t>(c.value));
    else Put32(bad, c.at, c.value);
    Slots slots;
    // A marker value: a parser that cleared the slots before failing would lose it.
    slots.s[3].contrastDelta = 44;
    EXPECT_EQ(AcParamParse::Malformed, Parse(bad, 1, &slots)) << c.what;
    // Where only the second directory is out of reach, the first is sound and fits slot 0, yet it
    // must not be applied either.
    EXPECT_EQ(0, slots.s[0].state) << c.what << ": nothing applied";
    EXPECT_EQ(44, slots.s[3].contrastDelta) << c.what << ": slots unchanged";
  }
}

TEST(CorrectionParamFile, ACyclingChainStopsAndLongCountsCopyOnlyTheField) {
  auto file = File({{4, {}}, {1, {{0x4203, {1, 2, 3}}}}});
  // The second directory points back to the first.
  Put32(file, 96 + 18 + 2 + 24, 96);
  // Its array entry claims 200 bytes; the field holds 3.
  Put32(file, 96 + 2 + 12 + 4 + 2 + 12 + 4, 200);
  Slots slots;
  // A cycle counts as the end of the chain, not as a malformed file.
  ASSERT_EQ(AcParamParse::Parsed, Parse(file, 1, &slots));
  EXPECT_EQ(2, slots.s[0].state);
  EXPECT_EQ(3, slots.s[0].midDelta[2]);
  EXPECT_EQ(0, slots.s[0].saturationDelta[0]) << "nothing past the field";
}

TEST(CorrectionParamFile, ApplyingASlotClampsEverySum) {
  // The sums 100 + 60 and -100 - 60 leave the signed byte range and stop at 127 and -128. The
  // others show the index shift: midDelta[0] goes to balance[1] and redMidDelta[2] to tint[3].
  AcCorrectionAmounts scene{};
  scene.contrast = 100;
  scene.brightness = -100;
  scene.balance[1] = 5;
  scene.tint[3] = 1;
  AcParamRecord slot{};
  slot.contrastDelta = 60;
  slot.brightnessDelta = -60;
  slot.midDelta[0] = -8;
  slot.redMidDelta[2] = 3;
  slot.state = 0;
  AcApplyParamSlot(slot, &scene);
  EXPECT_EQ(100, scene.contrast) << "an empty slot adds nothing";
  slot.state = 2;
  AcApplyParamSlot(slot, &scene);
  EXPECT_EQ(127, scene.contrast);
  EXPECT_EQ(-128, scene.brightness);
  EXPECT_EQ(-3, scene.balance[1]) << "midR";
  EXPECT_EQ(4, scene.tint[3]) << "redMidAdjust B";
}

TEST(CorrectionParamFile, ReadsTheShippedFileAndRefusesLongPaths) {
  // The generated file lies beside the test programs.
  const std::u16string path = u"TAV470E.DAT";
  Slots slots;
  ASSERT_TRUE(AcReadParamFile(path.c_str(), 1, slots.s));
  for (const auto& s : slots.s) EXPECT_EQ(2, s.state);
  EXPECT_EQ(2, slots.s[0].contrastDelta) << "record 1";
  EXPECT_EQ(-4, slots.s[2].saturationDelta[0]) << "record 3, saturated scenes";
  EXPECT_EQ(4, slots.s[3].brightnessDelta) << "record 5, dark scenes";
  Slots five;
  ASSERT_TRUE(AcReadParamFile(path.c_str(), 5, five.s));
  EXPECT_EQ(4, five.s[0].brightnessDelta) << "class 5 reads record 5";

  // Shared by all the refused reads below, so the last check covers every one of them.
  Slots untouched;
  EXPECT_FALSE(AcReadParamFile(u"no-such-file.dat", 1, untouched.s));
  EXPECT_FALSE(AcReadParamFile(u"", 1, untouched.s));
  EXPECT_FALSE(AcReadParamFile(nullptr, 1, untouched.s));
  // 259 units is the longest path still tried; one more is refused.
  std::u16string longPath(259, u'a');
  EXPECT_FALSE(AcReadParamFile(longPath.c_str(), 1, untouched.s)) << "259 units: tried, not found";
  longPath += u'a';
  {
    // A 260-unit path is refused even though a file of its first 259 units would exist.
    std::ofstream(std::string(259, 'a'), std::ios::binary) << "x";
    EXPECT_FALSE(AcReadParamFile(longPath.c_str(), 1, untouched.s));
    std::remove(std::string(259, 'a').c_str());
  }
  EXPECT_EQ(0, untouched.s[0].state);
}

}  // namespace
