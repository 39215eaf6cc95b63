// CYotLink over the driver's settings module in the driver directory: the printer type's function
// table, the media of the range record and their texts come through as the module gives them.
#include "layers/printerinfosdk/YotLink.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/settingstap/settings_tap_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The offset counts bytes, and the four bytes from it have to lie inside the record. Copying them
// out avoids reading an int32_t through a byte pointer.
int32_t At(const std::vector<uint8_t>& record, size_t offset)
{
    int32_t v;
    std::memcpy(&v, record.data() + offset, 4);
    return v;
}

}  // namespace

// CYotLink over the driver's own module: QYSET32.DLL beside Tavisk32.dll in the "3" folder of an
// installed KV470 queue. The x86 offsets the class hands through (the function table's words,
// the media block of the range record) meet the module's records, and the media and their texts
// are the model's.
namespace {

// The caller supplies the signature; nothing checks it against the export, so the typedefs used
// with it have to match the module's calling convention and parameters.
template <typename F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(YotLinkOverTheDriversModule, TheTableTheMediaAndTheirTextsAreTheModelsOwn)
{
    // The process id keeps the queue and driver names of runs at the same time apart.
    const std::wstring queue = L"KV470 YotLink " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    {
        kv::layers::DriverInstall install(queue, driver, kv::modeldata::test::DosPath(KV_DRIVERDATA_DIR),
                                          kv::modeldata::test::ModuleFolder() + L"Tavisk32.dll", L"TAV470.INI",
                                          kv::modeldata::test::PackageFiles());
        ASSERT_TRUE(install.Ok()) << std::string(install.Error().begin(), install.Error().end());
        ASSERT_TRUE(install.InstallSettingsApi(kv::modeldata::test::ModuleFolder() + L"QYSET32.dll"));
        // The texts come from the UI resource module beside the driver.
        CopyFileW((kv::modeldata::test::ModuleFolder() + L"Taviskres32.dll").c_str(),
                  (install.DriverFolder() + L"Taviskres32.dll").c_str(), FALSE);

        // Declared after install, so it is destroyed first and has released the module before
        // install's destructor runs.
        CYotLink link(800);
        std::vector<uint8_t> type(kYotLinkPrinterTypeSize);
        ASSERT_EQ(link.YOT_PrinterSpecifies(type.data(), queue.c_str()), 0);
        // Finds the already loaded module by its base name without adding a reference, so the
        // handle is good only while link lives.
        HMODULE module = GetModuleHandleW(L"QYSET32.dll");
        ASSERT_NE(module, nullptr) << "the module of the driver folder is the one bound";
        void* table = nullptr;
        std::memcpy(&table, type.data() + kYotLinkTableOffset, sizeof(table));
        ASSERT_NE(table, nullptr);
        auto* words = static_cast<uint8_t*>(table);
        void* context = nullptr;
        void* query = nullptr;
        void* set = nullptr;
        // The table's first word is the context, which the table's functions take back as their
        // last argument.
        std::memcpy(&context, words, sizeof(void*));
        std::memcpy(&query, words + kYotLinkTableQueryOffset, sizeof(void*));
        std::memcpy(&set, words + kYotLinkTableSetOffset, sizeof(void*));
        ASSERT_NE(query, nullptr);
        ASSERT_NE(set, nullptr);
        typedef int32_t(__cdecl * Query)(int32_t, int32_t, int32_t, void*, int32_t, void*, void*);
        // Starts at a value other than the expected 1, so the check proves that the query wrote
        // it; the reset to 0 before the next query does the same for the expected 2.
        int32_t answer = 2;
        EXPECT_EQ(reinterpret_cast<Query>(query)(2, 5, 0, nullptr, 4, &answer, context), 0);
        EXPECT_EQ(answer, 1) << "the texts' language can be chosen";
        answer = 0;
        EXPECT_EQ(reinterpret_cast<Query>(query)(2, 4, 0, nullptr, 4, &answer, context), 0);
        EXPECT_EQ(answer, 2) << "function 4 is not offered";

        // The media block as the module's own instance gives it.
        std::vector<uint8_t> range(kYotLinkRangeSize);
        ASSERT_EQ(link.YOT_GetRange(range.data()), 0);
        typedef int32_t(__cdecl * Create)(void*, int32_t);
        typedef int32_t(__cdecl * Bind)(void*, void*, const wchar_t*);
        typedef int32_t(__cdecl * GetRange)(void*, void*);
        typedef int32_t(__cdecl * GetString)(void*, wchar_t*, int32_t, int32_t);
        typedef void(__cdecl * Dispose)(void*);
        // A second instance in the same module, called without the class, supplies the values to
        // compare with. It goes through the same order as link: create, bind the printer, read the
        // range.
        void* own[2] = {nullptr, nullptr};
        std::vector<uint8_t> ownType(kYotLinkPrinterTypeSize), ownRange(kYotLinkRangeSize);
        ASSERT_EQ(Export<Create>(module, "YOT_CreateInstance")(own, 800), 0);
        ASSERT_EQ(Export<Bind>(module, "YOT_PrinterSpecifiesW")(own, ownType.data(), queue.c_str()), 0);
        ASSERT_EQ(Export<GetRange>(module, "YOT_GetRangeW")(own, ownRange.data()), 0);
        const int32_t count = At(range, 13060);
        EXPECT_EQ(count, At(ownRange, 13060));
        // Without at least one entry the loop below would compare nothing and still pass.
        ASSERT_GE(count, 1);
        std::vector<int32_t> media;
        for (int32_t i = 0; i < count; ++i) {
            // Entries are 48 bytes apart from 13104, so entry 2 has its id at 13104 + 96 = 13200
            // and its next field at 13204.
            EXPECT_EQ(At(range, 13104 + 48 * i), At(ownRange, 13104 + 48 * i)) << i;
            EXPECT_EQ(At(range, 13104 + 48 * i + 4), At(ownRange, 13104 + 48 * i + 4)) << i;
            media.push_back(At(range, 13104 + 48 * i));
        }
        EXPECT_EQ(media, (std::vector<int32_t>{700, 701, 702})) << "the KV470's media";
        // A media's text as the module answers its own instance (its name, or no name where no
        // custom-media utility serves the driver); a source's text from the resource module.
        for (int32_t id : media) {
            wchar_t text[kYotLinkStringChars] = {};
            wchar_t ownText[260] = {};
            // The two results are compared with each other, not with 0, since a media may have no
            // name. When the call fails, the class leaves text as the empty string it started as.
            EXPECT_EQ(link.YOT_GetString(text, 3, id), Export<GetString>(module, "YOT_GetStringW")(own, ownText, 3, id)) << id;
            EXPECT_STREQ(text, ownText) << id;
        }
        wchar_t text[kYotLinkStringChars] = {};
        ASSERT_EQ(link.YOT_GetString(text, 1, 257), 0);
        EXPECT_STREQ(text, L"Roll Paper");
        // The 5 is the module's own answer here: the earlier calls returned 0, so the instance
        // exists and the class's equal code for a missing module can't be the source.
        EXPECT_EQ(link.YOT_GetString(text, 7, 3), 5) << "a colour mode without a text";
        // Has to happen while link still holds the module loaded, as own has no reference of its
        // own.
        Export<Dispose>(module, "YOT_DisposeInstance")(own);
    }
    // Placed after the inner block, when link and install are gone, because Windows refuses to
    // delete a driver that a printer still uses.
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
}

// CYotLink over the settings-API tap in the driver's module's place: what the class hands the
// module (the language item through the table's set function) and what it never asks it (bad
// arguments), and a module failure handed back as it is.
TEST(YotLinkOverTheTap, TheLanguageReachesTheModuleBadArgumentsNeverDoAndFailuresComeBack)
{
    const std::wstring queue = L"KV470 YotLink tap " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    {
        const std::wstring folder = kv::modeldata::test::ModuleFolder();
        kv::layers::DriverInstall install(queue, driver, kv::modeldata::test::DosPath(KV_DRIVERDATA_DIR),
                                          folder + L"Tavisk32.dll", L"TAV470.INI", kv::modeldata::test::PackageFiles());
        ASSERT_TRUE(install.Ok()) << std::string(install.Error().begin(), install.Error().end());
        ASSERT_TRUE(install.InstallSettingsApi(folder + L"QYSET32.dll"));
        ASSERT_TRUE(kv::layers::InstallFile(folder + L"Taviskres32.dll", install.DriverFolder() + L"Taviskres32.dll"));
        kv::layers::SettingsTapInstall tap(install.DriverFolder() + L"QYSET32.dll", folder, L"QYSET32.dll");
        ASSERT_TRUE(tap.Ok());
        // This extra reference keeps the tap and its call log in memory after link's destructor
        // has freed its own, so the dispose call can still be read below.
        HMODULE module = LoadLibraryW(tap.Path().c_str());
        ASSERT_NE(module, nullptr);
        const auto control = [&](const char* name) { return GetProcAddress(module, name); };
        ASSERT_NE(control("SettingsTapReset"), nullptr) << "the tap is what loaded";
        // Empties the log before link exists, which the exact list comparison below relies on.
        reinterpret_cast<PFN_SettingsTapReset>(reinterpret_cast<void*>(control("SettingsTapReset")))();
        // Reads the whole log again on each use, so back() is the latest call at that moment.
        const auto calls = [&] {
            std::vector<std::string> lines;
            const int32_t n = reinterpret_cast<PFN_SettingsTapCallCount>(reinterpret_cast<void*>(control("SettingsTapCallCount")))();
            auto get = reinterpret_cast<PFN_SettingsTapGetCall>(reinterpret_cast<void*>(control("SettingsTapGetCall")));
            for (int32_t i = 0; i < n; ++i) {
                char line[512] = {};
                get(i, line, sizeof line);
                lines.emplace_back(line);
            }
            return lines;
        };
        {
            CYotLink link(800);
            std::vector<uint8_t> type(kYotLinkPrinterTypeSize);
            // 512 characters is the first length refused: wcsnlen reaches its limit without
            // meeting a terminator. One character fewer would pass.
            const std::wstring tooLong(kYotLinkPrinterNameChars, L'q');
            EXPECT_EQ(link.YOT_PrinterSpecifies(type.data(), tooLong.c_str()), kYotLinkBadArgument);
            EXPECT_EQ(link.YOT_PrinterSpecifies(nullptr, queue.c_str()), kYotLinkBadArgument);
            EXPECT_EQ(link.YOT_GetRange(nullptr), kYotLinkBadArgument);
            wchar_t* noText = nullptr;
            EXPECT_EQ(link.YOT_GetString(noText, 3, 700), kYotLinkBadArgument);
            // The creation is the only line, so the four refusals came from the class itself. They
            // also show that creation succeeded, since otherwise the methods would have returned
            // its code instead of kYotLinkBadArgument.
            EXPECT_EQ(calls(), (std::vector<std::string>{"YOT_CreateInstance 800 -> 0"})) << "nothing else asked";

            // The refused calls leave the instance usable, so the same link can now be bound.
            ASSERT_EQ(link.YOT_PrinterSpecifies(type.data(), queue.c_str()), 0);
            void* table = nullptr;
            std::memcpy(&table, type.data() + kYotLinkTableOffset, sizeof(table));
            ASSERT_NE(table, nullptr);
            void* context = nullptr;
            void* set = nullptr;
            std::memcpy(&context, table, sizeof(void*));
            std::memcpy(&set, static_cast<uint8_t*>(table) + kYotLinkTableSetOffset, sizeof(void*));
            ASSERT_NE(set, nullptr);
            typedef int32_t(__cdecl * Set)(int32_t, void*, void*);
            // Only the first word is set; the other 14 are zero.
            int32_t block[15] = {1041};
            const int32_t rc = reinterpret_cast<Set>(set)(230, block, context);
            // The result itself isn't fixed, only that the log holds the item, its value and the
            // same result the caller got.
            EXPECT_EQ(calls().back(), "SetTableItem 230 1041 -> " + std::to_string(rc));

            // Makes the next YOT_GetRangeW answer 30, once. That differs from the class's own
            // codes 5 and 100, so it can only have come from the module.
            reinterpret_cast<PFN_SettingsTapFail>(reinterpret_cast<void*>(control("SettingsTapFail")))("YOT_GetRangeW", 30, 1);
            std::vector<uint8_t> range(kYotLinkRangeSize);
            EXPECT_EQ(link.YOT_GetRange(range.data()), 30) << "the module's answer, whatever it is";
            // The second call succeeds on the same instance, and the count of 3 read next shows
            // that the record was really filled.
            EXPECT_EQ(link.YOT_GetRange(range.data()), 0);
            EXPECT_EQ(At(range, 13060), 3);
        }
        // link was destroyed at the end of the block above, and disposing its instance is the last
        // call the module saw.
        EXPECT_EQ(calls().back(), "YOT_DisposeInstance");
        // Released only after the log's last read, and before tap and install are destroyed.
        FreeLibrary(module);
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
}

}  // namespace
