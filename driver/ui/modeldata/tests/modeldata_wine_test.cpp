// The model data readers over an installed KV470 queue, under Wine: the spooler names our
// driver-information file, the readers find every key in the build's own form, the model data
// file loads from the driver directory, and registry items land in both views.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/CCfgDat.h"
#include "driver/ui/modeldata/CQYFile.h"
#include "driver/ui/modeldata/CWat.h"
#include "driver/ui/modeldata/CustomMediaCache.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"

namespace kv::modeldata {
namespace {

using test::DosPath;
using test::ModuleFolder;
using test::T;
using test::W;

// Stays a wide string because it is appended to a std::wstring path for the installer; the two
// names below become Text, the form the readers take.
constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
const Text kStatusModule = T(kv::layers::modules::kUlvex);
const Text kRegistryService = T(kv::layers::modules::kVantry);

// One installation serves the whole suite: it is made before the first test and removed after the
// last. The tests therefore share the queue, the driver folder and the driver's registry key, and
// each one that adds keys or files clears them up itself.
class InstalledQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = L"KV470 Model " + std::to_wstring(GetCurrentProcessId());
        driver_ = queue_ + L" Driver";
        install_ = new layers::DriverInstall(queue_, driver_, DosPath(KV_DRIVERDATA_DIR),
                                             ModuleFolder() + kConfigModule, L"TAV470.INI", test::PackageFiles());
    }
    static void TearDownTestSuite() {
        // The install object is released before the driver is deleted, because Windows refuses to
        // delete a printer driver that a queue still uses.
        delete install_;
        install_ = nullptr;
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
    }
    // Runs before each test. A failed installation stops the test here with the installer's own
    // message, before its body relies on files that are not there. The message is narrowed
    // character by character, which suits plain ASCII text.
    void SetUp() override { ASSERT_TRUE(install_->Ok()) << std::string(install_->Error().begin(), install_->Error().end()); }

    // Queue and driver are named after the process: the x64 and x86 tests run side by side in one
    // prefix, and each keeps to its own keys and data files.
    static std::wstring queue_;
    static std::wstring driver_;
    static layers::DriverInstall* install_;
};
std::wstring InstalledQueue::queue_;
std::wstring InstalledQueue::driver_;
layers::DriverInstall* InstalledQueue::install_ = nullptr;

TEST_F(InstalledQueue, KeysResolveInTheDriverDirectory) {
    CFlnx flnx(SystemModelHost());
    ASSERT_EQ(flnx.Init(T(queue_), T(driver_)), 1);
    Text v;
    ASSERT_EQ(flnx.GetDataFilePath(v), 1);
    const Text folder = T(install_->DriverFolder());
    EXPECT_EQ(W(v), W(folder + u"TAV470.INI"));
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    EXPECT_EQ(W(v), W(folder + u"TAV470.DAT"));
    ASSERT_EQ(flnx.GetStatusInfoModulePath(v), 1);
    EXPECT_EQ(W(v), W(folder + kStatusModule)) << "the build's own key";
    ASSERT_EQ(flnx.GetUIResModule(v), 1);
    EXPECT_EQ(W(v), W(folder + u"Taviskres32.dll"));
    ASSERT_EQ(flnx.GetUIModulePath(v, false), 1);
    // Unlike the paths above, this one comes back as a bare module name without the driver folder.
    EXPECT_EQ(W(v), L"Tavisk64.dll");
    EXPECT_EQ(flnx.GetRegion(), 2);
    ASSERT_EQ(flnx.GetDriverDirectory(v), 1);
    EXPECT_EQ(W(v), W(folder));
    ASSERT_EQ(flnx.GetSystemDirectory(v), 1);
    EXPECT_EQ(v.back(), u'\\');
    // 1033 is the language identifier of US English, so the expected answer depends on the default
    // language of the user who runs the test.
    EXPECT_EQ(flnx.IsUILanguageMatch(), GetUserDefaultLangID() == 1033 ? 1 : 0);

    // Every numbered key: the installed file's value with the driver directory, or nothing.
    const std::wstring info = W(folder + u"TAV470.INI");
    // Counts the keys that were really compared. If every lookup failed on both sides, the loop
    // alone would pass; the lower bound after it rules that out.
    int found = 0;
    for (std::uint16_t number = 0; number <= 120; ++number) {
        const char* name = CFlnx::KeyName(number);
        Text path;
        const int rc = flnx.GetKeyPath(number, path);
        // A null and an empty name both mean that the number has no key, and GetKeyPath must then
        // answer 0.
        if (!name || !*name) {
            EXPECT_EQ(rc, 0) << "key number " << number << " names no key";
            continue;
        }
        // Three numbers have their keys in sections of their own; the others are looked up in the
        // common section. A wrong section here would make the key look missing and the test would
        // then expect 0.
        const wchar_t* section = number == 44 ? L"ExportAPI" : number == 81 ? L"Download" : number == 84 ? L"TaskScheduler"
                                                                                                    : L"User Mode Printer Driver Information";
        wchar_t value[MAX_PATH] = {};
        const std::wstring key(name, name + std::strlen(name));
        // Windows reads the same file as an independent check on the reader. The default text
        // "Error" marks a missing key, so a key whose value really was "Error" would be treated as
        // missing too.
        GetPrivateProfileStringW(section, key.c_str(), L"Error", value, MAX_PATH, info.c_str());
        if (std::wstring(value) == L"Error") {
            EXPECT_EQ(rc, 0) << name;
            continue;
        }
        ++found;
        ASSERT_EQ(rc, 1) << name;
        EXPECT_EQ(W(path), W(folder) + value) << name;
    }
    EXPECT_GE(found, 30) << "the data set's keys";
    Text none;
    // The loop would accept these two numbers with a path if the file held their keys; here they
    // must give nothing at all.
    EXPECT_EQ(flnx.GetKeyPath(46, none), 0);
    EXPECT_EQ(flnx.GetKeyPath(100, none), 0);
}

TEST_F(InstalledQueue, ModelLoadsFromTheInstalledFile) {
    CCfgDat cfg(SystemModelHost());
    // Init and EnsureLoaded return 1 for success, as do the accessors below, which write their
    // result through the pointer.
    ASSERT_EQ(cfg.Init(T(queue_), T(driver_)), 1);
    ASSERT_EQ(cfg.EnsureLoaded(), 1);
    std::uint32_t n = 0;
    EXPECT_EQ(cfg.GetMediaCount(&n), 1);
    EXPECT_EQ(n, 9u);
    std::uint32_t media = 0;
    EXPECT_EQ(cfg.GetMediaNumber(0, &media), 1);
    EXPECT_EQ(media, 700u);
}

TEST_F(InstalledQueue, ItemsLandInBothViewsWithTheirTypes) {
    CReg reg(SystemModelHost());
    // The two families of calls report differently: Init answers 1 when the registry-service
    // module is loaded and 0 when not, while the item calls return 0 for success and an error
    // number otherwise.
    ASSERT_EQ(reg.Init(T(queue_), T(driver_)), 0) << "no registry-service module loaded";
    EXPECT_EQ(reg.SetItemDword(109, 0x1234, RegView::Both), 1) << "no registry-service module: the key is out of reach";
    // The same object may be initialised again: with the module's path given this time, the write
    // that failed above goes through.
    ASSERT_EQ(reg.Init(T(queue_), T(driver_), Text(), T(ModuleFolder()) + kRegistryService), 1);
    ASSERT_EQ(reg.SetItemDword(109, 0x1234, RegView::Both), 0);
    // The initialiser sets the first five bytes and leaves the remaining 27 at zero. All 32 are
    // stored, and that is the size expected when the value is read back.
    const std::uint8_t key[32] = {1, 0, 0, 0, 4};
    ASSERT_EQ(reg.SetItem(108, key, sizeof key, RegView::Both), 0);
    const std::wstring path = W(reg.KeyPath(0));
    // The view is named explicitly on each open. Without the flag a process reads the view of its
    // own bitness, and a write that reached just one view could go unnoticed.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &k), ERROR_SUCCESS);
        DWORD type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(RegQueryValueExW(k, L"INKCHECK", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        EXPECT_EQ(value, 0x1234u);
        BYTE block[64] = {};
        // The first query wrote 4, the size of the DWORD, into this variable. It has to be set to
        // the block's size again, or the second query would report that its buffer is too small.
        size = sizeof block;
        EXPECT_EQ(RegQueryValueExW(k, L"INKINF", nullptr, &type, block, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_BINARY));
        EXPECT_EQ(size, 32u);
        RegCloseKey(k);
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
}

TEST_F(InstalledQueue, OpenKeyReadsTheRegistryDirectly) {
    const std::wstring name = L"KvOpen" + std::to_wstring(GetCurrentProcessId());
    // The last part of the path contains a space, which the search by separate words further down
    // depends on.
    const std::wstring tree = L"SOFTWARE\\Norda\\" + name + L" Series";
    for (const wchar_t* sub : {L"\\Fonts", L"\\Album"}) {
        HKEY raw = nullptr;
        // RegCreateKeyExW creates the missing parents as well, so the tree itself needs no call of
        // its own.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (tree + sub).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(raw);
    }
    CReg reg(SystemModelHost());
    reg.Init(T(queue_), T(driver_));  // no registry-service module: OpenKey does not need it
    Text key = T(tree);
    // With 100 the path is opened as the caller gives it; 189, used further down, looks for the
    // key by the words in the text.
    auto handle = reg.OpenKey(key, 100);
    ASSERT_NE(handle, nullptr);
    Text first, second, none;
    EXPECT_EQ(CReg::EnumKey(handle.get(), 0, first), 1);
    EXPECT_EQ(CReg::EnumKey(handle.get(), 1, second), 1);
    EXPECT_EQ(CReg::EnumKey(handle.get(), 2, none), 0);
    // Both orders are accepted because the registry promises no order for the sub-keys it
    // enumerates.
    EXPECT_TRUE((first == u"Album" && second == u"Fonts") || (first == u"Fonts" && second == u"Album"));
    EXPECT_EQ(CReg::CloseKey(handle), 1);

    // The caller's words, in another order and with one more, find the key by its name.
    Text loose = u"Series SOFTWARE\\Norda\\" + T(name) + u" Extra";
    auto found = reg.OpenKey(loose, 189);
    ASSERT_NE(found, nullptr);
    // The search rewrites the caller's text with the path it found, which is why the text is
    // passed as a variable and not as a literal.
    EXPECT_TRUE(loose == T(tree));
    Text missing = T(tree) + u"\\Nothing";
    EXPECT_EQ(reg.OpenKey(missing, 100), nullptr);
    // The handle is closed before the tree is deleted, because Windows keeps a deleted key around
    // until its last handle is closed.
    found.reset();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, tree.c_str());
}

TEST_F(InstalledQueue, DeleteElevationPolicyRemovesTheEntryAndTheRecord) {
    const std::wstring entry = L"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy\\"
                               L"{6B1A7C2E-0F3D-4E55-9A10-3C2B1D0E4F77}";
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(raw);
    CReg reg(SystemModelHost());
    ASSERT_EQ(reg.Init(T(queue_), T(driver_), Text(), T(ModuleFolder()) + kRegistryService), 1);
    // The identifier is the last part of the path, braces included; adding 1 steps over the
    // backslash.
    const std::wstring id = entry.substr(entry.rfind(L'\\') + 1);
    const std::u16string record = T(id);
    // The size in bytes covers the text and a two-byte terminator, which the zero fill supplies.
    // The 38 characters of this identifier give (38 + 1) * 2 = 78 bytes.
    std::vector<std::uint8_t> bytes((record.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), record.data(), record.size() * 2);
    // This record is what connects the driver with its policy entry. The removal below receives
    // only the driver name and the number 1, so it has to find the entry's identifier here.
    ASSERT_EQ(reg.SetKeyValue(RegRoot::LocalMachine, reg.KeyPath(1), u"APP1", RegType::String, bytes.data(), bytes.size(),
                              true),
              0);

    // The second object is deliberately not initialised with a queue: binding the service module
    // is enough, as the driver name comes with the call.
    CReg removal(SystemModelHost());
    removal.BindRegistryService(T(ModuleFolder()) + kRegistryService);
    EXPECT_EQ(removal.DeleteElevationPolicy(T(driver_), 1), 1);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    std::vector<std::uint8_t> left;
    EXPECT_EQ(reg.GetKeyValue(RegRoot::LocalMachine, reg.KeyPath(1), u"APP1", left), ERROR_FILE_NOT_FOUND);
    // Removing twice counts as success, so the caller need not find out first whether an entry
    // exists.
    EXPECT_EQ(removal.DeleteElevationPolicy(T(driver_), 1), 1) << "nothing left to remove";
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
}

// Whether a key exists in one view of the machine hive.
bool KeyInView(const std::wstring& path, REGSAM view) {
    HKEY k = nullptr;
    // Any failure to open counts as absence, so a key that exists but refuses read access would be
    // reported as missing too.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Port keys made, refused while not empty and deleted with their trees in both views: under the
// maker's key through the registry-service module, in the version-4 tree directly.
TEST_F(InstalledQueue, PortKeysAndTreesInBothViews) {
    CReg reg(SystemModelHost());
    ASSERT_EQ(reg.Init(T(queue_), T(driver_), Text(), T(ModuleFolder()) + kRegistryService), 1);
    const std::wstring tag = L"KvPort" + std::to_wstring(GetCurrentProcessId());
    // The two roots take the two routes: the first lies under the maker's key and goes through the
    // service module, the second lies in the version-4 tree and is handled directly. Both must
    // behave alike.
    for (const std::wstring& root : {L"SOFTWARE\\Norda\\" + tag, L"SOFTWARE\\Norda\\RyxPrinter4\\LPT4\\" + tag}) {
        SCOPED_TRACE(std::string(root.begin(), root.end()));
        std::uint32_t disposition = 0;
        ASSERT_EQ(reg.CreatePortKey(T(root + L"\\Env"), 100, RegView::Both, &disposition), 0);
        // 1 is the registry's value for a newly created key; opening an existing one gives 2.
        EXPECT_EQ(disposition, 1u);
        ASSERT_EQ(reg.CreatePortKey(T(root + L"\\Port 2"), 100, RegView::Both), 0);
        // The four bytes are the DWORD 1 with its lowest byte first. The size is given as 4
        // because the string literal has one more zero byte at its end.
        ASSERT_EQ(reg.SetKeyValue(RegRoot::LocalMachine, T(root + L"\\Port 2"), u"Device", RegType::Dword,
                                  reinterpret_cast<const std::uint8_t*>("\1\0\0\0"), 4, false), 0);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) EXPECT_TRUE(KeyInView(root + L"\\Env", view)) << view;

        // The value was written without naming a view, so it sits in one view only and the
        // question must be put to that same view. The answer 5 is the Windows code for access
        // denied.
        EXPECT_EQ(reg.DeletePortKeyIfEmpty(T(root + L"\\Port 2"), 100, RegView::Native), 5) << "it holds a value (in the build's view)";
        EXPECT_EQ(reg.DeletePortKeyIfEmpty(T(root), 100, RegView::View64), 5) << "it has sub-keys";
        EXPECT_EQ(reg.DeletePortKeyIfEmpty(T(root + L"\\Env"), 100, RegView::Both), 0);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) EXPECT_FALSE(KeyInView(root + L"\\Env", view)) << view;

        // Adds a second level below a key that already holds a value, so the tree delete has to
        // work through nested keys and values and not just empty children.
        ASSERT_EQ(reg.CreatePortKey(T(root + L"\\Port 2\\Deep"), 100, RegView::Both), 0);
        EXPECT_EQ(reg.DeletePortKeyTree(T(root), 100, RegView::Both), 0);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) EXPECT_FALSE(KeyInView(root, view)) << view;
        EXPECT_TRUE(KeyInView(L"SOFTWARE\\Norda", KEY_WOW64_64KEY)) << "the parent stays";
    }
}

TEST_F(InstalledQueue, DeviceStringsGoFromEveryPrinterKey) {
    CReg reg(SystemModelHost());
    ASSERT_EQ(reg.Init(T(queue_), T(driver_), Text(), T(ModuleFolder()) + kRegistryService), 1);
    const std::wstring driverKey = L"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    // The text "MDL" in UTF-16 with the low byte first: three characters and a terminator, 8 bytes
    // in all.
    const std::uint8_t text[] = {'M', 0, 'D', 0, 'L', 0, 0, 0};
    // The second name has the form Windows uses for a connection to a shared printer: the
    // backslashes of \\srv\q become commas, since a key name cannot contain them.
    for (const wchar_t* printer : {L"\\First", L"\\,,srv,q"}) {
        ASSERT_EQ(reg.SetKeyValue(RegRoot::LocalMachine, T(driverKey + printer), u"QY_DEVSTR", RegType::String, text,
                                  sizeof text, true), 0);
        ASSERT_EQ(reg.SetKeyValue(RegRoot::LocalMachine, T(driverKey + printer), u"SerialNo", RegType::String, text,
                                  sizeof text, true), 0);
    }
    // The call takes no printer name, so it must list the keys below the driver key by itself and
    // clear the device string in each.
    EXPECT_EQ(reg.DeleteDeviceStringValues(), 0);
    for (const wchar_t* printer : {L"\\First", L"\\,,srv,q"}) {
        std::vector<std::uint8_t> data;
        EXPECT_EQ(reg.GetKeyValue(RegRoot::LocalMachine, T(driverKey + printer), u"QY_DEVSTR", data), ERROR_FILE_NOT_FOUND);
        // The serial number has to survive, which shows that single values are removed and not the
        // printer's whole key.
        EXPECT_EQ(reg.GetKeyValue(RegRoot::LocalMachine, T(driverKey + printer), u"SerialNo", data), 0);
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey.c_str());
}

// The application-interface files lie in the prefix's common application-data folder.
TEST_F(InstalledQueue, ApplicationInterfaceFilesUnderProgramData) {
    wchar_t common[MAX_PATH] = {};
    // The last argument asks Windows to create the folder if it does not exist yet, as may be the
    // case in a new prefix.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_APPDATA, TRUE));
    const std::wstring folder = std::wstring(common) + L"\\Norda\\" + driver_;
    // Also creates the parent folders that are missing. The result is not looked at, because
    // without the folder the two asserted writes below would fail.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring solver = folder + L"\\RIDOZER.DAT", preinstall = folder + L"\\PreInstall.DAT";
    ASSERT_TRUE(WritePrivateProfileStringW(L"J", L"KeyFile", L"C:\\Solver\\kv.key", solver.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"PreInstall", L"DefaultPrinter", L"1", preinstall.c_str()));
    CReg reg(SystemModelHost());
    reg.Init(T(queue_), T(driver_));
    char16_t out[32] = {};
    // The size goes in as the capacity in characters and may be changed by the call, so it is set
    // again before each use.
    std::uint32_t size = 32;
    // The number chooses the section: 3 reads section J, which was written above, and 1 reads
    // section E, which this file lacks.
    EXPECT_EQ(reg.GetSolverKeyFile(3, out, &size), 0);
    EXPECT_TRUE(Text(out) == u"C:\\Solver\\kv.key");
    size = 32;
    EXPECT_EQ(reg.GetSolverKeyFile(1, out, &size), 2) << "no section E";
    EXPECT_EQ(reg.SetPreInstallDefaultPrinter(0), 0);
    // Starts at a value the file cannot supply here, so a 0 afterwards must come from the read.
    int value = -1;
    EXPECT_EQ(reg.GetPreInstallDefaultPrinter(&value), 0);
    EXPECT_EQ(value, 0);
    wchar_t written[8] = {};
    // Reads the file through Windows once more, so the check does not rest on the object's own
    // reader agreeing with its own writer.
    GetPrivateProfileStringW(L"PreInstall", L"DefaultPrinter", L"", written, 8, preinstall.c_str());
    EXPECT_STREQ(written, L"0");
    DeleteFileW(solver.c_str());
    DeleteFileW(preinstall.c_str());
    // Windows removes a directory only when it is empty, so both files have to go first.
    RemoveDirectoryW(folder.c_str());
}

TEST_F(InstalledQueue, BuiltInWatermarksFromTheResourceModule) {
    const std::wstring res = install_->DriverFolder() + L"Taviskres32.dll";
    // The built-in watermarks come from strings in this resource module, so it must lie in the
    // driver folder before the first object loads them.
    ASSERT_TRUE(kv::layers::InstallFile(ModuleFolder() + L"Taviskres32.dll", res));
    // Images are kept beside the watermark files between runs: start without them.
    {
        // This object only serves to learn the file paths, which depend on the queue and driver.
        // The block ends its life before the object under test is created, so that one starts with
        // neither list files nor images.
        CWat probe(SystemModelHost());
        ASSERT_EQ(probe.Init(T(queue_), T(driver_)), 1);
        ASSERT_EQ(probe.LoadWatermarks(), 1);
        char16_t image[260] = {};
        ASSERT_EQ(probe.GetWatermarkImagePath(0, image, 260), 1);
        DeleteFileW(W(image).c_str());
        DeleteFileW(W(probe.MainPath()).c_str());
        DeleteFileW(W(probe.UserPath()).c_str());
    }
    CWat wat(SystemModelHost());
    ASSERT_EQ(wat.Init(T(queue_), T(driver_)), 1);
    ASSERT_EQ(wat.LoadWatermarks(), 1);
    std::uint32_t n = 0;
    EXPECT_EQ(wat.GetBuiltInCount(&n), 1);
    EXPECT_EQ(n, 4u) << "string 16090 of the resource module";
    char16_t name[32] = {};
    ASSERT_EQ(wat.GetWatermarkName(1, name, 32), 1);
    EXPECT_EQ(W(name), L"Draft");
    std::uint8_t colour[4] = {};
    ASSERT_EQ(wat.GetWatermarkColour(0, colour, 4), 1);
    EXPECT_EQ(colour[2], 255) << "R: red";
    // Starts at 9, so the expected 0 proves that the call wrote the value although there is no
    // image.
    std::uint32_t aspect = 9;
    wat.GetWatermarkAspect(0, &aspect);
    EXPECT_EQ(aspect, 0u) << "no watermark module here: no image";

    // With the watermark module beside the driver the text watermark's image is drawn: a BMP of
    // 50 per character in aspect ("CONFIDENTIAL": 600).
    const std::wstring module = install_->DriverFolder() + L"Tavwm.dll";
    // FALSE lets the copy replace a module left behind by an interrupted run.
    ASSERT_TRUE(CopyFileW((ModuleFolder() + L"Tavwm.dll").c_str(), module.c_str(), FALSE));
    // Loading created these files. They are deleted again so that the next object builds its list
    // anew with the module present, and does not take over entries stored while there was none.
    DeleteFileW(W(wat.MainPath()).c_str());
    DeleteFileW(W(wat.UserPath()).c_str());
    CWat drawn(SystemModelHost());
    ASSERT_EQ(drawn.Init(T(queue_), T(driver_)), 1);
    ASSERT_EQ(drawn.LoadWatermarks(), 1);
    // Set back to 0 so that the 600 checked below, twelve characters at 50 each, can only come
    // from this object.
    aspect = 0;
    EXPECT_EQ(drawn.GetWatermarkAspect(0, &aspect), 1);
    EXPECT_EQ(aspect, 600u);
    char16_t image[260] = {};
    ASSERT_EQ(drawn.GetWatermarkImagePath(0, image, 260), 1);
    // The path alone proves nothing, because a path can be handed out for an image that was never
    // drawn; the file itself has to be there.
    EXPECT_NE(GetFileAttributesW(W(image).c_str()), INVALID_FILE_ATTRIBUTES) << "the module wrote the BMP";
    DeleteFileW(W(image).c_str());
    DeleteFileW(module.c_str());
    // Compares the last eight characters, the length of "USER.DAT".
    EXPECT_EQ(W(wat.UserPath()).substr(W(wat.UserPath()).size() - 8), L"USER.DAT");
    EXPECT_NE(GetFileAttributesW(W(wat.MainPath()).c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(W(wat.MainPath()).c_str());
    DeleteFileW(W(wat.UserPath()).c_str());
}

TEST(CQYFileTest, OpenModesAndLongPaths) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"kvqy_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    // A file left from an earlier run with the same process number would make CreateNew fail
    // further down.
    DeleteFileW(path.c_str());
    CQYFile file(path.c_str());
    EXPECT_EQ(file.OpenRead(), 0) << "missing file";
    ASSERT_EQ(file.CreateNew(), 1);
    // Write and Read return the number of bytes, or -1 on failure, whereas the open calls return 1
    // or 0.
    EXPECT_EQ(file.Write("abc", 3), 3);
    file.Close();
    EXPECT_EQ(file.CreateNew(), 0) << "the file exists";
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Open(0), 1);
    // The second call reports success but does not change the access: the write further down still
    // fails, as the file was first opened for reading.
    EXPECT_EQ(file.Open(1), 1) << "already open: the earlier handle stays";
    char buffer[8] = {};
    // Asks for 8 bytes and gets the 3 that the file holds; reaching the end is not an error.
    EXPECT_EQ(file.Read(buffer, 8), 3);
    EXPECT_EQ(file.Write("x", 1), -1) << "opened for reading only";
    file.Close();
    DeleteFileW(path.c_str());

    // The 300 letters alone exceed the classic Windows limit of 260 characters, whatever the
    // temporary folder is.
    const std::wstring tooLong = std::wstring(temp) + std::wstring(300, L'a');
    CQYFile longFile;
    EXPECT_FALSE(longFile.SetFileName(tooLong.c_str())) << "a long path is refused, not cut";
    // After the refusal the object has no usable name, so nothing can be created under a shortened
    // one.
    EXPECT_EQ(longFile.CreateNew(), 0);
}

TEST(CQYFileTest, IniMissingKeyAndEmptyValue) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"kvqy_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    WritePrivateProfileStringW(L"S", L"Key", L"Value", path.c_str());
    WritePrivateProfileStringW(L"S", L"Empty", L"", path.c_str());
    CQYIniFile ini(path.c_str());
    // Without a buffer the call returns the length of the value, 5 for "Value", not counting the
    // terminator.
    EXPECT_EQ(ini.GetString(L"S", L"Key", nullptr, 0), 5u) << "length query";
    wchar_t buffer[16];
    // The buffer is filled with a visible character before each read, so that cleared and
    // untouched positions can be told apart.
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(ini.GetString(L"S", L"Missing", buffer, 16), 0u);
    for (wchar_t c : buffer) EXPECT_EQ(c, 0) << "a missing key zero-fills the whole buffer";
    wmemset(buffer, L'#', 16);
    // An empty value returns 0 just as a missing key does, so the return value alone cannot tell
    // the two cases apart.
    EXPECT_EQ(ini.GetString(L"S", L"Empty", buffer, 16), 0u);
    EXPECT_EQ(buffer[0], 0);
    CQYIniFile missing(L"C:\\no\\such\\file.ini");
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(missing.GetString(L"S", L"Key", buffer, 16), 0u);
    EXPECT_EQ(buffer[0], L'#') << "a missing file leaves the buffer alone";
    DeleteFileW(path.c_str());
    // An empty text still gives an allocated string that holds just the terminator, and the caller
    // frees it with GlobalFree. A null pointer gives null, with nothing to free.
    wchar_t* empty = ZULAnsiToWideAlloc("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    GlobalFree(empty);
    EXPECT_EQ(ZULAnsiToWideAlloc(nullptr), nullptr);
}

// The custom-media caches on disk through the Windows host: the record cache's bytes and the
// UTF-16 string cache with its byte-order mark, as the profile functions leave it.
struct TwoMediaLibrary : ICustomMediaLibrary {
    // A path prefix rather than a plain folder: the file names are appended directly, so it must
    // bring its own separator or the start of the file name.
    std::wstring folder;
    bool Load(const Text&) override { return true; }
    void Unload() override {}
    bool Has(Export) override { return true; }
    int GetFileCachePath(Text& bin, Text& str) override {
        bin = T(folder + L"cm.bin");
        str = T(folder + L"cm.ini");
        return 0;
    }
    // The object itself serves as the parser handle. It is not null and owns nothing, so closing
    // has nothing to do.
    void* OpenParser() override { return this; }
    void CloseParser(void*) override {}
    int GetSummary(void*, CustomMediaSummary* out, std::uint32_t& count, bool& exists) override {
        exists = true;
        // Three records are offered but the test expects two back: those whose last field is 2 and
        // 0 stay, and the one with 1 is dropped.
        const CustomMediaSummary records[] = {{100, 100, 2}, {101, 100, 0}, {102, 100, 1}};
        // Works in two steps: without an output array it reports how many records there are, and
        // with one it copies at most the number the caller states.
        if (!out) {
            count = 3;
            return 0;
        }
        for (std::uint32_t i = 0; i < count && i < 3; ++i) out[i] = records[i];
        return 0;
    }
    int GetName(void*, int id, const Text&, Text& name, bool& found) override {
        found = true;
        // The name is asked for with the converted number, 101 + 1000 = 1101, not with the
        // library's own. The accented letter shows whether the text passes through a narrow code
        // page on its way to the file.
        name = id == 1101 ? u"Lustre \u00e9" : u"Other";
        return 0;
    }
    int GetProfile(int, int, Text& name) override {
        name = u"KV470LU.ICC";
        return 0;
    }
    int ConvertID(int, int, int id, int, int& out) override {
        // The offset keeps the two numberings apart, so a number that was not converted would show
        // up in the file at once.
        out = id + 1000;
        return 0;
    }
};

TEST(CustomMediaCacheFiles, ByteExactOnDisk) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    TwoMediaLibrary library;
    library.folder = std::wstring(temp) + L"kvcm_" + std::to_wstring(GetCurrentProcessId()) + L"_";
    // Leftover cache files could be read in place of the library's answers, so the test starts
    // without them.
    DeleteFileW((library.folder + L"cm.bin").c_str());
    DeleteFileW((library.folder + L"cm.ini").c_str());
    // The remembered paths outlive a single cache object. They are cleared before use, so that
    // this library is asked for its paths, and again at the end, so that later tests do not
    // inherit them.
    CustomMediaCache::ForgetCachePathsForTests();
    CustomMediaCache cache(SystemModelHost(), library);
    std::vector<CustomMediaSummary> list;
    ASSERT_EQ(cache.ZULGetSummaryInfo(u"Oakridge.dll", list), 0);
    ASSERT_EQ(list.size(), 2u) << "the media without a UI number is left out";
    std::vector<std::uint8_t> bin;
    ASSERT_TRUE(SystemModelHost().ReadWholeFile(T(library.folder + L"cm.bin"), bin));
    // An 8-byte header followed by 12 bytes for each record gives 32 bytes. Numbers are stored
    // with the lowest byte first: 0x4C, 4 is 4 * 256 + 76 = 1100.
    const std::vector<std::uint8_t> expected = {100, 0, 0, 0, 2, 0, 0, 0,                         // version, count
                                                0x4C, 4, 0, 0, 0x4C, 4, 0, 0, 2, 0, 0, 0,          // 1100 on 1100
                                                0x4D, 4, 0, 0, 0x4C, 4, 0, 0, 0, 0, 0, 0};         // 1101 on 1100
    EXPECT_EQ(bin, expected);

    Text name;
    ASSERT_EQ(cache.ZULGetMediaNameInfo(u"Oakridge.dll", 1101, 1033, name), 0);
    EXPECT_TRUE(name == u"Lustre \u00e9");
    // The 2 returns in the key ICCProfile_2, checked below, so profiles are kept per number beside
    // the names.
    ASSERT_EQ(cache.ZULGetICCProfileInfo(u"Oakridge.dll", 1101, 2, name), 0);
    std::vector<std::uint8_t> str;
    ASSERT_TRUE(SystemModelHost().ReadWholeFile(T(library.folder + L"cm.ini"), str));
    ASSERT_GE(str.size(), 2u);
    EXPECT_EQ(str[0], 0xFF);
    EXPECT_EQ(str[1], 0xFE) << "UTF-16 with its byte-order mark";
    // Steps over the two bytes of the mark and halves the rest, since a wide character takes two
    // bytes on Windows.
    std::wstring text(reinterpret_cast<const wchar_t*>(str.data() + 2), (str.size() - 2) / 2);
    EXPECT_NE(text.find(L"[FileVersion]"), std::wstring::npos);
    EXPECT_NE(text.find(L"Version=100"), std::wstring::npos);
    EXPECT_NE(text.find(L"[MediaID_1101]"), std::wstring::npos);
    EXPECT_NE(text.find(L"1033=Lustre \u00e9"), std::wstring::npos) << "the name stays UTF-16";
    // A separate flag for the language is stored beside the name itself.
    EXPECT_NE(text.find(L"1033_NameRead=1"), std::wstring::npos);
    EXPECT_NE(text.find(L"ICCProfile_2=KV470LU.ICC"), std::wstring::npos);
    DeleteFileW((library.folder + L"cm.bin").c_str());
    DeleteFileW((library.folder + L"cm.ini").c_str());
    CustomMediaCache::ForgetCachePathsForTests();
}

}  // namespace
}  // namespace kv::modeldata
