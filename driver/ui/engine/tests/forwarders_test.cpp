// The settings object's forwarders on the KV470 data set: module paths of the driver-information
// file, the printer name, registry items and keys, the colour-calibration flag, printer data, the
// auto-bin defaults and the system folders.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// The size test must come first: std::equal with three iterators reads as many characters from
// text as tail has, and would run past the start of a shorter text. An empty tail matches any
// text.
bool EndsWith(const Text& text, const Text& tail) {
    return text.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), text.rbegin());
}

TEST(Forwarders, ModulePathsOfTheDriverInformationFile) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    // One string serves all the calls, so each has to replace what the one before it left.
    Text path;
    EXPECT_EQ(data->GetDriverInfoFilePath(path), 1);
    EXPECT_EQ(path, kDriverFolder + u"TAV470.INI");
    EXPECT_EQ(data->GetModelName(path), 1);
    EXPECT_EQ(path, u"KV470");
    // The second argument picks the form: 1 gives the full path, 0 the file name alone.
    EXPECT_EQ(data->GetUIModulePath(path, 1), 1);
    EXPECT_EQ(path, kDriverFolder + u"Tavisk64.dll");
    EXPECT_EQ(data->GetUIModulePath(path, 0), 1);
    EXPECT_EQ(path, u"Tavisk64.dll") << "the file name only";
    EXPECT_EQ(data->GetOutputModulePath(path), 1);
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_EQ(path, kDriverFolder + u"Selby32.dll") << "the x86 data set names the x86 build";
#else
    EXPECT_EQ(path, kDriverFolder + u"Selby.dll");
#endif
    EXPECT_EQ(data->GetUIResModuleName(path), 1);
    EXPECT_TRUE(EndsWith(path, u"Taviskres32.dll"));
    EXPECT_EQ(data->GetUIResModulePath(path), 1) << "no language module: the data file's module";
    EXPECT_TRUE(EndsWith(path, u"Taviskres32.dll"));
    EXPECT_EQ(data->GetDriverHelpFilePath(path), 1);
    EXPECT_TRUE(EndsWith(path, u"TAV470E.CHM"));
    EXPECT_EQ(data->GetHelpFilePath(path), 1);
    EXPECT_TRUE(EndsWith(path, u"TAV470E.CHM"));
    EXPECT_EQ(data->GetPreviewModulePath(path), 1);
    EXPECT_TRUE(EndsWith(path, u"Tavwm.dll"));

    // A key that is missing gives 0 and an empty path.
    EngineWorld m;
    // The key is spoilt in the file's bytes before Make reads them. Overwriting its first letter,
    // so that "ModelNameI=" becomes "XodelNameI=", hides it without moving anything else in the
    // file.
    auto& f = m.model.files[kDriverFolder + u"TAV470.INI"];
    for (const std::string key : {"ModelNameI=", "OutputModuleI="}) {
        auto at = std::search(f.begin(), f.end(), key.begin(), key.end());
        // Has to precede the write below, since the end iterator must not be dereferenced.
        ASSERT_NE(at, f.end());
        *at = 'X';
    }
    auto missing = m.Make();
    // Text left in the string beforehand shows that the failing call empties it; an empty string
    // would pass even if left untouched.
    path = u"stale";
    EXPECT_EQ(missing->GetModelName(path), 0);
    EXPECT_TRUE(path.empty());
    path = u"stale";
    EXPECT_EQ(missing->GetOutputModulePath(path), 0);
    EXPECT_TRUE(path.empty());
}

TEST(Forwarders, PrinterNameIsCutAt259Characters) {
    EngineWorld w;
    auto data = w.Make();
    // 300 characters go in and the first 259 come back, which with the terminator makes 260. The
    // shorter name set next must leave nothing of the long one behind, and a null name clears it.
    const Text longName(300, u'p');
    data->SetPrinterName(longName.c_str());
    EXPECT_EQ(Text(data->GetPrinterName()), Text(259, u'p'));
    data->SetPrinterName(u"KV470 (copy 1)");
    EXPECT_EQ(Text(data->GetPrinterName()), u"KV470 (copy 1)");
    data->SetPrinterName(nullptr);
    EXPECT_EQ(Text(data->GetPrinterName()), u"");
}

TEST(Forwarders, RegistryItemsAndKeys) {
    EngineWorld w;
    auto data = w.Make();
    std::uint32_t v = 99;
    // The results are Windows error codes: 0 is success and 2 is "file not found". Item 119 gives
    // 2 for reading and writing alike, while item 259 can be written and read back.
    EXPECT_EQ(data->GetRegistryItem119(&v), 2);
    EXPECT_EQ(data->SetRegistryItem119(1), 2);
    EXPECT_EQ(data->GetRegistryItem259(&v), 2) << "missing";
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(data->SetRegistryItem259(7), 0);
    EXPECT_EQ(data->GetRegistryItem259(&v), 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(data->RegSetItemDword(259, 8), 0);
    EXPECT_EQ(data->RegGetItemDword(259, v), 0);
    EXPECT_EQ(v, 8u);
    EXPECT_EQ(data->RegGetItemDword(9999, v), 2) << "an item the table does not know";

    std::uint8_t position[16];
    // The filler is not zero, so the sixteen zeros counted below must have been written by the
    // call that failed.
    std::memset(position, 0xAB, sizeof position);
    EXPECT_EQ(data->GetDialogPosition(position), 2);
    EXPECT_EQ(std::count(position, position + 16, 0), 16) << "a missing position reads as zeros";
    std::uint8_t stored[16];
    // Sixteen different nonzero bytes, so that a shifted, swapped or shortened copy would show in
    // the comparison.
    for (int i = 0; i < 16; ++i) stored[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(data->SetDialogPosition(stored), 0);
    EXPECT_EQ(data->GetDialogPosition(position), 0);
    EXPECT_EQ(std::memcmp(position, stored, 16), 0);

    const Text key = u"SOFTWARE\\Norda\\Forwarders test";
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // 100 selects the machine hive. The read with selector 5 further down gives 2 although the
    // value exists under 100.
    EXPECT_EQ(data->RegSetValue(key, u"V", 100, modeldata::RegType::Binary, bytes, sizeof bytes), 0);
    std::vector<std::uint8_t> read;
    EXPECT_EQ(data->RegQueryValue(key, u"V", 100, read), 0);
    EXPECT_EQ(read, std::vector<std::uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(data->RegQueryValue(key, u"V", 5, read), 2) << "only the machine hive by path";
    // A selector outside the list and a null key are each refused with 2. These calls come before
    // the real deletion, while the key still exists.
    EXPECT_EQ(data->RegDeleteKeyTree(key.c_str(), 12, modeldata::RegView::Native), 2) << "selector outside the list";
    EXPECT_EQ(data->RegDeleteKey(key.c_str(), 11, modeldata::RegView::Native), 2);
    EXPECT_EQ(data->RegDeleteKeyTree(nullptr, 100, modeldata::RegView::Native), 2);
    EXPECT_EQ(data->RegDeleteKeyTree(key.c_str(), 100, modeldata::RegView::Native), 0);
    EXPECT_NE(data->RegQueryValue(key, u"V", 100, read), 0) << "the key is gone";

    char16_t ccm[261] = {};
    // The flag is written under the path this call builds and read back through GetCcmFlag, which
    // shows that both use the same key for a media name. Nothing is written for "Matte", so its
    // read must fail.
    ASSERT_EQ(data->GetCcmKeyPath(ccm, 261, u"Glossy"), 1);
    // The number 1 as a little-endian DWORD.
    const std::uint8_t flag[4] = {1, 0, 0, 0};
    ASSERT_EQ(data->RegSetValue(ccm, u"Flag", 100, modeldata::RegType::Dword, flag, sizeof flag), 0);
    EXPECT_EQ(data->GetCcmFlag(u"Glossy", read), 0);
    EXPECT_EQ(read, std::vector<std::uint8_t>(flag, flag + 4));
    EXPECT_NE(data->GetCcmFlag(u"Matte", read), 0);
    EXPECT_EQ(data->GetCcmFlag(nullptr, read), 2);
}

TEST(Forwarders, MakerKeyValue) {
    EngineWorld w;
    auto data = w.Make();
    // The full key is spelled out here, but the method is given only the ending, with its leading
    // space; it has to put the part up to the driver name in front itself.
    const Text key = u"SOFTWARE\\Norda\\" + modeldata::test::kDriver + u" TS_URL";
    const Text value = u"https://support.example/kv470";
    std::vector<std::uint8_t> bytes;
    // Registry strings are UTF-16 with the low byte first, and the terminator is stored as part of
    // the data, hence the added null character.
    for (char16_t c : value + Text(1, u'\0')) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    ASSERT_EQ(data->RegSetValue(key, u"TSupportURL", 100, modeldata::RegType::String, bytes.data(), bytes.size()), 0);
    char16_t out[260] = {u'x'};
    EXPECT_EQ(data->ReadMakerKeyValueFromRegistry(u" TS_URL", u"TSupportURL", out, 260), 1);
    EXPECT_EQ(Text(out), value);
    char16_t small[9] = {};
    EXPECT_EQ(data->ReadMakerKeyValueFromRegistry(u" TS_URL", u"TSupportURL", small, 9), 1);
    EXPECT_EQ(Text(small), u"https://") << "cut at the capacity, terminated";
    // The buffer still holds the value read above, so the empty text afterwards shows that a
    // failed read clears it.
    EXPECT_EQ(data->ReadMakerKeyValueFromRegistry(u" RIDOZER", u"KeyFile", out, 260), 0);
    EXPECT_EQ(Text(out), u"");
    EXPECT_EQ(data->ReadMakerKeyValueFromRegistry(u" TS_URL", u"TSupportURL", nullptr, 260), 0);
}

TEST(Forwarders, PrinterDataValues) {
    EngineWorld w;
    auto data = w.Make();
    std::uint32_t type = 0, needed = 0;
    std::uint8_t buffer[4] = {};
    // Without a place for the needed size the call gives 2, the same code as for a null name or a
    // missing value, so a caller cannot tell these cases apart by the result.
    EXPECT_EQ(data->GetPrinterDataValue(kPrinterHandle, u"Value", &type, buffer, 4, nullptr), 2);
    EXPECT_EQ(data->GetPrinterDataValue(kPrinterHandle, nullptr, &type, buffer, 4, &needed), 2);
    EXPECT_EQ(data->GetPrinterDataValue(kPrinterHandle, u"Value", &type, buffer, 4, &needed), 2) << "missing";
    // Type 1 is REG_SZ; type 3, used below, is REG_BINARY.
    EXPECT_EQ(data->SetPrinterDataValue(kPrinterHandle, u"Value", 1, nullptr, 0), 2) << "a string without data";
    const std::uint8_t six[6] = {9, 8, 7, 6, 5, 4};
    EXPECT_EQ(data->SetPrinterDataValue(kPrinterHandle, u"Value", 3, six, 6), 0);
    // 234 is ERROR_MORE_DATA: six bytes do not fit into four, and needed reports the six, so a
    // caller can retry with a larger buffer.
    EXPECT_EQ(data->GetPrinterDataValue(kPrinterHandle, u"Value", &type, buffer, 4, &needed), 234);
    EXPECT_EQ(needed, 6u);
    std::uint8_t whole[8] = {};
    EXPECT_EQ(data->GetPrinterDataValue(kPrinterHandle, u"Value", &type, whole, 8, &needed), 0);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(std::memcmp(whole, six, 6), 0);
}

TEST(Forwarders, AutoBinDefaultsAndFolders) {
    EngineWorld w;
    auto data = w.Make();
    data->StoreSourceIndex(0);
    data->SetPaperIndex(0);
    std::int32_t code = 0;
    data->GetPaperId(0, &code);
    // The paper code is set to match paper index 0, because IsAutoBinDefault looks for the current
    // paper by its code in the model's and the user's lists.
    data->GetDevModeBlock()->wPaperCode = static_cast<std::uint16_t>(code);
    // While item 277 is missing, its getter falls back to the default paper for the current
    // source's mask.
    EXPECT_EQ(data->GetRegistryItem277(), data->FindDefaultPaperForMask(data->GetCurrentSourceMask())) << "missing";
    // Both items must agree with the settings: 276 with the media type index and 277 with the
    // paper's place. Media is kept equal here while 277 changes, so 0 matches paper 0 and 1 does
    // not.
    data->RegSetItemDword(276, data->GetCurrentMediaTypeIndex());
    data->RegSetItemDword(277, 0);
    EXPECT_EQ(data->IsAutoBinDefault(), 1);
    data->RegSetItemDword(277, 1);
    EXPECT_EQ(data->IsAutoBinDefault(), 0) << "the current paper is model paper 0";
    data->GetDevModeBlock()->wPaperCode = 9999;
    EXPECT_EQ(data->IsAutoBinDefault(), 0) << "a paper in neither list needs item 277 to be 0";
    data->RegSetItemDword(277, 0);
    EXPECT_EQ(data->IsAutoBinDefault(), 1);
    // Item 277 is back at 0, which just passed, so the media type alone, one too high, turns the
    // answer to 0.
    data->RegSetItemDword(276, data->GetCurrentMediaTypeIndex() + 1u);
    EXPECT_EQ(data->IsAutoBinDefault(), 0) << "another media type";

    Text folder;
    EXPECT_EQ(data->GetSystemFolder(folder), 1);
    // back() on an empty string is undefined, so the test has to stop here if no folder came back.
    // The closing backslash lets a caller append a file name directly.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'\\');
    EXPECT_EQ(data->GetWindowsFolder(folder), 1);
    EXPECT_EQ(folder.back(), u'\\');
}

}  // namespace
}  // namespace kv::driverui::test
