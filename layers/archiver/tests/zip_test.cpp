// The zip reader and writer: round trips, and the archives and names it refuses.
#include "layers/archiver/ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::archiver::ReadZip;
using kv::archiver::SafeRelativePath;
using kv::archiver::WriteZip;
using kv::archiver::ZipEntry;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The order matters to DamagedArchivesAreRefused, which patches bytes at fixed offsets: "logs/"
// has to stay first and "logs/a.txt" second. The rest covers a folder, binary data with 0 and 255,
// a file without data and a name outside ASCII.
std::vector<ZipEntry> Sample() {
    return {{"logs/", true, 0x5A210000, {}},
            {"logs/a.txt", false, 0x5A210000, Bytes("first log\r\n")},
            {"logs/sub/b.bin", false, 0x5A210000, {0, 1, 2, 255}},
            {"empty.txt", false, 0, {}},
            {"\xE3\x83\xAD\xE3\x82\xB0.txt", false, 0, Bytes("utf-8 name")}};
}

TEST(Zip, WrittenArchiveReadsBackEntryForEntry) {
    auto bytes = WriteZip(Sample());
    auto read = ReadZip(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.entries.size(), Sample().size());
    for (size_t i = 0; i < read.entries.size(); ++i) {
        EXPECT_EQ(read.entries[i].name, Sample()[i].name);
        EXPECT_EQ(read.entries[i].folder, Sample()[i].folder);
        EXPECT_EQ(read.entries[i].data, Sample()[i].data);
        EXPECT_EQ(read.entries[i].dosTime, Sample()[i].dosTime);
    }
    // An archive without entries has no local headers and no central directory, so 22 bytes
    // remain, and the reader has to accept it.
    auto empty = WriteZip({});
    EXPECT_EQ(empty.size(), 22u) << "only the end record";
    EXPECT_TRUE(ReadZip(empty.data(), empty.size()).ok);
}

TEST(Zip, KnownChecksum) {
    const std::string text = "123456789";
    // 0xCBF43926 is the published check value of the zip CRC-32 for these nine digits, so a wrong
    // polynomial, bit order or final inversion shows here even if writer and reader agree with
    // each other.
    EXPECT_EQ(kv::archiver::Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

TEST(Zip, NamesThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        const char* path;  // "" refused
    } cases[] = {
        {"a.txt", "a.txt"},          {"dir/", "dir"},           {"dir/sub/x", "dir\\sub\\x"},
        {"dir\\win\\x", "dir\\win\\x"}, {"../x", ""},           {"a/../../x", ""},
        {"a/..", ""},                {"/etc/passwd", ""},       {"\\x", ""},
        {"C:/x", ""},                {"c:x", ""},               {"a//b", ""},
        {"", ""},                    {"./a", ""},               {"...", ""},
        {"a/ . /b", ""},             {"a\x01", ""},             {"a/b:stream", ""},
        {"a*b", ""},                 {"x/", "x"},               {"x//", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeRelativePath(c.name), c.path) << c.name;
    }
    for (const char* bad : {"../evil.txt", "/abs.txt", "C:/drive.txt"}) {
        // The harmless entry comes first, so a reader that filled its result as it went would
        // still hold "fine.txt" when it meets the bad name. The test also needs WriteZip to store
        // such names unchecked.
        auto bytes = WriteZip({{"fine.txt", false, 0, Bytes("ok")}, {bad, false, 0, Bytes("x")}});
        auto read = ReadZip(bytes.data(), bytes.size());
        EXPECT_FALSE(read.ok) << bad;
        EXPECT_NE(read.error.find("leaves the target"), std::string::npos) << read.error;
        EXPECT_TRUE(read.entries.empty()) << "nothing of a refused archive is handed out";
    }
}

TEST(Zip, DamagedArchivesAreRefused) {
    auto good = WriteZip(Sample());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated by one", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"only the start", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    auto flipped = good;
    // 35 is the first entry (30 header bytes, 5 of name, no data); 30 and 10 are the second header
    // and its name, which gives index 75. Sizes stay as they were, so only the checksum can tell.
    flipped[35 + 30 + 10] ^= 0x40;  // the first data byte of "logs/a.txt" (after "logs/" and its header)
    cases.push_back({"data changed", flipped});
    auto deflated = good;
    deflated[8] = 8;  // method of the first local header; the central one still says stored
    cases.push_back({"local header differs", deflated});
    auto method = good;
    // Start of the end record, which is 22 bytes long without an archive comment. Its bytes 16 to
    // 19 hold the offset of the central directory, low byte first.
    size_t central = good.size() - 22 - 0;
    uint32_t offset = good[central + 16] | (good[central + 17] << 8) | (good[central + 18] << 16) | (good[central + 19] << 24);
    method[offset + 10] = 8;  // deflate in the first central entry
    cases.push_back({"compressed entry", method});
    auto encrypted = good;
    // Bit 0 of the flags marks an entry as encrypted.
    encrypted[offset + 8] |= 1;
    cases.push_back({"encrypted entry", encrypted});
    auto count = good;
    // The end record keeps the entry count twice, at 8 and at 10. Both go from 5 to 6, so they
    // still agree and only the directory itself contradicts them.
    count[central + 10] = static_cast<uint8_t>(count[central + 10] + 1);
    count[central + 8] = count[central + 10];
    cases.push_back({"one entry more than written", count});
    cases.push_back({"empty", {}});
    for (const auto& c : cases) {
        auto read = ReadZip(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_FALSE(read.error.empty()) << c.what;
    }
}

}  // namespace
