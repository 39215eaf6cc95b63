// Key operations of the registry items (port keys, key trees, the device-string clean-up) and the
// items kept in the application-interface files, over the in-memory host.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/CReg.h"
#include "driver/ui/modeldata/kit/MemoryModelHost.h"

namespace kv::modeldata::test {
namespace {

constexpr const char16_t* kService = u"C:\\drv\\Vantry64.dll";

// View 2 stands for the 32-bit view and any other number for the 64-bit one. The tests that write
// into host.registry directly use the same numbers.
bool HasKey(MemoryModelHost& host, int view, const Text& key) {
    return host.RegKeyExists(RegRoot::LocalMachine, view == 2 ? RegView::View32 : RegView::View64, key);
}

// Looks for one exact entry in the log of the service module, for example "create " followed by
// the full key path. The spelling in the tests must therefore match the log's.
bool Called(const MemoryModelHost& host, const Text& call) {
    return std::find(host.service.calls.begin(), host.service.calls.end(), call) != host.service.calls.end();
}

TEST(RegistryKeys, CreatePortKeyBySelector) {
    struct Case {
        const char* what; int selector; const char16_t* key; const char16_t* path; bool routed; long result;
    };
    // A row without a path expects a refusal that leaves the registry untouched. The routed column
    // says whether the service module must have been called. The maker's prefix does not decide
    // this alone: the version-4 tree lies below it and is still handled directly.
    const Case cases[] = {
        {"LPT4 port key, directly", 8, u"", u"SOFTWARE\\Norda\\RyxPrinter4\\LPT4", false, 0},
        {"an Env key of the version-4 tree", 13, u"", u"SOFTWARE\\Norda\\RyxPrinter4\\SHARE4\\Env", false, 0},
        {"provider key through the module", 15, u"", u"SOFTWARE\\Norda\\RyxProvider3\\LPT", true, 0},
        {"sharing agent's key", 19, u"", u"SOFTWARE\\Norda\\SA", true, 0},
        {"the caller's key under the maker", 100, u"SOFTWARE\\Norda\\SA\\Port 1", u"SOFTWARE\\Norda\\SA\\Port 1", true, 0},
        {"the caller's key elsewhere", 100, u"SOFTWARE\\Other\\Port", u"SOFTWARE\\Other\\Port", false, 0},
        {"selector 17 is not a port key", 17, u"", nullptr, false, 2},
        {"selector 0 is not a port key", 0, u"", nullptr, false, 2},
        {"an empty caller's key", 100, u"", nullptr, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each row: the check for an empty registry and the "created" answer both
        // depend on nothing being left from the row before.
        MemoryModelHost host;
        CReg reg(host);
        EXPECT_EQ(reg.CreatePortKey(c.key, c.selector, RegView::Both), 2) << "not initialised";
        ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", kService), 1);
        std::uint32_t disposition = 0;
        EXPECT_EQ(reg.CreatePortKey(c.key, c.selector, RegView::Both, &disposition), c.result);
        if (!c.path) {
            EXPECT_TRUE(host.keys.empty());
            continue;
        }
        EXPECT_EQ(disposition, 1u) << "created";
        for (int view : {1, 2}) EXPECT_TRUE(HasKey(host, view, c.path)) << "view " << view;
        // Works in both directions: a direct row fails if its key shows up in the module's log.
        EXPECT_EQ(Called(host, u"create " + Text(c.path)), c.routed);
        // Repeats the call for one view only, which is enough because the first call made the key
        // in both.
        EXPECT_EQ(reg.CreatePortKey(c.key, c.selector, RegView::View32, &disposition), 0);
        EXPECT_EQ(disposition, 2u) << "it existed";
    }
}

TEST(RegistryKeys, CreatePortKeyInBothViewsReportsAFailingView) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", kService), 1);
    // Makes operations on the 32-bit view fail, so the two halves of one call end differently. The
    // key already made in the 64-bit view is not taken back.
    host.failView = RegView::View32;
    EXPECT_EQ(reg.CreatePortKey(u"", 15, RegView::Both), 1);
    EXPECT_TRUE(HasKey(host, 1, u"SOFTWARE\\Norda\\RyxProvider3\\LPT")) << "the 64-bit view was made";
    EXPECT_FALSE(HasKey(host, 2, u"SOFTWARE\\Norda\\RyxProvider3\\LPT"));
    // From here on the host has no service module, which separates the routed selectors from those
    // handled directly.
    host.service.present = false;
    CReg without(host);
    without.Init(u"KV470", u"KV470");
    EXPECT_EQ(without.CreatePortKey(u"", 16, RegView::View64), 13) << "no module: routed keys are out of reach";
    EXPECT_EQ(without.CreatePortKey(u"", 9, RegView::View64), 0) << "the version-4 tree needs none";
}

TEST(RegistryKeys, DeletePortKeyIfEmpty) {
    // The key that selector 16 stands for, written out so that the test can put values and
    // sub-keys into it.
    const Text sa = u"SOFTWARE\\Norda\\SA\\Profile";
    struct Case {
        const char* what; bool value; bool subKey; bool exists; RegView view; long result; bool gone;
    };
    const Case cases[] = {
        {"an empty key is deleted", false, false, true, RegView::View64, 0, true},
        {"a key that holds a value stays", true, false, true, RegView::View64, 5, false},
        {"a key with a sub-key stays", false, true, true, RegView::View64, 5, false},
        {"a missing key", false, false, false, RegView::View64, 2, true},
        {"both views, empty", false, false, true, RegView::Both, 0, true},
        {"both views, one holds a value", true, false, true, RegView::Both, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryModelHost host;
        CReg reg(host);
        ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", kService), 1);
        if (c.exists) {
            ASSERT_EQ(reg.CreatePortKey(u"", 16, RegView::Both), 0);
        }
        // Put straight into the 64-bit view. In the row for both views the 32-bit key is therefore
        // empty and gets deleted, while the other stays and the call as a whole returns 1 instead
        // of 5.
        if (c.value) host.registry[{int(RegRoot::LocalMachine), 1, sa, u"Name"}] = {RegType::String, {0, 0}};
        if (c.subKey) {
            ASSERT_EQ(reg.CreatePortKey(sa + u"\\Sub", 100, RegView::Both), 0);
        }
        EXPECT_EQ(reg.DeletePortKeyIfEmpty(u"", 16, c.view), c.result);
        // Looks at the 64-bit view, the one that holds the value; the 32-bit view is checked
        // separately below.
        EXPECT_EQ(!HasKey(host, 1, sa), c.gone);
        if (c.view == RegView::Both && c.exists) {
            EXPECT_FALSE(HasKey(host, 2, sa)) << "the empty 32-bit key went";
        }
    }
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", kService), 1);
    EXPECT_EQ(reg.DeletePortKeyIfEmpty(u"", 12, RegView::View64), 2) << "selector 12 is not deleted this way";
    EXPECT_EQ(reg.DeletePortKeyIfEmpty(u"", 100, RegView::View64), 2) << "an empty caller's key names the root";
}

TEST(RegistryKeys, DeletePortKeyTreeRemovesEverythingBelow) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"", kService), 1);
    const Text lpt = u"SOFTWARE\\Norda\\RyxPrinter4\\LPT4";
    for (const Text& sub : {Text(u"\\PortA\\Env"), Text(u"\\PortB")})
        ASSERT_EQ(reg.CreatePortKey(lpt + sub, 100, RegView::Both), 0);
    ASSERT_EQ(reg.SetItemString(136, u"C:\\lpt", RegView::Both), 0);  // "Path" of the LPT4 key itself
    // Makes the key of the neighbouring SHARE4 tree, which has to survive the deletion further
    // down.
    ASSERT_EQ(reg.SetItemString(137, u"C:\\share", RegView::Both), 0);
    host.registry[{int(RegRoot::LocalMachine), 1, lpt + u"\\PortB", u"Device"}] = {RegType::String, {0, 0}};
    // Forgets the calls made during the set-up, so that the log shows what the deletion alone
    // does.
    host.service.calls.clear();

    EXPECT_EQ(reg.DeletePortKeyTree(u"", 8, RegView::Both), 0);
    for (int view : {1, 2}) {
        EXPECT_FALSE(HasKey(host, view, lpt)) << "view " << view;
        EXPECT_TRUE(HasKey(host, view, u"SOFTWARE\\Norda\\RyxPrinter4\\SHARE4")) << "a sibling stays, view " << view;
    }
    EXPECT_TRUE(host.service.calls.empty()) << "the version-4 tree is deleted directly";
    EXPECT_EQ(reg.DeletePortKeyTree(u"", 8, RegView::View64), 2) << "already gone";
    EXPECT_EQ(reg.DeletePortKeyTree(u"", 15, RegView::View64), 2) << "selector 15 has no tree delete";

    // A tree under the maker's key goes through the module: listed, then deleted bottom up.
    const Text tree = u"SOFTWARE\\Norda\\SA\\Ports";
    for (const Text& sub : {Text(u"\\One"), Text(u"\\Two\\Deep")}) ASSERT_EQ(reg.CreatePortKey(tree + sub, 100, RegView::View64), 0);
    host.service.calls.clear();
    EXPECT_EQ(reg.DeletePortKeyTree(tree, 100, RegView::View64), 0);
    EXPECT_FALSE(HasKey(host, 1, tree));
    EXPECT_TRUE(HasKey(host, 1, u"SOFTWARE\\Norda\\SA")) << "the parent stays";
    // Keeps just the key deletions, in the order they were made, and cuts off the 10 characters of
    // "deletekey ".
    const std::vector<Text> deleted = [&] {
        std::vector<Text> d;
        for (const Text& call : host.service.calls)
            if (call.rfind(u"deletekey ", 0) == 0) d.push_back(call.substr(10));
        return d;
    }();
    // A registry key must have no sub-keys left before it can be deleted, so Deep goes before Two
    // and the root goes last. Starting with the last sub-key also leaves the positions of those
    // not yet visited unchanged.
    const std::vector<Text> expected = {tree + u"\\Two\\Deep", tree + u"\\Two", tree + u"\\One", tree};
    EXPECT_TRUE(deleted == expected) << "last sub-key first, each key after what lies below it";

    CReg without(host);
    without.Init(u"KV470", u"KV470");
    // The first object, which has the module, builds the tree again so that there is something the
    // second one can fail to delete.
    ASSERT_EQ(reg.CreatePortKey(tree, 100, RegView::View64), 0);
    EXPECT_EQ(without.DeleteKeyTree(RegRoot::LocalMachine, tree, RegView::View64), 13) << "no module";
    EXPECT_TRUE(HasKey(host, 1, tree));
}

TEST(RegistryKeys, DeleteDeviceStringValuesUnderEveryPrinterKey) {
    MemoryModelHost host;
    const Text driverKey = u"SOFTWARE\\Norda\\PRINTER\\KV470";
    for (const Text& printer : {Text(u"Studio"), Text(u",,srv,q")}) {
        host.PutRegString(RegRoot::LocalMachine, driverKey + u"\\" + printer, u"QY_DEVSTR", u"MFG:Norda;MDL:KV470");
        host.PutRegString(RegRoot::LocalMachine, driverKey + u"\\" + printer, u"SerialNo", u"A123");
    }
    // A printer key without the device string must not make the whole call fail.
    host.PutRegString(RegRoot::LocalMachine, driverKey + u"\\NoString", u"SerialNo", u"B");
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\PRINTER\\Other\\P", u"QY_DEVSTR", u"x");
    CReg reg(host);
    EXPECT_EQ(reg.DeleteDeviceStringValues(), 2) << "not initialised";
    ASSERT_EQ(reg.Init(u"Studio", u"KV470", u"", kService), 1);
    EXPECT_EQ(reg.DeleteDeviceStringValues(), 0);
    // The deletion works in the view of the running build, so the 64-bit and 32-bit builds have to
    // look at different entries.
    const int view = MemoryModelHost::ViewOf(RegView::Native);
    for (const Text& printer : {Text(u"Studio"), Text(u",,srv,q")}) {
        EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), view, driverKey + u"\\" + printer, u"QY_DEVSTR"}), 0u);
        EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), view, driverKey + u"\\" + printer, u"SerialNo"}), 1u);
    }
    EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), view, u"SOFTWARE\\Norda\\PRINTER\\Other\\P", u"QY_DEVSTR"}), 1u)
        << "another driver's printers stay";
    EXPECT_TRUE(Called(host, u"enum " + driverKey));
    EXPECT_TRUE(Called(host, u"delete " + driverKey + u"\\Studio|QY_DEVSTR"));

    // Initialised without a module. The key to be listed lies under the maker's key, so the call
    // fails instead of reporting that there was nothing to delete.
    CReg without(host);
    without.Init(u"Studio", u"KV470");
    EXPECT_EQ(without.DeleteDeviceStringValues(), 13) << "no module: the driver key cannot be listed";
    CReg none(host);
    none.Init(u"Studio", u"NoSuchDriver", u"", kService);
    EXPECT_EQ(none.DeleteDeviceStringValues(), 2) << "no driver key";
}

// The application-interface items: each through one reader with the driver name as sub-folder.
TEST(RegistryKeys, ItemsOfTheApplicationInterfaceFiles) {
    MemoryModelHost host;
    const Text base = u"C:\\ProgramData\\Norda";
    host.PutText(base + u"\\KV470\\RIDOZER.DAT", "[J]\nKeyFile=C:\\solver\\j.key\n[E]\nKeyFile=C:\\solver\\e.key\n");
    host.PutText(base + u"\\KV470\\PreInstall.DAT", "[PreInstall]\nDefaultPrinter=1\n");
    host.PutText(base + u"\\KV470\\CLBASE.DAT", "[Studio.Matte]\nFlag=3\nCalFN=matte.cal\n");
    // Lies directly in the maker's folder, while the files above lie in the driver's sub-folder
    // and the CCM file below goes by the name passed to the call.
    host.PutText(base + u"\\RPANEL.DAT", "[Norda RemotePanel]\nInstallPath=C:\\Panel\nEXE=panel.exe\n");
    host.PutText(base + u"\\Lab\\XXXXXXXXXXXXXXXXXX\\CCM.DAT", "[CCM]\nFlag=7\n");
    CReg reg(host);
    // Returns 0 because no service module is given; the items kept in files work without one.
    ASSERT_EQ(reg.Init(u"Studio", u"KV470"), 0);

    char16_t buffer[64] = {};
    std::uint32_t size = 64;
    EXPECT_EQ(reg.GetSolverKeyFile(3, buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == u"C:\\solver\\j.key");
    size = 64;
    EXPECT_EQ(reg.GetSolverKeyFile(1, buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == u"C:\\solver\\e.key");
    // Five characters cannot hold the path. The call returns 234, the Windows code for more data,
    // and reports the need: 15 characters and the terminator make 16.
    size = 5;
    EXPECT_EQ(reg.GetSolverKeyFile(1, buffer, &size), 234);
    EXPECT_EQ(size, 16u) << "the characters needed with the terminator";

    int value = -1;
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(reg.SetPreInstallDefaultPrinter(0), 0);
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 0);
    EXPECT_EQ(value, 0);

    // The two parts are joined with a dot to form the section name, here "Studio.Matte". A missing
    // part is an invalid parameter, 87, while a section that does not exist gives 2.
    EXPECT_EQ(reg.GetCalibrationFlag(u"Studio", u"Matte", &value), 0);
    EXPECT_EQ(value, 3);
    size = 64;
    EXPECT_EQ(reg.GetCalibrationFileName(u"Studio", u"Matte", buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == u"matte.cal");
    EXPECT_EQ(reg.GetCalibrationFlag(u"Studio", nullptr, &value), 87) << "a section part is missing";
    EXPECT_EQ(reg.GetCalibrationFlag(u"Studio", u"Gloss", &value), 2);

    size = 64;
    // 256 reads InstallPath and 257 reads EXE; the next number belongs to no value and is refused
    // with 87.
    EXPECT_EQ(reg.GetRemotePanelValue(256, buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == u"C:\\Panel");
    size = 64;
    EXPECT_EQ(reg.GetRemotePanelValue(257, buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == u"panel.exe");
    EXPECT_EQ(reg.GetRemotePanelValue(258, buffer, &size), 87);

    EXPECT_EQ(reg.GetCCMFlag(u"Lab", &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(reg.GetCCMFlag(u"Lab", nullptr), 87);
    size = 64;
    EXPECT_EQ(reg.GetCCMFilePath(u"Lab", buffer, &size), 0);
    EXPECT_TRUE(Text(buffer) == base + u"\\Lab\\XXXXXXXXXXXXXXXXXX\\CCM.DAT");
    EXPECT_EQ(reg.GetCCMFilePath(u"None", buffer, &size), 1) << "no CCM file";

    char16_t key[80] = {};
    EXPECT_EQ(CReg::MakeCcmKeyPath(key, 80, u"Lab"), 1);
    EXPECT_TRUE(Text(key) == u"SOFTWARE\\Norda\\PRINTER\\CCM\\Lab\\XXXXXXXXXXXXXXXXXX");
    // The fixed part up to "CCM\" already takes 27 characters, more than the 20 allowed. The
    // buffer still holds the earlier path, so an empty first character proves that the failing
    // call cleared it.
    EXPECT_EQ(CReg::MakeCcmKeyPath(key, 20, u"Lab"), 0) << "does not fit: nothing cut";
    EXPECT_EQ(key[0], 0);
}

TEST(RegistryKeys, ApplicationInterfaceItemsWithoutTheirFolders) {
    MemoryModelHost host;
    CReg reg(host);
    int value = 0;
    std::uint32_t size = 8;
    char16_t buffer[8];
    // The driver name becomes known through Init, so the path of the file cannot be formed yet and
    // the answer is 1, not the 2 for a missing file.
    EXPECT_EQ(reg.GetSolverKeyFile(3, buffer, &size), 1) << "before Init there is no driver sub-folder";
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 1);
    reg.Init(u"Studio", u"KV470");
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 2) << "no file";
    // Writing follows the same rule as reading: without an existing file it returns 2.
    EXPECT_EQ(reg.SetPreInstallDefaultPrinter(1), 2) << "the file is never created";
    EXPECT_TRUE(host.files.empty());
    EXPECT_EQ(reg.GetSolverKeyFile(3, buffer, nullptr), 87);
    // With the folder name empty there is no place to look for any of these files, so the answer
    // goes back to 1 even though Init has run.
    host.commonAppData.clear();
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 1) << "no common application-data folder: no reader";
    EXPECT_EQ(reg.GetRemotePanelValue(256, buffer, &size), 1);
}

}  // namespace
}  // namespace kv::modeldata::test
