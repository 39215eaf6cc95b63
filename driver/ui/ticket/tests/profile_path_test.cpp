// The profile location of a ticket: file URIs to local paths, the path split, the stored name.
#include <gtest/gtest.h>

#include "driver/ui/ticket/ProfilePath.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket {
namespace {

using test::Narrow;
using test::Wide;

// Accepted rows: %20 decodes to a space, the D| form and the localhost host both lead to a drive
// path, and any other host becomes a UNC path. Refused rows: another scheme, an escape cut short
// or without hex digits, %00, which would end a C string early, and a URI with nothing after its
// scheme.
TEST(ProfilePathTest, FileUrisBecomeLocalPaths) {
    struct {
        const char* url;
        const char* path;  // nullptr: not a file URI this reader takes
    } cases[] = {
        {"file:///C:/Profiles/KV470%20Glossy.icc", "C:\\Profiles\\KV470 Glossy.icc"},
        {"FILE://localhost/D|/x/y.icm", "D:\\x\\y.icm"},
        {"file://server/share/p.icc", "\\\\server\\share\\p.icc"},
        {"file:C:/a.icc", "C:\\a.icc"},
        {"http://example.test/p.icc", nullptr},
        {"file:///C:/bad%2", nullptr},
        {"file:///C:/bad%zz", nullptr},
        {"file:///C:/nul%00.icc", nullptr},
        {"file:", nullptr},
    };
    for (const auto& c : cases) {
        std::u16string path;
        bool ok = FileUrlToPath(Wide(c.url), path);
        EXPECT_EQ(ok, c.path != nullptr) << c.url;
        // Both conditions are needed: a row that expects refusal has no path to compare with, even
        // if the reader accepts it.
        if (ok && c.path) {
            EXPECT_EQ(Narrow(path), c.path) << c.url;
        }
    }
    std::u16string longPath;
    EXPECT_FALSE(FileUrlToPath(Wide("file:///C:/" + std::string(300, 'a')), longPath));
}

TEST(ProfilePathTest, LocalPathsBecomeFileUrisThatReadBack) {
    // Reading drops a host named localhost, so \\localhost\x.icc goes out behind a bare file: with
    // its backslashes kept, as do the paths that have neither drive nor host.
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"C:\\Profiles\\KV470 Glossy.icc", "file:///C:/Profiles/KV470%20Glossy.icc"},
        {"D:\\100%\\#2?.icm", "file:///D:/100%25/%232%3F.icm"},
        {"\\\\server\\share\\p.icc", "file://server/share/p.icc"},
        {"\\\\localhost\\x.icc", "file:\\\\localhost\\x.icc"},  // not the local machine's root
        {"\\rooted\\x.icc", "file:\\rooted\\x.icc"},
        {"relative.icc", "file:relative.icc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(PathToFileUrl(Wide(c.path))), c.url) << c.path;
        std::u16string back;
        ASSERT_TRUE(FileUrlToPath(Wide(c.url), back)) << c.url;
        EXPECT_EQ(Narrow(back), c.path) << c.url;
    }
    // Characters beyond ASCII are written as they are and read back as they were.
    const std::u16string wide = u"C:\\Farben\\Gl\u00e4nzend \u6f22.icc";
    std::u16string back;
    ASSERT_TRUE(FileUrlToPath(PathToFileUrl(wide), back));
    EXPECT_EQ(back, wide);
}

TEST(ProfilePathTest, SplitAndStoredName) {
    // The directory keeps both kinds of separator as written, and only the last dot starts the
    // extension, so dir.d and name.part stay whole.
    ProfilePathParts p = SplitProfilePath(u"C:\\dir.d\\sub/name.part.icc");
    EXPECT_EQ(Narrow(p.drive), "C:");
    EXPECT_EQ(Narrow(p.directory), "\\dir.d\\sub/");
    EXPECT_EQ(Narrow(p.name), "name.part");
    EXPECT_EQ(Narrow(p.extension), ".icc");
    EXPECT_EQ(Narrow(ProfileFileNameOfLocation(u"file:///C:/Windows/System32/spool/drivers/color/My.icc")), "My.icc");
    EXPECT_EQ(Narrow(ProfileFileNameOfLocation(u"C:\\p\\Plain.icm")), "Plain.icm") << "a plain path is taken as it is";
    EXPECT_EQ(Narrow(ProfileFileNameOfLocation(u"\\\\server\\share\\x.icc")), "") << "no drive letter: no name";
    EXPECT_EQ(Narrow(ProfileFileNameOfLocation(u"relative.icc")), "");
    // An overlong part is cut, not refused: of 400 letters, kProfilePartChars - 1 remain.
    EXPECT_EQ(SplitProfilePath(u"C:" + std::u16string(400, u'n') + u".icc").name.size(), kProfilePartChars - 1);
}

}  // namespace
}  // namespace kv::ticket
