// Fuzz target: the files users and other processes write beside the model: the user-settings
// file, the two watermark files, the custom-media record cache and the INKINF registry block.
// The first input byte picks which one the rest of the input is.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "driver/ui/modeldata/CUcf.h"
#include "driver/ui/modeldata/CWat.h"
#include "driver/ui/modeldata/CustomMediaCache.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

using namespace kv::modeldata;
using namespace kv::modeldata::test;

namespace {

class ModelData : public CUcf, public CWat {
public:
    explicit ModelData(IModelHost& host) : CCfgDat(host), CUcf(host), CWat(host) {}
};

struct NoLibrary : ICustomMediaLibrary {
    bool Load(const Text&) override { return true; }
    void Unload() override {}
    bool Has(Export) override { return true; }
    int GetFileCachePath(Text& bin, Text& str) override {
        bin = u"C:\\c\\cm.bin";
        str = u"C:\\c\\cm.ini";
        return 0;
    }
    void* OpenParser() override { return nullptr; }
    void CloseParser(void*) override {}
    int GetSummary(void*, CustomMediaSummary*, std::uint32_t&, bool&) override { return -1; }
    int GetName(void*, int, const Text&, Text&, bool&) override { return -1; }
    int GetProfile(int, int, Text&) override { return -1; }
    int ConvertID(int, int, int, int, int&) override { return -1; }
};

const MemoryModelHost& Base() {
    static MemoryModelHost host = [] {
        MemoryModelHost h;
        InstallDataSet(h, "TAV470.INI", {"TAV470.DAT"});
        const Text res = u"C:\\drv\\Taviskres32.dll";
        h.strings[{res, 16090}] = u"2";
        h.strings[{res, 16091}] = u"BR";
        // The driver-information file read once here: every copy carries its parsed lines, so
        // an input costs the files it stands for, not the profile's parse.
        Text value;
        h.ReadProfileString(ModelPath("TAV470.INI"), u"", u"-", value);
        return h;
    }();
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // One host for every input, put back to the data set before each: a copy of the whole host
    // (its parsed profile above all) would cost more than most inputs.
    // It is put back after the input too, so that an input ends holding what it began with and
    // the fuzzer's leak check (run after any input that ends with more blocks than it began
    // with) has nothing to look for.
    static MemoryModelHost host = Base();
    struct Reset {
        ~Reset() {
            const MemoryModelHost& base = Base();
            host.files = base.files;
            host.registry = base.registry;
            host.keys = base.keys;
            host.createdFolders = {};
            host.imagesMade = {};
            host.started = {};
            host.printChecks = {};
            host.liveCalls = {};
            host.service.calls = {};
            for (auto it = host.parsedProfiles.begin(); it != host.parsedProfiles.end();)
                it = base.files.count(it->first) != 0 ? std::next(it) : host.parsedProfiles.erase(it);
        }
    } reset;
    const std::vector<std::uint8_t> body(data + 1, data + size);
    const Text folder = u"C:\\ProgramData\\Norda\\KV470\\";
    switch (data[0] % 4) {
    case 0: host.files[folder + u"TAV470.UCF"] = body; break;
    case 1: host.files[folder + u"TAVWM.USER.DAT"] = body; break;
    case 2: host.files[folder + u"USER.DAT"] = body; break;
    default: {
        host.files[u"C:\\c\\cm.bin"] = body;
        NoLibrary library;
        CustomMediaCache::ForgetCachePathsForTests();
        CustomMediaCache cache(host, library);
        std::vector<CustomMediaSummary> list;
        cache.ZULGetSummaryInfo(u"C:\\drv\\Oakridge.dll", list);
        host.registry[{int(RegRoot::LocalMachine), 1, u"SOFTWARE\\Norda\\PRINTER\\KV470\\KV470", u"INKINF"}] = {RegType::Binary, body};
        break;
    }
    }
    ModelData model(host);
    model.Init(kPrinter, kDriver);
    const int kind = data[0] % 4;
    std::uint32_t n = 0;
    if (kind == 0 || kind == 3) {
        // The user-settings file (its name follows the device variant of the INKINF block).
        model.GetFavoriteCount(&n);
        for (std::uint16_t i = 0; i <= n && i < 64; ++i) {
            char16_t title[300];
            model.GetFavoriteTitle(i, title, 300);
            std::uint32_t v = 0;
            model.GetFavoriteMediaNumber(i, &v);
        }
        model.GetUserPaperCount(&n);
        for (std::uint16_t i = 0; i <= n && i < 64; ++i) {
            std::uint32_t extent[2];
            model.GetUserPaperExtent(i, extent, 8);
        }
        Text key, name;
        model.GetShortFileName(u"Profile.icc", key);
        model.GetLongFileName(u"ECFN0000", name);
        model.CUcf::Save(0);
    }
    if (kind == 1 || kind == 2) {
        model.GetTotalCount(&n);
        for (std::uint32_t i = 0; i <= n && i < 64; ++i) {
            char16_t path[300];
            model.GetWatermarkImagePath(i, path, 300);
            std::uint32_t aspect = 0;
            model.GetWatermarkAspect(i, &aspect);
        }
        model.CWat::Save();
    }
    if (kind == 3) {
        CurrentDevice device{};
        model.GetDeviceVariantInfo(&device);
    }
    return 0;
}
